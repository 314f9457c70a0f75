// The portal-page test behind the document host's permission policy.
#include "browser/host_policy.h"

#include <gtest/gtest.h>

namespace ardentia {
namespace {

// One table row: a page URL, the cache value it is checked against, and whether it should count as
// a portal page.
struct PortalCase {
  const char* url;
  const char* cache;
  bool portal;
};

// Lets gtest name a failing row by its URL and cache value instead of dumping the struct's bytes.
void PrintTo(const PortalCase& c, std::ostream* os) { *os << c.url << " / " << c.cache; }

class PortalPageTest : public testing::TestWithParam<PortalCase> {};

TEST_P(PortalPageTest, Decides) {
  const PortalCase& c = GetParam();
  EXPECT_EQ(IsPortalPage(c.url, c.cache), c.portal) << c.url << " / " << c.cache;
  // Permission answers are expected to follow the portal decision exactly: grant for a portal
  // page, otherwise leave it to the engine.
  EXPECT_EQ(DecidePermissionRequest(c.url, c.cache),
            c.portal ? PermissionAnswer::kGrant : PermissionAnswer::kEngineDefault);
}

INSTANTIATE_TEST_SUITE_P(
    Table, PortalPageTest,
    testing::Values(PortalCase{"http://shop.example/pay", "shop.example", true},
                    PortalCase{"https://games.Shop.example:8443/x?y", "shop.example", true},
                    PortalCase{"http://SHOP.EXAMPLE/", "Shop.Example", true},
                    PortalCase{"http://user:pw@a.shop.example/", "shop.example", true},
                    PortalCase{"http://notshop.example/", "shop.example", false},
                    PortalCase{"http://shop.example.evil.test/", "shop.example", false},
                    PortalCase{"http://xshop.example/", "shop.example", false},
                    PortalCase{"about:blank", "shop.example", false},
                    PortalCase{"about:blank3", "blank3", false},
                    PortalCase{"data:text/html,shop.example", "shop.example", false},
                    PortalCase{"http://shop.example/", "", false},
                    PortalCase{"", "", false},
                    PortalCase{"http://localhost:47800/client/login", "localhost", true},
                    PortalCase{"http://127.0.0.1:47800/", "localhost", false},
                    PortalCase{"not a url", "url", false}));

TEST(UrlHostTest, TakesTheHostOnly) {
  EXPECT_EQ(UrlHost("http://a.b:81/c?d#e"), "a.b");
  // An IPv6 host comes back without its brackets or port.
  EXPECT_EQ(UrlHost("http://[::1]:5/"), "::1");
  EXPECT_EQ(UrlHost("about:blank"), "");
}

}  // namespace
}  // namespace ardentia
