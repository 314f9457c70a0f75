// The demo portal as a real process on a free loopback port, and plain HTTP requests to it.
#ifndef ARDENTIA_TESTS_DEMO_PORTAL_PORTAL_FIXTURE_H
#define ARDENTIA_TESTS_DEMO_PORTAL_PORTAL_FIXTURE_H

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "support/test_portal.h"

namespace portaltest {

// The demo portal program on a free port, with a ready file and a request log.
using RunningPortal = testsupport::TestPortal;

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
