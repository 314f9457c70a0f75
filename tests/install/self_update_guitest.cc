// The client updates itself as a player sees it: installed with its per-user installer in a
// fresh home, started, offered the installer of the next version by its portal; it
// downloads and checks it, starts it and exits, and the installer replaces the client and
// starts the new one, whose title names the new version. An installer that was tampered
// with, or an older one offered as newer, changes nothing: the old client keeps running.
#include <glib.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include "config/client_config.h"
#include "install/desktop_session.h"

namespace {

using namespace std::chrono_literals;
using installtest::DesktopSession;
using testsupport::Process;
using testsupport::ReadFile;
using testsupport::SpinUntil;
using testsupport::WriteFile;

const std::string kName = ARDENTIA_NAME;
const std::string kVersion = ardentia::kClientVersion;
const std::string kNextVersion = ARDENTIA_NEXT_VERSION;

bool Exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

std::string Escaped(const std::string& version) {
  std::string out;
  for (char c : version) {
    if (c == '.') out += '\\';
    out += c;
  }
  return out;
}

class SelfUpdate : public testing::Test {
 protected:
  void SetUp() override {
    if (!Exists(ARDENTIA_NEXT_INSTALLER)) {
      GTEST_SKIP() << ARDENTIA_NEXT_INSTALLER
                   << " is missing: scripts/build-next-version.sh builds it (scripts/test.sh "
                      "runs it)";
    }
    ASSERT_TRUE(session_.StartTray());
    // The player installs the current version with its installer.
    const auto installed = session_.Run({ARDENTIA_INSTALLER});
    ASSERT_EQ(installed.status, 0) << installed.out << installed.err;
    ASSERT_EQ(InstalledVersion(), kName + " " + kVersion + "\n");
  }

  void TearDown() override {
    // The client the installer started is no child of the test.
    if (new_client_pid_ > 0) kill(new_client_pid_, SIGTERM);
  }

  std::string Client() const { return session_.Data() + "/Velmora/" + kName + "/program/" + kName; }

  std::string InstalledVersion() const {
    const auto r = testsupport::RunCommand({Client(), "--version"});
    return r.status == 0 ? r.out : "";
  }

  // A copy of an installer and its signature in the test's folder, for the portal to offer.
  std::string Offered(const std::string& installer, bool tamper) {
    const std::string copy = session_.dir() / "offered.run";
    std::string bytes = ReadFile(installer);
    if (tamper) bytes[bytes.size() - 1000] ^= 0x20;  // in the payload, after the script
    WriteFile(copy, bytes);
    WriteFile(copy + ".sig", ReadFile(installer + ".sig"));
    return copy;
  }

  // Starts the installed client as the menu entry would.
  void StartClient() {
    client_ = std::make_unique<Process>(std::vector<std::string>{Client()}, session_.Environment());
  }
  void WaitForLoginPage() {
    ASSERT_TRUE(SpinUntil([&] { return DesktopSession::LoginPageShown(client_->pid()); }, 90s))
        << client_->Stderr() << session_.PortalLog();
  }

  DesktopSession session_;
  std::unique_ptr<Process> client_;
  int new_client_pid_ = 0;
};

TEST_F(SelfUpdate, NewerSignedInstallerReplacesTheClientAndStartsTheNewOne) {
  ASSERT_TRUE(session_.StartPortal({"--offer-installer", Offered(ARDENTIA_NEXT_INSTALLER, false)}));
  // The update is offered at once: the old client may leave before its page is drawn.
  StartClient();

  // The old client downloads and checks the installer, starts it and exits.
  int status = -1;
  ASSERT_TRUE(client_->WaitExit(120s, &status)) << client_->Stderr();
  EXPECT_EQ(status, 0) << client_->Stderr();
  EXPECT_NE(session_.PortalLog().find("\"path\":\"/client/setup.run\""), std::string::npos);

  // The installer (writing where the old client wrote) replaces the client and starts it.
  ASSERT_TRUE(SpinUntil(
      [&] { return client_->Stdout().find("Started " + kName + " " + kNextVersion) != std::string::npos; },
      90s))
      << client_->Stdout() << client_->Stderr();
  EXPECT_EQ(InstalledVersion(), kName + " " + kNextVersion + "\n");

  // The new client: the installed program, showing the login page.
  ASSERT_TRUE(SpinUntil(
      [&] {
        for (const std::string& id : DesktopSession::VisibleWindows(0, "^Ardentia$")) {
          const int pid = DesktopSession::WindowPid(id);
          if (pid > 0 && pid != client_->pid() && DesktopSession::LoginPageShown(pid)) {
            new_client_pid_ = pid;
            return true;
          }
        }
        return false;
      },
      90s))
      << client_->Stderr();
  EXPECT_NE(new_client_pid_, client_->pid());
  g_autofree gchar* exe =
      g_file_read_link(("/proc/" + std::to_string(new_client_pid_) + "/exe").c_str(), nullptr);
  ASSERT_NE(exe, nullptr);
  EXPECT_EQ(std::string(exe), Client());

  // Its title names the new version: the quit question the login window's close button
  // asks carries it, on screen.
  const std::optional<installtest::Rect> window = DesktopSession::LoginWindow(new_client_pid_);
  ASSERT_TRUE(window.has_value());
  DesktopSession::Click(window->x + 1077 + 24, window->y + 165 + 20);
  const std::string title = "^" + kName + " Ver " + Escaped(kNextVersion) + "$";
  std::vector<std::string> question;
  ASSERT_TRUE(SpinUntil(
      [&] { return !(question = DesktopSession::VisibleWindows(new_client_pid_, title)).empty(); }, 30s))
      << "no window titled " << title;
  EXPECT_TRUE(DesktopSession::VisibleWindows(new_client_pid_, "^" + kName + " Ver " + Escaped(kVersion) + "$")
                  .empty());
  // Its OK ends the new client.
  testsupport::SpinFor(1s);
  const std::optional<installtest::Rect> q = DesktopSession::Geometry(question[0]);
  ASSERT_TRUE(q.has_value());
  DesktopSession::Click(q->x + q->width - 40, q->y + q->height - 22);
  EXPECT_TRUE(SpinUntil([&] { return kill(new_client_pid_, 0) != 0; }, 30s));
  new_client_pid_ = 0;
}

struct RefusedCase {
  const char* what;
  bool next;        // the next version's installer (else this version's)
  bool tamper;      // a byte of it changed after signing
  const char* offer;  // offered under this version; null: the version it states
  const char* warning;
};
void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.what; }

class RefusedUpdate : public SelfUpdate, public testing::WithParamInterface<RefusedCase> {};

TEST_P(RefusedUpdate, NothingIsReplacedAndTheOldClientKeepsRunning) {
  const RefusedCase& c = GetParam();
  std::vector<std::string> args = {"--offer-installer",
                                   Offered(c.next ? ARDENTIA_NEXT_INSTALLER : ARDENTIA_INSTALLER, c.tamper)};
  if (c.offer != nullptr) args.insert(args.end(), {"--offer", c.offer});
  ASSERT_TRUE(session_.StartPortal(args));
  StartClient();
  WaitForLoginPage();

  // The warning comes once the installer is downloaded and refused.
  ASSERT_TRUE(SpinUntil(
      [&] { return client_->Stderr().find(c.warning) != std::string::npos; }, 90s))
      << client_->Stderr() << session_.PortalLog();
  EXPECT_NE(client_->Stderr().find("Ardentia-WARNING"), std::string::npos) << client_->Stderr();
  testsupport::SpinFor(3s);
  EXPECT_TRUE(client_->Running());
  EXPECT_TRUE(DesktopSession::LoginPageShown(client_->pid()));
  EXPECT_EQ(InstalledVersion(), kName + " " + kVersion + "\n");
  // The refused download is gone from the client's cache.
  EXPECT_EQ(testsupport::RunCommand({"find", session_.Home() + "/.cache/Velmora/" + kName +
                                                 "/downloads", "-name", "*.run"})
                .out,
            "");

  client_->Signal(SIGTERM);
  int status = -1;
  ASSERT_TRUE(client_->WaitExit(20s, &status));
  EXPECT_EQ(status, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Table, RefusedUpdate,
    testing::Values(
        RefusedCase{"tampered_installer", true, true, nullptr,
                    "rejected: the installer's signature does not match the updateKey"},
        RefusedCase{"older_installer_offered_as_newer", false, false, ARDENTIA_NEXT_VERSION,
                    "rejected: the signed installer is " ARDENTIA_NAME " "}),
    [](const testing::TestParamInfo<RefusedCase>& info) { return info.param.what; });

}  // namespace
