// The real client on a display: it comes up with its invisible main frame and shuts down
// in order on a termination signal; a broken or empty configuration does not stop it.
#include <gtest/gtest.h>
#include <signal.h>

#include "support/gui_support.h"

namespace {

using namespace std::chrono_literals;
using testsupport::Process;
using testsupport::SpinUntil;
using testsupport::WindowsOfClass;

TEST(StartupGui, MainFrameIsFoundByItsClassAndNeverShown) {
  Process client({ARDENTIA_CLIENT_PATH});
  ASSERT_TRUE(SpinUntil([] { return !WindowsOfClass("ARD_CLASS").empty(); }, 20s))
      << client.Stderr();
  EXPECT_TRUE(WindowsOfClass("ARD_CLASS", /*only_visible=*/true).empty());
  EXPECT_TRUE(client.Running());
  client.Signal(SIGTERM);
  int status = -1;
  ASSERT_TRUE(client.WaitExit(10s, &status));
  EXPECT_EQ(status, 0) << client.Stderr();
}

TEST(StartupGui, InterruptShutsDownInOrder) {
  Process client({ARDENTIA_CLIENT_PATH});
  ASSERT_TRUE(SpinUntil([] { return !WindowsOfClass("ARD_CLASS").empty(); }, 20s));
  client.Signal(SIGINT);
  int status = -1;
  ASSERT_TRUE(client.WaitExit(10s, &status));
  EXPECT_EQ(status, 0);
}

class BadConfigurationTest : public testing::TestWithParam<const char*> {};

TEST_P(BadConfigurationTest, ClientStillStartsAndRuns) {
  const std::string path = std::string(ARDENTIA_BINARY_DIR) + "/tests/app/" + GetParam();
  Process client({path});
  // With empty values it has no class name to be found by; it must simply keep running.
  testsupport::SpinFor(2s);
  ASSERT_TRUE(client.Running()) << client.Stderr();
  EXPECT_TRUE(WindowsOfClass("BROKEN_CLASS").empty());  // the malformed document gave nothing
  client.Signal(SIGTERM);
  int status = -1;
  ASSERT_TRUE(client.WaitExit(10s, &status));
  EXPECT_EQ(status, 0) << client.Stderr();
}

INSTANTIATE_TEST_SUITE_P(Deployments, BadConfigurationTest,
                         testing::Values("client_broken_config", "client_empty_config"));

}  // namespace
