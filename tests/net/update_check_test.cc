/*
 * Checks the update check's helpers (version comparison, request address, description parsing,
 * signature checking, shell quoting) and then the whole flow. In the flow, CheckForUpdate queues
 * the description download on a CDownloadThread; the worker posts kMsgUpdateReady to the Receiver,
 * whose callback hands the id to OnDescriptionReady, which may queue the installer;
 * kMsgInstallerReady leads to OnInstallerReady, which checks the installer and, if accepted, calls
 * the hide and exit actions. The fixture counts those actions and the steps done, and loopback
 * requests and cache contents show what was fetched and kept.
 */
#include "net/update_check.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "config/text_codec.h"
#include "net/download_thread.h"
#include "net/installer_identity.h"
#include "net/loopback_server.h"
#include "net/net_test_support.h"
#include "support/gui_support.h"
#include "support/log_capture.h"

namespace ardentia {
namespace {

using namespace std::chrono_literals;
using testsupport::LoopbackServer;
using testsupport::ReadFile;
using testsupport::Receiver;
using testsupport::SigningKey;
using testsupport::SpinUntil;
using testsupport::TempDir;

// True if anything exists at `path`, file or directory.
bool Exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

struct VersionCase {
  const char* offered;
  bool newer;
};
void PrintTo(const VersionCase& c, std::ostream* os) { *os << '"' << c.offered << '"'; }

class IsNewerVersionTest : public testing::TestWithParam<VersionCase> {};

TEST_P(IsNewerVersionTest, ComparesTheDotlessLeadingIntegers) {
  EXPECT_EQ(IsNewerVersion(GetParam().offered), GetParam().newer);
}

INSTANTIATE_TEST_SUITE_P(
    Table, IsNewerVersionTest,
    testing::Values(VersionCase{"1.0.0.2", true}, VersionCase{"1.0.1.0", true},
                    VersionCase{"2.0.0.0", true}, VersionCase{"10.0.0.0", true},
                    VersionCase{"1.0.0.1", false}, VersionCase{"1.0", false},
                    VersionCase{"2.0", false}, VersionCase{"1.1", false},
                    VersionCase{"ver2.0", false}, VersionCase{"", false},
                    VersionCase{" 1.0.0.5", true}, VersionCase{"1.0.0.2beta", true},
                    VersionCase{"-5.0.0.0", false},
                    // More digits than any integer holds: the largest value, newer.
                    VersionCase{"99999999999999999999999", true}));

TEST(UpdateCheck, VersionNumbers) {
  EXPECT_EQ(VersionNumber("1.0.0.1"), 1001);
  EXPECT_EQ(VersionNumber("1.1"), 11);
  EXPECT_EQ(VersionNumber("2.0"), 20);
  EXPECT_EQ(VersionNumber("ver2.0"), 0);
}

TEST(UpdateCheck, RequestUrlAppendsTheTimeAfterAQuestionMark) {
  EXPECT_EQ(UpdateRequestUrl("http://p/u.xml", 1700000000), "http://p/u.xml?1700000000");
  // An existing query is not merged: a second question mark is appended.
  EXPECT_EQ(UpdateRequestUrl("http://p/u.xml?a=1", 1700000000),
            "http://p/u.xml?a=1?1700000000");
  // Only the low 32 bits of the time count, read as a signed number.
  EXPECT_EQ(UpdateRequestUrl("U", 2147483648LL), "U?-2147483648");
  EXPECT_EQ(UpdateRequestUrl("U", 4294967296LL + 5), "U?5");
}

struct DescriptionCase {
  const char* what;
  std::string document;
  bool found;
  const char* version;
  const char* url;
};
void PrintTo(const DescriptionCase& c, std::ostream* os) { *os << c.what; }

class DescriptionTest : public testing::TestWithParam<DescriptionCase> {};

// Only a CLIENT element directly below the root counts; absent attributes give empty strings
// rather than no offer.
TEST_P(DescriptionTest, OfferIsTheRootsFirstClientChild) {
  const DescriptionCase& c = GetParam();
  std::optional<UpdateOffer> offer = ParseUpdateDescription(c.document);
  ASSERT_EQ(offer.has_value(), c.found);
  if (offer) {
    EXPECT_EQ(offer->version, c.version);
    EXPECT_EQ(offer->url, c.url);
  }
}

// The gb2312 row encodes the name in that charset and expects it back as UTF-8; the BOM row
// expects the byte-order mark to be skipped.
INSTANTIATE_TEST_SUITE_P(
    Table, DescriptionTest,
    testing::Values(
        DescriptionCase{"plain", "<U><CLIENT version=\"1.0.0.2\" url=\"http://h/s.run\"/></U>",
                        true, "1.0.0.2", "http://h/s.run"},
        DescriptionCase{"second_child",
                        "<?xml version=\"1.0\"?><ROOT><NEWS a=\"1\"/><CLIENT version=\"3\" "
                        "url=\"u\"/><CLIENT version=\"4\" url=\"v\"/></ROOT>",
                        true, "3", "u"},
        DescriptionCase{"attributes_absent", "<R><CLIENT/></R>", true, "", ""},
        DescriptionCase{"root_is_client", "<CLIENT version=\"9.0.0.0\" url=\"u\"/>", false, "",
                        ""},
        DescriptionCase{"grandchild", "<R><X><CLIENT version=\"9.0.0.0\" url=\"u\"/></X></R>",
                        false, "", ""},
        DescriptionCase{"malformed", "<R><CLIENT version=\"9.0.0.0\" url=\"u\"></R>", false, "",
                        ""},
        DescriptionCase{"empty", "", false, "", ""},
        DescriptionCase{"gb2312_declared",
                        "<?xml version=\"1.0\" encoding=\"gb2312\"?><R>"
                        "<CLIENT version=\"1.0.0.2\" url=\"http://h/" +
                            EncodeAnsi("安装") + ".run\"/></R>",
                        true, "1.0.0.2", "http://h/安装.run"},
        DescriptionCase{"utf8_bom",
                        "\xEF\xBB\xBF<R><CLIENT version=\"1.0.0.2\" url=\"http://h/安装.run\"/></R>",
                        true, "1.0.0.2", "http://h/安装.run"}),
    [](const testing::TestParamInfo<DescriptionCase>& info) { return info.param.what; });

TEST(UpdateCheck, InstallerSignatureVerification) {
  TempDir dir;
  const std::string path = dir / "setup.run";
  const std::string content = "#!/bin/sh\necho installing\n";
  testsupport::WriteFile(path, content);
  SigningKey key, other;
  const std::string signature = key.Sign(content);

  // The file is signed with `key`; each check after this one changes one thing (key, signature,
  // its encoding, its length, the path) and must fail.
  EXPECT_TRUE(VerifyInstallerSignature(path, signature, key.PublicBase64()));
  EXPECT_FALSE(VerifyInstallerSignature(path, signature, other.PublicBase64()));
  EXPECT_FALSE(VerifyInstallerSignature(path, other.Sign(content), key.PublicBase64()));
  EXPECT_FALSE(VerifyInstallerSignature(path, "", key.PublicBase64()));
  EXPECT_FALSE(VerifyInstallerSignature(path, signature, ""));
  EXPECT_FALSE(VerifyInstallerSignature(path, "not base64!", key.PublicBase64()));
  // A signature cut short or a key of the wrong length is refused, not padded.
  EXPECT_FALSE(VerifyInstallerSignature(path, signature.substr(0, 44), key.PublicBase64()));
  // The signature decodes to 64 bytes, not the 32 of a public key.
  EXPECT_FALSE(VerifyInstallerSignature(path, signature, signature));
  EXPECT_FALSE(VerifyInstallerSignature(dir / "missing", signature, key.PublicBase64()));

  testsupport::WriteFile(path, content + " ");  // one byte more
  EXPECT_FALSE(VerifyInstallerSignature(path, signature, key.PublicBase64()));

  testsupport::WriteFile(path, "");
  // An empty file still verifies when its signature is of the empty message.
  EXPECT_TRUE(VerifyInstallerSignature(path, key.Sign(""), key.PublicBase64()));
}

TEST(UpdateCheck, QuotedPathStartsAsOneProgram) {
  EXPECT_EQ(QuoteCommandPath("/a b/setup.run"), "\"/a b/setup.run\"");
  // Double quote, dollar, backslash and backquote are escaped with a backslash inside the double
  // quotes.
  EXPECT_EQ(QuoteCommandPath("/x\"y$z\\w`v"), "\"/x\\\"y\\$z\\\\w\\`v\"");
  gint argc = 0;
  gchar** argv = nullptr;
  const std::string odd = "/tmp/we ird\"$HOME\\`x`/setup.run";
  // Parsing the quoted form as a shell command line must give back exactly one argument equal to
  // the path.
  ASSERT_TRUE(g_shell_parse_argv(QuoteCommandPath(odd).c_str(), &argc, &argv, nullptr));
  ASSERT_EQ(argc, 1);
  EXPECT_EQ(std::string(argv[0]), odd);
  g_strfreev(argv);
}

// The whole update on a loopback portal, with the client's own download worker and the
// update check wired to a stand-in for the main frame.
class UpdateFlowTest : public testing::Test {
 protected:
  // cache_ is declared before worker_, so the cache folder exists when the worker is built from
  // it.
  UpdateFlowTest() : worker_(cache_.path() + "/downloads") {
    // The download id travels in lparam; each ready message is passed to the matching CUpdateCheck
    // handler, so check_ must be made before any download finishes.
    frame_.on_message = [this](unsigned message, std::intptr_t lparam) {
      const auto id = static_cast<std::int32_t>(lparam);
      if (message == kMsgUpdateReady) check_->OnDescriptionReady(id);
      if (message == kMsgInstallerReady) check_->OnInstallerReady(id);
    };
    worker_.Start(false);
    installer_ = Installer("BrightfoldArdentia", "1.0.0.2");
  }

  // An installer that states `product` and `version` and records that it ran, with the
  // process id the client handed it. The marker is written whole: a temporary name, then
  // the final one.
  std::string Installer(const std::string& product, const std::string& version) const {
    // The rename matters because the tests poll for the marker and then read it, and must never
    // see it half written.
    return "#!/bin/sh\n" + InstallerIdentityLine(product, version) +
           "\necho \"started by $ARDENTIA_UPDATE_PID\" > '" + (client_dir_ / "marker.tmp") +
           "' && mv '" + (client_dir_ / "marker.tmp") + "' '" + (client_dir_ / "marker") + "'\n";
  }

  // The actions count, in order, the hide and the exit; on_step_done counts each step the check
  // finishes.
  void MakeCheck(const std::string& update_key) {
    check_ = std::make_unique<CUpdateCheck>(
        &worker_, frame_.handle(), client_dir_.path(), update_key, "BrightfoldArdentia",
        CUpdateCheck::Actions{[this] { ++hidden_; }, [this] { ++exits_; }});
    check_->on_step_done = [this] { ++steps_; };
  }
  // Waits until the description (and, when one arrived, the installer) handed to
  // another thread has been dealt with back on this thread.
  bool WaitSteps(int n) { return SpinUntil([&] { return steps_ >= n; }); }

  void ServeDescription(const std::string& version, const std::string& signature,
                        const std::string& installer_path = "/files/setup.run") {
    server_.Serve("/client/update.xml", 200,
                  "<?xml version=\"1.0\" encoding=\"gb2312\"?>\n<CLIENTUPDATE>\n"
                  "  <NOTE text=\"x\"/>\n  <CLIENT version=\"" + version + "\" url=\"" +
                      server_.Url(installer_path) + "\" signature=\"" + signature + "\"/>\n"
                      "</CLIENTUPDATE>\n");
  }

  // Waits until the worker has done everything queued so far: a last job is queued
  // behind and its message awaited.
  void DrainWorker() {
    // A message number no other part of the flow sends, so its one arrival marks this job alone.
    constexpr unsigned kSentinel = kWmUser + 60;
    server_.Serve("/sentinel", 200, "s");
    CDownloadThread::THREAD_PARAM_DOWN job;
    job.url = job.label = server_.Url("/sentinel");
    job.message = kSentinel;
    job.window = frame_.handle();
    worker_.AddJob(job);
    // Wakes the worker for the job just added.
    worker_.SetJobsPending();
    // The sentinel's downloaded file stays in the cache, which is why later tests expect one cache
    // entry.
    ASSERT_TRUE(SpinUntil([&] { return frame_.Count(kSentinel) == 1; }));
  }

  std::vector<std::string> CacheEntries() const {
    std::vector<std::string> names;
    // A cache folder that does not exist gives an empty list.
    if (DIR* d = opendir(worker_.cache_dir().c_str())) {
      while (dirent* e = readdir(d)) {
        std::string n = e->d_name;
        if (n != "." && n != "..") names.push_back(n);
      }
      closedir(d);
    }
    return names;
  }

  LoopbackServer server_;
  TempDir cache_;
  TempDir client_dir_;
  Receiver frame_;
  CDownloadThread worker_;
  // Declared after worker_, so it is destroyed first, while the worker it holds a pointer to still
  // exists.
  std::unique_ptr<CUpdateCheck> check_;
  SigningKey key_;
  std::string installer_;
  int hidden_ = 0;
  int exits_ = 0;
  int steps_ = 0;
};

TEST_F(UpdateFlowTest, NewerSignedInstallerIsStartedThenWindowsHideAndTheClientExits) {
  server_.Serve("/files/setup.run", 200, installer_);
  ServeDescription("1.0.0.2", key_.Sign(installer_));
  // A config.xml already in the client's directory is replaced by the scratch copy and
  // then deleted.
  testsupport::WriteFile(client_dir_ / "config.xml", "<old/>");
  MakeCheck(key_.PublicBase64());

  // The time given here comes back as the description request's query.
  check_->CheckForUpdate(server_.Url("/client/update.xml"), 1700000000);
  // The exit action is waited for first; the hide must already have happened by then.
  ASSERT_TRUE(SpinUntil([&] { return exits_ == 1; }));
  EXPECT_EQ(hidden_, 1);
  ASSERT_TRUE(SpinUntil([&] { return Exists(client_dir_ / "marker"); }));
  // The installer learns which process to wait for before it starts the new client.
  EXPECT_EQ(ReadFile(client_dir_ / "marker"), "started by " + std::to_string(getpid()) + "\n");

  const auto requests = server_.Requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].path, "/client/update.xml");
  EXPECT_EQ(requests[0].query, "1700000000");
  EXPECT_EQ(requests[1].path, "/files/setup.run");
  // The description and its scratch copy are gone; the installer stays, executable.
  EXPECT_FALSE(Exists(client_dir_ / "config.xml"));
  const auto cached = CacheEntries();
  ASSERT_EQ(cached.size(), 1u);
  EXPECT_NE(cached[0].find("setup.run"), std::string::npos);
  struct stat st {};
  ASSERT_EQ(stat((worker_.cache_dir() + "/" + cached[0]).c_str(), &st), 0);
  EXPECT_TRUE(st.st_mode & S_IXUSR);
}

TEST_F(UpdateFlowTest, DescriptionIsReadFromTheDownloadWhenTheScratchCopyCannotBeWritten) {
  server_.Serve("/files/setup.run", 200, installer_);
  ServeDescription("1.0.0.2", key_.Sign(installer_));
  // The client folder does not exist, so no scratch copy can be written; the installer still runs,
  // since its marker goes to the existing client_dir_.
  check_ = std::make_unique<CUpdateCheck>(
      &worker_, frame_.handle(), client_dir_ / "no/such/folder", key_.PublicBase64(),
      "BrightfoldArdentia", CUpdateCheck::Actions{[this] { ++hidden_; }, [this] { ++exits_; }});
  check_->CheckForUpdate(server_.Url("/client/update.xml"), 1700000000);
  ASSERT_TRUE(SpinUntil([&] { return exits_ == 1; }));
  ASSERT_TRUE(SpinUntil([&] { return Exists(client_dir_ / "marker"); }));
}

struct RefusedCase {
  const char* what;
  enum {
    kTampered,
    kWrongKey,
    kNoKey,
    kNoSignature,
    kMissingInstaller,
    kOlderOfferedAsNewer,
    kOtherProduct,
    kNoIdentity
  } how;
  bool installer_fetched;
  const char* warning;  // what the operator is told; "" for nothing
  // 1 when no installer was downloaded or its download failed; 2 when a downloaded installer was
  // checked and refused.
  int steps;            // the description read, and a downloaded installer checked
};
void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.what; }

class RefusedInstallerTest : public UpdateFlowTest,
                             public testing::WithParamInterface<RefusedCase> {};

TEST_P(RefusedInstallerTest, NothingStartsAndTheClientGoesOn) {
  const RefusedCase& c = GetParam();
  // Each of these is signed with the right key: only what the signed bytes say is wrong.
  if (c.how == RefusedCase::kOlderOfferedAsNewer) installer_ = Installer("BrightfoldArdentia", "1.0.0.1");
  if (c.how == RefusedCase::kOtherProduct) installer_ = Installer("OtherPortal", "1.0.0.2");
  if (c.how == RefusedCase::kNoIdentity) installer_ = "#!/bin/sh\necho started > '" + (client_dir_ / "marker") + "'\n";
  const std::string served =
      c.how == RefusedCase::kTampered ? installer_ + "echo tampered >&2\n" : installer_;
  // Serving nothing for the installer path makes its download fail.
  if (c.how != RefusedCase::kMissingInstaller) server_.Serve("/files/setup.run", 200, served);
  SigningKey other;
  // An empty signature attribute stands for an offer without one.
  ServeDescription("1.0.0.2", c.how == RefusedCase::kNoSignature ? "" : key_.Sign(installer_));
  MakeCheck(c.how == RefusedCase::kNoKey      ? ""
            : c.how == RefusedCase::kWrongKey ? other.PublicBase64()
                                              : key_.PublicBase64());

  testsupport::LogCapture log;
  check_->CheckForUpdate(server_.Url("/client/update.xml"), 1700000000);
  // First the description must arrive and be read (step 1), then the worker is drained so any
  // installer download has finished before the step count is checked.
  ASSERT_TRUE(SpinUntil([&] { return frame_.Count(kMsgUpdateReady) == 1; }));
  ASSERT_TRUE(WaitSteps(1));
  DrainWorker();
  ASSERT_TRUE(WaitSteps(c.steps));
  if (*c.warning == '\0') {
    EXPECT_EQ(log.Warnings(), std::vector<std::string>{});
  } else {
    EXPECT_TRUE(log.Warned(c.warning)) << testing::PrintToString(log.Warnings());
  }
  EXPECT_EQ(frame_.Count(kMsgInstallerReady), c.installer_fetched ? 1 : 0);
  EXPECT_EQ(server_.RequestCount("/files/setup.run"), c.installer_fetched ? 1 : 0);
  // Gives a wrongly accepted installer time to start and set the counters before they are checked.
  testsupport::SpinFor(200ms);
  EXPECT_EQ(exits_, 0);
  EXPECT_EQ(hidden_, 0);
  EXPECT_FALSE(Exists(client_dir_ / "marker"));
  // The refused installer is deleted; only the last job's file is left in the cache.
  EXPECT_EQ(CacheEntries().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Table, RefusedInstallerTest,
    testing::Values(
        RefusedCase{"tampered_installer", RefusedCase::kTampered, true,
                    "update 1.0.0.2 rejected: the installer's signature does not match", 2},
        RefusedCase{"wrong_key", RefusedCase::kWrongKey, true,
                    "update 1.0.0.2 rejected: the installer's signature does not match", 2},
        RefusedCase{"no_update_key", RefusedCase::kNoKey, false,
                    "update 1.0.0.2 skipped: the deployment has no updateKey", 1},
        RefusedCase{"no_signature", RefusedCase::kNoSignature, false,
                    "update 1.0.0.2 skipped: the portal offers it without a signature", 1},
        RefusedCase{"installer_download_fails", RefusedCase::kMissingInstaller, true, "", 1},
        RefusedCase{"older_installer_offered_as_newer", RefusedCase::kOlderOfferedAsNewer, true,
                    "the signed installer is BrightfoldArdentia 1.0.0.1, not BrightfoldArdentia "
                    "1.0.0.2",
                    2},
        RefusedCase{"installer_of_another_product", RefusedCase::kOtherProduct, true,
                    "the signed installer is OtherPortal 1.0.0.2", 2},
        RefusedCase{"installer_without_identity", RefusedCase::kNoIdentity, true,
                    "without an identity line", 2}),
    [](const testing::TestParamInfo<RefusedCase>& info) { return info.param.what; });

class NotNewerTest : public UpdateFlowTest, public testing::WithParamInterface<const char*> {};

TEST_P(NotNewerTest, EqualOrOlderVersionDownloadsNothing) {
  server_.Serve("/files/setup.run", 200, installer_);
  // Each parameter is at or below the running version, or not a number at all, so no installer
  // request may follow.
  ServeDescription(GetParam(), key_.Sign(installer_));
  MakeCheck(key_.PublicBase64());
  check_->CheckForUpdate(server_.Url("/client/update.xml"), 1700000000);
  ASSERT_TRUE(SpinUntil([&] { return frame_.Count(kMsgUpdateReady) == 1; }));
  ASSERT_TRUE(WaitSteps(1));
  DrainWorker();
  EXPECT_EQ(server_.RequestCount("/files/setup.run"), 0);
  EXPECT_EQ(exits_, 0);
  EXPECT_FALSE(Exists(client_dir_ / "config.xml"));
  // The one entry left is the sentinel's file.
  EXPECT_EQ(CacheEntries().size(), 1u);  // the description is deleted once read
}

INSTANTIATE_TEST_SUITE_P(Versions, NotNewerTest,
                         testing::Values("1.0.0.1", "1.0", "1.1", "ver9.0", ""));

TEST_F(UpdateFlowTest, NewerVersionWithoutUrlQueuesNothing) {
  server_.Serve("/client/update.xml", 200, "<U><CLIENT version=\"1.0.0.2\"/></U>");
  MakeCheck(key_.PublicBase64());
  check_->CheckForUpdate(server_.Url("/client/update.xml"), 1700000000);
  ASSERT_TRUE(SpinUntil([&] { return frame_.Count(kMsgUpdateReady) == 1; }));
  ASSERT_TRUE(WaitSteps(1));
  DrainWorker();
  // A newer version alone is not enough: without a url the check queues no installer download.
  EXPECT_EQ(server_.Requests().size(), 2u);  // the description and the last job only
}

TEST_F(UpdateFlowTest, FailedDescriptionDownloadOrEmptyAddressDoesNothing) {
  MakeCheck(key_.PublicBase64());
  // An empty address queues nothing, so the only request is the sentinel's.
  check_->CheckForUpdate("", 1700000000);
  DrainWorker();
  EXPECT_EQ(server_.Requests().size(), 1u);  // no description request

  // A path the server was not told to serve: kMsgUpdateReady still arrives, and nothing further
  // happens.
  check_->CheckForUpdate(server_.Url("/client/missing.xml"), 1700000000);
  ASSERT_TRUE(SpinUntil([&] { return frame_.Count(kMsgUpdateReady) == 1; }));
  DrainWorker();
  EXPECT_EQ(exits_, 0);
  EXPECT_FALSE(Exists(client_dir_ / "config.xml"));
}

TEST(UpdateCheck, WithoutAWorkerNothingHappens) {
  LoopbackServer server;
  SigningKey key;
  const std::string installer = "#!/bin/sh\n";
  server.Serve("/files/setup.run", 200, installer);
  server.Serve("/u.xml", 200,
               "<U><CLIENT version=\"1.0.0.2\" url=\"" + server.Url("/files/setup.run") +
                   "\" signature=\"" + key.Sign(installer) + "\"/></U>");
  TempDir client_dir;
  int hides = 0, exits = 0;
  // With no worker and a zero window, every call below must do nothing, including the ready
  // handlers given id 0.
  CUpdateCheck check(nullptr, 0, client_dir.path(), key.PublicBase64(),
                     "BrightfoldArdentia", {[&] { ++hides; }, [&] { ++exits; }});
  check.CheckForUpdate(server.Url("/u.xml"), 1);
  check.OnDescriptionReady(0);
  check.OnInstallerReady(0);
  EXPECT_EQ(hides, 0);
  EXPECT_EQ(exits, 0);
  // The portal was never asked, and no scratch copy was written.
  EXPECT_TRUE(server.Requests().empty());
  EXPECT_FALSE(Exists(client_dir / "config.xml"));
}

}  // namespace
}  // namespace ardentia
