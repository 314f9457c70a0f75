// The user settings store on a real key file in a temporary folder.
#include "config/settings_store.h"

#include <glib.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <optional>
#include <thread>
#include <vector>

#include "config/client_config.h"
#include "config/file_ops.h"
#include "support/gui_support.h"
#include "support/log_capture.h"

namespace ardentia {
namespace {

using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::WriteFile;

// The value of `key` in group `group` of the key file at `path`, raw; nothing when the
// file or the key is missing. A UTF-8 byte-order mark a user's editor wrote is passed over.
std::optional<std::string> StoredValue(const std::string& path, const char* key,
                                       const char* group = kSettingsGroup) {
  GKeyFile* kf = g_key_file_new();
  std::optional<std::string> out;
  std::string text = g_file_test(path.c_str(), G_FILE_TEST_EXISTS) ? ReadFile(path) : "";
  if (text.starts_with("\xEF\xBB\xBF")) text.erase(0, 3);
  if (!text.empty() &&
      g_key_file_load_from_data(kf, text.data(), text.size(), G_KEY_FILE_NONE, nullptr)) {
    if (gchar* v = g_key_file_get_value(kf, group, key, nullptr)) {
      out = v;
      g_free(v);
    }
  }
  g_key_file_unref(kf);
  return out;
}

std::vector<std::string> Entries(const std::string& folder) {
  std::vector<std::string> names;
  if (GDir* dir = g_dir_open(folder.c_str(), 0, nullptr)) {
    while (const char* n = g_dir_read_name(dir)) names.emplace_back(n);
    g_dir_close(dir);
  }
  std::sort(names.begin(), names.end());
  return names;
}

class SettingsStoreTest : public testing::Test {
 protected:
  SettingsStoreTest() : folder_(home_ / "Velmora/BrightfoldArdentia"), path_(folder_ + "/settings.ini") {
    config_.SettingsKeyPath = path_;
  }
  void Seed(const std::string& text) {
    ASSERT_EQ(g_mkdir_with_parents(folder_.c_str(), 0700), 0);
    WriteFile(path_, text);
  }

  TempDir home_;
  std::string folder_;
  std::string path_;
  ClientConfig config_;
};

struct LoadCase {
  const char* what;
  std::optional<std::string> seeded;  // settings file text; nothing: no file
  int use_hot_key, always_top, hot_key;
  // AlwaysTop as stored after the load (UseHotKey and HotKey are seeded valid or absent).
  const char* always_top_after_load;
};

void PrintTo(const LoadCase& c, std::ostream* os) { *os << c.what; }

std::string Settings(const std::string& always_top_line) {
  return "[Settings]\nUseHotKey=1\n" + always_top_line + "\nHotKey=65\n";
}

const LoadCase kLoadCases[] = {
    {"first run creates the three values", std::nullopt, 0, 0, 0, "0"},
    {"stored 5 reads 5", Settings("AlwaysTop=5"), 1, 5, 65, "5"},
    {"abc reads 0, left as it is until the write-back", Settings("AlwaysTop=abc"), 1, 0, 65,
     "abc"},
    {"12abc reads 12", Settings("AlwaysTop=12abc"), 1, 12, 65, "12abc"},
    {"sign and leading blanks", Settings("AlwaysTop=  -7"), 1, -7, 65, "-7"},
    {"beyond the int range is clamped", Settings("AlwaysTop=99999999999"), 1, INT_MAX, 65,
     "99999999999"},
    {"2000 characters are replaced", Settings("AlwaysTop=" + std::string(2000, '7')), 1, 0, 65,
     "0"},
    {"1023 units still fit", Settings("AlwaysTop=" + std::string(1022, '0') + "5"), 1, 5, 65,
     nullptr},
    {"1024 units do not", Settings("AlwaysTop=" + std::string(1023, '0') + "5"), 1, 0, 65,
     "0"},
    {"a value that is not UTF-8 is replaced", Settings("AlwaysTop=\xff\xfe"), 1, 0, 65, "0"},
    {"values in another group do not count", "[Other]\nAlwaysTop=5\n", 0, 0, 0, "0"},
    {"a UTF-8 byte-order mark is no part of the text", "\xEF\xBB\xBF" + Settings("AlwaysTop=5"),
     1, 5, 65, "5"},
};

class SettingsLoadTest : public SettingsStoreTest,
                         public testing::WithParamInterface<LoadCase> {};

TEST_P(SettingsLoadTest, ReadsOrReplacesThenWritesTheFieldsBack) {
  const LoadCase& c = GetParam();
  if (c.seeded) Seed(*c.seeded);
  testsupport::LogCapture log;
  LoadUserSettings(config_);
  EXPECT_EQ(config_.UseHotKey, c.use_hot_key);
  EXPECT_EQ(config_.AlwaysTop, c.always_top);
  EXPECT_EQ(config_.HotKey, c.hot_key);
  // After the load the file holds all three values.
  EXPECT_EQ(StoredValue(path_, "UseHotKey"), std::to_string(c.use_hot_key));
  EXPECT_EQ(StoredValue(path_, "HotKey"), std::to_string(c.hot_key));
  std::optional<std::string> always_top = StoredValue(path_, "AlwaysTop");
  ASSERT_TRUE(always_top);
  if (c.always_top_after_load != nullptr) {
    EXPECT_EQ(*always_top, c.always_top_after_load);
  }

  WriteBackUserSettings(config_);
  EXPECT_EQ(StoredValue(path_, "AlwaysTop"), std::to_string(c.always_top));
  EXPECT_EQ(StoredValue(path_, "UseHotKey"), std::to_string(c.use_hot_key));
  EXPECT_EQ(StoredValue(path_, "HotKey"), std::to_string(c.hot_key));
  // Written whole: no temporary file is left beside it.
  EXPECT_EQ(Entries(folder_), std::vector<std::string>{"settings.ini"});
  // A writable folder gives the player nothing to worry about.
  EXPECT_EQ(log.Warnings(), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Cases, SettingsLoadTest, testing::ValuesIn(kLoadCases),
                         [](const testing::TestParamInfo<LoadCase>& info) {
                           std::string name;
                           for (const char* p = info.param.what; *p; ++p)
                             name += g_ascii_isalnum(*p) ? *p : '_';
                           return name;
                         });

TEST_F(SettingsStoreTest, OtherGroupsKeysAndCommentsSurvive) {
  Seed("# kept by the user\n[Window]\nX=10\n\n[Settings]\n# about the hot key\nHotKey=3\n"
       "Custom=hello world\n");
  LoadUserSettings(config_);
  config_.HotKey = 9;
  WriteBackUserSettings(config_);
  const std::string text = ReadFile(path_);
  EXPECT_NE(text.find("# kept by the user"), std::string::npos) << text;
  EXPECT_NE(text.find("# about the hot key"), std::string::npos) << text;
  EXPECT_EQ(StoredValue(path_, "X", "Window"), "10");
  EXPECT_EQ(StoredValue(path_, "Custom"), "hello world");
  EXPECT_EQ(StoredValue(path_, "HotKey"), "9");
}

TEST_F(SettingsStoreTest, CorruptFilesAreKeptAsideAndAFreshOneWritten) {
  const std::string first("this is not a key file\n\x01\x02", 25);
  Seed(first);
  LoadUserSettings(config_);
  EXPECT_EQ(ReadFile(path_ + ".bad"), first);
  EXPECT_EQ(StoredValue(path_, "UseHotKey"), "0");
  EXPECT_EQ(StoredValue(path_, "AlwaysTop"), "0");
  EXPECT_EQ(StoredValue(path_, "HotKey"), "0");

  // A second broken file does not push out the first one kept.
  const std::string second = "Key=before any group\n";
  WriteFile(path_, second);
  EXPECT_TRUE(WriteSettingsValue(path_, "AlwaysTop", "4"));
  EXPECT_EQ(ReadFile(path_ + ".bad"), first);
  EXPECT_EQ(ReadFile(path_ + ".bad.1"), second);
  EXPECT_EQ(StoredValue(path_, "AlwaysTop"), "4");

  // A file that breaks off after a good start: nothing of that start is taken over.
  const std::string third = "[Settings]\nHotKey=77\n[broken\n";
  WriteFile(path_, third);
  EXPECT_TRUE(WriteSettingsValue(path_, "AlwaysTop", "5"));
  EXPECT_EQ(ReadFile(path_ + ".bad.2"), third);
  EXPECT_EQ(ReadFile(path_), "[Settings]\nAlwaysTop=5\n");
}

TEST_F(SettingsStoreTest, NothingIsWrittenWhenTheFileCanBeNeitherReadNorCreated) {
  // The settings name is taken by a folder.
  ASSERT_EQ(g_mkdir_with_parents(path_.c_str(), 0700), 0);
  config_.AlwaysTop = 3;
  {
    // The player is told, under the client's own log domain, that nothing is kept.
    testsupport::LogCapture log;
    LoadUserSettings(config_);
    EXPECT_TRUE(log.Warned(path_)) << testing::PrintToString(log.Warnings());
  }
  EXPECT_EQ(config_.AlwaysTop, 3);
  EXPECT_FALSE(WriteSettingsValue(path_, "AlwaysTop", "1"));
  EXPECT_TRUE(g_file_test(path_.c_str(), G_FILE_TEST_IS_DIR));
  EXPECT_EQ(Entries(folder_), std::vector<std::string>{"settings.ini"});

  // The folder cannot be made: a file stands where it would go.
  TempDir other;
  WriteFile(other / "Velmora", "a file");
  ClientConfig c;
  c.SettingsKeyPath = other / "Velmora/X/settings.ini";
  c.HotKey = 7;
  {
    testsupport::LogCapture log;
    LoadUserSettings(c);
    EXPECT_TRUE(log.Warned("cannot be created")) << testing::PrintToString(log.Warnings());
    // Writing back at exit says so as well.
    WriteBackUserSettings(c);
    EXPECT_TRUE(log.Warned("cannot be written")) << testing::PrintToString(log.Warnings());
  }
  EXPECT_EQ(c.HotKey, 7);
  EXPECT_EQ(ReadFile(other / "Velmora"), "a file");
}

TEST_F(SettingsStoreTest, WriteBackStoresAlwaysTopUseHotKeyHotKeyInThatOrder) {
  LoadUserSettings(config_);
  ASSERT_EQ(unlink(path_.c_str()), 0);
  WriteBackUserSettings(config_);
  GKeyFile* kf = g_key_file_new();
  ASSERT_TRUE(g_key_file_load_from_file(kf, path_.c_str(), G_KEY_FILE_NONE, nullptr));
  gchar** keys = g_key_file_get_keys(kf, kSettingsGroup, nullptr, nullptr);
  std::vector<std::string> order(keys, keys + g_strv_length(keys));
  g_strfreev(keys);
  g_key_file_unref(kf);
  EXPECT_EQ(order, (std::vector<std::string>{"AlwaysTop", "UseHotKey", "HotKey"}));
}

TEST_F(SettingsStoreTest, EveryWriteReplacesTheFileInsteadOfRewritingIt) {
  Seed("[Settings]\nAlwaysTop=5\nUseHotKey=0\nHotKey=0\n");
  LoadUserSettings(config_);
  // A second name for the file as it was: an in-place rewrite would change it too.
  const std::string before = home_ / "before.ini";
  ASSERT_EQ(link(path_.c_str(), before.c_str()), 0);
  const std::string old_text = ReadFile(before);
  config_.AlwaysTop = 6;
  WriteBackUserSettings(config_);
  EXPECT_EQ(ReadFile(before), old_text);
  EXPECT_EQ(StoredValue(path_, "AlwaysTop"), "6");
}

TEST_F(SettingsStoreTest, ConcurrentWritersDoNotDropEachOthersValues) {
  LoadUserSettings(config_);
  constexpr int kRounds = 40;
  auto writer = [this](const char* key) {
    for (int i = 1; i <= kRounds; ++i) WriteSettingsValue(path_, key, std::to_string(i));
  };
  std::thread a(writer, "A");
  std::thread b(writer, "B");
  a.join();
  b.join();
  EXPECT_EQ(StoredValue(path_, "A"), std::to_string(kRounds));
  EXPECT_EQ(StoredValue(path_, "B"), std::to_string(kRounds));
  EXPECT_EQ(StoredValue(path_, "HotKey"), "0");
}

// Value names match ignoring case, as registry value names do: a value is read under any
// case and written back under the name it has.
TEST_F(SettingsStoreTest, ValueNamesMatchIgnoringCase) {
  Seed("[Settings]\nalwaystop=5\nUSEHOTKEY=1\n");
  LoadUserSettings(config_);
  EXPECT_EQ(config_.AlwaysTop, 5);
  EXPECT_EQ(config_.UseHotKey, 1);
  EXPECT_EQ(config_.HotKey, 0);
  config_.AlwaysTop = 6;
  WriteBackUserSettings(config_);
  EXPECT_EQ(StoredValue(path_, "alwaystop"), "6");
  EXPECT_EQ(StoredValue(path_, "USEHOTKEY"), "1");
  EXPECT_EQ(StoredValue(path_, "HotKey"), "0");
  // No second value under the design's spelling.
  EXPECT_EQ(StoredValue(path_, "AlwaysTop"), std::nullopt);
  EXPECT_EQ(StoredValue(path_, "UseHotKey"), std::nullopt);
}

// A settings file kept elsewhere behind a link (as dotfile managers do): the link stays,
// the file it names gets the values, replaced whole.
TEST_F(SettingsStoreTest, ALinkIsWrittenThroughAndStays) {
  const std::string dotfiles = home_ / "dotfiles";
  ASSERT_EQ(g_mkdir_with_parents(dotfiles.c_str(), 0700), 0);
  ASSERT_EQ(g_mkdir_with_parents(folder_.c_str(), 0700), 0);
  WriteFile(dotfiles + "/settings.ini", Settings("AlwaysTop=5"));
  ASSERT_EQ(symlink("../../dotfiles/settings.ini", path_.c_str()), 0);
  LoadUserSettings(config_);
  EXPECT_EQ(config_.AlwaysTop, 5);
  config_.AlwaysTop = 8;
  WriteBackUserSettings(config_);
  struct stat st;
  ASSERT_EQ(lstat(path_.c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(StoredValue(dotfiles + "/settings.ini", "AlwaysTop"), "8");
  EXPECT_EQ(Entries(folder_), std::vector<std::string>{"settings.ini"});
  EXPECT_EQ(Entries(dotfiles), std::vector<std::string>{"settings.ini"});
}

// A file over 1 MiB is no settings file the client wrote: kept aside like a corrupt one,
// and the defaults are written. One of exactly 1 MiB is still read.
struct SizeCase {
  const char* what;
  std::int64_t size;
  bool kept_aside;
};
void PrintTo(const SizeCase& c, std::ostream* os) { *os << c.what; }

class SettingsSizeTest : public SettingsStoreTest, public testing::WithParamInterface<SizeCase> {};

TEST_P(SettingsSizeTest, LargeFilesAreKeptAside) {
  const SizeCase& c = GetParam();
  std::string text = Settings("AlwaysTop=5") + "# ";
  text.append(static_cast<size_t>(c.size) - text.size() - 1, 'x');
  text += "\n";
  Seed(text);
  LoadUserSettings(config_);
  if (c.kept_aside) {
    EXPECT_EQ(config_.AlwaysTop, 0);
    EXPECT_EQ(ReadFile(path_ + ".bad"), text);
    EXPECT_EQ(StoredValue(path_, "AlwaysTop"), "0");
    EXPECT_LT(ReadFile(path_).size(), 100u);
  } else {
    EXPECT_EQ(config_.AlwaysTop, 5);
    EXPECT_EQ(Entries(folder_), std::vector<std::string>{"settings.ini"});
  }
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, SettingsSizeTest,
    testing::Values(SizeCase{"exactly_the_limit", kSettingsFileLimit, false},
                    SizeCase{"a_byte_over", kSettingsFileLimit + 1, true},
                    SizeCase{"a_hundred_MiB", 100 * kSettingsFileLimit, true}),
    [](const testing::TestParamInfo<SizeCase>& info) { return info.param.what; });

// A client that died while writing left its temporary file; the next start removes it,
// but not one a running client is writing now, nor anything else.
TEST_F(SettingsStoreTest, LoadRemovesTheTemporaryFilesOfADeadWriterOnly) {
  Seed(Settings("AlwaysTop=5"));
  const std::string stale = folder_ + "/.settings.ini.tmp-Ab12Cd";
  WriteFile(stale, "[Settings]\nAlwaysTop=half");
  std::string live;
  const int live_fd = CreateLockedTemp(path_, kTempTag, &live);
  ASSERT_GE(live_fd, 0);
  WriteFile(folder_ + "/settings.ini.backup", "mine");
  LoadUserSettings(config_);
  EXPECT_EQ(config_.AlwaysTop, 5);
  std::vector<std::string> expected = {"settings.ini", "settings.ini.backup",
                                       live.substr(live.rfind('/') + 1)};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(Entries(folder_), expected);
  close(live_fd);
}

TEST(SettingsRecord, ARecordBuiltOnItsOwnWritesNothingWhenDestroyed) {
  TempDir home;
  {
    ClientConfig c;
    c.SettingsKeyPath = home / "settings.ini";
    c.AlwaysTop = 3;
  }
  EXPECT_FALSE(g_file_test((home / "settings.ini").c_str(), G_FILE_TEST_EXISTS));
}

// The store's reading and writing on a file's text, as the file operations above do them.
TEST(SettingsText, ReadsAsTheStoreTakesAValue) {
  const struct {
    const char* what;
    std::string text;
    std::optional<int> always_top;
  } cases[] = {
      {"a number", "[Settings]\nAlwaysTop=5\n", 5},
      {"digits before letters", "[Settings]\r\nAlwaysTop= 12abc\r\n", 12},
      {"beyond the int range", "[Settings]\nAlwaysTop=-99999999999\n", INT_MIN},
      {"missing", "[Settings]\nHotKey=5\n", std::nullopt},
      {"in another group", "[Other]\nAlwaysTop=5\n", std::nullopt},
      {"not UTF-8", "[Settings]\nAlwaysTop=\xff\n", std::nullopt},
      {"1024 units", "[Settings]\nAlwaysTop=" + std::string(1024, '1') + "\n", std::nullopt},
      {"not a key file", "AlwaysTop=5\n", std::nullopt},
      {"after a UTF-8 byte-order mark", "\xEF\xBB\xBF[Settings]\nAlwaysTop=5\n", 5},
      {"under another letter case", "[Settings]\nalwaystop=7\nALWAYSTOP=8\n", 7},
      {"over 1 MiB", "[Settings]\nAlwaysTop=5\n#" + std::string(1024 * 1024, 'x') + "\n",
       std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ReadSettingsValue(c.text, "AlwaysTop"), c.always_top) << c.what;
  }
}

TEST(SettingsText, WritingKeepsEverythingElse) {
  const std::string before = "# mine\n[Other]\nAlwaysTop=5\n\n[Settings]\nAlwaysTop=1\n";
  std::optional<std::string> after = SettingsTextWithValue(before, "HotKey", "-65");
  ASSERT_TRUE(after);
  EXPECT_EQ(after->find("# mine"), 0u) << *after;
  EXPECT_NE(after->find("[Other]\nAlwaysTop=5\n"), std::string::npos) << *after;
  EXPECT_EQ(ReadSettingsValue(*after, "HotKey"), -65);
  EXPECT_EQ(ReadSettingsValue(*after, "AlwaysTop"), 1);
  EXPECT_EQ(SettingsTextWithValue(*after, "HotKey", "-65"), after);
  EXPECT_EQ(SettingsTextWithValue("[Settings", "HotKey", "1"), std::nullopt);
  // A value is replaced under the name it is stored under.
  EXPECT_EQ(SettingsTextWithValue("[Settings]\nalwaystop=7\n", "AlwaysTop", "2"),
            "[Settings]\nalwaystop=2\n");
}

}  // namespace
}  // namespace ardentia
