/*
 * Tests the user-info lookup. FormatValues accepts only a format whose conversions are exactly %s,
 * %d, %d, %s in that order. UserInfoRequestUrl fills such a format with the start parameter, the
 * flag, the low 32 bits of the time and a hex digest, then turns every '+' into '&'. FetchUrlText
 * reads a reply body over HTTP within a time limit, and GetUserInfo chains these steps. Loopback
 * servers record each request, so the tests can check headers and queries, and can also check that
 * no request was made.
 */
#include "net/user_info.h"

#include <gtest/gtest.h>

#include "config/text_codec.h"
#include "net/loopback_server.h"
#include "support/gui_support.h"

namespace ardentia {
namespace {

using namespace std::chrono_literals;
using testsupport::LoopbackServer;
using testsupport::SilentServer;

// One table row: a format, and the text FormatValues must give for it, or nullopt where the format
// must be refused.
struct FormatCase {
  const char* format;
  std::optional<std::string> expected;
};
// Gives gtest a readable label for a failing row by printing only the quoted format.
void PrintTo(const FormatCase& c, std::ostream* os) { *os << '"' << c.format << '"'; }

class FormatValuesTest : public testing::TestWithParam<FormatCase> {};

// Every row is filled with the same four values, so "%s%d%d%s" gives "u10-7ab" and "%%" gives a
// single '%'. Any other shape must give nullopt rather than partial text.
TEST_P(FormatValuesTest, OnlyTheFourConversionsInOrder) {
  EXPECT_EQ(FormatValues(GetParam().format,
                         {std::string("u1"), std::int64_t{0}, std::int64_t{-7}, std::string("ab")}),
            GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, FormatValuesTest,
    testing::Values(FormatCase{"P?a=%s+b=%d+c=%d+d=%s", "P?a=u1+b=0+c=-7+d=ab"},
                    FormatCase{"%s%d%d%s", "u10-7ab"},
                    FormatCase{"100%%/%s/%d/%d/%s%%", "100%/u1/0/-7/ab%"},
                    FormatCase{"P?a=%s+b=%d+c=%d", std::nullopt},           // one too few
                    FormatCase{"%s%d%d%s%s", std::nullopt},                 // one too many
                    FormatCase{"%s%d%s%d", std::nullopt},                   // out of order
                    FormatCase{"%s%x%d%s", std::nullopt},                   // another conversion
                    FormatCase{"%s%ld%d%s", std::nullopt},                  // a length modifier
                    FormatCase{"%10s%d%d%s", std::nullopt},                 // a width
                    FormatCase{"%s%d%d%s%", std::nullopt},                  // a lone % at the end
                    FormatCase{"%n%s%d%d%s", std::nullopt},
                    FormatCase{"", std::nullopt}));

// The low 32 bits are read as signed: 2^31 wraps to the smallest int32 and 2^32 + 12 to 12. The
// literal is written as -2147483647 - 1 because 2147483648 is not an int.
TEST(UserInfo, LowTimeIsTheSignedLow32Bits) {
  EXPECT_EQ(LowTime32(1700000000), 1700000000);
  EXPECT_EQ(LowTime32(2147483648LL), -2147483647 - 1);
  EXPECT_EQ(LowTime32(4294967296LL + 12), 12);
}

// Inputs for one UserInfoRequestUrl call and the URL expected; `what` also names the generated
// test.
struct UrlCase {
  const char* what;
  std::string start_parameter;
  std::int32_t flag;
  std::string pw_key;
  std::string expected;  // digests computed independently (RFC 1321 MD5 of the bytes)
};
void PrintTo(const UrlCase& c, std::ostream* os) { *os << c.what; }

class RequestUrlTest : public testing::TestWithParam<UrlCase> {};

// The time is fixed at 1700000000, so each expected digest is fixed too.
TEST_P(RequestUrlTest, FilledSignedAndPlusTurnedIntoAmpersand) {
  const UrlCase& c = GetParam();
  EXPECT_EQ(UserInfoRequestUrl("P?a=%s+b=%d+c=%d+d=%s", c.start_parameter, c.flag, 1700000000,
                               c.pw_key),
            c.expected);
}

// In plus_in_parameter, the '+' inside the parameter is signed as it stands but sent as '&' like
// the format's own separators. The non-ASCII parameter goes out percent-escaped in its converted
// bytes.
INSTANTIATE_TEST_SUITE_P(
    Table, RequestUrlTest,
    testing::Values(
        // md5("u827311700000000ardentia-demo-key")
        UrlCase{"plain", "u82731", 0, "ardentia-demo-key",
                "P?a=u82731&b=0&c=1700000000&d=79aafb3ba458796a6ed88ac6acddfe73"},
        // md5("u827311700000000"): an empty key signs the parameter and the time alone
        UrlCase{"empty_key", "u82731", 1, "",
                "P?a=u82731&b=1&c=1700000000&d=bf2f1af840a2dac3c1e92acaf8aa7984"},
        // md5("u8+27311700000000k"): the "+" is signed as it stands, sent as "&"
        UrlCase{"plus_in_parameter", "u8+2731", 0, "k",
                "P?a=u8&2731&b=0&c=1700000000&d=f305122a99682edc87ad684c313038f7"},
        // md5(GB18030 "玩家7" + "1700000000" + "k"); the parameter goes out as those bytes
        UrlCase{"non_ascii_parameter", "玩家7", 0, "k",
                "P?a=%CD%E6%BC%D27&b=0&c=1700000000&d=3c8af8c289be064a83f15e03561ce548"}),
    [](const testing::TestParamInfo<UrlCase>& info) { return info.param.what; });

// An empty format, or one whose conversions don't match the four, yields an empty string instead
// of a URL.
TEST(UserInfo, UnacceptedFormatGivesNoUrl) {
  EXPECT_EQ(UserInfoRequestUrl("", "u1", 0, 1, "k"), "");
  EXPECT_EQ(UserInfoRequestUrl("P?a=%s+b=%s", "u1", 0, 1, "k"), "");
}

// Splitting the body so that one multibyte character straddles two pieces shows that the pieces
// are joined before the body is decoded from the local code page.
TEST(FetchUrlText, BodyInSeveralPiecesIsJoinedAndDecodedWhole) {
  LoopbackServer server;
  // "中" in GB18030 is D6 D0: the two bytes arrive in different pieces.
  const std::string text = EncodeAnsi("http://game/中文?s=1");
  // One past the first 0xD6 byte, so the first piece ends in the middle of a character and the
  // second piece takes the next 3 bytes.
  const size_t split = text.find('\xD6') + 1;
  LoopbackServer::Reply reply;
  reply.pieces = {text.substr(0, split), text.substr(split, 3), text.substr(split + 3)};
  server.Serve("/info", reply);
  EXPECT_EQ(FetchUrlText(server.Url("/info")), "http://game/中文?s=1");

  // Exactly one request is made, carrying the fixed User-Agent and both no-cache headers.
  const auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].headers.at("User-Agent"), "session");
  EXPECT_EQ(requests[0].headers.at("Cache-Control"), "no-cache");
  EXPECT_EQ(requests[0].headers.at("Pragma"), "no-cache");
}

TEST(FetchUrlText, EmptyAndErrorBodies) {
  LoopbackServer server;
  server.Serve("/empty", 200, "");
  server.Serve("/error", 500, "http://fallback/page");
  EXPECT_EQ(FetchUrlText(server.Url("/empty")), "");
  // The status is not looked at: an error page's body is the answer.
  EXPECT_EQ(FetchUrlText(server.Url("/error")), "http://fallback/page");
  // A path that was never served answers 404 with no body, which gives an empty string.
  EXPECT_EQ(FetchUrlText(server.Url("/nothing-here")), "");  // 404 with an empty body
}

// Only web addresses are fetched. The file exists and holds a URL, so an empty answer proves it
// was not read.
TEST(FetchUrlText, NonWebAddressesAnswerEmptyWithoutNetwork) {
  testsupport::TempDir dir;
  testsupport::WriteFile(dir / "page.txt", "http://game/from-file");
  for (const std::string& url : {"file://" + (dir / "page.txt"), std::string("ftp://127.0.0.1/x"),
                                std::string("not a url"), std::string("")}) {
    EXPECT_EQ(FetchUrlText(url), "") << url;
  }
}

// SilentServer never replies. With a 1 s limit the call must give up between 0.9 s and 5 s instead
// of hanging.
TEST(FetchUrlText, ServerThatNeverAnswersIsCutOff) {
  SilentServer silent;
  ASSERT_GT(silent.port(), 0);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(FetchUrlText(silent.Url("/info"), 1s), "");
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_GE(took, 900ms);
  EXPECT_LT(took, 5s);
}

// The server stalls after its first piece, so what arrived before the limit is returned rather
// than dropped.
TEST(FetchUrlText, NeverEndingBodyIsCutOffWithWhatArrived) {
  LoopbackServer server;
  LoopbackServer::Reply reply;
  reply.pieces = {"http://game/partial"};
  reply.stall = true;
  server.Serve("/info", reply);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(FetchUrlText(server.Url("/info"), 1s), "http://game/partial");
  EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
}

// The digest equals the "plain" row's even though the flag is 1 there and 0 here, so the flag is
// not part of what is signed. The launch argument is ignored whenever a start parameter is set.
TEST(GetUserInfo, SignedRequestForTheStartParameter) {
  LoopbackServer server;
  server.Serve("/api/userinfo", 200, "http://game/joingame/code?id=7");
  UserInfoRequest request;
  request.start_parameter = "u82731";
  request.launch_argument = "http://ignored/";
  // The '+' separators in this URL reach the server as '&' in its query.
  request.user_info_url = server.Url("/api/userinfo?uid=%s+flag=%d+time=%d+sign=%s");
  request.pw_key = "ardentia-demo-key";
  request.clock = [] { return std::int64_t{1700000000}; };

  EXPECT_EQ(GetUserInfo(request, 1), "http://game/joingame/code?id=7");
  const auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].query,
            "uid=u82731&flag=1&time=1700000000&sign=79aafb3ba458796a6ed88ac6acddfe73");
}

// Without a start parameter, the launch argument is returned as it stands, even when empty, and
// the server is never asked.
TEST(GetUserInfo, WithoutStartParameterTheLaunchArgumentAndNoRequest) {
  LoopbackServer server;
  UserInfoRequest request;
  request.launch_argument = "http://game/joingame/code?id=1";
  request.user_info_url = server.Url("/api/userinfo?uid=%s+flag=%d+time=%d+sign=%s");
  EXPECT_EQ(GetUserInfo(request, 0), "http://game/joingame/code?id=1");
  request.launch_argument.clear();
  EXPECT_EQ(GetUserInfo(request, 0), "");
  EXPECT_TRUE(server.Requests().empty());

  // An unusable format asks nothing either.
  request.start_parameter = "u1";
  // A format with only one conversion is refused, so nothing is fetched and the answer is empty.
  request.user_info_url = server.Url("/api/userinfo?uid=%s");
  EXPECT_EQ(GetUserInfo(request, 0), "");
  EXPECT_TRUE(server.Requests().empty());
}

}  // namespace
}  // namespace ardentia
