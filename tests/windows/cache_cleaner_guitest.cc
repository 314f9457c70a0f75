// The cache cleaner against the real WebKit disk cache: pages from two loopback hosts are
// cached; one call removes only the matching host's cache, so the next load of its page
// reaches the server again while the other host's page still comes from the cache.
#include <gtest/gtest.h>
#include <webkit2/webkit2.h>

#include "browser/browser_fixture.h"
#include "config/browser_session.h"
#include "support/gui_support.h"
#include "windows/cache_cleaner.h"

namespace ardentia {
namespace {

using namespace std::chrono_literals;
using browsertest::FakeHost;
using browsertest::LoopbackServer;
using browsertest::ShowInWindow;
using browsertest::WaitLoaded;
using testsupport::SpinUntil;

// The names of the disk-cache records, in the engine's order.
std::vector<std::string> CachedHosts() {
  struct Fetch {
    bool done = false;
    std::vector<std::string> names;
  };
  auto* fetch = new Fetch;
  webkit_website_data_manager_fetch(
      BrowserDataManager(), WEBKIT_WEBSITE_DATA_DISK_CACHE, nullptr,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        auto* f = static_cast<Fetch*>(data);
        GList* list = webkit_website_data_manager_fetch_finish(
            WEBKIT_WEBSITE_DATA_MANAGER(source), result, nullptr);
        for (GList* l = list; l != nullptr; l = l->next) {
          f->names.emplace_back(webkit_website_data_get_name(
              static_cast<WebKitWebsiteData*>(l->data)));
        }
        g_list_free_full(list, reinterpret_cast<GDestroyNotify>(webkit_website_data_unref));
        f->done = true;
      },
      fetch);
  SpinUntil([fetch] { return fetch->done; }, 10s);
  std::vector<std::string> names = fetch->names;
  if (fetch->done) delete fetch;
  std::sort(names.begin(), names.end());
  return names;
}

class CacheCleanerTest : public testing::Test {
 protected:
  void SetUp() override {
    server_.Route("/page", {"<!DOCTYPE html><p>cached</p>", "text/html",
                            {{"Cache-Control", "max-age=3600"}}});
    server_.Route("/other", "<p>other</p>");
    window_ = ShowInWindow(view_, 0, 0, 640, 480);
  }
  void TearDown() override { gtk_widget_destroy(window_); }

  void Load(const std::string& host, const std::string& path) {
    const std::string url = server_.Url(host, path);
    view_.Navigate(url);
    ASSERT_TRUE(WaitLoaded(view_, url));
  }
  // Loads the page of both hosts until the disk cache holds both.
  void CacheBothHosts() {
    Load("localhost", "/page");
    Load("127.0.0.1", "/page");
    Load("localhost", "/other");
    ASSERT_TRUE(SpinUntil([] {
      return CachedHosts() == std::vector<std::string>{"127.0.0.1", "localhost"};
    }, 15s)) << CachedHosts().size();
  }

  LoopbackServer server_;
  FakeHost host_;
  CIEView view_;
  GtkWidget* window_ = nullptr;
};

TEST_F(CacheCleanerTest, RemovesOnlyTheMatchingHostAndItsPageIsFetchedAgain) {
  CacheBothHosts();
  // The cache lives under the client's own XDG cache folder.
  EXPECT_EQ(BrowserCacheDirectory().rfind(g_get_user_cache_dir(), 0), 0u);
  EXPECT_TRUE(g_file_test(BrowserCacheDirectory().c_str(), G_FILE_TEST_IS_DIR));

  // A page already in the cache comes from it.
  Load("localhost", "/page");
  Load("127.0.0.1", "/page");
  ASSERT_EQ(server_.Requests("localhost", "/page"), 1);
  ASSERT_EQ(server_.Requests("127.0.0.1", "/page"), 1);

  bool done = false;
  ClearUrlCache("localhost", [&] { done = true; });
  ASSERT_TRUE(SpinUntil([&] { return done; }));
  EXPECT_EQ(CachedHosts(), std::vector<std::string>{"127.0.0.1"});

  Load("localhost", "/other");
  Load("localhost", "/page");
  Load("127.0.0.1", "/page");
  EXPECT_EQ(server_.Requests("localhost", "/page"), 2);
  EXPECT_EQ(server_.Requests("127.0.0.1", "/page"), 1);
}

TEST_F(CacheCleanerTest, MatchIsCaseSensitiveAndOneRecordPerCall) {
  CacheBothHosts();
  Load("127.0.0.2", "/page");
  ASSERT_TRUE(SpinUntil([] { return CachedHosts().size() == 3; }, 15s)) << testing::PrintToString(CachedHosts()) << view_.LocationUrl();
  const std::vector<std::string> three = CachedHosts();

  int calls = 0;
  ClearUrlCache("LOCALHOST", [&] { ++calls; });
  ASSERT_TRUE(SpinUntil([&] { return calls == 1; }));
  EXPECT_EQ(CachedHosts(), three);

  // An empty pattern asks nothing of the engine and is done at once.
  ClearUrlCache("", [&] { ++calls; });
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(CachedHosts(), three);

  // "127.0.0." is in two names: one call removes one of them, the next call the other,
  // and "localhost" stays throughout.
  ClearUrlCache("127.0.0.", [&] { ++calls; });
  ASSERT_TRUE(SpinUntil([&] { return calls == 3; }));
  std::vector<std::string> left = CachedHosts();
  EXPECT_EQ(left.size(), 2u);
  EXPECT_NE(std::find(left.begin(), left.end(), "localhost"), left.end());
  ClearUrlCache("127.0.0.", [&] { ++calls; });
  ASSERT_TRUE(SpinUntil([&] { return calls == 4; }));
  EXPECT_EQ(CachedHosts(), std::vector<std::string>{"localhost"});
}

}  // namespace
}  // namespace ardentia
