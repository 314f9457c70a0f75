// The per-user installer as a player runs it, in a home folder of the test's own: what it
// installs and removes, what it refuses, and that an interruption at any instant leaves a
// client that runs. The update tests also use the installer of the next version
// (scripts/build-next-version.sh builds it).
#include <glib.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <map>
#include <set>
#include <sstream>
#include <thread>

#include "config/client_config.h"
#include "install/desktop_entry_reader.h"
#include "net/installer_identity.h"
#include "net/update_check.h"
#include "support/gui_support.h"

namespace {

using namespace std::chrono_literals;
using testsupport::Process;
using testsupport::ReadFile;
using testsupport::RunCommand;
using testsupport::TempDir;
using testsupport::WriteFile;

const std::string kName = ARDENTIA_NAME;
const std::string kAppId = ARDENTIA_APP_ID;
const std::string kVersion = ardentia::kClientVersion;
const std::string kNextVersion = ARDENTIA_NEXT_VERSION;

bool Exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

class InstallerTest : public testing::Test {
 protected:
  InstallerTest() { UseHome("h"); }

  // The player's home: a folder of that name in the test's temporary folder.
  void UseHome(const std::string& name) {
    home_name_ = name;
    RunCommand({"mkdir", "-p", Home()});
  }

  // The player's environment: HOME and the XDG folders in the test's home.
  std::vector<std::string> Environment() const {
    return {"HOME=" + Home(), "XDG_DATA_HOME=" + Home() + "/.local/share",
            "XDG_CONFIG_HOME=" + Home() + "/.config", "XDG_CACHE_HOME=" + Home() + "/.cache",
            "-" + std::string(ardentia::kUpdaterPidVariable), "-DISPLAY", "-WAYLAND_DISPLAY"};
  }

  testsupport::CommandResult Run(const std::string& installer,
                                 const std::vector<std::string>& args = {}) const {
    // env takes its removals before its assignments.
    std::vector<std::string> argv = {"env"};
    for (const std::string& e : Environment()) {
      if (e[0] == '-') argv.insert(argv.end(), {"-u", e.substr(1)});
    }
    for (const std::string& e : Environment()) {
      if (e[0] != '-') argv.push_back(e);
    }
    argv.push_back(installer);
    argv.insert(argv.end(), args.begin(), args.end());
    return RunCommand(argv);
  }

  // Skips the case (the caller returns when IsSkipped()) without the next version built.
  static void NeedNextVersion() {
    if (!Exists(ARDENTIA_NEXT_INSTALLER)) {
      GTEST_SKIP() << ARDENTIA_NEXT_INSTALLER
                   << " is missing: scripts/build-next-version.sh builds it (scripts/test.sh "
                      "runs it)";
    }
  }

  std::string Home() const { return home_.path() + "/" + home_name_; }
  std::string Data() const { return Home() + "/.local/share"; }
  std::string ProgramDir() const { return Data() + "/Velmora/" + kName + "/program"; }
  std::string Client() const { return ProgramDir() + "/" + kName; }
  std::string Entry() const { return Data() + "/applications/" + kAppId + ".desktop"; }

  // The version the installed client reports; empty when there is none that runs.
  std::string InstalledVersion() const {
    const auto r = RunCommand({Client(), "--version"});
    if (r.status != 0 || r.out.rfind(kName + " ", 0) != 0) return {};
    return r.out.substr(kName.size() + 1, r.out.size() - kName.size() - 2);
  }

  // Every file and folder below HOME with its type, size and content digest.
  std::map<std::string, std::string> Tree() const {
    std::map<std::string, std::string> tree;
    const auto listing = RunCommand({"find", Home(), "-mindepth", "1", "-printf", "%P\\t%y\\t%s\\n"});
    std::istringstream in(listing.out);
    for (std::string line; std::getline(in, line);) {
      const size_t tab = line.find('\t');
      const std::string path = line.substr(0, tab);
      std::string what = line.substr(tab + 1);
      if (what[0] == 'f') {
        const std::string bytes = ReadFile(Home() + "/" + path);
        g_autofree gchar* digest = g_compute_checksum_for_data(
            G_CHECKSUM_SHA256, reinterpret_cast<const guchar*>(bytes.data()), bytes.size());
        what += std::string("\t") + digest;
      }
      tree[path] = what;
    }
    return tree;
  }

  // What the client keeps for the player: settings, cookies, cache.
  void WritePlayerData() const {
    RunCommand({"mkdir", "-p", Home() + "/.config/Velmora/" + kName,
                Data() + "/Velmora/" + kName + "/browser", Home() + "/.cache/Velmora/" + kName + "/downloads"});
    WriteFile(Home() + "/.config/Velmora/" + kName + "/settings.ini", "[Settings]\nHotKey=3\n");
    WriteFile(Data() + "/Velmora/" + kName + "/browser/cookies.sqlite", "cookies");
    WriteFile(Home() + "/.cache/Velmora/" + kName + "/downloads/x-setup.run", "old");
  }

  TempDir home_;
  std::string home_name_;
};

TEST_F(InstallerTest, InstallsTheClientItsMenuEntryAndIconsForThePlayerOnly) {
  const auto r = Run(ARDENTIA_INSTALLER);
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_NE(r.out.find(kName + " " + kVersion + " is installed in " + ProgramDir()), std::string::npos)
      << r.out;
  // Not started by an update: it starts nothing.
  EXPECT_EQ(r.out.find("Started"), std::string::npos);
  EXPECT_EQ(InstalledVersion(), kVersion);

  const auto validated = RunCommand({"desktop-file-validate", Entry()});
  EXPECT_EQ(validated.status, 0) << validated.out;
  EXPECT_NE(ReadFile(Entry()).find("\nExec=" + Client() + "\n"), std::string::npos) << ReadFile(Entry());
  EXPECT_NE(ReadFile(Entry()).find("\nStartupWMClass=Velmora." + kName + ".1\n"), std::string::npos);

  // Everything went below $XDG_DATA_HOME: the client, its record, the entry, the icons.
  std::set<std::string> files;
  for (const auto& [path, what] : Tree()) {
    if (what[0] == 'f') files.insert(path);
  }
  std::set<std::string> expected = {".local/share/Velmora/" + kName + "/program/" + kName,
                                    ".local/share/Velmora/" + kName + "/program/installed",
                                    ".local/share/applications/" + kAppId + ".desktop"};
  for (const char* size : {"16", "32", "48", "64", "128", "256"}) {
    expected.insert(std::string(".local/share/icons/hicolor/") + size + "x" + size + "/apps/" +
                    kAppId + ".png");
  }
  EXPECT_EQ(files, expected);
  struct stat st {};
  ASSERT_EQ(stat(Client().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0755u);
}

TEST_F(InstallerTest, AHomeWithBlanksQuotesDollarsBackslashesAndPercentSignsWorks) {
  UseHome("o'dd \"h\" $x\\y 5%");
  const auto r = Run(ARDENTIA_INSTALLER);
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(InstalledVersion(), kVersion);
  const auto validated = RunCommand({"desktop-file-validate", Entry()});
  EXPECT_EQ(validated.status, 0) << validated.out;
  // The menu starts exactly the installed client.
  EXPECT_EQ(installtest::ExecProgram(Entry()), Client()) << ReadFile(Entry());
  EXPECT_EQ(Run(ARDENTIA_INSTALLER, {"--uninstall"}).status, 0);
  EXPECT_EQ(Tree(), (std::map<std::string, std::string>{}));
}

TEST_F(InstallerTest, TheInstallerIsSignedForTheDeploymentAndStatesItsVersion) {
  ardentia::ClientConfig config;
  config.LoadEmbeddedDocument();
  std::string signature = ReadFile(std::string(ARDENTIA_INSTALLER) + ".sig");
  while (!signature.empty() && g_ascii_isspace(signature.back())) signature.pop_back();
  EXPECT_TRUE(ardentia::VerifyInstallerSignature(ARDENTIA_INSTALLER, signature,
                                                 config.GetAttribute("updateKey")));
  EXPECT_EQ(ardentia::ReadInstallerIdentityFile(ARDENTIA_INSTALLER),
            (ardentia::InstallerIdentity{kName, kVersion}));
  const auto r = Run(ARDENTIA_INSTALLER, {"--version"});
  EXPECT_EQ(r.out, kName + " " + kVersion + "\n");
}

struct OrderCase {
  const char* what;
  bool first_next;        // install the next version first (else this one), or nothing
  bool first;             // install anything first
  bool then_next;         // then run the next version's installer (else this one's)
  std::vector<std::string> args;
  int status;
  bool then_is_next;      // the version installed afterwards is the next one
};
void PrintTo(const OrderCase& c, std::ostream* os) { *os << c.what; }

class InstallerOrderTest : public InstallerTest, public testing::WithParamInterface<OrderCase> {};

TEST_P(InstallerOrderTest, NewerReplacesOlderNeverTheOtherWayUnlessAsked) {
  NeedNextVersion();
  if (IsSkipped()) return;
  const OrderCase& c = GetParam();
  if (c.first) {
    const auto r = Run(c.first_next ? ARDENTIA_NEXT_INSTALLER : ARDENTIA_INSTALLER);
    ASSERT_EQ(r.status, 0) << r.err;
  }
  const auto before = Tree();
  const auto r = Run(c.then_next ? ARDENTIA_NEXT_INSTALLER : ARDENTIA_INSTALLER, c.args);
  EXPECT_EQ(r.status, c.status) << r.out << r.err;
  EXPECT_EQ(InstalledVersion(), c.then_is_next ? kNextVersion : kVersion);
  if (c.status != 0) {
    EXPECT_EQ(Tree(), before);
    EXPECT_NE(r.err.find("Nothing was changed. Run it with --allow-downgrade"), std::string::npos)
        << r.err;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, InstallerOrderTest,
    testing::Values(
        OrderCase{"upgrade", false, true, true, {}, 0, true},
        OrderCase{"same_version_again", false, true, false, {}, 0, false},
        OrderCase{"downgrade_refused", true, true, false, {}, 1, true},
        OrderCase{"downgrade_when_asked", true, true, false, {"--allow-downgrade"}, 0, false},
        OrderCase{"next_on_a_clean_home", false, false, true, {}, 0, true}),
    [](const testing::TestParamInfo<OrderCase>& info) { return info.param.what; });

TEST_F(InstallerTest, UninstallRemovesExactlyWhatWasInstalledAndPurgeThePlayersData) {
  NeedNextVersion();
  if (IsSkipped()) return;
  // Files of other programs in the same folders.
  RunCommand({"mkdir", "-p", Data() + "/applications", Data() + "/icons/hicolor/48x48/apps",
              Home() + "/Desktop"});
  WriteFile(Data() + "/applications/other.desktop", "[Desktop Entry]\n");
  WriteFile(Data() + "/icons/hicolor/48x48/apps/other.png", "png");
  RunCommand({"mkdir", "-p", Home() + "/.config", Home() + "/.cache"});
  const auto clean = Tree();

  ASSERT_EQ(Run(ARDENTIA_INSTALLER).status, 0);
  ASSERT_EQ(Run(ARDENTIA_NEXT_INSTALLER).status, 0);
  WritePlayerData();
  const auto with_data = Tree();

  // An installer of any version removes what the installed one put there.
  const auto removed = Run(ARDENTIA_INSTALLER, {"--uninstall"});
  EXPECT_EQ(removed.status, 0) << removed.err;
  EXPECT_NE(removed.out.find(kName + " " + kNextVersion + " is removed."), std::string::npos)
      << removed.out;
  auto expected = clean;
  for (const auto& [path, what] : with_data) {
    if (path.find("Velmora") != std::string::npos && path.find("/program") == std::string::npos) {
      expected[path] = what;  // settings, cookies and cache stay
    }
  }
  EXPECT_EQ(Tree(), expected);
  EXPECT_FALSE(Exists(Client()));

  const auto purged = Run(ARDENTIA_INSTALLER, {"--uninstall", "--purge"});
  EXPECT_EQ(purged.status, 0) << purged.err;
  EXPECT_EQ(Tree(), clean);

  const auto again = Run(ARDENTIA_INSTALLER, {"--uninstall"});
  EXPECT_EQ(again.status, 0);
  EXPECT_NE(again.out.find("is not installed"), std::string::npos);
}

TEST_F(InstallerTest, PurgeRightAfterInstallLeavesTheHomeAsItWas) {
  RunCommand({"mkdir", "-p", Home() + "/.config", Home() + "/.cache"});
  const auto clean = Tree();
  ASSERT_EQ(Run(ARDENTIA_INSTALLER).status, 0);
  WritePlayerData();
  EXPECT_EQ(Run(ARDENTIA_INSTALLER, {"--uninstall", "--purge"}).status, 0);
  EXPECT_EQ(Tree(), clean);
}

TEST_F(InstallerTest, MissingLibraryNamesTheAptLineAndChangesNothing) {
  if (geteuid() != 0) GTEST_SKIP() << "hiding a system library needs root (a mount namespace)";
  // libsodium hidden from the dynamic loader in a private mount namespace: an overlay over
  // its folder with a whiteout in its place.
  const auto ldd = RunCommand({"ldd", ARDENTIA_CLIENT_PATH});
  const size_t at = ldd.out.find("libsodium.so.23 => ");
  ASSERT_NE(at, std::string::npos) << ldd.out;
  const std::string path = ldd.out.substr(at + 19, ldd.out.find(' ', at + 19) - at - 19);
  char* real = realpath(path.c_str(), nullptr);
  ASSERT_NE(real, nullptr);
  g_autofree gchar* folder = g_path_get_dirname(real);
  free(real);
  const std::string lib_dir = folder;

  ASSERT_EQ(Run(ARDENTIA_INSTALLER).status, 0);  // an installed client stays as it is
  const auto before = Tree();
  TempDir scratch;
  std::string env;
  for (const std::string& e : Environment()) {
    if (e[0] == '-') env += " -u " + e.substr(1);
  }
  for (const std::string& e : Environment()) {
    if (e[0] != '-') env += " '" + e + "'";
  }
  const std::string script =
      "set -e; mount -t tmpfs none '" + scratch.path() + "'; mkdir '" + scratch.path() + "/u' '" +
      scratch.path() + "/w'; mknod '" + scratch.path() + "/u/libsodium.so.23' c 0 0; " +
      "mount -t overlay overlay -o lowerdir='" + lib_dir + "',upperdir='" + scratch.path() +
      "/u',workdir='" + scratch.path() + "/w' '" + lib_dir + "'; set +e; env" + env + " '" +
      ARDENTIA_INSTALLER + "'";
  const auto r = RunCommand({"unshare", "--mount", "sh", "-c", script});
  EXPECT_EQ(r.status, 1) << r.out << r.err;
  EXPECT_NE(r.err.find("needs libraries this system lacks: libsodium.so.23"), std::string::npos)
      << r.err;
  // Root needs no sudo: the line can be pasted as it stands.
  EXPECT_NE(r.err.find("\n  apt install libsodium23\n"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("Nothing was changed."), std::string::npos);
  EXPECT_EQ(Tree(), before);
  EXPECT_EQ(InstalledVersion(), kVersion);
}

TEST_F(InstallerTest, DamagedInstallerChangesNothing) {
  const std::string bytes = ReadFile(ARDENTIA_INSTALLER);
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"cut_short", bytes.substr(0, bytes.size() - 4096)},
      {"byte_changed", bytes.substr(0, bytes.size() - 100) + "\x01" + bytes.substr(bytes.size() - 99)},
  };
  for (const Case& c : cases) {
    const std::string copy = home_ / (std::string(c.what) + ".run");
    WriteFile(copy, c.bytes);
    chmod(copy.c_str(), 0755);
    const auto r = Run(copy);
    EXPECT_EQ(r.status, 1) << c.what;
    EXPECT_NE(r.err.find("is damaged or incomplete"), std::string::npos) << c.what << r.err;
    EXPECT_EQ(Tree(), (std::map<std::string, std::string>{})) << c.what;
  }
}

TEST_F(InstallerTest, InterruptedAtAnyInstantLeavesTheOldOrTheNewClientRunnable) {
  NeedNextVersion();
  if (IsSkipped()) return;
  const auto clean = Tree();
  ASSERT_EQ(Run(ARDENTIA_INSTALLER).status, 0);

  // How long an update takes here; the interruptions are spread over that time.
  const auto start = std::chrono::steady_clock::now();
  ASSERT_EQ(Run(ARDENTIA_NEXT_INSTALLER).status, 0);
  const auto took = std::chrono::steady_clock::now() - start;
  ASSERT_EQ(Run(ARDENTIA_INSTALLER, {"--allow-downgrade"}).status, 0);

  constexpr int kSteps = 16;
  for (int step = 0; step <= kSteps; ++step) {
    // In a session of its own, so the kill takes its whole process group (tar, cp, mv...).
    std::vector<std::string> argv = {"setsid", ARDENTIA_NEXT_INSTALLER};
    Process installer(argv, Environment());
    std::this_thread::sleep_for(took * step / kSteps);
    kill(-installer.pid(), SIGKILL);
    int status = 0;
    installer.WaitExit(10s, &status);
    const std::string version = InstalledVersion();
    EXPECT_TRUE(version == kVersion || version == kNextVersion)
        << "interrupted after " << step << "/" << kSteps << ": the installed client says '"
        << version << "'";
    // The menu entry never names a missing program.
    if (Exists(Entry())) {
      EXPECT_NE(ReadFile(Entry()).find("\nExec=" + Client() + "\n"), std::string::npos);
      EXPECT_TRUE(Exists(Client()));
    }
    // Back to the old version for the next round (the downgrade is allowed explicitly).
    ASSERT_EQ(Run(ARDENTIA_INSTALLER, {"--allow-downgrade"}).status, 0) << step;
  }
  // Whatever the interruptions left, uninstalling leaves the home as it was.
  ASSERT_EQ(Run(ARDENTIA_NEXT_INSTALLER).status, 0);
  ASSERT_EQ(Run(ARDENTIA_NEXT_INSTALLER, {"--uninstall"}).status, 0);
  EXPECT_EQ(Tree(), clean);
}

TEST_F(InstallerTest, StartedByAnUpdateWaitsForTheOldClientThenStartsTheNewOne) {
  // The "old client": a process that ends after a while (and that this test does not
  // collect, so it stays a zombie: ended all the same).
  Process old_client({"/bin/sleep", "2"});
  auto env = Environment();
  env.push_back(std::string(ardentia::kUpdaterPidVariable) + "=" + std::to_string(old_client.pid()));
  const auto start = std::chrono::steady_clock::now();
  Process installer({ARDENTIA_INSTALLER}, env);
  int status = -1;
  ASSERT_TRUE(installer.WaitExit(60s, &status));
  EXPECT_EQ(status, 0) << installer.Stderr();
  EXPECT_GE(std::chrono::steady_clock::now() - start, 1500ms);
  EXPECT_FALSE(old_client.Running());
  EXPECT_NE(installer.Stdout().find("Started " + kName + " " + kVersion + "."), std::string::npos)
      << installer.Stdout();
  // The new client ran (here, without a display, it says so and ends).
  EXPECT_TRUE(testsupport::SpinUntil(
      [&] { return installer.Stderr().find("cannot open the display") != std::string::npos; }, 10s))
      << installer.Stderr();
}

struct OptionCase {
  const char* what;
  std::vector<std::string> args;
  int status;
  const char* says;  // in stdout, or stderr for a status other than 0
};
void PrintTo(const OptionCase& c, std::ostream* os) { *os << c.what; }

class InstallerOptionTest : public InstallerTest, public testing::WithParamInterface<OptionCase> {};

TEST_P(InstallerOptionTest, AnswersWithoutTouchingTheHome) {
  const OptionCase& c = GetParam();
  const auto r = Run(ARDENTIA_INSTALLER, c.args);
  EXPECT_EQ(r.status, c.status);
  EXPECT_NE((c.status == 0 ? r.out : r.err).find(c.says), std::string::npos) << r.out << r.err;
  EXPECT_EQ(Tree(), (std::map<std::string, std::string>{}));
}

INSTANTIATE_TEST_SUITE_P(
    Table, InstallerOptionTest,
    testing::Values(OptionCase{"help", {"--help"}, 0, "--uninstall"},
                    OptionCase{"version", {"--version"}, 0, ARDENTIA_NAME " "},
                    OptionCase{"unknown", {"--force"}, 2, "Usage:"},
                    OptionCase{"purge_without_uninstall", {"--purge"}, 2, "Usage:"}),
    [](const testing::TestParamInfo<OptionCase>& info) { return info.param.what; });

}  // namespace
