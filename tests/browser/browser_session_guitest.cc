// The shared browser session: cookies persist in the client's XDG data folder, so a player
// who logged in stays logged in on the next run of the client.
#include <gtest/gtest.h>

#include "browser/browser_fixture.h"
#include "browser/ie_view.h"
#include "config/browser_session.h"
#include "support/gui_support.h"

namespace ardentia {
namespace {

using namespace std::chrono_literals;
using browsertest::LoopbackServer;
using testsupport::Process;

TEST(BrowserSessionGui, LoginCookieSurvivesIntoTheNextRun) {
  LoopbackServer server;
  server.Route("/login", {"<p>welcome</p>", "text/html",
                          {{"Set-Cookie", "session=p42; Max-Age=86400; Path=/; HttpOnly"}}});
  server.Route("/whoami", "<p>who</p>");

  Process first({ARDENTIA_BROWSER_PROBE, server.Url("localhost", "/login")});
  int status = -1;
  ASSERT_TRUE(first.WaitExit(60s, &status));
  ASSERT_EQ(status, 0) << first.Stderr();
  EXPECT_EQ(first.Stdout(), "welcome\n");
  EXPECT_TRUE(g_file_test(BrowserCookieFile().c_str(), G_FILE_TEST_IS_REGULAR))
      << BrowserCookieFile();
  EXPECT_EQ(BrowserCookieFile().rfind(g_get_user_data_dir(), 0), 0u);

  Process second({ARDENTIA_BROWSER_PROBE, server.Url("localhost", "/whoami")});
  ASSERT_TRUE(second.WaitExit(60s, &status));
  ASSERT_EQ(status, 0) << second.Stderr();
  EXPECT_EQ(server.LastCookie("/whoami"), "session=p42");
}

// Where the sandbox cannot run, no web content is loaded at all: the view shows the
// client's own notice instead, and leaving a game still works.
TEST(BrowserSessionGui, WithoutAWorkingSandboxNoWebContentIsLoaded) {
  g_unsetenv("WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS");
  SetSandboxHelperPath("/bin/false");
  LoopbackServer server;
  server.Route("/page", "<p>remote</p>");
  browsertest::FakeHost host;
  GtkWidget* game = host.MakeGameWindow();
  CIEView view;
  view.Create(host.game_fixed(), 0, 0, 640, 480);
  gtk_widget_show_all(game);
  ASSERT_EQ(BrowserSandboxState(), SandboxState::kUnavailable);
  EXPECT_FALSE(webkit_web_context_get_sandbox_enabled(BrowserContext()));

  view.Navigate(server.Url("localhost", "/page"));
  ASSERT_TRUE(browsertest::WaitLoaded(view, "about:blank"));
  EXPECT_NE(browsertest::RunJs(view, "document.body.innerText").find("sandbox"),
            std::string::npos);
  // A page cannot get there by itself either.
  browsertest::RunJs(view, "location.href = '" + server.Url("localhost", "/page") + "'; 1");
  testsupport::SpinFor(500ms);
  EXPECT_EQ(server.Requests("localhost", "/page"), 0);
  EXPECT_EQ(view.LocationUrl(), "about:blank");

  view.Navigate("about:blank3");
  ASSERT_TRUE(testsupport::SpinUntil([&] { return host.log.size() >= 2; }));
  EXPECT_EQ(host.log, (std::vector<std::string>{"ReturnToLogin", "frame:released"}));
}

}  // namespace
}  // namespace ardentia
