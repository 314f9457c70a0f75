// The real client on a display: it comes up with its invisible main frame and shuts down
// in order on a termination signal; a broken or empty configuration does not stop it; a
// start-up that blocks on a session bus that never answers is given up with the reason
// on stderr, and ends on a termination signal.
#include <gtest/gtest.h>
#include <signal.h>

#include <memory>
#include <string>
#include <vector>

#include "support/gui_support.h"
#include "support/silent_bus.h"
#include "support/test_portal.h"

namespace {

using namespace std::chrono_literals;
using testsupport::Process;
using testsupport::SpinUntil;
using testsupport::WindowsOfClass;

// The default client, talking to the test's own portal.
class StartupGui : public testsupport::PortalTest {
 protected:
  std::unique_ptr<Process> StartClient() {
    auto client = std::make_unique<Process>(std::vector<std::string>{ARDENTIA_CLIENT_PATH},
                                            std::vector<std::string>{portal().ClientEnvironment()});
    EXPECT_TRUE(SpinUntil([] { return !WindowsOfClass("ARD_CLASS").empty(); }, 20s))
        << client->Stderr();
    // The update check at start went to this test's portal.
    EXPECT_TRUE(SpinUntil([&] { return portal().Count("/client/update.xml") == 1; }, 20s))
        << portal().Log();
    return client;
  }
};

TEST_F(StartupGui, MainFrameIsFoundByItsClassAndNeverShown) {
  auto client = StartClient();
  ASSERT_FALSE(HasFailure());
  EXPECT_TRUE(WindowsOfClass("ARD_CLASS", /*only_visible=*/true).empty());
  EXPECT_TRUE(client->Running());
  client->Signal(SIGTERM);
  int status = -1;
  ASSERT_TRUE(client->WaitExit(10s, &status));
  EXPECT_EQ(status, 0) << client->Stderr();
}

TEST_F(StartupGui, InterruptShutsDownInOrder) {
  auto client = StartClient();
  ASSERT_FALSE(HasFailure());
  client->Signal(SIGINT);
  int status = -1;
  ASSERT_TRUE(client->WaitExit(10s, &status));
  EXPECT_EQ(status, 0);
}

// These deployments name no address at all: their clients have nothing to talk to.
class BadConfigurationTest : public testing::TestWithParam<const char*> {};

TEST_P(BadConfigurationTest, ClientStillStartsAndRuns) {
  const std::string path = std::string(ARDENTIA_BINARY_DIR) + "/tests/app/" + GetParam();
  Process client({path});
  // With empty values its main frame has no class name to be found by; its windows still
  // carry the program class of an empty product name. They are made once the client has
  // started, and from then on it takes a termination signal in order.
  ASSERT_TRUE(SpinUntil([&] { return !WindowsOfClass("Velmora..1").empty() || !client.Running(); },
                        20s));
  ASSERT_TRUE(client.Running()) << client.Stderr();
  EXPECT_TRUE(WindowsOfClass("BROKEN_CLASS").empty());  // the malformed document gave nothing
  client.Signal(SIGTERM);
  int status = -1;
  ASSERT_TRUE(client.WaitExit(10s, &status));
  EXPECT_EQ(status, 0) << client.Stderr();
}

INSTANTIATE_TEST_SUITE_P(Deployments, BadConfigurationTest,
                         testing::Values("client_broken_config", "client_empty_config"));

// GTK asks the session bus while the login window's browser is made; a bus that never
// answers keeps that call waiting for good.
TEST_F(StartupGui, AStartUpBlockedOnASilentSessionBusIsGivenUpWithTheReason) {
  testsupport::SilentBus bus;
  ASSERT_FALSE(bus.address().empty());
  Process client({ARDENTIA_CLIENT_PATH},
                 {"DBUS_SESSION_BUS_ADDRESS=" + bus.address(), portal().ClientEnvironment()});
  int status = -1;
  ASSERT_TRUE(client.WaitExit(40s, &status)) << "still starting after 40 s\n" << client.Stderr();
  EXPECT_EQ(status, 1);
  const std::string err = client.Stderr();
  EXPECT_NE(err.find("start-up stopped while "), std::string::npos) << err;
  EXPECT_NE(err.find("The session bus (" + bus.address() +
                     ") did not answer a connection from this process either."),
            std::string::npos)
      << err;
}

TEST_F(StartupGui, TerminationSignalEndsABlockedStartUp) {
  testsupport::SilentBus bus;
  ASSERT_FALSE(bus.address().empty());
  Process client({ARDENTIA_CLIENT_PATH},
                 {"DBUS_SESSION_BUS_ADDRESS=" + bus.address(), portal().ClientEnvironment()});
  // The frame's window comes before the login window, whose browser waits on the bus.
  ASSERT_TRUE(SpinUntil([] { return !WindowsOfClass("ARD_CLASS").empty(); }, 20s))
      << client.Stderr();
  testsupport::SpinFor(1s);
  ASSERT_TRUE(client.Running()) << client.Stderr();
  client.Signal(SIGTERM);
  int status = -1;
  ASSERT_TRUE(client.WaitExit(15s, &status)) << "SIGTERM did not end the start-up\n"
                                             << client.Stderr();
  EXPECT_EQ(status, 128 + SIGTERM);
  EXPECT_NE(client.Stderr().find("during start-up"), std::string::npos) << client.Stderr();
}

}  // namespace
