// Executable and desktop-entry housekeeping on files in a temporary folder: a stand-in
// program file plays the running client, the record comes from a configuration document.
#include "config/housekeeping.h"

#include <gio/gdesktopappinfo.h>
#include <glib.h>
#include <glib/gstdio.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <optional>

#include "config/client_config.h"
#include "config/host_ops.h"
#include "config/resources.h"
#include "support/gui_support.h"

namespace ardentia {
namespace {

using namespace std::chrono_literals;
using testsupport::ReadFile;
using testsupport::RunCommand;
using testsupport::SpinUntil;
using testsupport::TempDir;
using testsupport::WriteFile;

struct PathCase {
  const char* module;
  const char* name;
  const char* expected;
};

TEST(Housekeeping, ExpectedPathIsTheProductNameInTheClientFolder) {
  const PathCase cases[] = {
      {"/home/p/Games/Client_u82731.run", "BrightfoldArdentia", "/home/p/Games/BrightfoldArdentia"},
      {"/Client_u82731.run", "BrightfoldArdentia", "/BrightfoldArdentia"},
      {"Client_u82731.run", "BrightfoldArdentia", "BrightfoldArdentia"},
      {"/home/p/Games/Client", "", "/home/p/Games/"},
  };
  for (const PathCase& c : cases) EXPECT_EQ(ExpectedPath(c.module, c.name), c.expected) << c.module;
}

TEST(Housekeeping, NamesAreComparedIgnoringCase) {
  EXPECT_TRUE(SameNameIgnoringCase("/g/BrightfoldArdentia", "/g/brightfoldardentia"));
  EXPECT_TRUE(SameNameIgnoringCase("/g/Ärdentia官网", "/g/äRDENTIA官网"));
  EXPECT_TRUE(SameNameIgnoringCase("/g/A\xff", "/g/a\xff"));  // not UTF-8: ASCII folding
  EXPECT_FALSE(SameNameIgnoringCase("/g/BrightfoldArdentia", "/g/Client_u82731.run"));
  EXPECT_FALSE(SameNameIgnoringCase("/g/A\xff", "/g/A\xfe"));
  EXPECT_FALSE(SameNameIgnoringCase("/g/Ardentia", "/h/Ardentia"));
}

TEST(Housekeeping, ExecArgumentIsQuotedByTheDesktopEntryRules) {
  EXPECT_EQ(QuoteExecArgument("/g/BrightfoldArdentia"), "\"/g/BrightfoldArdentia\"");
  EXPECT_EQ(QuoteExecArgument("/g/a \"b\" $c `d` \\e 100%"),
            "\"/g/a \\\"b\\\" \\$c \\`d\\` \\\\e 100%%\"");
}

// The text of one key of a desktop entry, unescaped; nothing when missing.
std::optional<std::string> EntryValue(const std::string& file, const char* key) {
  GKeyFile* kf = g_key_file_new();
  std::optional<std::string> out;
  if (g_key_file_load_from_file(kf, file.c_str(), G_KEY_FILE_NONE, nullptr)) {
    if (gchar* v = g_key_file_get_string(kf, "Desktop Entry", key, nullptr)) {
      out = v;
      g_free(v);
    }
  }
  g_key_file_unref(kf);
  return out;
}

unsigned ModeOf(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

TEST(Housekeeping, ApplicationEntryStartsAProgramWhosePathNeedsQuoting) {
  TempDir dir;
  // The characters the Exec rules treat specially, in the folder and the file name. ('%'
  // is left out: GLib looks for the program before it expands "%%", so it refuses such an
  // entry although it follows the rules.)
  const std::string folder = dir / "My Games $HOME `id` \"q\" 'a' \\b ;|&<>*?#()~";
  ASSERT_EQ(g_mkdir_with_parents(folder.c_str(), 0755), 0);
  const std::string program = folder + "/run me";
  // The program writes its own name and working folder next to the temporary folder.
  WriteFile(program, "#!/bin/sh\nprintf '%s\\n%s' \"$0\" \"$(pwd)\" > \"" + dir.path() +
                         "/ran.tmp\" && mv \"" + dir.path() + "/ran.tmp\" \"" + dir.path() +
                         "/ran\"\n");
  ASSERT_EQ(chmod(program.c_str(), 0755), 0);

  DesktopEntry entry;
  entry.name = "BrightfoldArdentia";
  entry.exec_path = program;
  entry.working_dir = folder;
  entry.wm_class = "Velmora.BrightfoldArdentia.1";
  const std::string file = dir / "BrightfoldArdentia.desktop";
  ASSERT_TRUE(CreateShortcut(file, entry));
  EXPECT_EQ(ModeOf(file), 0755u);
  testsupport::CommandResult v = RunCommand({"desktop-file-validate", file});
  EXPECT_EQ(v.status, 0) << v.out << v.err;

  GDesktopAppInfo* info = g_desktop_app_info_new_from_filename(file.c_str());
  ASSERT_NE(info, nullptr);
  GError* error = nullptr;
  EXPECT_TRUE(g_app_info_launch(G_APP_INFO(info), nullptr, nullptr, &error))
      << (error != nullptr ? error->message : "");
  if (error != nullptr) g_error_free(error);
  g_object_unref(info);
  ASSERT_TRUE(SpinUntil([&] { return g_file_test((dir / "ran").c_str(), G_FILE_TEST_EXISTS); },
                        10s));
  EXPECT_EQ(ReadFile(dir / "ran"), program + "\n" + folder);
}

TEST(Housekeeping, AnExistingFileIsNeverReplaced) {
  TempDir dir;
  DesktopEntry entry;
  entry.name = "BrightfoldArdentia";
  entry.url = "http://localhost:47800/";
  const std::string file = dir / "BrightfoldArdentia.desktop";
  WriteFile(file, "[Desktop Entry]\nType=Link\nName=Other\nURL=http://elsewhere/\n");
  ASSERT_EQ(chmod(file.c_str(), 0644), 0);
  EXPECT_FALSE(CreateShortcut(file, entry));
  EXPECT_EQ(EntryValue(file, "URL"), "http://elsewhere/");
  EXPECT_EQ(ModeOf(file), 0644u);
  // A dangling link counts as a file too: nothing is written through it.
  const std::string link = dir / "link.desktop";
  ASSERT_EQ(symlink((dir / "nowhere.desktop").c_str(), link.c_str()), 0);
  EXPECT_FALSE(CreateShortcut(link, entry));
  EXPECT_FALSE(g_file_test((dir / "nowhere.desktop").c_str(), G_FILE_TEST_EXISTS));
}

TEST(Housekeeping, IconIsWrittenOnce) {
  TempDir dir;
  const std::string theme = dir / "icons/hicolor";
  const std::string path = InstallIcon(theme, "BrightfoldArdentia", 256, "first");
  EXPECT_EQ(path, theme + "/256x256/apps/BrightfoldArdentia.png");
  EXPECT_EQ(ReadFile(path), "first");
  EXPECT_EQ(InstallIcon(theme, "BrightfoldArdentia", 256, "second"), path);
  EXPECT_EQ(ReadFile(path), "first");
  EXPECT_EQ(InstallIcon(theme, "Other", 256, ""), "");  // no picture, no file
}

// A stand-in client: a program file in a "My Games" folder, a second name for it playing
// /proc/self/exe (it follows the running file wherever it is renamed), a desktop folder
// that does not exist yet and an icon folder.
class HousekeepingRun : public testing::Test {
 protected:
  HousekeepingRun() {
    games_ = root_ / "My Games";
    g_mkdir_with_parents(games_.c_str(), 0755);
    g_mkdir_with_parents((root_ / "proc").c_str(), 0755);
    paths_.running_image = root_ / "proc/exe";
    paths_.desktop_dir = root_ / "home/Desktop";
    paths_.icon_theme_dir = root_ / "home/.local/share/icons/hicolor";
  }

  // Places the running program under `name` and loads the configuration `attributes`.
  void Start(const std::string& name, const std::string& attributes) {
    paths_.module_path = games_ + "/" + name;
    WriteFile(paths_.module_path, program_);
    ASSERT_EQ(chmod(paths_.module_path.c_str(), 0750), 0);
    ASSERT_EQ(link(paths_.module_path.c_str(), paths_.running_image.c_str()), 0);
    config_.LoadDocument("<?xml version=\"1.0\" encoding=\"utf-8\"?><CLIENTCONFIG><CONFIG " +
                         attributes + "/></CLIENTCONFIG>");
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

  bool IsRunningFile(const std::string& path) {
    struct stat a, b;
    return stat(path.c_str(), &a) == 0 && stat(paths_.running_image.c_str(), &b) == 0 &&
           a.st_ino == b.st_ino;
  }

  void ExpectValid(const std::string& file) {
    testsupport::CommandResult v = RunCommand({"desktop-file-validate", file});
    EXPECT_EQ(v.status, 0) << file << ": " << v.out << v.err;
  }

  static constexpr char kAttributes[] =
      "userClientAbout=\"BrightfoldArdentia\" gwUrl=\"http://localhost:47800/\" "
      "gwLink=\"BrightfoldArdentia官网\"";
  TempDir root_;
  std::string games_;
  std::string program_ = std::string("\x7f" "ELF stand-in\0with a zero", 25);
  HousekeepingPaths paths_;
  ClientConfig config_;
};

TEST_F(HousekeepingRun, StartedUnderAnotherNameTheFileTakesTheProductName) {
  Start("Client_u82731.run", kAttributes);
  RunHousekeeping(config_, paths_);
  const std::string e = games_ + "/BrightfoldArdentia";
  const std::string m = games_ + "/Client_u82731.run";
  EXPECT_EQ(Files(games_), (std::vector<std::string>{"BrightfoldArdentia", "Client_u82731.run"}));
  EXPECT_TRUE(IsRunningFile(e));
  EXPECT_FALSE(IsRunningFile(m));
  EXPECT_EQ(ReadFile(m), program_);
  EXPECT_EQ(ModeOf(m), 0750u);
  EXPECT_EQ(ModeOf(e), 0750u);

  const std::string client = paths_.desktop_dir + "/BrightfoldArdentia.desktop";
  const std::string site = paths_.desktop_dir + "/BrightfoldArdentia官网.desktop";
  EXPECT_EQ(Files(paths_.desktop_dir),
            (std::vector<std::string>{"BrightfoldArdentia.desktop",
                                      "BrightfoldArdentia官网.desktop"}));
  EXPECT_EQ(EntryValue(client, "Type"), "Application");
  EXPECT_EQ(EntryValue(client, "Exec"), "\"" + e + "\"");
  EXPECT_EQ(EntryValue(client, "Path"), games_);
  EXPECT_EQ(EntryValue(client, "StartupWMClass"), "Velmora.BrightfoldArdentia.1");
  EXPECT_EQ(EntryValue(site, "Type"), "Link");
  EXPECT_EQ(EntryValue(site, "Name"), "BrightfoldArdentia官网");
  EXPECT_EQ(EntryValue(site, "URL"), "http://localhost:47800/");
  EXPECT_EQ(ModeOf(client), 0755u);
  EXPECT_EQ(ModeOf(site), 0755u);
  ExpectValid(client);
  ExpectValid(site);

  // The icon: the deployment's largest picture, written to the user's icon folder.
  std::vector<int> sizes = IconSizes(kIconId);
  if (sizes.empty()) {
    EXPECT_EQ(EntryValue(client, "Icon"), std::nullopt);
    EXPECT_EQ(EntryValue(site, "Icon"), std::nullopt);
  } else {
    const std::string s = std::to_string(sizes.front());
    const std::string icon =
        paths_.icon_theme_dir + "/" + s + "x" + s + "/apps/BrightfoldArdentia.png";
    EXPECT_EQ(EntryValue(client, "Icon"), icon);
    EXPECT_EQ(EntryValue(site, "Icon"), icon);
    EXPECT_EQ(ReadFile(icon), LoadIconPng(kIconId, sizes.front()).value_or(""));
  }
}

TEST_F(HousekeepingRun, AnOlderFileUnderTheProductNameIsReplaced) {
  WriteFile(games_ + "/BrightfoldArdentia", "an older client");
  Start("Client_u82731.run", kAttributes);
  RunHousekeeping(config_, paths_);
  EXPECT_TRUE(IsRunningFile(games_ + "/BrightfoldArdentia"));
  EXPECT_EQ(ReadFile(games_ + "/BrightfoldArdentia"), program_);
  EXPECT_EQ(ReadFile(games_ + "/Client_u82731.run"), program_);
}

// Another copy of the client runs from E: its file is left in place, so the rename fails
// and M stays the running file.
TEST_F(HousekeepingRun, AFileARunningClientExecutesIsLeftInPlace) {
  const std::string e = games_ + "/BrightfoldArdentia";
  WriteFile(e, "the other client");
  RunningExecutableLock other(e);
  ASSERT_TRUE(other.held());
  struct stat before;
  ASSERT_EQ(stat(e.c_str(), &before), 0);
  Start("Client_u5.run", kAttributes);
  RunHousekeeping(config_, paths_);
  EXPECT_EQ(Files(games_), (std::vector<std::string>{"BrightfoldArdentia", "Client_u5.run"}));
  struct stat after;
  ASSERT_EQ(stat(e.c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(ReadFile(e), "the other client");
  EXPECT_TRUE(IsRunningFile(paths_.module_path));
  EXPECT_EQ(ReadFile(paths_.module_path), program_);
  // The entry starts the client under the product's name.
  EXPECT_EQ(EntryValue(paths_.desktop_dir + "/BrightfoldArdentia.desktop", "Exec"),
            "\"" + e + "\"");
}

// The mark stays on the file when it is renamed, as a running client's own file is, and
// goes with the client.
TEST(Housekeeping, ARunningClientsMarkFollowsItsFile) {
  TempDir dir;
  const std::string first = dir / "Client_u5.run";
  const std::string renamed = dir / "BrightfoldArdentia";
  WriteFile(first, "program");
  EXPECT_FALSE(IsRunningClientExecutable(first));
  {
    RunningExecutableLock a(first);
    RunningExecutableLock b(first);  // a second client of the same file
    ASSERT_TRUE(a.held());
    ASSERT_TRUE(b.held());
    EXPECT_TRUE(IsRunningClientExecutable(first));
    ASSERT_EQ(rename(first.c_str(), renamed.c_str()), 0);
    EXPECT_TRUE(IsRunningClientExecutable(renamed));
    WriteFile(first, "a copy");
    EXPECT_FALSE(IsRunningClientExecutable(first));
  }
  EXPECT_FALSE(IsRunningClientExecutable(renamed));
  // Not a regular file, or none at all: no client runs it.
  EXPECT_FALSE(IsRunningClientExecutable(dir.path()));
  EXPECT_FALSE(IsRunningClientExecutable(dir / "nothing"));
  EXPECT_FALSE(RunningExecutableLock(dir / "nothing").held());
}

// Started through the loader from a file that cannot be told, the housekeeping knows no M:
// it renames nothing and writes no entry that could start the wrong program.
TEST_F(HousekeepingRun, WithoutTheClientsOwnFileNothingIsRenamedAndNoClientEntryWritten) {
  Start("Client_u82731.run", kAttributes);
  paths_.module_path.clear();
  RunHousekeeping(config_, paths_);
  EXPECT_EQ(Files(games_), std::vector<std::string>{"Client_u82731.run"});
  EXPECT_EQ(Files(paths_.desktop_dir),
            std::vector<std::string>{"BrightfoldArdentia官网.desktop"});
}

TEST_F(HousekeepingRun, ANameDifferingOnlyInCaseIsLeftAsItIs) {
  Start("brightfoldardentia", kAttributes);
  RunHousekeeping(config_, paths_);
  EXPECT_EQ(Files(games_), std::vector<std::string>{"brightfoldardentia"});
  EXPECT_TRUE(IsRunningFile(games_ + "/brightfoldardentia"));
  // The entry starts the file that is there.
  EXPECT_EQ(EntryValue(paths_.desktop_dir + "/BrightfoldArdentia.desktop", "Exec"),
            "\"" + games_ + "/brightfoldardentia\"");
}

TEST_F(HousekeepingRun, NoRenameKeepsTheFileAndTheEntryStillNamesTheProduct) {
  Start("Client_u82731.run", std::string(kAttributes) + " noRename=\"1\"");
  RunHousekeeping(config_, paths_);
  EXPECT_EQ(Files(games_), std::vector<std::string>{"Client_u82731.run"});
  EXPECT_TRUE(IsRunningFile(games_ + "/Client_u82731.run"));
  EXPECT_EQ(EntryValue(paths_.desktop_dir + "/BrightfoldArdentia.desktop", "Exec"),
            "\"" + games_ + "/BrightfoldArdentia\"");
}

TEST_F(HousekeepingRun, AFolderUnderTheProductNameIsNeitherDeletedNorReplaced) {
  ASSERT_EQ(g_mkdir_with_parents((games_ + "/BrightfoldArdentia/data").c_str(), 0755), 0);
  Start("Client_u82731.run", kAttributes);
  RunHousekeeping(config_, paths_);
  EXPECT_TRUE(g_file_test((games_ + "/BrightfoldArdentia/data").c_str(), G_FILE_TEST_IS_DIR));
  EXPECT_TRUE(IsRunningFile(games_ + "/Client_u82731.run"));
  EXPECT_EQ(ReadFile(games_ + "/Client_u82731.run"), program_);
  EXPECT_EQ(Files(games_), (std::vector<std::string>{"BrightfoldArdentia", "Client_u82731.run"}));
}

TEST_F(HousekeepingRun, AFileThatIsNoLongerTheRunningProgramIsNotMoved) {
  Start("Client_u82731.run", kAttributes);
  // Replaced since the start (an update, say): the running program is not this file.
  ASSERT_EQ(unlink(paths_.module_path.c_str()), 0);
  WriteFile(paths_.module_path, "a newer client");
  RunHousekeeping(config_, paths_);
  EXPECT_EQ(Files(games_), std::vector<std::string>{"Client_u82731.run"});
  EXPECT_EQ(ReadFile(paths_.module_path), "a newer client");
}

TEST_F(HousekeepingRun, AnEmptyProductNameRenamesNothing) {
  Start("Client_u82731.run", "gwUrl=\"http://localhost:47800/\"");
  RunHousekeeping(config_, paths_);
  EXPECT_EQ(Files(games_), std::vector<std::string>{"Client_u82731.run"});
  EXPECT_TRUE(IsRunningFile(paths_.module_path));
  // Both entries are named ".desktop": the first one written stays.
  EXPECT_EQ(Files(paths_.desktop_dir), std::vector<std::string>{".desktop"});
  EXPECT_EQ(EntryValue(paths_.desktop_dir + "/.desktop", "Type"), "Application");
}

struct SwitchCase {
  const char* what;
  const char* attributes;
  std::vector<std::string> entries;
};

void PrintTo(const SwitchCase& c, std::ostream* os) { *os << c.what; }

class HousekeepingSwitches : public HousekeepingRun,
                             public testing::WithParamInterface<SwitchCase> {};

TEST_P(HousekeepingSwitches, DecideWhichEntriesAreWritten) {
  Start("Client_u82731.run", GetParam().attributes);
  RunHousekeeping(config_, paths_);
  EXPECT_EQ(Files(paths_.desktop_dir), GetParam().entries);
  for (const std::string& name : GetParam().entries) ExpectValid(paths_.desktop_dir + "/" + name);
  // None of them stops the rename.
  EXPECT_TRUE(IsRunningFile(games_ + "/BrightfoldArdentia"));
}

const SwitchCase kSwitchCases[] = {
    {"no switches", "userClientAbout=\"BrightfoldArdentia\" gwLink=\"Site\" gwUrl=\"http://x/\"",
     {"BrightfoldArdentia.desktop", "Site.desktop"}},
    {"noLink", "userClientAbout=\"BrightfoldArdentia\" gwLink=\"Site\" gwUrl=\"http://x/\" noLink=\"1\"",
     {"Site.desktop"}},
    {"noGWLink", "userClientAbout=\"BrightfoldArdentia\" gwLink=\"Site\" gwUrl=\"http://x/\" noGWLink=\" 2\"",
     {"BrightfoldArdentia.desktop"}},
    {"both", "userClientAbout=\"BrightfoldArdentia\" gwLink=\"Site\" noLink=\"-1\" noGWLink=\"1\"",
     {}},
    {"switches that read as 0", "userClientAbout=\"BrightfoldArdentia\" gwLink=\"Site\" gwUrl=\"http://x/\" noLink=\"yes\" noGWLink=\"\"",
     {"BrightfoldArdentia.desktop", "Site.desktop"}},
    {"empty gwLink", "userClientAbout=\"BrightfoldArdentia\" gwUrl=\"http://x/\"",
     {".desktop", "BrightfoldArdentia.desktop"}},
};

INSTANTIATE_TEST_SUITE_P(Cases, HousekeepingSwitches, testing::ValuesIn(kSwitchCases));

TEST_F(HousekeepingRun, ExistingEntriesAreLeftUntouched) {
  g_mkdir_with_parents(paths_.desktop_dir.c_str(), 0755);
  const std::string client = paths_.desktop_dir + "/BrightfoldArdentia.desktop";
  const std::string old = "[Desktop Entry]\nType=Application\nName=Old\nExec=/opt/old/client\n";
  WriteFile(client, old);
  ASSERT_EQ(chmod(client.c_str(), 0644), 0);
  Start("Client_u82731.run", kAttributes);
  RunHousekeeping(config_, paths_);
  EXPECT_EQ(ReadFile(client), old);
  EXPECT_EQ(ModeOf(client), 0644u);
  EXPECT_EQ(EntryValue(paths_.desktop_dir + "/BrightfoldArdentia官网.desktop", "URL"),
            "http://localhost:47800/");
}

TEST_F(HousekeepingRun, WithoutADesktopFolderOnlyTheRenameHappens) {
  paths_.desktop_dir.clear();
  Start("Client_u82731.run", kAttributes);
  RunHousekeeping(config_, paths_);
  EXPECT_TRUE(IsRunningFile(games_ + "/BrightfoldArdentia"));
  EXPECT_FALSE(g_file_test((root_ / "home").c_str(), G_FILE_TEST_EXISTS));
}

TEST(Housekeeping, OnlyTheClientProgramTurnsItOn) {
  // This test program never enabled it: the process-wide entry point does nothing to the
  // test program's own file.
  // (No entries even if it failed: both are switched off here.)
  const std::string self = GetModulePath(true);
  ClientConfig c;
  c.LoadDocument(
      "<A><B userClientAbout=\"HousekeepingMustNotRun\" noLink=\"1\" noGWLink=\"1\"/></A>");
  RunHousekeeping(c);
  const std::string renamed = ExpectedPath(self, "HousekeepingMustNotRun");
  EXPECT_FALSE(g_file_test(renamed.c_str(), G_FILE_TEST_EXISTS));
  EXPECT_TRUE(g_file_test(self.c_str(), G_FILE_TEST_EXISTS));
  g_unlink(renamed.c_str());
}

}  // namespace
}  // namespace ardentia
