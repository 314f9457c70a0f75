// Every client a test starts talks to a portal the test started itself: the demo portal on
// a free loopback port, and a configuration document whose addresses all name that port.
// A client program reads that document in place of its compiled-in one (GLib's resource
// overlay, G_RESOURCE_OVERLAYS); the client's code in a test process loads it into the
// configuration record. Nothing a test starts ever reaches a port it did not open.
#ifndef ARDENTIA_TESTS_SUPPORT_TEST_PORTAL_H
#define ARDENTIA_TESTS_SUPPORT_TEST_PORTAL_H

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/gui_support.h"

namespace testsupport {

// Attributes of the configuration's CONFIG element, with the values they are given.
using AttributeList = std::vector<std::pair<std::string, std::string>>;

// `document` (a configuration document, any ASCII-compatible encoding) with the scheme and
// host of every http or https address replaced by http://<authority> (path and query
// kept), and each attribute of `set` given its value (added to CONFIG when missing).
std::string ConfigurationForPortal(std::string_view document, const std::string& authority,
                                   const AttributeList& set = {});

// The configuration document of the default deployment, which both the client program
// and the test programs have compiled in.
std::string DefaultConfiguration();

// Writes `document` into the folder `dir` (whole before it appears) and returns the
// environment entry under which a client program reads it in place of its own.
std::string ConfigurationOverlay(const std::string& dir, std::string_view document);

// The demo portal program on a free loopback port (--port 0, ready file), with a request
// log, started with `args`; stopped when the object goes.
class TestPortal {
 public:
  explicit TestPortal(const std::vector<std::string>& args = {});
  TestPortal(const TestPortal&) = delete;
  TestPortal& operator=(const TestPortal&) = delete;

  // False when this build has no demo portal program (the tools were left out).
  static bool Built();

  bool ok() const { return port_ > 0; }
  int port() const { return port_; }
  // http://127.0.0.1:<port>
  const std::string& base() const { return base_; }
  const std::string& log_path() const { return log_path_; }
  std::string Stderr() const { return process_ ? process_->Stderr() : "no demo portal"; }
  Process& process() { return *process_; }

  // The request log so far, and how many requests had a path starting with `prefix`.
  std::string Log() const;
  int Count(const std::string& prefix) const;

  // The default deployment's configuration with every address at this portal
  // (http://localhost:<port>/...) and the attributes of `set`.
  std::string Configuration(const AttributeList& set = {}) const;
  // The environment entry that gives a client program that configuration.
  std::string ClientEnvironment(const AttributeList& set = {}) const;
  // Gives the client's code in this process that configuration (the process-wide record
  // is created first if needed).
  void ConfigureThisProcess(const AttributeList& set = {}) const;

 private:
  TempDir dir_;
  std::string log_path_;
  std::unique_ptr<Process> process_;
  int port_ = 0;
  std::string base_;
  mutable int overlays_ = 0;
};

// A test that runs clients against a portal of its own, started in SetUp. Without a demo
// portal program the test is skipped, saying why: it never falls back to a portal it did
// not start.
class PortalTest : public testing::Test {
 protected:
  void SetUp() override;
  // Extra options for the portal.
  virtual std::vector<std::string> PortalArgs() const { return {}; }
  TestPortal& portal() { return *portal_; }

  std::unique_ptr<TestPortal> portal_;
};

}  // namespace testsupport

#endif
