// The client started without a display: a clear message, exit status 1, nothing written.
#include <gtest/gtest.h>

#include "app/korvex_app.h"
#include "support/gui_support.h"

namespace ardentia {
namespace {

using namespace std::chrono_literals;
using testsupport::Process;
using testsupport::RunCommand;
using testsupport::TempDir;

TEST(Startup, NoDisplayExitsWithMessageAndWritesNothing) {
  TempDir home;
  Process client({ARDENTIA_CLIENT_PATH},
                 {"-DISPLAY", "-WAYLAND_DISPLAY", "HOME=" + home.path(), "-XDG_CONFIG_HOME",
                  "-XDG_CACHE_HOME", "-XDG_DATA_HOME", "-XDG_RUNTIME_DIR"});
  int status = -1;
  ASSERT_TRUE(client.WaitExit(10s, &status));
  EXPECT_EQ(status, 1);
  EXPECT_NE(client.Stderr().find("cannot open the display"), std::string::npos)
      << client.Stderr();
  // The fresh HOME stays empty: no settings, no desktop entries, no caches.
  EXPECT_EQ(RunCommand({"find", home.path(), "-mindepth", "1"}).out, "");
}

TEST(Startup, ProgramClass) {
  EXPECT_EQ(ProgramClass("BrightfoldArdentia"), "Velmora.BrightfoldArdentia.1");
  EXPECT_EQ(ProgramClass(""), "Velmora..1");
}

TEST(Startup, FirstTokenFoundThroughPath) {
  EXPECT_EQ(FirstToken("./Client_u1.run"), "./Client_u1.run");
  EXPECT_EQ(FirstToken("/x/Client_u1.run"), "/x/Client_u1.run");
  EXPECT_EQ(FirstToken("sh").front(), '/');  // a bare name is looked up on PATH
  EXPECT_EQ(FirstToken("no-such-program-anywhere"), "no-such-program-anywhere");
}

}  // namespace
}  // namespace ardentia
