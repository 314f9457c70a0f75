// The demo portal as a real process on a free loopback port, and plain HTTP requests to it.
#ifndef ARDENTIA_TESTS_DEMO_PORTAL_PORTAL_FIXTURE_H
#define ARDENTIA_TESTS_DEMO_PORTAL_PORTAL_FIXTURE_H

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "support/gui_support.h"

namespace portaltest {

// Starts demo-portal --port 0 with a ready file and a request log in a temporary folder,
// plus `args`, and waits until it listens.
class RunningPortal {
 public:
  explicit RunningPortal(const std::vector<std::string>& args = {});
  bool ok() const { return port_ > 0; }
  int port() const { return port_; }
  // http://127.0.0.1:<port>
  const std::string& base() const { return base_; }
  const std::string& log_path() const { return log_path_; }
  std::string Stderr() const { return process_->Stderr(); }
  testsupport::Process& process() { return *process_; }

 private:
  testsupport::TempDir dir_;
  std::string log_path_;
  std::unique_ptr<testsupport::Process> process_;
  int port_ = 0;
  std::string base_;
};

struct HttpReply {
  int status = 0;
  std::string body;
  std::map<std::string, std::string> headers;  // names in lower case
  std::string Header(const std::string& lower_name) const;
};

using HeaderList = std::vector<std::pair<std::string, std::string>>;
HttpReply HttpGet(const std::string& url, const HeaderList& headers = {},
                  const char* method = "GET");

// The non-empty lines of a request log.
std::vector<std::string> LogLines(const std::string& text);

}  // namespace portaltest

#endif
