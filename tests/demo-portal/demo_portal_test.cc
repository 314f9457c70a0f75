// The demo portal as the client and the end-to-end tests meet it: a real portal process on
// a free loopback port, asked over HTTP.
#ifdef DEMO_PORTAL_PATH

#include <glib.h>
#include <gtest/gtest.h>
#include <json-glib/json-glib.h>
#include <signal.h>
#include <sodium.h>
#include <tinyxml2.h>

#include <atomic>
#include <climits>
#include <thread>
#include <ctime>

#include "config/client_config.h"
#include "config/text_codec.h"
#include "demo-portal/portal_fixture.h"
#include "base/gobject_ref.h"
#include "net/installer_identity.h"
#include "portal_logic.h"

namespace {

using namespace std::chrono_literals;
using portaltest::HttpGet;
using portaltest::HttpReply;
using portaltest::RunningPortal;

// Requests signed with this key are accepted by a portal started without --config, as the first
// user-information test expects 200 for them.
constexpr char kDefaultKey[] = "ardentia-demo-key";

// Returns the lower-case hex digest that glib produces. The explicit length lets GB18030 bytes and
// any other non-UTF-8 input be digested whole.
std::string Md5Hex(const std::string& bytes) {
  gchar* hex = g_compute_checksum_for_string(G_CHECKSUM_MD5, bytes.data(),
                                             static_cast<gssize>(bytes.size()));
  std::string out(hex);
  g_free(hex);
  return out;
}

// With no allowed set and FALSE for UTF-8, every reserved and non-ASCII byte is percent-escaped,
// so a Chinese uid goes out as %XX of its UTF-8 bytes. The success body in the first test expects
// the same escaping.
std::string Escape(const std::string& text) {
  gchar* e = g_uri_escape_string(text.c_str(), nullptr, FALSE);
  std::string out(e);
  g_free(e);
  return out;
}

// The request as the client writes it: uid, flag, time, sign.
std::string UserInfoUrl(const RunningPortal& portal, const std::string& uid, long time,
                        const std::string& sign) {
  // The sign is hex and needs no escaping. The time is the same decimal text the signature was
  // computed over.
  return portal.base() + "/api/userinfo?uid=" + Escape(uid) + "&flag=0&time=" +
         std::to_string(time) + "&sign=" + sign;
}

// The default deployment's configuration, read the way the client reads it.
std::string DefaultDeploymentAttribute(const char* name) {
  ardentia::ClientConfig config;
  config.LoadEmbeddedDocument();
  return config.GetAttribute(name);
}

// Holds a private copy of one JSON log line's root object. valid() is false when the text does not
// parse or its root is not an object, and the other accessors must then not be called. Copying is
// deleted because the destructor unrefs root_, and two copies would release it twice.
class LogLine {
 public:
  explicit LogLine(const std::string& text) {
    const auto parser = ardentia::GObjectRef<JsonParser>::Take(json_parser_new());
    if (json_parser_load_from_data(parser.get(), text.c_str(), -1, nullptr)) {
      JsonNode* root = json_parser_get_root(parser.get());
      if (root != nullptr && JSON_NODE_HOLDS_OBJECT(root)) {
        // The parser owns its root and is unreffed when the constructor returns, so the node must
        // be copied to outlive it.
        root_ = json_node_copy(root);
      }
    }
  }
  ~LogLine() {
    if (root_ != nullptr) json_node_unref(root_);
  }
  LogLine(const LogLine&) = delete;
  LogLine& operator=(const LogLine&) = delete;

  bool valid() const { return root_ != nullptr; }
  std::string Get(const char* name) const { return Member(json_node_get_object(root_), name); }
  // Unlike Get, Int has no missing-member check, so callers use it only for members every log line
  // carries.
  long Int(const char* name) const {
    return static_cast<long>(json_object_get_int_member(json_node_get_object(root_), name));
  }
  // A header; empty when the line does not carry it.
  std::string Header(const char* name) const {
    JsonObject* o = json_node_get_object(root_);
    if (!json_object_has_member(o, "headers")) return {};
    return Member(json_object_get_object_member(o, "headers"), name);
  }

 private:
  // Returns an empty string for a null object, a missing member or a null string value, so absent
  // fields compare equal to "".
  static std::string Member(JsonObject* o, const char* name) {
    if (o == nullptr || !json_object_has_member(o, name)) return {};
    const char* s = json_object_get_string_member(o, name);
    return s != nullptr ? s : "";
  }
  JsonNode* root_ = nullptr;
};

// --- The user-information service -------------------------------------------------------

enum class Signing { kGb18030, kUtf8Bytes, kOtherKey, kOtherUid, kUpperCase };

// One signing scenario. time_offset is in seconds from the test's own clock, and status is the
// HTTP status the portal must answer.
struct UserInfoCase {
  const char* name;
  std::string uid;
  long time_offset;
  Signing signing;
  int status;
};

// The accepted window is 300 s each side of the portal's clock. ±290 passes, while -301 and +400
// fail. Refusals carry an empty body.
TEST(DemoPortalUserInfo, AcceptsSignedRecentRequestsAndRefusesOthersWithEmptyBody) {
  RunningPortal portal;
  ASSERT_TRUE(portal.ok()) << portal.Stderr();
  // In GB18030 this uid's bytes differ from its UTF-8 bytes. That makes it the only case where
  // kGb18030 and kUtf8Bytes disagree.
  const std::string chinese = "玩家甲";  // signed over its GB18030 bytes
  const UserInfoCase cases[] = {
      {"signed now", "u82731", 0, Signing::kGb18030, 200},
      {"signed 290 s ago", "u82731", -290, Signing::kGb18030, 200},
      {"signed 290 s ahead", "u82731", 290, Signing::kGb18030, 200},
      {"chinese uid", chinese, 0, Signing::kGb18030, 200},
      {"chinese uid digested as UTF-8", chinese, 0, Signing::kUtf8Bytes, 403},
      {"another key", "u82731", 0, Signing::kOtherKey, 403},
      {"signature of another uid", "u82731", 0, Signing::kOtherUid, 403},
      {"upper-case digits", "u82731", 0, Signing::kUpperCase, 403},
      {"301 s old", "u82731", -301, Signing::kGb18030, 403},
      {"400 s ahead", "u82731", 400, Signing::kGb18030, 403},
  };
  for (const UserInfoCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case reads the clock afresh, so the offset is measured from about the moment of
    // sending.
    const long time = static_cast<long>(std::time(nullptr)) + c.time_offset;
    const std::string t = std::to_string(time);
    std::string sign;
    switch (c.signing) {
      // The signature digests uid bytes in the client's ANSI encoding, then the decimal time, then
      // the key, with no separators. For uid u82731 at 1700000000 it is MD5 of "u82731" +
      // "1700000000" + key.
      case Signing::kGb18030: sign = Md5Hex(ardentia::EncodeAnsi(c.uid) + t + kDefaultKey); break;
      case Signing::kUtf8Bytes: sign = Md5Hex(c.uid + t + kDefaultKey); break;
      case Signing::kOtherKey: sign = Md5Hex(c.uid + t + "another-key"); break;
      // The signature is correct for u82732, but the request names u82731.
      case Signing::kOtherUid: sign = Md5Hex("u82732" + t + kDefaultKey); break;
      case Signing::kUpperCase:
        sign = Md5Hex(c.uid + t + kDefaultKey);
        // Only the letters a-f change, so the expected 403 shows the portal compares against
        // lower-case hex exactly.
        for (char& ch : sign) ch = g_ascii_toupper(ch);
        break;
    }
    const HttpReply reply = HttpGet(UserInfoUrl(portal, c.uid, time, sign),
                                    {{"User-Agent", "session"}, {"Cache-Control", "no-cache"}});
    EXPECT_EQ(reply.status, c.status);
    if (c.status == 200) {
      // A successful answer is the game entry address for server 1 with the escaped uid, built on
      // the portal's own base.
      EXPECT_EQ(reply.body, portal.base() + "/joingame/code?server=1&uid=" + Escape(c.uid));
    } else {
      EXPECT_EQ(reply.body, "");
    }
  }
}

TEST(DemoPortalUserInfo, RefusesIncompleteOrMalformedRequests) {
  RunningPortal portal;
  ASSERT_TRUE(portal.ok()) << portal.Stderr();
  // The signature is valid for u1 at t. Each refusal below therefore comes from the stated flaw
  // and not from a wrong key.
  const std::string t = std::to_string(std::time(nullptr));
  const std::string sign = Md5Hex("u1" + t + kDefaultKey);
  const std::string queries[] = {
      "",
      "uid=u1&flag=0&time=" + t,                          // no signature
      "flag=0&time=" + t + "&sign=" + sign,               // no uid
      "uid=u1&time=" + t + "&sign=" + sign,               // no flag
      "uid=u1&flag=0&time=0" + t + "&sign=" + sign,       // time not as the client writes it
      "uid=u1&flag=0&time=" + t + "&sign=" + sign + "00",  // signature too long
      "uid=&flag=0&time=" + t + "&sign=" + Md5Hex(t + kDefaultKey),  // empty uid
  };
  for (const std::string& q : queries) {
    SCOPED_TRACE(q);
    const HttpReply reply = HttpGet(portal.base() + "/api/userinfo?" + q);
    EXPECT_EQ(reply.status, 403);
    EXPECT_EQ(reply.body, "");
  }
}

// The key comes from pwKey of the file given with --config. The file is written in GB2312 through
// EncodeAnsi, and the signature digests the key's ANSI bytes. The portal must therefore use the
// key's bytes as stored in the file.
TEST(DemoPortalUserInfo, SigningKeyIsTheDeploymentsPwKey) {
  // Another deployment's configuration, GB2312 like the client's own, with another key.
  testsupport::TempDir dir;
  const std::string key = "密钥-other";
  testsupport::WriteFile(
      dir / "400.xml",
      ardentia::EncodeAnsi("<?xml version=\"1.0\" encoding=\"gb2312\"?>\n<CLIENTCONFIG>\n"
                           "<CONFIG userClientAbout=\"Other\" pwKey=\"" + key + "\"/>\n"
                           "</CLIENTCONFIG>\n"));
  RunningPortal portal({"--config", dir / "400.xml"});
  ASSERT_TRUE(portal.ok()) << portal.Stderr();
  const long now = static_cast<long>(std::time(nullptr));
  const std::string t = std::to_string(now);
  // The default key no longer opens a portal that has its own configuration.
  EXPECT_EQ(HttpGet(UserInfoUrl(portal, "u1", now, Md5Hex("u1" + t + kDefaultKey))).status, 403);
  EXPECT_EQ(
      HttpGet(UserInfoUrl(portal, "u1", now, Md5Hex("u1" + t + ardentia::EncodeAnsi(key)))).status,
      200);
}

// The client's time is a signed 32-bit value, while the portal's clock is 64-bit. After 2^31 the
// client's time reads negative. INT32_MIN+5 is the same instant as 2^31+5 and is accepted.
// INT32_MAX-100 is 106 s before the wrap point plus 5, so it is accepted. INT32_MIN+400 is 395 s
// ahead, past the 300 s window, so it is refused.
TEST(DemoPortalUserInfo, TimeWindowHoldsWhereThe32BitTimeWraps) {
  const int64_t after_wrap = (int64_t{1} << 31) + 5;  // the client's time reads INT32_MIN + 5
  struct Case {
    int32_t client;
    int64_t now;
    bool within;
  } cases[] = {
      {1700000000, 1700000300, true},
      {1700000000, 1700000301, false},
      {1700000300, 1700000000, true},
      {INT32_MIN + 5, after_wrap, true},
      {INT32_MAX - 100, after_wrap, true},  // signed just before the wrap
      {INT32_MIN + 400, after_wrap, false},
      {0, after_wrap, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(demoportal::TimeWithinWindow(c.client, c.now, 300), c.within)
        << c.client << " at " << c.now;
  }
}

// --- Update description and installer ---------------------------------------------------

struct Offer {
  // Attributes read as empty strings when absent. found records only whether a CLIENT element
  // existed.
  std::string version, url, signature;
  bool found = false;
};

// Reads the description the way the client does: the first element's first CLIENT child.
Offer ReadDescription(const std::string& text) {
  Offer offer;
  tinyxml2::XMLDocument doc;
  if (doc.Parse(text.c_str(), text.size()) != tinyxml2::XML_SUCCESS) return offer;
  const tinyxml2::XMLElement* root = doc.FirstChildElement();
  const tinyxml2::XMLElement* client = root != nullptr ? root->FirstChildElement("CLIENT") : nullptr;
  if (client == nullptr) return offer;
  offer.found = true;
  auto attr = [&](const char* n) {
    const char* v = client->Attribute(n);
    return std::string(v != nullptr ? v : "");
  };
  offer.version = attr("version");
  offer.url = attr("url");
  offer.signature = attr("signature");
  return offer;
}

// Both values must be standard base64 with no ignored characters, decoding to exactly the
// libsodium key and signature sizes. A bad deployment key fails the test outright. A bad signature
// only returns false, so tests can expect rejection. The Ed25519 check covers every byte of the
// input. Callers must have run sodium_init first.
bool VerifiesWithDeploymentKey(const std::string& bytes, const std::string& signature_b64) {
  const std::string key_b64 = DefaultDeploymentAttribute("updateKey");
  unsigned char key[crypto_sign_PUBLICKEYBYTES];
  unsigned char sig[crypto_sign_BYTES];
  size_t key_len = 0, sig_len = 0;
  if (sodium_base642bin(key, sizeof key, key_b64.data(), key_b64.size(), nullptr, &key_len,
                        nullptr, sodium_base64_VARIANT_ORIGINAL) != 0 ||
      key_len != sizeof key) {
    ADD_FAILURE() << "the default deployment has no valid updateKey: " << key_b64;
    return false;
  }
  if (sodium_base642bin(sig, sizeof sig, signature_b64.data(), signature_b64.size(), nullptr,
                        &sig_len, nullptr, sodium_base64_VARIANT_ORIGINAL) != 0 ||
      sig_len != sizeof sig) {
    return false;
  }
  return crypto_sign_verify_detached(sig, reinterpret_cast<const unsigned char*>(bytes.data()),
                                     bytes.size(), key) == 0;
}

TEST(DemoPortalUpdate, ByDefaultOffersTheClientsOwnVersion) {
  RunningPortal portal;
  ASSERT_TRUE(portal.ok()) << portal.Stderr();
  // The client appends "?<time>" to the configured address.
  const HttpReply reply = HttpGet(portal.base() + "/client/update.xml?1700000000");
  ASSERT_EQ(reply.status, 200);
  const Offer offer = ReadDescription(reply.body);
  ASSERT_TRUE(offer.found) << reply.body;
  // Offering the client's own version means a default portal never triggers an update.
  EXPECT_EQ(offer.version, ardentia::kClientVersion);
  EXPECT_EQ(offer.url, portal.base() + "/client/setup.run");
}

// For the benchmark of an exit during a download: the description's length is told, its
// first half comes, the rest never; a client that gives up leaves the portal serving.
TEST(DemoPortalUpdate, StallUpdateSendsHalfTheDescriptionAndNoMore) {
  RunningPortal plain;
  ASSERT_TRUE(plain.ok()) << plain.Stderr();
  // The complete description from a normal portal is the reference for the stalled one's length
  // and bytes.
  std::string whole = HttpGet(plain.base() + "/client/update.xml?1").body;
  ASSERT_GT(whole.size(), 100u);

  RunningPortal portal({"--stall-update"});
  ASSERT_TRUE(portal.ok()) << portal.Stderr();
  // The installer's address names the portal that answers.
  const size_t at = whole.find(plain.base());
  ASSERT_NE(at, std::string::npos) << whole;
  whole.replace(at, plain.base().size(), portal.base());
  // -D - writes the response headers to stdout ahead of the body. --max-time 2 makes curl give up
  // on the body that never finishes.
  const testsupport::CommandResult cut = testsupport::RunCommand(
      {"curl", "-s", "-D", "-", "--max-time", "2", portal.base() + "/client/update.xml?1"});
  EXPECT_EQ(cut.status, 28) << "curl's code for a transfer that ran out of time";
  const size_t body = cut.out.find("\r\n\r\n");
  ASSERT_NE(body, std::string::npos) << cut.out;
  EXPECT_NE(cut.out.find("Content-Length: " + std::to_string(whole.size())), std::string::npos)
      << cut.out;
  // Half uses integer division; for a 301-byte description, exactly 150 bytes arrive.
  EXPECT_EQ(cut.out.substr(body + 4), whole.substr(0, whole.size() / 2));
  EXPECT_TRUE(portal.process().Running());
  EXPECT_EQ(HttpGet(portal.base() + "/client/login").status, 200);
  const std::string log = testsupport::ReadFile(portal.log_path());
  // The stalled request is still logged, with the status it was answered with.
  EXPECT_NE(log.find("\"path\":\"/client/update.xml?1\",\"status\":200"), std::string::npos)
      << log;
}

TEST(DemoPortalUpdate, OfferedInstallerIsSignedWithTheDeploymentsUpdateKey) {
  // sodium_init returns 1 when already initialised and -1 on failure, hence the >= 0 check.
  ASSERT_GE(sodium_init(), 0);
  RunningPortal portal({"--offer", "1.0.0.2"});
  ASSERT_TRUE(portal.ok()) << portal.Stderr();
  const Offer offer = ReadDescription(HttpGet(portal.base() + "/client/update.xml?1").body);
  ASSERT_TRUE(offer.found);
  EXPECT_EQ(offer.version, "1.0.0.2");
  ASSERT_EQ(offer.url, portal.base() + "/client/setup.run");
  const HttpReply installer = HttpGet(offer.url);
  ASSERT_EQ(installer.status, 200);
  // rfind at position 0 tests for a prefix: the installer must start with a shell line.
  EXPECT_EQ(installer.body.rfind("#!/bin/sh\n", 0), 0u);
  // It states the deployment's product and the offered version inside the signed bytes.
  const auto identity = ardentia::ReadInstallerIdentity(installer.body);
  ASSERT_TRUE(identity.has_value());
  EXPECT_EQ(identity->product, "BrightfoldArdentia");
  EXPECT_EQ(identity->version, "1.0.0.2");
  EXPECT_TRUE(VerifiesWithDeploymentKey(installer.body, offer.signature));
  std::string altered = installer.body;
  // Flipping the lowest bit of the last byte must break verification, which shows the signature
  // reaches the end of the file.
  altered.back() ^= 1;
  EXPECT_FALSE(VerifiesWithDeploymentKey(altered, offer.signature));

  // The installer runs, records itself and reports to the portal.
  testsupport::TempDir home;
  testsupport::WriteFile(home / "setup.run", installer.body);
  // HOME and XDG_DATA_HOME point into the temporary directory, so the installer's record lands
  // under home/data and nothing outside it is touched.
  testsupport::Process run({"/bin/sh", home / "setup.run"},
                           {"HOME=" + home.path(), "XDG_DATA_HOME=" + (home / "data")});
  int status = -1;
  ASSERT_TRUE(run.WaitExit(20s, &status));
  EXPECT_EQ(status, 0) << run.Stderr();
  EXPECT_NE(testsupport::ReadFile(home / "data/Velmora/demo-installer.log").find(" 1.0.0.2\n"),
            std::string::npos);
  // curl is one of the run dependencies; without it the installer sends no report.
  gchar* curl = g_find_program_in_path("curl");
  if (curl != nullptr) {
    EXPECT_NE(testsupport::ReadFile(portal.log_path()).find("/client/installed?version=1.0.0.2"),
              std::string::npos);
  }
  g_free(curl);
}

TEST(DemoPortalUpdate, CorruptInstallerOptionBreaksTheSignature) {
  ASSERT_GE(sodium_init(), 0);
  // --corrupt-installer serves bytes that differ from those the signature was made over.
  RunningPortal portal({"--offer", "2.0.0.0", "--corrupt-installer"});
  ASSERT_TRUE(portal.ok()) << portal.Stderr();
  const Offer offer = ReadDescription(HttpGet(portal.base() + "/client/update.xml").body);
  ASSERT_TRUE(offer.found);
  EXPECT_EQ(offer.version, "2.0.0.0");
  const HttpReply installer = HttpGet(offer.url);
  ASSERT_EQ(installer.status, 200);
  EXPECT_FALSE(VerifiesWithDeploymentKey(installer.body, offer.signature));
}

TEST(DemoPortalUpdate, OffersAGivenInstallerAsItsOwnVersionWithTheSignatureMadeAtItsBuild) {
  testsupport::TempDir dir;
  // A script and a binary payload after it.
  const std::string bytes = "#!/bin/sh\n# Ardentia installer: BrightfoldArdentia 1.0.0.7\nexit 0\n" +
                            std::string("\0\x1f\x8b", 3);
  testsupport::WriteFile(dir / "setup.run", bytes);
  // The portal serves this file's content as the signature, without its trailing newline, as the
  // expectation below shows.
  testsupport::WriteFile(dir / "setup.run.sig", "c2lnbmF0dXJl\n");
  struct Case {
    std::vector<std::string> extra;
    const char* offered;
    bool intact;
  } cases[] = {
      {{}, "1.0.0.7", true},
      // Offered under another number: the client's identity check is what refuses it.
      {{"--offer", "1.0.0.9"}, "1.0.0.9", true},
      {{"--corrupt-installer"}, "1.0.0.7", false},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"--offer-installer", dir / "setup.run"};
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    RunningPortal portal(args);
    ASSERT_TRUE(portal.ok()) << portal.Stderr();
    const Offer offer = ReadDescription(HttpGet(portal.base() + "/client/update.xml?1").body);
    ASSERT_TRUE(offer.found);
    EXPECT_EQ(offer.version, c.offered);
    EXPECT_EQ(offer.signature, "c2lnbmF0dXJl");
    const HttpReply installer = HttpGet(offer.url);
    ASSERT_EQ(installer.status, 200);
    // Only --corrupt-installer changes the served bytes; --offer changes just the announced
    // version.
    EXPECT_EQ(installer.body == bytes, c.intact) << c.offered;
  }
}

// --- Pages, assets, log -----------------------------------------------------------------

TEST(DemoPortalPages, ScreenshotOfTheClientForItsSoftwareCatalogueEntry) {
  RunningPortal portal;
  ASSERT_TRUE(portal.ok()) << portal.Stderr();
  const HttpReply shot = HttpGet(portal.base() + "/client/screenshot.png");
  ASSERT_EQ(shot.status, 200);
  // The reply must start with the PNG signature and equal the documentation's screenshot byte for
  // byte.
  EXPECT_EQ(shot.body.substr(0, 8), "\x89PNG\r\n\x1a\n");
  EXPECT_EQ(shot.body, testsupport::ReadFile(std::string(ARDENTIA_SOURCE_DIR) + "/docs/login-window.png"));
}

TEST(DemoPortalPages, LoginPageLinksBackToTheHostItWasAskedFor) {
  RunningPortal portal;
  ASSERT_TRUE(portal.ok()) << portal.Stderr();
  const std::string host = "127.0.0.1:" + std::to_string(portal.port());
  const HttpReply page = HttpGet(portal.base() + "/client/login");
  ASSERT_EQ(page.status, 200);
  EXPECT_EQ(page.Header("content-type"), "text/html; charset=utf-8");
  for (const std::string& expected :
       {"href=\"app://loadgame|http://" + host + "/joingame/code?server=2\"",
        std::string("href=\"app://minimize|\""), std::string("href=\"app://exitgame|\""),
        std::string("href=\"/client/choose\""), std::string("action=\"/joingame/code\""),
        std::string("name=\"server\" value=\"1\"")}) {
    EXPECT_NE(page.body.find(expected), std::string::npos) << expected;
  }
  // A Host header that is no plain host name is not copied into the page.
  const HttpReply odd = HttpGet(portal.base() + "/client/login", {{"Host", "x'&y=(1)"}});
  ASSERT_EQ(odd.status, 200);
  EXPECT_EQ(odd.body.find("x'&y"), std::string::npos);
  EXPECT_NE(odd.body.find("app://loadgame|http://localhost:" + std::to_string(portal.port()) +
                          "/joingame/code?server=2"),
            std::string::npos);
}

TEST(DemoPortalPages, PagesAssetsAndErrors) {
  RunningPortal portal;
  ASSERT_TRUE(portal.ok()) << portal.Stderr();
  for (const char* path : {"/", "/pay", "/bbs", "/kf", "/client/login", "/client/choose",
                           "/joingame/code?server=1"}) {
    const HttpReply r = HttpGet(portal.base() + path);
    EXPECT_EQ(r.status, 200) << path;
    EXPECT_EQ(r.Header("content-type"), "text/html; charset=utf-8") << path;
    EXPECT_NE(r.body.find("<meta charset=\"utf-8\">"), std::string::npos) << path;
  }
  // The game page's assets are kept for a year, and revalidate by their tag.
  const std::string game = HttpGet(portal.base() + "/joingame/code?server=1").body;
  for (const char* asset : {"/assets/game.js", "/assets/game.css"}) {
    EXPECT_NE(game.find(asset), std::string::npos) << asset;
    const HttpReply r = HttpGet(portal.base() + asset);
    EXPECT_EQ(r.status, 200) << asset;
    EXPECT_EQ(r.Header("cache-control"), "max-age=31536000") << asset;
    ASSERT_FALSE(r.Header("etag").empty()) << asset;
    // Sending back the tag must yield 304 with an empty body.
    const HttpReply again = HttpGet(portal.base() + asset, {{"If-None-Match", r.Header("etag")}});
    EXPECT_EQ(again.status, 304) << asset;
    EXPECT_EQ(again.body, "") << asset;
  }
  // Unknown paths, unknown assets and the asset directory itself are all 404.
  for (const char* missing : {"/nothing", "/assets/none.js", "/assets/"}) {
    EXPECT_EQ(HttpGet(portal.base() + missing).status, 404) << missing;
  }
  // Only GET is served; POST to an existing page answers 405.
  EXPECT_EQ(HttpGet(portal.base() + "/client/login", {}, "POST").status, 405);
}

// The start-up benchmark's beacon: only the login and game pages carry it, and only when
// asked; it reports the page it came from.
TEST(DemoPortalPages, LoadBeaconOnLoginAndGamePagesOnlyWhenAskedAndAnsweredWithNoContent) {
  for (const bool beacon : {false, true}) {
    SCOPED_TRACE(beacon ? "--load-beacon" : "default");
    RunningPortal portal(beacon ? std::vector<std::string>{"--load-beacon"}
                                : std::vector<std::string>{});
    ASSERT_TRUE(portal.ok()) << portal.Stderr();
    for (const char* page : {"/client/login", "/joingame/code?server=1"}) {
      const HttpReply r = HttpGet(portal.base() + page);
      ASSERT_EQ(r.status, 200) << page;
      // No unexpanded template markers may remain in either mode.
      EXPECT_EQ(r.body.find("{{"), std::string::npos) << page;
      EXPECT_EQ(r.body.find("/client/loaded") != std::string::npos, beacon) << page;
      EXPECT_EQ(r.body.find("location.pathname+location.search") != std::string::npos, beacon)
          << page;
    }
    for (const char* other : {"/", "/client/choose", "/pay"}) {
      EXPECT_EQ(HttpGet(portal.base() + other).body.find("/client/loaded"), std::string::npos)
          << other;
    }

    // The page parameter stays percent-encoded in the logged path, which must equal the requested
    // text exactly.
    const std::string path = "/client/loaded?t=1700000000123&page=%2Fclient%2Flogin";
    const HttpReply loaded = HttpGet(portal.base() + path);
    EXPECT_EQ(loaded.status, 204);
    EXPECT_EQ(loaded.body, "");
    EXPECT_EQ(loaded.Header("cache-control"), "no-store");
    const auto lines = portaltest::LogLines(testsupport::ReadFile(portal.log_path()));
    ASSERT_FALSE(lines.empty());
    // The beacon request was the last one made, so it is the last log line.
    LogLine last(lines.back());
    ASSERT_TRUE(last.valid()) << lines.back();
    EXPECT_EQ(last.Get("path"), path);
    EXPECT_EQ(last.Int("status"), 204);
  }
}

// The benchmark of entering a game: with --hold-enter the login page asks /client/enter,
// which stays unanswered (and unlogged) until the portal gets SIGUSR1; without the option
// the page has no such script and the address is unknown.
TEST(DemoPortalPages, EntryIsHeldUntilTheSignalOnlyWhenAsked) {
  for (const bool hold : {false, true}) {
    SCOPED_TRACE(hold ? "--hold-enter" : "default");
    RunningPortal portal(hold ? std::vector<std::string>{"--hold-enter"}
                              : std::vector<std::string>{});
    ASSERT_TRUE(portal.ok()) << portal.Stderr();
    const HttpReply login = HttpGet(portal.base() + "/client/login");
    EXPECT_EQ(login.body.find("{{"), std::string::npos);
    EXPECT_EQ(login.body.find("/client/enter") != std::string::npos, hold);
    if (!hold) {
      EXPECT_EQ(HttpGet(portal.base() + "/client/enter").status, 404);
      continue;
    }

    // The asking thread blocks inside HttpGet until the portal answers. answered is atomic so the
    // main thread can poll it. reply is read only after join.
    std::atomic<bool> answered{false};
    HttpReply reply;
    std::thread asker([&] {
      reply = HttpGet(portal.base() + "/client/enter");
      answered = true;
    });
    // Half a second with no answer, and no log line, shows the request is being held rather than
    // simply slow.
    std::this_thread::sleep_for(500ms);
    EXPECT_FALSE(answered.load());
    EXPECT_EQ(testsupport::ReadFile(portal.log_path()).find("/client/enter"), std::string::npos);
    // The request may still be on its way: the signal is repeated until it is answered.
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    // A signal sent before the request reaches the portal would release nothing, so it is repeated
    // every 100 ms for up to 10 s.
    while (!answered && std::chrono::steady_clock::now() < deadline) {
      portal.process().Signal(SIGUSR1);
      std::this_thread::sleep_for(100ms);
    }
    asker.join();
    ASSERT_TRUE(answered.load());
    EXPECT_EQ(reply.status, 204);
    EXPECT_EQ(reply.Header("cache-control"), "no-store");
    const auto lines = portaltest::LogLines(testsupport::ReadFile(portal.log_path()));
    ASSERT_FALSE(lines.empty());
    LogLine last(lines.back());
    EXPECT_EQ(last.Get("path"), "/client/enter");
    EXPECT_EQ(last.Int("status"), 204);
    // The portal goes on serving.
    EXPECT_EQ(HttpGet(portal.base() + "/client/login").status, 200);
    EXPECT_TRUE(portal.process().Running());
  }
}

TEST(DemoPortalLog, RecordsEachRequestWithAgentAndSelectedHeaders) {
  RunningPortal portal;
  ASSERT_TRUE(portal.ok()) << portal.Stderr();
  // The Cookie header must be left out of the log, value and all.
  ASSERT_EQ(HttpGet(portal.base() + "/client/update.xml?1700000000",
                    {{"User-Agent", "session"},
                     {"Cache-Control", "no-cache"},
                     {"Pragma", "no-cache"},
                     {"Cookie", "session-id=secret"}})
                .status,
            200);
  const long now = static_cast<long>(std::time(nullptr));
  const std::string sign = Md5Hex("u9" + std::to_string(now) + kDefaultKey);
  ASSERT_EQ(HttpGet(UserInfoUrl(portal, "u9", now, sign)).status, 200);
  ASSERT_EQ(HttpGet(portal.base() + "/nothing").status, 404);

  // Each line is in the file by the time its reply has arrived.
  const std::string text = testsupport::ReadFile(portal.log_path());
  const auto lines = portaltest::LogLines(text);
  // Only the three requests above are logged, one line each.
  ASSERT_EQ(lines.size(), 3u) << text;

  LogLine update(lines[0]);
  ASSERT_TRUE(update.valid()) << lines[0];
  EXPECT_EQ(update.Get("method"), "GET");
  EXPECT_EQ(update.Get("path"), "/client/update.xml?1700000000");
  EXPECT_EQ(update.Int("status"), 200);
  EXPECT_EQ(update.Get("user_agent"), "session");
  EXPECT_EQ(update.Header("Cache-Control"), "no-cache");
  EXPECT_EQ(update.Header("Pragma"), "no-cache");
  EXPECT_EQ(update.Header("Host"), "127.0.0.1:" + std::to_string(portal.port()));
  // Only selected headers are logged; Cookie reads as absent.
  EXPECT_EQ(update.Header("Cookie"), "");
  EXPECT_EQ(lines[0].find("secret"), std::string::npos);

  // The signature is not kept: with uid and time beside it, it would give the key away.
  LogLine info(lines[1]);
  ASSERT_TRUE(info.valid());
  EXPECT_EQ(info.Get("path"), "/api/userinfo?uid=u9&flag=0&time=" + std::to_string(now) +
                                  "&sign=REDACTED");
  // The digest itself must appear nowhere in the line, not just be replaced in the path.
  EXPECT_EQ(lines[1].find(sign), std::string::npos);
  EXPECT_EQ(LogLine(lines[2]).Int("status"), 404);

  // /__log answers the same lines and does not log itself.
  EXPECT_EQ(HttpGet(portal.base() + "/__log").body, text);
  // Fetching /__log added no line: the count is still 3.
  EXPECT_EQ(portaltest::LogLines(testsupport::ReadFile(portal.log_path())).size(), 3u);
}

// --- Start-up ---------------------------------------------------------------------------

TEST(DemoPortalStart, RefusesToStartWithoutItsPortKeyOrConfiguration) {
  RunningPortal first;
  ASSERT_TRUE(first.ok()) << first.Stderr();
  testsupport::TempDir dir;
  // The base64 text decodes to fewer than 32 bytes.
  testsupport::WriteFile(dir / "short.seed", "c2hvcnQ=\n");
  testsupport::WriteFile(dir / "not-config.xml", "<html/>");
  testsupport::WriteFile(dir / "plain.run", "#!/bin/sh\nexit 0\n");
  // The script has a signature file but no installer header line.
  testsupport::WriteFile(dir / "plain.run.sig", "c2ln");
  // This file has an installer header line but no .sig file beside it.
  testsupport::WriteFile(dir / "unsigned.run", "#!/bin/sh\n# Ardentia installer: B 1.0\n");
  struct Case {
    std::vector<std::string> args;
    int status;
    const char* says;
  } cases[] = {
      {{"--port", std::to_string(first.port())}, 1, "cannot listen"},
      {{"--port", "0", "--seed", dir / "short.seed"}, 1, "does not hold 32 bytes"},
      {{"--port", "0", "--seed", dir / "none.seed"}, 1, "cannot read the signing seed"},
      {{"--port", "0", "--config", dir / "not-config.xml"}, 1, "not a client configuration"},
      {{"--port", "0", "--config", dir / "none.xml"}, 1, "cannot read the configuration"},
      {{"--port", "70000"}, 2, "bad arguments"},
      {{"--port", "0", "--offer", ""}, 2, "bad arguments"},
      {{"--port", "0", "--offer-installer", dir / "plain.run"}, 1, "is not a client installer"},
      {{"--port", "0", "--offer-installer", dir / "unsigned.run"}, 1,
       "cannot read the installer or its signature"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> argv = {DEMO_PORTAL_PATH};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    testsupport::Process p(argv);
    int status = -1;
    ASSERT_TRUE(p.WaitExit(10s, &status)) << c.says;
    EXPECT_EQ(status, c.status) << c.says;
    EXPECT_NE(p.Stderr().find(c.says), std::string::npos) << p.Stderr();
  }
  // The first portal still serves.
  EXPECT_EQ(HttpGet(first.base() + "/").status, 200);
}

TEST(DemoPortalStart, StopsOnTerminationAndRemovesItsReadyFile) {
  testsupport::TempDir dir;
  testsupport::Process p({DEMO_PORTAL_PATH, "--port", "0", "--ready-file", dir / "ready"});
  // The ready file becomes non-empty once the portal is listening. SpinUntil polls for it for up
  // to 10 s.
  ASSERT_TRUE(testsupport::SpinUntil([&] { return !testsupport::ReadFile(dir / "ready").empty(); },
                                     10s))
      << p.Stderr();
  p.Signal(SIGTERM);
  int status = -1;
  ASSERT_TRUE(p.WaitExit(10s, &status));
  EXPECT_EQ(status, 0);
  // After SIGTERM the portal exits 0 and deletes the ready file.
  EXPECT_FALSE(g_file_test((dir / "ready").c_str(), G_FILE_TEST_EXISTS));
}

}  // namespace

#endif  // DEMO_PORTAL_PATH
