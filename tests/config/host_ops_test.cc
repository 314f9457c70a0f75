#include "config/host_ops.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "support/gui_support.h"

namespace ardentia {
namespace {

using testsupport::ReadFile;
using testsupport::TempDir;

TEST(HostOps, ModulePathForms) {
  EXPECT_EQ(ModuleDirectory("/games/Client"), "/games");
  EXPECT_EQ(ModuleDirectory("Client"), "Client");
  const std::string whole = GetModulePath(true);
  EXPECT_EQ(whole.substr(whole.rfind('/') + 1), "unit_tests");
  EXPECT_EQ(GetModulePath(false), whole.substr(0, whole.rfind('/')));
  // The running image is this program's file.
  struct stat a, b;
  ASSERT_EQ(stat(whole.c_str(), &a), 0);
  ASSERT_EQ(stat(RunningImagePath().c_str(), &b), 0);
  EXPECT_EQ(a.st_ino, b.st_ino);
}

// Started through the dynamic loader (`ld.so ./unit_tests`), the program the system runs is
// the loader; the module path still names this program's own file. The check above runs
// again in a copy of this program started that way, through a copy of the loader.
TEST(HostOps, ModulePathThroughTheLoaderIsTheProgramsOwnFile) {
  EXPECT_FALSE(StartedThroughLoader());
  const std::string loader = testsupport::DynamicLoaderPath();
  ASSERT_FALSE(loader.empty());
  TempDir dir;
  const std::string copy = dir / "ld.so";
  ASSERT_EQ(testsupport::RunCommand({"cp", loader, copy}).status, 0);
  const testsupport::CommandResult run = testsupport::RunCommand(
      {copy, GetModulePath(true), "--gtest_filter=HostOps.ModulePathForms"});
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_NE(run.out.find("[  PASSED  ] 1 test"), std::string::npos) << run.out;
}

bool WaitForFile(const std::string& path) {
  for (int i = 0; i < 200; ++i) {
    if (access(path.c_str(), F_OK) == 0) return true;
    usleep(25000);
  }
  return false;
}

TEST(HostOps, LaunchProcessStartsQuotedProgramWithBlanks) {
  TempDir dir;
  const std::string folder = dir / "with blank";
  ASSERT_EQ(testsupport::RunCommand({"mkdir", folder}).status, 0);
  const std::string script = folder + "/setup.sh";
  testsupport::WriteFile(script, "#!/bin/sh\necho \"$1\" > \"$(dirname \"$0\")/ran\"\n");
  ASSERT_EQ(chmod(script.c_str(), 0755), 0);

  EXPECT_TRUE(LaunchProcess("\"" + script + "\" arg1"));
  ASSERT_TRUE(WaitForFile(folder + "/ran"));
  EXPECT_EQ(ReadFile(folder + "/ran"), "arg1\n");

  // Unquoted, the path is split at the blank and names no program.
  EXPECT_FALSE(LaunchProcess(script));
}

// The folder form is the text before the last '/', whatever GLib makes of the edges.
TEST(HostOps, ModuleDirectoryAtTheEdges) {
  const struct {
    const char* path;
    const char* folder;
  } cases[] = {
      {"/games/deep/Client.run", "/games/deep"},
      {"/Client.run", ""},  // the root folder: nothing before its '/'
      {"Client.run", "Client.run"},
      {"./Client.run", "."},
      {"/games/Client/", "/games/Client"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(ModuleDirectory(c.path), c.folder) << c.path;
}

TEST(HostOps, LaunchProcessFailures) {
  EXPECT_FALSE(LaunchProcess(""));
  EXPECT_FALSE(LaunchProcess("/no/such/program"));
  EXPECT_FALSE(LaunchProcess("\"unterminated"));
}

TEST(HostOps, LaunchProcessRunsNoShell) {
  TempDir dir;
  const std::string marker = dir / "shell-ran";
  // Shell syntax is passed to the program as text, never interpreted.
  EXPECT_TRUE(LaunchProcess("true ; touch " + marker));
  usleep(300000);
  EXPECT_NE(access(marker.c_str(), F_OK), 0);
}

}  // namespace
}  // namespace ardentia
