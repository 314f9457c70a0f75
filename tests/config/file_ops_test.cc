#include "config/file_ops.h"

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/gui_support.h"

#include <glib.h>

namespace ardentia {
namespace {

using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::WriteFile;

unsigned ModeOf(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

std::vector<std::string> Entries(const std::string& dir) {
  std::vector<std::string> names;
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d)) {
      const std::string n = e->d_name;
      if (n != "." && n != "..") names.push_back(n);
    }
    closedir(d);
  }
  return names;
}

// Sets the process's umask for one test.
class Umask {
 public:
  explicit Umask(mode_t mask) : old_(umask(mask)) {}
  ~Umask() { umask(old_); }

 private:
  mode_t old_;
};

// The file ends up with exactly the bits asked for, whatever the umask takes away from
// files the process creates.
TEST(ReplaceFileWhole, WritesTheBytesWithExactlyTheModeAskedFor) {
  const Umask mask(077);
  TempDir dir;
  const std::string path = dir / "settings.ini";
  for (unsigned mode : {0600u, 0640u, 0644u, 0666u}) {
    ASSERT_TRUE(ReplaceFileWhole(path, "mode " + std::to_string(mode), mode)) << mode;
    EXPECT_EQ(ReadFile(path), "mode " + std::to_string(mode));
    EXPECT_EQ(ModeOf(path), mode);
  }
  EXPECT_EQ(Entries(dir.path()), std::vector<std::string>{"settings.ini"});
}

TEST(ReplaceFileWhole, ReplacesWholeOrLeavesEverythingAsItWas) {
  TempDir dir;
  const std::string path = dir / "settings.ini";
  WriteFile(path, "old content that is longer than the new");
  ASSERT_TRUE(ReplaceFileWhole(path, "new", 0600));
  EXPECT_EQ(ReadFile(path), "new");
  ASSERT_TRUE(ReplaceFileWhole(path, "", 0600));
  EXPECT_EQ(ReadFile(path), "");

  // A folder that does not exist: nothing written anywhere.
  EXPECT_FALSE(ReplaceFileWhole(dir / "missing/settings.ini", "x", 0600));
  // A folder where the file should be is not replaced.
  ASSERT_EQ(mkdir((dir / "folder").c_str(), 0700), 0);
  EXPECT_FALSE(ReplaceFileWhole(dir / "folder", "x", 0600));
  std::vector<std::string> left = Entries(dir.path());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"folder", "settings.ini"}));
  EXPECT_EQ(ReadFile(path), "");
}

// A symbolic link is written through: the link stays, the file it names is replaced in
// its own folder, and no temporary file is left in either folder.
struct LinkCase {
  const char* what;
  const char* link_text;  // what the link holds; TARGET is the target folder's path
  bool target_exists;
};
void PrintTo(const LinkCase& c, std::ostream* os) { *os << c.what; }

class ReplaceThroughLink : public testing::TestWithParam<LinkCase> {};

TEST_P(ReplaceThroughLink, TheLinkStaysAndItsFileIsReplaced) {
  const LinkCase& c = GetParam();
  TempDir home;
  const std::string config = home / "config";
  const std::string dotfiles = home / "dotfiles";
  ASSERT_EQ(mkdir(config.c_str(), 0700), 0);
  ASSERT_EQ(mkdir(dotfiles.c_str(), 0700), 0);
  const std::string target = dotfiles + "/settings.ini";
  if (c.target_exists) WriteFile(target, "old");
  std::string text = c.link_text;
  const size_t at = text.find("TARGET");
  if (at != std::string::npos) text.replace(at, 6, dotfiles);
  const std::string link = config + "/settings.ini";
  ASSERT_EQ(symlink(text.c_str(), link.c_str()), 0);

  ASSERT_TRUE(ReplaceFileWhole(link, "new", 0640));
  struct stat st;
  ASSERT_EQ(lstat(link.c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(ReadFile(target), "new");
  EXPECT_EQ(ModeOf(target), 0640u);
  EXPECT_EQ(Entries(config), std::vector<std::string>{"settings.ini"});
  EXPECT_EQ(Entries(dotfiles), std::vector<std::string>{"settings.ini"});
}

INSTANTIATE_TEST_SUITE_P(
    Links, ReplaceThroughLink,
    testing::Values(LinkCase{"absolute", "TARGET/settings.ini", true},
                    LinkCase{"relative", "../dotfiles/settings.ini", true},
                    LinkCase{"dangling_link_creates_its_file", "../dotfiles/settings.ini", false}),
    [](const testing::TestParamInfo<LinkCase>& info) { return info.param.what; });

TEST(ReplaceFileWhole, ALoopOfLinksIsNotWritten) {
  TempDir dir;
  ASSERT_EQ(symlink("b", (dir / "a").c_str()), 0);
  ASSERT_EQ(symlink("a", (dir / "b").c_str()), 0);
  EXPECT_FALSE(ReplaceFileWhole(dir / "a", "x", 0600));
  std::vector<std::string> left = Entries(dir.path());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"a", "b"}));
}

// Only the client's own temporary files whose writer is gone are removed: one a live
// writer holds stays, and so does every other name.
TEST(RemoveStaleTemps, RemovesWhatADeadWriterLeftAndNothingElse) {
  TempDir dir;
  // A writer that dies (SIGKILL) while it holds its temporary file.
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t child = fork();
  if (child == 0) {
    std::string name;
    const int fd = CreateLockedTemp(dir / "settings.ini", kTempTag, &name);
    (void)!write(ready[1], fd >= 0 ? "1" : "0", 1);
    pause();
    _exit(0);
  }
  char ok = 0;
  ASSERT_EQ(read(ready[0], &ok, 1), 1);
  ASSERT_EQ(ok, '1');
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  close(ready[0]);
  close(ready[1]);
  std::vector<std::string> dead = Entries(dir.path());
  ASSERT_EQ(dead.size(), 1u);

  // A live writer: this process, the file still open.
  std::string live;
  const int live_fd = CreateLockedTemp(dir / "settings.ini", kTempTag, &live);
  ASSERT_GE(live_fd, 0);
  // Names that only look alike, and a download's part (another tag).
  const std::vector<std::string> others = {"settings.ini", "settings.ini.backup",
                                           "settings.ini.bad", ".settings.ini.tmp-ab",
                                           "settings.ini.tmp-abcdef", ".settings.ini.tmp-abc!ef",
                                           ".settings.ini.part-abcdef"};
  for (const std::string& name : others) WriteFile(dir / name, "keep");
  // A folder and a link with a temporary file's name.
  ASSERT_EQ(mkdir((dir / ".folder.tmp-abcdef").c_str(), 0700), 0);
  ASSERT_EQ(symlink("settings.ini", (dir / ".link.tmp-abcdef").c_str()), 0);

  EXPECT_EQ(RemoveStaleTemps(dir.path(), kTempTag), 1);
  std::vector<std::string> left = Entries(dir.path());
  EXPECT_EQ(std::count(left.begin(), left.end(), dead[0]), 0);
  std::vector<std::string> expected = others;
  expected.push_back(live.substr(live.rfind('/') + 1));
  expected.push_back(".folder.tmp-abcdef");
  expected.push_back(".link.tmp-abcdef");
  std::sort(expected.begin(), expected.end());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, expected);
  close(live_fd);
  // Its writer gone, the last one goes too; a limit to one file's temporaries keeps the
  // others.
  WriteFile(dir / ".other.ini.tmp-abcdef", "stale");
  EXPECT_EQ(RemoveStaleTemps(dir.path(), kTempTag, "settings.ini"), 1);
  EXPECT_TRUE(g_file_test((dir / ".other.ini.tmp-abcdef").c_str(), G_FILE_TEST_EXISTS));
}

TEST(ReadFileLimited, ReadsUpToTheLimitAndNoFurther) {
  TempDir dir;
  WriteFile(dir / "four", "1234");
  std::string bytes = "untouched";
  EXPECT_EQ(ReadFileLimited(dir / "four", 4, &bytes), ReadResult::kRead);
  EXPECT_EQ(bytes, "1234");
  bytes = "untouched";
  EXPECT_EQ(ReadFileLimited(dir / "four", 3, &bytes), ReadResult::kTooLarge);
  EXPECT_EQ(ReadFileLimited(dir / "missing", 3, &bytes), ReadResult::kMissing);
  EXPECT_EQ(ReadFileLimited(dir.path(), 3, &bytes), ReadResult::kFailed);
  EXPECT_EQ(bytes, "untouched");
}

}  // namespace
}  // namespace ardentia
