// What the client tells a player or operator, as it runs on a desktop: every message under
// the client's own log domain, so G_MESSAGES_DEBUG=Ardentia
// shows its diagnostics and nothing else's; a settings or cache folder that cannot be
// written and a desktop without a system tray as warnings. No portal answers here (the
// test's network namespace has none), which the client only notes as a diagnostic.
#include <gtest/gtest.h>
#include <signal.h>

#include <sstream>

#include "app/tray_icon.h"
#include "install/desktop_session.h"

namespace {

using namespace std::chrono_literals;
using installtest::DesktopSession;
using testsupport::Process;
using testsupport::SpinUntil;

struct MessageCase {
  const char* what;
  bool tray;
  // Folders (below the home folder) taken by a plain file, so that nothing can be
  // created in them.
  std::vector<const char*> blocked;
  std::vector<const char*> warnings;  // each part of some warning line
  // The client tries to fetch its update description (and notes the failure as a
  // diagnostic); without a cache folder it has nowhere to put it.
  bool fetches = true;
};
void PrintTo(const MessageCase& c, std::ostream* os) { *os << c.what; }

class ClientMessages : public testing::TestWithParam<MessageCase> {};

TEST_P(ClientMessages, WarningsUnderTheClientsDomainAndOnlyItsDiagnostics) {
  const MessageCase& c = GetParam();
  DesktopSession session;
  if (c.tray) {
    ASSERT_TRUE(session.StartTray());
  }
  auto env = session.Environment();
  for (const char* folder : c.blocked) {
    const std::string file = session.Home() + "/" + folder;
    testsupport::RunCommand({"mkdir", "-p", session.Home() + "/.config", session.Home() + "/.cache"});
    testsupport::WriteFile(file, "not a folder");
  }
  env.push_back("G_MESSAGES_DEBUG=Ardentia");
  const std::string client = session.dir() / "BrightfoldArdentia";
  ASSERT_EQ(testsupport::RunCommand({"cp", ARDENTIA_CLIENT_PATH, client}).status, 0);
  Process running({client}, env);

  // The client's diagnostics appear (GLib writes them to stdout): the update description
  // it could not fetch.
  if (c.fetches) {
    ASSERT_TRUE(SpinUntil(
        [&] {
          return running.Stdout().find("Ardentia-DEBUG") != std::string::npos &&
                 running.Stdout().find("update.xml") != std::string::npos;
        },
        60s))
        << running.Stdout() << running.Stderr();
  }
  for (const char* part : c.warnings) {
    EXPECT_TRUE(SpinUntil(
        [&] {
          std::istringstream lines(running.Stderr());
          for (std::string line; std::getline(lines, line);) {
            if (line.find("Ardentia-WARNING") != std::string::npos &&
                line.find(part) != std::string::npos) {
              return true;
            }
          }
          return false;
        },
        std::chrono::seconds(ardentia::kTrayWaitSeconds + 30)))
        << part << "\n" << running.Stderr();
  }
  if (c.warnings.empty()) {
    // Past the time a tray has to take the icon: still nothing to warn about.
    testsupport::SpinFor(std::chrono::seconds(ardentia::kTrayWaitSeconds + 3));
    EXPECT_EQ(running.Stderr().find("WARNING"), std::string::npos) << running.Stderr();
  }
  // Debug lines are the client's only: other libraries' domains stay quiet.
  std::istringstream lines(running.Stdout() + running.Stderr());
  for (std::string line; std::getline(lines, line);) {
    if (line.find("DEBUG") != std::string::npos) {
      EXPECT_NE(line.find("Ardentia-DEBUG"), std::string::npos) << line;
    }
  }

  running.Signal(SIGTERM);
  int status = -1;
  ASSERT_TRUE(running.WaitExit(20s, &status));
  EXPECT_EQ(status, 0) << running.Stderr();
}

INSTANTIATE_TEST_SUITE_P(
    Table, ClientMessages,
    testing::Values(
        MessageCase{"all_well", true, {}, {}},
        MessageCase{"no_system_tray", false, {}, {"no system tray has taken the client's icon"}},
        MessageCase{"settings_folder_cannot_be_made",
                    true,
                    {".config/Velmora"},
                    {"settings: the folder of", "settings are not kept"}},
        MessageCase{"cache_folder_cannot_be_made",
                    true,
                    {".cache/Velmora"},
                    {"browser: ", "cannot be written; cookies, site data and the cache",
                     "downloads: the cache folder"},
                    false}),
    [](const testing::TestParamInfo<MessageCase>& info) { return info.param.what; });

}  // namespace
