#include "config/file_ops.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/gui_support.h"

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

}  // namespace
}  // namespace ardentia
