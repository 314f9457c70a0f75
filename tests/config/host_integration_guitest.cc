// The real client's host integration under a fresh HOME: a copy of the built client in a
// temporary folder gives itself the product's name and leaves a copy under the name it
// was started by, puts its desktop entries on the user's desktop, and keeps its settings.
#include <glib.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <algorithm>
#include <memory>
#include <optional>

#include "config/resources.h"
#include "support/gui_support.h"

namespace {

using namespace std::chrono_literals;
using testsupport::Process;
using testsupport::ReadFile;
using testsupport::RunCommand;
using testsupport::SpinUntil;
using testsupport::TempDir;
using testsupport::WindowsOfClass;
using testsupport::WriteFile;

constexpr char kMainClass[] = "ARD_CLASS";

std::string Env(const char* name) {
  const char* v = g_getenv(name);
  return v != nullptr ? v : "";
}

std::string DesktopDir() { return Env("HOME") + "/Desktop"; }
std::string SettingsFile() {
  return Env("XDG_CONFIG_HOME") + "/Velmora/BrightfoldArdentia/settings.ini";
}

std::optional<std::string> KeyValue(const std::string& file, const char* group,
                                    const char* key) {
  GKeyFile* kf = g_key_file_new();
  std::optional<std::string> out;
  if (g_key_file_load_from_file(kf, file.c_str(), G_KEY_FILE_NONE, nullptr)) {
    if (gchar* v = g_key_file_get_string(kf, group, key, nullptr)) {
      out = v;
      g_free(v);
    }
  }
  g_key_file_unref(kf);
  return out;
}

std::optional<std::string> EntryValue(const std::string& file, const char* key) {
  return KeyValue(file, "Desktop Entry", key);
}

std::vector<std::string> Files(const std::string& folder) {
  std::vector<std::string> names;
  if (GDir* d = g_dir_open(folder.c_str(), 0, nullptr)) {
    while (const char* n = g_dir_read_name(d)) names.emplace_back(n);
    g_dir_close(d);
  }
  std::sort(names.begin(), names.end());
  return names;
}

unsigned ModeOf(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

// The file a process runs from, as the system names it now.
std::string ExeOf(const Process& p) {
  gchar* target = g_file_read_link(("/proc/" + std::to_string(p.pid()) + "/exe").c_str(), nullptr);
  std::string out = target != nullptr ? target : "";
  g_free(target);
  return out;
}

void ExpectValid(const std::string& file) {
  testsupport::CommandResult v = RunCommand({"desktop-file-validate", file});
  EXPECT_EQ(v.status, 0) << file << ": " << v.out << v.err;
}

// Starts a client and waits until its main frame exists: its configuration start-up,
// housekeeping included, is done by then. `through` starts it through that program (the
// dynamic loader).
std::unique_ptr<Process> StartClient(const std::string& path, size_t frames_expected = 1,
                                     const std::string& through = "") {
  std::vector<std::string> argv = {path};
  if (!through.empty()) argv.insert(argv.begin(), through);
  auto client = std::make_unique<Process>(argv);
  EXPECT_TRUE(SpinUntil([&] { return WindowsOfClass(kMainClass).size() >= frames_expected; },
                        20s))
      << client->Stderr();
  return client;
}

void StopClient(Process& client) {
  client.Signal(SIGTERM);
  int status = -1;
  ASSERT_TRUE(client.WaitExit(10s, &status));
  EXPECT_EQ(status, 0) << client.Stderr();
}

// A copy of a built client in a "My Games" folder (a blank in the path on purpose).
class ClientCopy {
 public:
  ClientCopy(const std::string& built, const std::string& name)
      : folder_(temp_ / "My Games"), path_(folder_ + "/" + name), bytes_(ReadFile(built)) {
    g_mkdir_with_parents(folder_.c_str(), 0755);
    EXPECT_EQ(RunCommand({"cp", "--preserve=mode", built, path_}).status, 0);
    mode_ = ModeOf(path_);
  }
  const std::string& folder() const { return folder_; }
  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return folder_ + "/" + name; }
  const std::string& bytes() const { return bytes_; }
  unsigned mode() const { return mode_; }

 private:
  TempDir temp_;
  std::string folder_, path_, bytes_;
  unsigned mode_ = 0;
};

TEST(HostIntegrationGui, StartedUnderAPlayerNameTheClientTakesTheProductName) {
  ClientCopy copy(ARDENTIA_CLIENT_PATH, "Client_u82731.run");
  ASSERT_EQ(copy.mode() & 0111, 0111u);
  auto client = StartClient(copy.path());
  const std::string e = copy / "BrightfoldArdentia";

  // The running file now has the product's name; the started name holds a copy.
  EXPECT_EQ(ExeOf(*client), e);
  EXPECT_EQ(Files(copy.folder()),
            (std::vector<std::string>{"BrightfoldArdentia", "Client_u82731.run"}));
  EXPECT_TRUE(ReadFile(e) == copy.bytes());
  EXPECT_TRUE(ReadFile(copy.path()) == copy.bytes());
  EXPECT_EQ(ModeOf(e), copy.mode());
  EXPECT_EQ(ModeOf(copy.path()), copy.mode());

  const std::string entry = DesktopDir() + "/BrightfoldArdentia.desktop";
  const std::string site = DesktopDir() + "/BrightfoldArdentia官网.desktop";
  EXPECT_EQ(Files(DesktopDir()),
            (std::vector<std::string>{"BrightfoldArdentia.desktop",
                                      "BrightfoldArdentia官网.desktop"}));
  EXPECT_EQ(EntryValue(entry, "Exec"), "\"" + e + "\"");
  EXPECT_EQ(EntryValue(entry, "Path"), copy.folder());
  EXPECT_EQ(EntryValue(entry, "StartupWMClass"), "Velmora.BrightfoldArdentia.1");
  EXPECT_EQ(EntryValue(site, "URL"), "http://localhost:47800/");
  EXPECT_EQ(ModeOf(entry) & 0111, 0111u);
  EXPECT_EQ(ModeOf(site) & 0111, 0111u);
  ExpectValid(entry);
  ExpectValid(site);
  // The icon: the deployment's largest picture, in the user's icon folder.
  const std::vector<int> sizes = ardentia::IconSizes(ardentia::kIconId);
  ASSERT_FALSE(sizes.empty());
  const std::string s = std::to_string(sizes.front());
  const std::string icon = Env("XDG_DATA_HOME") + "/icons/hicolor/" + s + "x" + s +
                           "/apps/BrightfoldArdentia.png";
  EXPECT_EQ(EntryValue(entry, "Icon"), icon);
  EXPECT_EQ(EntryValue(site, "Icon"), icon);
  EXPECT_TRUE(ReadFile(icon) == ardentia::LoadIconPng(ardentia::kIconId, sizes.front()));

  // First run: the settings file holds the three values as 0.
  for (const char* key : {"UseHotKey", "AlwaysTop", "HotKey"}) {
    EXPECT_EQ(KeyValue(SettingsFile(), "Settings", key), "0") << key;
  }
  StopClient(*client);
}

// Started through the dynamic loader, the system runs the loader's file: only the client's
// own file takes the product's name, and the entry starts the client, not the loader. (A
// copy of the loader: the one the system uses is never put at risk.)
TEST(HostIntegrationGui, StartedThroughTheLoaderOnlyTheClientsOwnFileIsRenamed) {
  ClientCopy copy(ARDENTIA_CLIENT_PATH, "Client_u82731.run");
  TempDir loader_dir;
  const std::string loader = loader_dir / "ld.so";
  ASSERT_FALSE(testsupport::DynamicLoaderPath().empty());
  ASSERT_EQ(RunCommand({"cp", testsupport::DynamicLoaderPath(), loader}).status, 0);
  const std::string loader_bytes = ReadFile(loader);
  auto client = StartClient(copy.path(), 1, loader);
  const std::string e = copy / "BrightfoldArdentia";

  EXPECT_EQ(ExeOf(*client), loader);
  EXPECT_EQ(Files(loader_dir.path()), std::vector<std::string>{"ld.so"});
  EXPECT_TRUE(ReadFile(loader) == loader_bytes);
  EXPECT_EQ(Files(copy.folder()),
            (std::vector<std::string>{"BrightfoldArdentia", "Client_u82731.run"}));
  EXPECT_TRUE(ReadFile(e) == copy.bytes());
  EXPECT_TRUE(ReadFile(copy.path()) == copy.bytes());
  const std::string entry = DesktopDir() + "/BrightfoldArdentia.desktop";
  EXPECT_EQ(EntryValue(entry, "Exec"), "\"" + e + "\"");
  EXPECT_EQ(EntryValue(entry, "Path"), copy.folder());
  StopClient(*client);
}

// A second copy started beside a running one, from a file with a player's name: the
// running client's file (the product-named one) stays as it is, and so does the second's.
TEST(HostIntegrationGui, ARunningCopysFileIsLeftInPlace) {
  ClientCopy copy(ARDENTIA_CLIENT_PATH, "BrightfoldArdentia");
  const std::string second_path = copy / "Client_u5.run";
  ASSERT_EQ(RunCommand({"cp", "--preserve=mode", copy.path(), second_path}).status, 0);
  auto first = StartClient(copy.path(), 1);
  struct stat e_before, m_before;
  ASSERT_EQ(stat(copy.path().c_str(), &e_before), 0);
  ASSERT_EQ(stat(second_path.c_str(), &m_before), 0);

  auto second = StartClient(second_path, 2);
  EXPECT_EQ(ExeOf(*first), copy.path());  // not a deleted file
  EXPECT_EQ(ExeOf(*second), second_path);
  EXPECT_EQ(Files(copy.folder()),
            (std::vector<std::string>{"BrightfoldArdentia", "Client_u5.run"}));
  struct stat e_after, m_after;
  ASSERT_EQ(stat(copy.path().c_str(), &e_after), 0);
  ASSERT_EQ(stat(second_path.c_str(), &m_after), 0);
  EXPECT_EQ(e_after.st_ino, e_before.st_ino);
  EXPECT_EQ(m_after.st_ino, m_before.st_ino);
  EXPECT_EQ(EntryValue(DesktopDir() + "/BrightfoldArdentia.desktop", "Exec"),
            "\"" + copy.path() + "\"");
  StopClient(*second);
  StopClient(*first);
}

TEST(HostIntegrationGui, ANameDifferingOnlyInCaseIsLeftAsItIs) {
  ClientCopy copy(ARDENTIA_CLIENT_PATH, "brightfoldardentia");
  auto client = StartClient(copy.path());
  EXPECT_EQ(ExeOf(*client), copy.path());
  EXPECT_EQ(Files(copy.folder()), std::vector<std::string>{"brightfoldardentia"});
  EXPECT_EQ(EntryValue(DesktopDir() + "/BrightfoldArdentia.desktop", "Exec"),
            "\"" + copy.path() + "\"");
  StopClient(*client);
}

TEST(HostIntegrationGui, NoRenameLeavesTheFileAndTheEntryStillNamesTheProduct) {
  // This deployment also has an empty gwLink: its site entry is named ".desktop".
  ClientCopy copy(std::string(ARDENTIA_BINARY_DIR) + "/tests/config/client_no_rename",
                  "Client_u82731.run");
  auto client = StartClient(copy.path());
  EXPECT_EQ(ExeOf(*client), copy.path());
  EXPECT_EQ(Files(copy.folder()), std::vector<std::string>{"Client_u82731.run"});
  EXPECT_EQ(Files(DesktopDir()),
            (std::vector<std::string>{".desktop", "BrightfoldArdentia.desktop"}));
  EXPECT_EQ(EntryValue(DesktopDir() + "/BrightfoldArdentia.desktop", "Exec"),
            "\"" + (copy / "BrightfoldArdentia") + "\"");
  EXPECT_EQ(EntryValue(DesktopDir() + "/.desktop", "URL"), "http://localhost:47800/");
  ExpectValid(DesktopDir() + "/BrightfoldArdentia.desktop");
  ExpectValid(DesktopDir() + "/.desktop");
  StopClient(*client);
}

TEST(HostIntegrationGui, AnExistingEntryPointingElsewhereIsUntouched) {
  g_mkdir_with_parents(DesktopDir().c_str(), 0755);
  const std::string entry = DesktopDir() + "/BrightfoldArdentia.desktop";
  const std::string old =
      "[Desktop Entry]\nType=Application\nName=BrightfoldArdentia\nExec=/opt/elsewhere/client\n";
  WriteFile(entry, old);
  ASSERT_EQ(chmod(entry.c_str(), 0600), 0);
  ClientCopy copy(ARDENTIA_CLIENT_PATH, "Client_u82731.run");
  auto client = StartClient(copy.path());
  EXPECT_EQ(ExeOf(*client), copy / "BrightfoldArdentia");
  EXPECT_EQ(ReadFile(entry), old);
  EXPECT_EQ(ModeOf(entry), 0600u);
  EXPECT_TRUE(g_file_test((DesktopDir() + "/BrightfoldArdentia官网.desktop").c_str(),
                          G_FILE_TEST_IS_REGULAR));
  StopClient(*client);
}

struct DesktopCase {
  const char* what;
  const char* user_dirs_value;  // XDG_DESKTOP_DIR in user-dirs.dirs
  const char* folder;           // where the entries go, under HOME; null: nowhere
};

void PrintTo(const DesktopCase& c, std::ostream* os) { *os << c.what; }

class DesktopFolderGui : public testing::TestWithParam<DesktopCase> {};

TEST_P(DesktopFolderGui, FollowsTheUsersFolderSettings) {
  const DesktopCase& c = GetParam();
  const std::string config_home = Env("XDG_CONFIG_HOME");
  g_mkdir_with_parents(config_home.c_str(), 0700);
  WriteFile(config_home + "/user-dirs.dirs",
            std::string("XDG_DESKTOP_DIR=\"") + c.user_dirs_value + "\"\n");
  auto client = StartClient(ARDENTIA_CLIENT_PATH);
  StopClient(*client);
  const std::string home = Env("HOME");
  EXPECT_FALSE(g_file_test((home + "/Desktop").c_str(), G_FILE_TEST_EXISTS));
  if (c.folder != nullptr) {
    EXPECT_EQ(Files(home + "/" + c.folder),
              (std::vector<std::string>{"BrightfoldArdentia.desktop",
                                        "BrightfoldArdentia官网.desktop"}));
  } else {
    for (const std::string& name : Files(home)) {
      EXPECT_FALSE(g_str_has_suffix(name.c_str(), ".desktop")) << name;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DesktopFolderGui,
    testing::Values(DesktopCase{"named folder, created", "$HOME/Schreibtisch", "Schreibtisch"},
                    DesktopCase{"the home folder means none", "$HOME/", nullptr}));

class TwoClientsGui : public testing::TestWithParam<bool> {};

// Each client writes back the values it loaded; the one that exits last writes last.
TEST_P(TwoClientsGui, TheLastToExitWritesLast) {
  const bool first_exits_last = GetParam();
  const std::string file = SettingsFile();
  g_mkdir_with_parents(file.substr(0, file.rfind('/')).c_str(), 0700);
  WriteFile(file, "[Settings]\nUseHotKey=1\nAlwaysTop=5\nHotKey=65\n\n[Other]\nkept=yes\n");
  auto first = StartClient(ARDENTIA_CLIENT_PATH, 1);
  // The second client starts from other values.
  WriteFile(file, "[Settings]\nUseHotKey=0\nAlwaysTop=7\nHotKey=66\n\n[Other]\nkept=yes\n");
  auto second = StartClient(ARDENTIA_CLIENT_PATH, 2);

  Process& early = first_exits_last ? *second : *first;
  Process& late = first_exits_last ? *first : *second;
  const char* early_top = first_exits_last ? "7" : "5";
  const char* late_top = first_exits_last ? "5" : "7";
  const char* late_hot_key = first_exits_last ? "65" : "66";
  StopClient(early);
  EXPECT_EQ(KeyValue(file, "Settings", "AlwaysTop"), early_top);
  StopClient(late);
  EXPECT_EQ(KeyValue(file, "Settings", "AlwaysTop"), late_top);
  EXPECT_EQ(KeyValue(file, "Settings", "HotKey"), late_hot_key);
  EXPECT_EQ(KeyValue(file, "Other", "kept"), "yes");
}

INSTANTIATE_TEST_SUITE_P(Orders, TwoClientsGui, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "FirstExitsLast" : "SecondExitsLast");
                         });

}  // namespace
