// The real client against a loopback portal: at start it fetches the update description,
// downloads a newer client's installer, checks its signature, starts it and exits. The
// client runs from a copy in a temporary folder, which is its own directory and so takes
// the description's scratch copy.
#include <glib.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "config/file_ops.h"
#include "net/installer_identity.h"
#include "net/loopback_server.h"
#include "net/net_test_support.h"
#include "support/gui_support.h"
#include "support/test_portal.h"

namespace {

using namespace std::chrono_literals;
using testsupport::LoopbackServer;
using testsupport::Process;
using testsupport::SigningKey;
using testsupport::SpinUntil;
using testsupport::TempDir;

// Installers are checked against this test key instead of the deployment's.
constexpr char kTestSeed[] = "p1NMgb0kzhEvOk/y4F0NseIC73fZwL71buB9cUSnljE=";

bool Exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

class UpdateGui : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(server_.listening());
    client_ = dir_ / "ArdentiaClient";
    ASSERT_EQ(testsupport::RunCommand({"cp", ARDENTIA_CLIENT_PATH, client_}).status, 0);
    // The default configuration with every address at the test's server, and the test key.
    const std::string config = testsupport::ConfigurationForPortal(
        testsupport::DefaultConfiguration(), "127.0.0.1:" + std::to_string(server_.port()),
        {{"updateKey", key_.PublicBase64()}});
    ASSERT_NE(config.find("configParam=\"" + portal().Url("/client/update.xml") + "\""),
              std::string::npos)
        << config;
    ASSERT_EQ(g_mkdir_with_parents((dir_ / "config").c_str(), 0700), 0);
    environment_ = {testsupport::ConfigurationOverlay(dir_ / "config", config)};
    // The installer states what it installs and writes its marker whole: a temporary
    // name, then the final one.
    installer_ = "#!/bin/sh\n" +
                 ardentia::InstallerIdentityLine("BrightfoldArdentia", "1.0.0.2") +
                 "\necho \"$0\" > '" + (dir_ / "installed.tmp") + "' && mv '" +
                 (dir_ / "installed.tmp") + "' '" + (dir_ / "installed") + "'\n";
    portal().Serve("/files/ArdentiaSetup.run", 200, installer_);
  }

  // The copied client, with the test's configuration.
  std::unique_ptr<Process> StartClient() {
    return std::make_unique<Process>(std::vector<std::string>{client_}, environment_);
  }

  void ServeDescription(const std::string& version, const std::string& signature) {
    portal().Serve("/client/update.xml", 200,
                  "<?xml version=\"1.0\" encoding=\"gb2312\"?><CLIENTUPDATE><CLIENT version=\"" +
                      version + "\" url=\"" + portal().Url("/files/ArdentiaSetup.run") +
                      "\" signature=\"" + signature + "\"/></CLIENTUPDATE>");
  }

  LoopbackServer& portal() { return server_; }

  LoopbackServer server_;
  TempDir dir_;
  std::string client_;
  std::vector<std::string> environment_;
  std::string installer_;
  SigningKey key_{kTestSeed};
};

TEST_F(UpdateGui, NewerSignedClientIsStartedAndTheClientExits) {
  ServeDescription("1.0.0.2", key_.Sign(installer_));
  auto client = StartClient();
  int status = -1;
  ASSERT_TRUE(client->WaitExit(30s, &status)) << "the client did not exit";
  EXPECT_EQ(status, 0) << client->Stderr();
  ASSERT_TRUE(SpinUntil([&] { return Exists(dir_ / "installed"); }));
  // The installer ran from the client's private download cache.
  EXPECT_NE(testsupport::ReadFile(dir_ / "installed").find("/Velmora/"), std::string::npos);

  // The download worker's requests (the login page also loads from this server).
  std::vector<LoopbackServer::Request> requests;
  for (const LoopbackServer::Request& r : portal().Requests()) {
    auto agent = r.headers.find("User-Agent");
    if (agent != r.headers.end() && agent->second == "session") requests.push_back(r);
  }
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].path, "/client/update.xml");
  const long asked_at = std::stol(requests[0].query);
  EXPECT_LT(std::abs(asked_at - static_cast<long>(time(nullptr))), 120);
  EXPECT_EQ(requests[1].path, "/files/ArdentiaSetup.run");
  EXPECT_FALSE(Exists(dir_ / "config.xml"));  // the scratch copy is gone
}

TEST_F(UpdateGui, InstallerSignedByAnotherKeyNeverRunsAndTheClientGoesOn) {
  SigningKey stranger;
  ServeDescription("1.0.0.2", stranger.Sign(installer_));
  auto client = StartClient();
  ASSERT_TRUE(SpinUntil([&] { return portal().RequestCount("/files/ArdentiaSetup.run") == 1; },
                        30s));
  testsupport::SpinFor(1500ms);
  EXPECT_TRUE(client->Running());
  EXPECT_FALSE(Exists(dir_ / "installed"));
  EXPECT_FALSE(Exists(dir_ / "config.xml"));
  client->Signal(SIGTERM);
  int status = -1;
  ASSERT_TRUE(client->WaitExit(10s, &status));
  EXPECT_EQ(status, 0) << client->Stderr();
}

TEST_F(UpdateGui, ExitIsNotHeldUpByADownloadInProgress) {
  LoopbackServer::Reply stalled;
  stalled.pieces = {"<CLIENTUPDATE>"};
  stalled.stall = true;
  portal().Serve("/client/update.xml", stalled);
  auto client = StartClient();
  ASSERT_TRUE(SpinUntil([&] { return portal().RequestCount("/client/update.xml") == 1; }, 30s));
  testsupport::SpinFor(300ms);
  const auto asked = std::chrono::steady_clock::now();
  client->Signal(SIGTERM);
  int status = -1;
  ASSERT_TRUE(client->WaitExit(10s, &status));
  EXPECT_EQ(status, 0) << client->Stderr();
  // Well inside the 3000 ms the frame would wait for the worker.
  EXPECT_LT(std::chrono::steady_clock::now() - asked, 2900ms);
}

// Everything below `dir`, hidden files included.
std::vector<std::string> Tree(const std::string& dir) {
  std::vector<std::string> names;
  if (GDir* d = g_dir_open(dir.c_str(), 0, nullptr)) {
    while (const char* n = g_dir_read_name(d)) {
      const std::string path = dir + "/" + n;
      if (g_file_test(path.c_str(), G_FILE_TEST_IS_DIR)) {
        for (const std::string& inner : Tree(path)) names.push_back(std::string(n) + "/" + inner);
      } else {
        names.push_back(n);
      }
    }
    g_dir_close(d);
  }
  return names;
}

std::string DownloadsDir() {
  return std::string(g_get_user_cache_dir()) + "/Velmora/BrightfoldArdentia/downloads";
}

// An update description that never ends: the client gives it up at its limit, keeps
// nothing of it, and still does what it is asked (here: exit).
TEST_F(UpdateGui, EndlessDescriptionIsGivenUpAndNothingStays) {
  LoopbackServer::Reply endless;
  endless.pieces = {"<CLIENTUPDATE>" + std::string(64 * 1024, ' ')};
  endless.piece_delay = 0ms;
  endless.repeat = true;
  portal().Serve("/client/update.xml", endless);
  const std::unique_ptr<Process> client = StartClient();
  // The client hangs up once the reply passes 1 MiB.
  ASSERT_TRUE(SpinUntil([&] { return portal().FinishedCount() == 1; }, 60s));
  testsupport::SpinFor(500ms);
  EXPECT_TRUE(client->Running());
  EXPECT_TRUE(Tree(DownloadsDir()).empty()) << Tree(DownloadsDir())[0];
  EXPECT_FALSE(Exists(dir_ / "config.xml"));
  EXPECT_NE(client->Stderr().find("over the update description limit (1 MiB)"), std::string::npos)
      << client->Stderr();
  client->Signal(SIGTERM);
  int status = -1;
  ASSERT_TRUE(client->WaitExit(10s, &status));
  EXPECT_EQ(status, 0) << client->Stderr();
}

// At start the client removes the partial download and the settings file's temporary
// file that a client killed mid-write left behind, and nothing a running client holds.
TEST_F(UpdateGui, StaleTemporaryFilesOfAKilledClientAreRemovedAtStart) {
  portal().Serve("/client/update.xml", 404, "");
  const std::string downloads = DownloadsDir();
  const std::string settings =
      std::string(g_get_user_config_dir()) + "/Velmora/BrightfoldArdentia";
  ASSERT_EQ(g_mkdir_with_parents(downloads.c_str(), 0700), 0);
  ASSERT_EQ(g_mkdir_with_parents(settings.c_str(), 0700), 0);
  testsupport::WriteFile(downloads + "/.0123456789abcdef-setup.run.part-Ab12Cd", "half");
  testsupport::WriteFile(settings + "/.settings.ini.tmp-Ab12Cd", "[Settings]\nAlw");
  std::string live;
  const int live_fd =
      ardentia::CreateLockedTemp(downloads + "/fedcba9876543210-update.xml", "part", &live);
  ASSERT_GE(live_fd, 0);
  testsupport::WriteFile(downloads + "/0123456789abcdef-setup.run", "a finished download");

  const std::unique_ptr<Process> client = StartClient();
  ASSERT_TRUE(SpinUntil([&] { return portal().RequestCount("/client/update.xml") == 1; }, 30s));
  ASSERT_TRUE(SpinUntil([&] { return Exists(settings + "/settings.ini"); }, 10s));
  std::vector<std::string> left = Tree(downloads);
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{live.substr(live.rfind('/') + 1),
                                            "0123456789abcdef-setup.run"}));
  EXPECT_EQ(Tree(settings), std::vector<std::string>{"settings.ini"});
  close(live_fd);
  client->Signal(SIGTERM);
  int status = -1;
  ASSERT_TRUE(client->WaitExit(10s, &status));
}

}  // namespace
