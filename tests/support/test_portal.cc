/*
 * Prepares the configuration a test client uses and starts the demo portal it points to.
 * ConfigurationForPortal rewrites a document's http and https addresses and its CONFIG attributes
 * with regular expressions, and ConfigurationOverlay writes the result where a client program's
 * resource overlay finds it. TestPortal launches the portal on port 0, reads the chosen port back
 * from the ready file and combines it with the compiled-in default document in Configuration;
 * ClientEnvironment hands that to a child program, and ConfigureThisProcess hands it to this
 * process. PortalTest builds one portal per test in SetUp.
 */
#include "support/test_portal.h"

#include <glib.h>

#include <chrono>
#include <regex>
#include <sstream>
#include <stdexcept>

#include "config/client_config.h"
#include "config/resources.h"

namespace testsupport {

namespace {

// Escapes only what can break a double-quoted attribute value: a"b&c becomes a&quot;b&amp;c, while
// > and apostrophes pass through unchanged.
std::string XmlEscaped(const std::string& value) {
  std::string out;
  for (char c : value) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '"': out += "&quot;"; break;
      case '<': out += "&lt;"; break;
      default: out.push_back(c);
    }
  }
  return out;
}

}  // namespace

std::string ConfigurationForPortal(std::string_view document, const std::string& authority,
                                   const AttributeList& set) {
  // Only the scheme and host change: what follows them (path, query, format marks) stays.
  static const std::regex address(R"(https?://[^/"'?#\s<>]*)", std::regex::icase);
  std::string out = std::regex_replace(std::string(document), address, "http://" + authority);
  for (const auto& [name, value] : set) {
    // The name is placed into the pattern as written. The captured leading whitespace is restored
    // through $1 and keeps name from matching inside a longer name, and only the first match
    // anywhere in the document is replaced.
    const std::regex attribute("(\\s)" + name + "=\"[^\"]*\"");
    const std::string text = name + "=\"" + XmlEscaped(value) + "\"";
    if (std::regex_search(out, attribute)) {
      out = std::regex_replace(out, attribute, "$1" + text,
                               std::regex_constants::format_first_only);
      continue;
    }
    // A missing attribute is inserted just before the first "/>" after "<CONFIG"; with no CONFIG,
    // or no "/>" after it, this throws.
    const size_t config = out.find("<CONFIG");
    const size_t end = config == std::string::npos ? config : out.find("/>", config);
    if (end == std::string::npos) throw std::runtime_error("no CONFIG element to set " + name);
    out.insert(end, " " + text);
  }
  return out;
}

std::string DefaultConfiguration() {
  // The same resource (XML, 400) that ConfigurationOverlay replaces for client programs; an empty
  // optional throws rather than returning an empty document.
  std::optional<std::string> document = ardentia::LoadResource("XML", 400);
  if (!document) throw std::runtime_error("the default configuration document is not compiled in");
  return *document;
}

std::string ConfigurationOverlay(const std::string& dir, std::string_view document) {
  // GLib splits the overlay list at ':' and the entry at '='.
  if (dir.find_first_of(":=") != std::string::npos) {
    throw std::runtime_error("a configuration overlay cannot live in " + dir);
  }
  // A second call with the same dir overwrites this file, which is why ClientEnvironment makes a
  // new folder for each call.
  const std::string path = dir + "/400.xml";
  WriteFile(path, std::string(document));  // a temporary file renamed into place
  return "G_RESOURCE_OVERLAYS=" + ardentia::ResourcePath("XML", 400) + "=" + path;
}

#ifdef ARDENTIA_DEMO_PORTAL
bool TestPortal::Built() { return true; }
#else
bool TestPortal::Built() { return false; }
#endif

// With port 0 the portal picks a free port, which is only known from the ready file; if the
// process exits or 10 s pass first, port_ stays 0 and ok() is false.
TestPortal::TestPortal(const std::vector<std::string>& args) {
#ifdef ARDENTIA_DEMO_PORTAL
  const std::string ready = dir_ / "ready";
  log_path_ = dir_ / "requests.log";
  std::vector<std::string> argv = {ARDENTIA_DEMO_PORTAL, "--port", "0", "--ready-file", ready,
                                   "--log", log_path_};
  argv.insert(argv.end(), args.begin(), args.end());
  process_ = std::make_unique<Process>(argv);
  // The ready file is written whole once the portal listens; it holds
  // http://127.0.0.1:<port>/.
  SpinUntil([&] { return !ReadFile(ready).empty() || !process_->Running(); },
            std::chrono::seconds(10));
  const std::string text = ReadFile(ready);
  const std::string prefix = "http://127.0.0.1:";
  if (text.rfind(prefix, 0) == 0) {
    port_ = std::atoi(text.c_str() + prefix.size());
    base_ = prefix + std::to_string(port_);
  }
#else
  (void)args;
#endif
}

std::string TestPortal::Log() const { return ReadFile(log_path_); }

// Counts log lines whose "path" field begins with prefix; this is a plain substring test, so the
// prefix /a also counts /ab.
int TestPortal::Count(const std::string& prefix) const {
  int n = 0;
  std::istringstream lines(Log());
  for (std::string line; std::getline(lines, line);) {
    if (line.find("\"path\":\"" + prefix) != std::string::npos) ++n;
  }
  return n;
}

std::string TestPortal::Configuration(const AttributeList& set) const {
  if (!ok()) throw std::runtime_error("the test portal is not running");
  return ConfigurationForPortal(DefaultConfiguration(), "localhost:" + std::to_string(port_),
                                set);
}

std::string TestPortal::ClientEnvironment(const AttributeList& set) const {
  // One folder per configuration: a client already running keeps reading its own.
  const std::string dir = dir_ / ("client-" + std::to_string(overlays_++));
  if (g_mkdir_with_parents(dir.c_str(), 0700) != 0) {
    throw std::runtime_error("cannot make " + dir);
  }
  return ConfigurationOverlay(dir, Configuration(set));
}

void TestPortal::ConfigureThisProcess(const AttributeList& set) const {
  // Loads the same document a client program would read, but directly into the process-wide
  // configuration instead of through an overlay.
  ardentia::ClientConfig::Instance()->LoadDocument(Configuration(set));
}

void PortalTest::SetUp() {
  if (!TestPortal::Built()) {
    GTEST_SKIP() << "no demo portal was built (ARDENTIA_BUILD_TOOLS=OFF): the client would "
                    "have no portal of this test's own to talk to";
  }
  // PortalArgs is virtual, so a derived fixture's extra options reach the portal here.
  portal_ = std::make_unique<TestPortal>(PortalArgs());
  ASSERT_TRUE(portal_->ok()) << "the test's portal did not start: " << portal_->Stderr();
}

}  // namespace testsupport
