// Which failed loads get the client's own page, and what that page says and offers.
#include "browser/load_failure_page.h"

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>

namespace ardentia {
namespace {

std::string Domain(GQuark quark) { return g_quark_to_string(quark); }

struct FailureCase {
  const char* why;
  std::string uri;
  std::string domain;
  int code;
  std::optional<LoadFailure> failure;
};

void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.why; }

class PortalLoadFailureTest : public testing::TestWithParam<FailureCase> {};

TEST_P(PortalLoadFailureTest, Decides) {
  const FailureCase& c = GetParam();
  EXPECT_EQ(PortalLoadFailure({c.uri, c.domain, c.code}), c.failure);
}

// The engine's own domains and codes as it reports them (checked on WebKitGTK 2.50: a
// refused port, a name that does not resolve and a self-signed certificate come as the
// GLib errors; an address it cannot show as its policy error).
INSTANTIATE_TEST_SUITE_P(
    Loads, PortalLoadFailureTest,
    testing::Values(
        FailureCase{"refused", "http://localhost:47870/client/login", Domain(G_IO_ERROR),
                    G_IO_ERROR_CONNECTION_REFUSED, LoadFailure::kNoConnection},
        FailureCase{"unreachable", "http://10.1.2.3/", Domain(G_IO_ERROR),
                    G_IO_ERROR_NETWORK_UNREACHABLE, LoadFailure::kNoConnection},
        FailureCase{"name", "http://portal.invalid/", Domain(G_RESOLVER_ERROR),
                    G_RESOLVER_ERROR_NOT_FOUND, LoadFailure::kNameNotFound},
        FailureCase{"name through GIO", "http://portal.invalid/", Domain(G_IO_ERROR),
                    G_IO_ERROR_HOST_NOT_FOUND, LoadFailure::kNameNotFound},
        FailureCase{"certificate", "https://127.0.0.1:4433/x", Domain(G_TLS_ERROR),
                    G_TLS_ERROR_BAD_CERTIFICATE, LoadFailure::kTls},
        FailureCase{"handshake", "HTTPS://portal/x", Domain(G_TLS_ERROR), G_TLS_ERROR_HANDSHAKE,
                    LoadFailure::kTls},
        FailureCase{"time-out", "http://portal/x", Domain(G_IO_ERROR), G_IO_ERROR_TIMED_OUT,
                    LoadFailure::kTimedOut},
        FailureCase{"engine transport", "http://portal/x", "WebKitNetworkError", 300,
                    LoadFailure::kNoConnection},
        FailureCase{"engine failure", "http://portal/x", "WebKitNetworkError", 399,
                    LoadFailure::kOther},
        FailureCase{"other I/O", "http://portal/x", Domain(G_IO_ERROR), G_IO_ERROR_FAILED,
                    LoadFailure::kOther},
        // The network layer dropped the connection (a second attempt already failed).
        FailureCase{"connection dropped", "https://portal/x", Domain(G_IO_ERROR),
                    G_IO_ERROR_CANCELLED, LoadFailure::kNoConnection},
        // The engine's handling stays: a newer load or a stop comes as the engine's cancel.
        FailureCase{"engine cancel", "http://portal/x", "WebKitNetworkError", 302, std::nullopt},
        FailureCase{"unknown scheme", "http://portal/x", "WebKitNetworkError", 301, std::nullopt},
        FailureCase{"policy: navigation taken over", "http://portal/joingame/code",
                    "WebKitPolicyError", 102, std::nullopt},
        FailureCase{"command URL", "app://loadgame|http://portal/x", "WebKitPolicyError", 101,
                    std::nullopt},
        FailureCase{"command URL, network error", "app://minimize|", Domain(G_IO_ERROR),
                    G_IO_ERROR_CONNECTION_REFUSED, std::nullopt},
        FailureCase{"marker", "about:blank3", "WebKitPolicyError", 101, std::nullopt},
        FailureCase{"file", "file:///nonexistent", "WebKitNetworkError", 303, std::nullopt}),
    [](const testing::TestParamInfo<FailureCase>& info) {
      std::string name = info.param.why;
      for (char& ch : name)
        if (!g_ascii_isalnum(ch)) ch = '_';
      return name;
    });

// Only the network layer's own cancel of a web address is a dropped connection that
// earns a second attempt; the engine's cancel is a newer load or a stop.
TEST(DroppedConnection, OnlyTheNetworkLayersCancelOfAWebAddress) {
  EXPECT_TRUE(IsDroppedConnection({"https://portal/x", Domain(G_IO_ERROR), G_IO_ERROR_CANCELLED}));
  EXPECT_TRUE(IsDroppedConnection({"http://portal/x", Domain(G_IO_ERROR), G_IO_ERROR_CANCELLED}));
  EXPECT_FALSE(IsDroppedConnection({"http://portal/x", "WebKitNetworkError", 302}));
  EXPECT_FALSE(IsDroppedConnection({"http://portal/x", Domain(G_IO_ERROR), G_IO_ERROR_TIMED_OUT}));
  EXPECT_FALSE(IsDroppedConnection({"http://portal/x", Domain(G_TLS_ERROR), G_IO_ERROR_CANCELLED}));
  EXPECT_FALSE(IsDroppedConnection({"app://minimize|", Domain(G_IO_ERROR), G_IO_ERROR_CANCELLED}));
}

// Each failure has its own sentence in both languages, and it names the host.
TEST(LoadFailureText, OneSentencePerFailureNamingTheHost) {
  const LoadFailure all[] = {LoadFailure::kNoConnection, LoadFailure::kNameNotFound,
                             LoadFailure::kTls, LoadFailure::kTimedOut, LoadFailure::kOther};
  std::set<std::string> chinese, english;
  for (LoadFailure f : all) {
    const FailureText t = LoadFailureText(f, "portal.example:8080");
    EXPECT_NE(t.chinese.find("portal.example:8080"), std::string::npos);
    EXPECT_NE(t.english.find("portal.example:8080"), std::string::npos);
    EXPECT_TRUE(t.chinese.ends_with("。")) << t.chinese;
    EXPECT_TRUE(t.english.ends_with(".")) << t.english;
    EXPECT_TRUE(chinese.insert(t.chinese).second) << t.chinese;
    EXPECT_TRUE(english.insert(t.english).second) << t.english;
  }
  EXPECT_EQ(LoadFailureText(LoadFailure::kNoConnection, "localhost:47800").english,
            "Could not connect to the server localhost:47800.");
}

TEST(LoadFailurePage, NamesTheHostAndRetriesTheSameAddress) {
  const std::string page =
      LoadFailurePage(LoadFailure::kNoConnection, "http://localhost:47870/client/login?a=1&b=2");
  EXPECT_NE(page.find(std::string("<title>") + kLoadFailureTitle + "</title>"), std::string::npos);
  EXPECT_NE(page.find("无法连接到服务器 localhost:47870。"), std::string::npos);
  EXPECT_NE(page.find("Could not connect to the server localhost:47870."), std::string::npos);
  EXPECT_NE(page.find("id=\"retry\" href=\"http://localhost:47870/client/login?a=1&amp;b=2\""),
            std::string::npos)
      << page;
  // A host without a port is named alone.
  EXPECT_NE(LoadFailurePage(LoadFailure::kTls, "https://portal.example/x").find(
                "The secure connection to portal.example failed"),
            std::string::npos);
}

// The address comes from outside: whatever it holds stays text and an attribute value.
TEST(LoadFailurePage, AddressCannotBreakOutOfThePage) {
  const std::string uri = "http://x/\"><script>alert(1)</script><a href='";
  const std::string page = LoadFailurePage(LoadFailure::kOther, uri);
  EXPECT_EQ(page.find("<script>"), std::string::npos) << page;
  EXPECT_NE(page.find("href=\"http://x/&quot;&gt;&lt;script&gt;"), std::string::npos) << page;
}

}  // namespace
}  // namespace ardentia
