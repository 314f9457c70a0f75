// The browser view on the real WebKit, against a loopback server: navigations to the game,
// command links clicked for real, new windows, the page's external object and the close
// marker, seen through a fake of the windows around the view.
#include <gtest/gtest.h>

#include "browser/browser_fixture.h"
#include "browser/browser_popup.h"
#include "browser/navigation_decision.h"
#include "config/browser_session.h"
#include "support/gui_support.h"

namespace ardentia {
namespace {

using namespace std::chrono_literals;
using browsertest::ClickElement;
using browsertest::FakeHost;
using browsertest::Logged;
using browsertest::LoopbackServer;
using browsertest::RunJs;
using browsertest::ShowInWindow;
using browsertest::WaitJs;
using browsertest::WaitLoaded;
using testsupport::SpinUntil;

// The default deployment's patterns: gameCheck "joingame/code", loginCheck "client/choose",
// cache "localhost".
class ViewTest : public testing::Test {
 protected:
  void SetUp() override {
    server_.Route("/blank", "<html><body>blank</body></html>");
    server_.Route("/Portal/JoinGame/Code", "<html><body>game page</body></html>");
  }
  void TearDown() override {
    for (gulong handler : load_handlers_) g_signal_handler_disconnect(view_.web_view(), handler);
    if (window_ != nullptr) gtk_widget_destroy(window_);
  }

  // The login view: in a window of its own, the login window exists.
  void ShowLoginView(const std::string& page) {
    window_ = ShowInWindow(view_, 0, 0, 800, 600);
    Load(page);
  }
  // The game view: inside the fake game window.
  void ShowGameView(const std::string& page) {
    GtkWidget* game = host_.MakeGameWindow();
    view_.Create(host_.game_fixed(), 0, 0, 800, 600);
    gtk_widget_show_all(game);
    SpinUntil([game] { return gtk_widget_get_mapped(game); }, 5s);
    Load(page);
  }
  void Load(const std::string& page) {
    const std::string url = server_.Url("localhost", page);
    view_.Navigate(url);
    ASSERT_TRUE(WaitLoaded(view_, url)) << view_.LocationUrl();
  }
  std::string Url(const std::string& path) { return server_.Url("localhost", path); }

  // From now on, counts the loads the view starts and notes every address it takes.
  void RecordLoads() {
    load_handlers_.push_back(g_signal_connect(
        view_.web_view(), "load-changed",
        G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, gpointer started) {
          if (event == WEBKIT_LOAD_STARTED) ++*static_cast<int*>(started);
        }),
        &started_));
    load_handlers_.push_back(g_signal_connect(
        view_.web_view(), "notify::uri",
        G_CALLBACK(+[](WebKitWebView* view, GParamSpec*, gpointer addresses) {
          const char* uri = webkit_web_view_get_uri(view);
          static_cast<std::vector<std::string>*>(addresses)->push_back(uri != nullptr ? uri : "");
        }),
        &addresses_));
  }
  // A later navigation, by the page itself, waited for until its page has loaded. The
  // engine reports a page's loads in the order they start, so a load begun before (one
  // that should not have been) has been reported by then.
  void NavigateByThePage(const std::string& path) {
    RunJs(view_, "location.href = '" + path + "'; 1");
    ASSERT_TRUE(WaitLoaded(view_, Url(path))) << view_.LocationUrl();
  }
  // Waits until the page's messages so far have been handled: a script round trip through
  // the page (its messages arrive in order, before the script's answer), then a message
  // posted to the main frame behind whatever those messages posted in turn.
  void WaitForThePagesMessages(WebKitWebView* view) {
    RunJs(view, "1");
    constexpr unsigned kBehind = kWmUser + 99;
    const std::string behind = "frame:message:" + std::to_string(kBehind);
    ASSERT_TRUE(PostAppMessage(host_.MainFrameHandle(), kBehind));
    ASSERT_TRUE(SpinUntil([&] { return Logged(host_.log, behind); }));
    std::erase(host_.log, behind);
  }
  void WaitForThePagesMessages() { WaitForThePagesMessages(view_.web_view()); }
  // Loads an ordinary page after the marker: whatever the marker's own loads were still to
  // report has been reported before this page's, and what they posted has been handled.
  void LoadLaterPage() {
    view_.Navigate(Url("/blank"));
    ASSERT_TRUE(WaitLoaded(view_, Url("/blank"))) << view_.LocationUrl();
    WaitForThePagesMessages();
  }

  LoopbackServer server_;
  FakeHost host_;
  CIEView view_;
  GtkWidget* window_ = nullptr;
  int started_ = 0;
  std::vector<std::string> addresses_;
  std::vector<gulong> load_handlers_;
};

constexpr char kGameLinkPage[] =
    "<html><body style='margin:0'>"
    "<a id=game href='/Portal/JoinGame/Code?ID=7' style='display:block;height:100px'>play</a>"
    "</body></html>";

TEST_F(ViewTest, LoginViewHandsTheGameUrlOverAndStaysOnItsPage) {
  server_.Route("/start", kGameLinkPage);
  ShowLoginView("/start");
  ASSERT_FALSE(view_.IsGameView());
  RecordLoads();
  ASSERT_TRUE(ClickElement(view_, "game"));
  ASSERT_TRUE(SpinUntil([&] { return !host_.log.empty(); }));
  // The match is made on the lower-case copy; the URL handed over keeps its case.
  EXPECT_EQ(host_.log, std::vector<std::string>{"SwitchToGame:" + Url("/Portal/JoinGame/Code?ID=7")});
  EXPECT_EQ(view_.LocationUrl(), Url("/start"));
  // The game address was never loaded here: the next load the view starts is the page's
  // own later one.
  NavigateByThePage("/blank");
  EXPECT_EQ(started_, 1);
  EXPECT_EQ(addresses_, std::vector<std::string>{Url("/blank")});
  EXPECT_EQ(server_.Requests("localhost", "/Portal/JoinGame/Code"), 0);
}

TEST_F(ViewTest, GameViewFollowsTheGameUrl) {
  server_.Route("/start", kGameLinkPage);
  ShowGameView("/start");
  ASSERT_TRUE(view_.IsGameView());
  ASSERT_TRUE(ClickElement(view_, "game"));
  EXPECT_TRUE(WaitLoaded(view_, Url("/Portal/JoinGame/Code?ID=7")));
  EXPECT_EQ(server_.Requests("localhost", "/Portal/JoinGame/Code"), 1);
  EXPECT_TRUE(host_.log.empty()) << host_.log.front();
}

TEST_F(ViewTest, LoginPatternShowsTheChoosePictureAndTheNavigationGoesOn) {
  server_.Route("/start", "<a id=l href='/client/choose'>choose</a>");
  server_.Route("/client/choose", "<p>choose a server</p>");
  ShowLoginView("/start");
  ASSERT_TRUE(ClickElement(view_, "l"));
  EXPECT_TRUE(WaitLoaded(view_, Url("/client/choose")));
  EXPECT_EQ(host_.log, std::vector<std::string>{"ShowChoosePicture"});
}

struct CommandCase {
  const char* name;
  const char* link;      // the link's href; PORT is replaced by the server's port
  bool in_frame;
  const char* expected;  // the host call
};

void PrintTo(const CommandCase& c, std::ostream* os) { *os << c.name; }

class CommandLinkTest : public ViewTest, public testing::WithParamInterface<CommandCase> {};

TEST_P(CommandLinkTest, RealClickReachesTheHost) {
  const CommandCase& c = GetParam();
  std::string href = c.link;
  const size_t at = href.find("PORT");
  if (at != std::string::npos) href.replace(at, 4, std::to_string(server_.port()));
  const std::string link = "<a id=cmd href='" + href +
                           "' style='display:block;height:80px;background:#ddd'>go</a>";
  server_.Route("/frame", "<html><body style='margin:0'>" + link + "</body></html>");
  server_.Route("/start", c.in_frame ? "<html><body style='margin:0'><iframe id=f src='/frame' "
                                       "style='width:400px;height:200px;border:0'></iframe>"
                                       "</body></html>"
                                     : "<html><body style='margin:0'>" + link + "</body></html>");
  ShowLoginView("/start");
  if (c.in_frame) {
    ASSERT_TRUE(WaitJs(view_, "document.getElementById('f').contentDocument.readyState == "
                              "'complete'"));
  }
  RecordLoads();
  ASSERT_TRUE(ClickElement(view_, "cmd", c.in_frame ? "f" : ""));
  ASSERT_TRUE(SpinUntil([&] { return !host_.log.empty(); })) << "no host call for " << href;
  std::string expected = c.expected;
  const size_t port_at = expected.find("PORT");
  if (port_at != std::string::npos) expected.replace(port_at, 4, std::to_string(server_.port()));
  EXPECT_EQ(host_.log, std::vector<std::string>{expected});
  // The command was not followed: the page is still there, and the next load the view
  // starts is the page's own later one.
  EXPECT_EQ(view_.LocationUrl(), Url("/start"));
  NavigateByThePage("/blank");
  EXPECT_EQ(started_, 1);
  EXPECT_EQ(addresses_, std::vector<std::string>{Url("/blank")});
}

INSTANTIATE_TEST_SUITE_P(
    Links, CommandLinkTest,
    testing::Values(
        CommandCase{"Minimize", "APP://Minimize|", false, "ShowLoginWindow:0"},
        CommandCase{"ExitGame", "app://exitgame|", false, "ConfirmQuit"},
        CommandCase{"ExitGameInsideQueryValue", "/next?to=app://exitgame|", false,
                    "ConfirmQuit"},
        CommandCase{"LoadGame", "app://loadgame|http://localhost:PORT/JoinGame/Code?id=7", false,
                    "SwitchToGame:http://localhost:PORT/JoinGame/Code?id=7"},
        CommandCase{"MinimizeInFrame", "app://minimize|", true, "ShowLoginWindow:0"}),
    [](const testing::TestParamInfo<CommandCase>& info) { return info.param.name; });

TEST_F(ViewTest, CommandThroughWindowOpenIsCaughtByThePageScript) {
  server_.Route("/start", "<p>start</p>");
  ShowLoginView("/start");
  // The engine throws on such a text; the page script hands it over instead.
  EXPECT_EQ(RunJs(view_, "String(window.open('app://exitgame|'))"), "null");
  ASSERT_TRUE(SpinUntil([&] { return !host_.log.empty(); }));
  EXPECT_EQ(host_.log, std::vector<std::string>{"ConfirmQuit"});
  EXPECT_EQ(BrowserPopup::OpenCount(), 0);
}

// A game view made in the login view's web process: each view's page script still
// speaks to its own view, so a command from the game page is decided as the game view's
// (a game address is no switch there) and one from the login page as the login view's.
TEST_F(ViewTest, ViewInAnotherViewsWebProcessDecidesItsOwnPagesCommands) {
  server_.Route("/start", "<p>start</p>");
  ShowLoginView("/start");
  CIEView game;
  GtkWidget* game_window = host_.MakeGameWindow();
  ASSERT_TRUE(game.Create(host_.game_fixed(), 0, 0, 800, 600, CIEView::kChildId,
                          view_.web_view()));
  gtk_widget_show_all(game_window);
  game.Navigate(Url("/start"));
  ASSERT_TRUE(WaitLoaded(game, Url("/start")));
  ASSERT_TRUE(game.IsGameView());

  const std::string load_game = "app://loadgame|" + Url("/Portal/JoinGame/Code?via=cmd");
  struct Case {
    CIEView* view;
    std::vector<std::string> expected;
  };
  for (const Case& c : {Case{&game, {"ConfirmQuit"}},
                        Case{&view_, {"SwitchToGame:" + Url("/Portal/JoinGame/Code?via=cmd"),
                                      "ConfirmQuit"}}}) {
    SCOPED_TRACE(c.view == &game ? "game view" : "login view");
    host_.log.clear();
    // The second command shows that the first has been dealt with.
    RunJs(*c.view, "window.open('" + load_game + "'); window.open('app://exitgame|'); 1");
    ASSERT_TRUE(SpinUntil([&] { return Logged(host_.log, "ConfirmQuit"); }));
    EXPECT_EQ(host_.log, c.expected);
  }
}

TEST_F(ViewTest, CommandWithoutLoginWindowIsAnOrdinaryUrl) {
  server_.Route("/start", "<a id=cmd href='app://minimize|' style='display:block;height:80px'>x</a>");
  host_.login_exists = false;
  ShowLoginView("/start");
  ASSERT_TRUE(ClickElement(view_, "cmd"));
  // Not intercepted: the engine tries the address and shows its own error page.
  EXPECT_TRUE(SpinUntil([&] { return view_.LocationUrl() == "app://minimize|"; }));
  EXPECT_TRUE(host_.log.empty());
}

TEST_F(ViewTest, WindowOpenOfGameUrlFromLoginViewSwitchesInsteadOfOpening) {
  server_.Route("/start", "<p>start</p>");
  ShowLoginView("/start");
  // The engine asks for the new window while the script waits: by the script's answer
  // the window has been refused or made.
  RunJs(view_, "window.open('/Portal/JoinGame/Code?from=open'); 1");
  EXPECT_EQ(BrowserPopup::OpenCount(), 0);
  ASSERT_TRUE(SpinUntil([&] { return !host_.log.empty(); }));
  EXPECT_EQ(host_.log,
            std::vector<std::string>{"SwitchToGame:" + Url("/Portal/JoinGame/Code?from=open")});
  EXPECT_EQ(server_.Requests("localhost", "/Portal/JoinGame/Code"), 0);
}

TEST_F(ViewTest, NewWindowLinkToTheGameFromLoginViewSwitchesInsteadOfOpening) {
  server_.Route("/start", "<a id=g target=_blank href='/Portal/JoinGame/Code?from=link' "
                          "style='display:block;height:80px'>play</a>");
  ShowLoginView("/start");
  ASSERT_TRUE(ClickElement(view_, "g"));
  ASSERT_TRUE(SpinUntil([&] { return !host_.log.empty(); }));
  EXPECT_EQ(host_.log,
            std::vector<std::string>{"SwitchToGame:" + Url("/Portal/JoinGame/Code?from=link")});
  // The window would have been made in the same decision, before the host heard of it.
  EXPECT_EQ(BrowserPopup::OpenCount(), 0);
  WaitForThePagesMessages();
  EXPECT_EQ(BrowserPopup::OpenCount(), 0);
  EXPECT_EQ(server_.Requests("localhost", "/Portal/JoinGame/Code"), 0);
}

TEST_F(ViewTest, EmptyAddressIsPassedOnToTheEngine) {
  ShowLoginView("/blank");
  view_.Navigate("");
  // The engine's own answer to an empty address: a blank page.
  EXPECT_TRUE(WaitLoaded(view_, "about:blank"));
  EXPECT_TRUE(host_.log.empty());
}

// The top-level windows holding a web view other than `except`.
std::vector<WebKitWebView*> OtherViews(WebKitWebView* except) {
  std::vector<WebKitWebView*> views;
  GList* tops = gtk_window_list_toplevels();
  for (GList* l = tops; l != nullptr; l = l->next) {
    GtkWidget* child = gtk_bin_get_child(GTK_BIN(l->data));
    if (child != nullptr && WEBKIT_IS_WEB_VIEW(child) && WEBKIT_WEB_VIEW(child) != except) {
      views.push_back(WEBKIT_WEB_VIEW(child));
    }
  }
  g_list_free(tops);
  return views;
}

// The one window the client opened for a page, once that page (`url`) has loaded in it.
WebKitWebView* NewWindowWithPage(WebKitWebView* opener, const std::string& url) {
  if (!SpinUntil([] { return BrowserPopup::OpenCount() == 1; })) return nullptr;
  std::vector<WebKitWebView*> others = OtherViews(opener);
  if (others.size() != 1) return nullptr;
  WebKitWebView* view = others[0];
  GtkWidget* window = gtk_widget_get_toplevel(GTK_WIDGET(view));
  const bool loaded = SpinUntil(
      [&] {
        const char* uri = webkit_web_view_get_uri(view);
        return gtk_widget_get_mapped(window) && uri != nullptr && uri == url &&
               !webkit_web_view_is_loading(view);
      },
      20s);
  return loaded ? view : nullptr;
}

TEST_F(ViewTest, WindowOpenFromGameViewOpensAPlainWindowSharingTheSession) {
  server_.Route("/start", {"<p>start</p>", "text/html", {{"Set-Cookie", "player=p42; Path=/"}}});
  ShowGameView("/start");
  RunJs(view_, "window.open('/Portal/JoinGame/Code?from=game'); 1");
  WebKitWebView* popup = NewWindowWithPage(view_.web_view(), Url("/Portal/JoinGame/Code?from=game"));
  ASSERT_NE(popup, nullptr) << BrowserPopup::OpenCount() << " windows";
  EXPECT_EQ(RunJs(popup, "document.body.textContent"), "game page");
  EXPECT_EQ(server_.Requests("localhost", "/Portal/JoinGame/Code"), 1);
  EXPECT_TRUE(host_.log.empty());
  // The new page went out with the opener's cookie: the same session.
  EXPECT_EQ(server_.LastCookie("/Portal/JoinGame/Code"), "player=p42");
  EXPECT_EQ(RunJs(view_, "typeof window.external.getGsName"), "function");
  gtk_widget_destroy(gtk_widget_get_toplevel(GTK_WIDGET(popup)));
  EXPECT_TRUE(SpinUntil([] { return BrowserPopup::OpenCount() == 0; }));
}

// A command URL reaching a frame's navigation by any route acts as it does in the page:
// the login window is hidden, once, and the page stays.
struct FrameRouteCase {
  const char* name;
  const char* page;    // the page at /start; PORT is replaced by the server's port
  const char* frame;   // the page at /frame
  const char* script;  // run in the page once it has loaded; empty: none
};
void PrintTo(const FrameRouteCase& c, std::ostream* os) { *os << c.name; }

class FrameCommandTest : public ViewTest, public testing::WithParamInterface<FrameRouteCase> {};

TEST_P(FrameCommandTest, CommandInAFrameActsAsInThePage) {
  const FrameRouteCase& c = GetParam();
  auto with_port = [&](std::string text) {
    for (size_t at; (at = text.find("PORT")) != std::string::npos;) {
      text.replace(at, 4, std::to_string(server_.port()));
    }
    return text;
  };
  server_.Route("/start", with_port(c.page));
  server_.Route("/frame", with_port(c.frame));
  ShowLoginView("/start");
  if (*c.script != '\0') RunJs(view_, c.script);
  ASSERT_TRUE(SpinUntil([&] { return !host_.log.empty(); })) << "no host call";
  // Once: a second call would have been handled by the end of a round trip.
  WaitForThePagesMessages();
  EXPECT_EQ(host_.log, std::vector<std::string>{"ShowLoginWindow:0"});
  EXPECT_EQ(view_.LocationUrl(), Url("/start"));
}

constexpr char kFramePage[] = "<html><body><iframe id=f src='/frame'></iframe></body></html>";
constexpr char kPlainFrame[] = "<html><body>frame</body></html>";

INSTANTIATE_TEST_SUITE_P(
    Routes, FrameCommandTest,
    testing::Values(
        FrameRouteCase{"IframeSrcInMarkup",
                       "<html><body><iframe src='app://minimize|'></iframe></body></html>",
                       kPlainFrame, ""},
        FrameRouteCase{"IframeSrcInMarkupOfAFrame", kFramePage,
                       "<html><body><iframe src='APP://Minimize|'></iframe></body></html>", ""},
        FrameRouteCase{"IframeSrcInACrossOriginFrame",
                       "<html><body><iframe src='http://127.0.0.1:PORT/frame'></iframe>"
                       "</body></html>",
                       "<html><body><iframe src='app://minimize|'></iframe></body></html>", ""},
        FrameRouteCase{"IframeSrcSetByScript", kFramePage, kPlainFrame,
                       "document.getElementById('f').src = 'app://minimize|'; 1"},
        FrameRouteCase{"IframeSrcSetAttribute", kFramePage, kPlainFrame,
                       "document.getElementById('f').setAttribute('src', 'app://minimize|'); 1"},
        FrameRouteCase{"IframeMadeByScriptInAFrame", kFramePage,
                       "<html><body><script>var f = document.createElement('iframe');"
                       "f.src = 'app://minimize|'; document.body.appendChild(f);</script>"
                       "</body></html>",
                       ""},
        FrameRouteCase{"IframeFromParsedText", kFramePage, kPlainFrame,
                       "document.body.insertAdjacentHTML('beforeend', "
                       "\"<div><iframe src='app://minimize|'></iframe></div>\"); 1"},
        FrameRouteCase{"IframeInAShadowTree", kFramePage, kPlainFrame,
                       "var host = document.createElement('div'); document.body.appendChild(host);"
                       "var f = document.createElement('iframe'); f.src = 'app://minimize|';"
                       "host.attachShadow({mode: 'open'}).appendChild(f); 1"},
        FrameRouteCase{"LinkInAFrame", kFramePage,
                       "<html><body><a id=l href='app://minimize|'>x</a>"
                       "<script>document.getElementById('l').click();</script></body></html>",
                       ""},
        FrameRouteCase{"FormInAFrame", kFramePage,
                       "<html><body><form id=x action='app://minimize|'></form>"
                       "<script>document.getElementById('x').submit();</script></body></html>",
                       ""},
        FrameRouteCase{"MetaRefreshInAFrame", kFramePage,
                       "<html><head><meta http-equiv=refresh content='0;url=app://minimize|'>"
                       "</head><body></body></html>",
                       ""},
        FrameRouteCase{"WindowOpenInAFrame", kFramePage,
                       "<html><body><script>window.open('app://minimize|');</script></body></html>",
                       ""}),
    [](const testing::TestParamInfo<FrameRouteCase>& info) { return info.param.name; });

// A page in a window the client does not take over: whatever it tries, by the routes a
// client view obeys or by forging the page script's own messages, nothing reaches the
// host. The same forged messages from the opener's page do, so the channel is real.
struct PopupCase {
  const char* name;
  const char* script;  // run in the pop-up's page and in the opener's
  const char* opener_call;  // what the same script does in the opener
};
void PrintTo(const PopupCase& c, std::ostream* os) { *os << c.name; }

class PopupIsolationTest : public ViewTest, public testing::WithParamInterface<PopupCase> {};

TEST_P(PopupIsolationTest, NothingAPopupDoesReachesTheClient) {
  const PopupCase& c = GetParam();
  const char* page = "<html><body><a id=l href='app://minimize|'>x</a></body></html>";
  server_.Route("/start", page);
  server_.Route("/popup", page);
  ShowGameView("/start");
  RunJs(view_, "window.open('/popup'); 1");
  ASSERT_TRUE(SpinUntil([] { return BrowserPopup::OpenCount() == 1; }));
  std::vector<WebKitWebView*> others = OtherViews(view_.web_view());
  ASSERT_EQ(others.size(), 1u);
  WebKitWebView* popup = others[0];
  ASSERT_TRUE(SpinUntil([&] {
    return RunJs(popup, "document.readyState == 'complete' && !!document.getElementById('l')") ==
           "true";
  }));
  EXPECT_EQ(RunJs(popup, "typeof window.external"), "undefined");
  RunJs(popup, c.script);
  // A link or window.open in the pop-up starts its navigation a moment after the script
  // returns, and a later navigation could overtake it; the pop-up is given time to act.
  testsupport::SpinFor(800ms);
  WaitForThePagesMessages(popup);
  EXPECT_TRUE(host_.log.empty()) << host_.log.front();

  RunJs(view_, c.script);
  ASSERT_TRUE(SpinUntil([&] { return !host_.log.empty(); }));
  EXPECT_EQ(host_.log, std::vector<std::string>{c.opener_call});
  GtkWidget* popup_window = gtk_widget_get_toplevel(GTK_WIDGET(popup));
  gtk_widget_destroy(popup_window);
}

INSTANTIATE_TEST_SUITE_P(
    Forgeries, PopupIsolationTest,
    testing::Values(
        PopupCase{"WindowOpenOfACommand", "try { window.open('app://minimize|'); } catch (e) {} 1",
                  "ShowLoginWindow:0"},
        // In the pop-up the engine tries the address as it is and shows its error page.
        PopupCase{"LinkToACommand", "document.getElementById('l').click(); 1",
                  "ShowLoginWindow:0"},
        PopupCase{"ForgedNavigateMessage",
                  "prompt('\\u0001ardentia-page:navigate:app://minimize|'); 1",
                  "ShowLoginWindow:0"},
        PopupCase{"ForgedGameNameMessage", "prompt('\\u0001ardentia-page:gsname:forged'); 1",
                  "game:name:forged"},
        PopupCase{"ForgedGreetingThenMessage",
                  "prompt('\\u0001ardentia-page:hello:'); "
                  "prompt('\\u0001ardentia-page:newmsg:'); 1",
                  "game:newmsg"},
        PopupCase{"IframeSrcCommand",
                  "var f = document.createElement('iframe'); f.src = 'app://minimize|';"
                  "document.body.appendChild(f); 1",
                  "ShowLoginWindow:0"}),
    [](const testing::TestParamInfo<PopupCase>& info) { return info.param.name; });

// The page's external object, called by page script and by script in an iframe.
constexpr char kExternalPage[] =
    "<html><body><script>window.external.getGsName('\u9f99 Realm 7');</script>"
    "<iframe id=f srcdoc=\"<script>window.external.getNewMsg('ignored');"
    "window.external.Invoke_Client('x', function(){});</script>\"></iframe></body></html>";

TEST_F(ViewTest, ExternalObjectReachesTheGameWindowFromPageAndFrame) {
  server_.Route("/start", "<p>start</p>");
  server_.Route("/external", kExternalPage);
  ShowGameView("/start");
  Load("/external");
  ASSERT_TRUE(SpinUntil([&] { return host_.log.size() >= 2; }));
  // Invoke_Client, called last, sends nothing.
  WaitForThePagesMessages();
  EXPECT_EQ(host_.log, (std::vector<std::string>{"game:name:\xE9\xBE\x99 Realm 7", "game:newmsg"}));
}

TEST_F(ViewTest, ExternalObjectReachesTheRetiredGameWindowWhenThereIsNoOther) {
  server_.Route("/start", "<p>start</p>");
  ShowGameView("/start");
  host_.retired = host_.game;
  host_.game = {};
  ASSERT_TRUE(view_.IsGameView());
  RunJs(view_, "window.external.getGsName('late'); window.external.getNewMsg(''); 1");
  ASSERT_TRUE(SpinUntil([&] { return host_.log.size() >= 2; }));
  EXPECT_EQ(host_.log, (std::vector<std::string>{"game:name:late", "game:newmsg"}));
}

TEST_F(ViewTest, ExternalObjectWithoutGameWindowGoesNowhere) {
  server_.Route("/start", "<p>start</p>");
  ShowLoginView("/start");
  EXPECT_EQ(RunJs(view_, "window.external.getGsName('x'); window.external.getNewMsg(''); "
                         "typeof window.external.Invoke_Client"),
            "function");
  WaitForThePagesMessages();
  EXPECT_TRUE(host_.log.empty());
}

// Leaving a game: the game view goes to the marker; navigation complete calls the return
// to login, document complete posts the release to the main frame, in that order.
TEST_F(ViewTest, MarkerReturnsToLoginThenReleasesTheWindow) {
  server_.Route("/start", "<p>the game</p>");
  ShowGameView("/Portal/JoinGame/Code?id=1");
  view_.Navigate(std::string(kMarkerUrl));
  ASSERT_TRUE(SpinUntil([&] { return host_.log.size() >= 2; }));
  // A real, empty document under the marker's address, not the engine's error page.
  EXPECT_EQ(view_.LocationUrl(), "about:blank3");
  EXPECT_EQ(RunJs(view_, "document.body.innerHTML"), "");
  EXPECT_EQ(RunJs(view_, "document.title"), "");
  // Nothing more comes of the marker: not before a later page has loaded either.
  LoadLaterPage();
  EXPECT_EQ(host_.log, (std::vector<std::string>{"ReturnToLogin", "frame:released"}));
}

TEST_F(ViewTest, MarkerTwiceKeepsTheOrder) {
  ShowGameView("/Portal/JoinGame/Code?id=1");
  view_.Navigate("about:blank3");
  ASSERT_TRUE(SpinUntil([&] { return host_.log.size() >= 2; }));
  // The game view is now the retired window's; a second marker (the engine fails the
  // address again before the empty document) must not release before the return.
  view_.Navigate("about:blank3");
  ASSERT_TRUE(SpinUntil([&] { return host_.log.size() >= 4; }));
  LoadLaterPage();
  EXPECT_EQ(host_.log, (std::vector<std::string>{"ReturnToLogin", "frame:released",
                                                 "ReturnToLogin", "frame:released"}));
}

TEST_F(ViewTest, MarkerSetByThePageItselfWorksToo) {
  ShowGameView("/Portal/JoinGame/Code?id=1");
  RunJs(view_, "location.href = 'about:blank3'; 1");
  ASSERT_TRUE(SpinUntil([&] { return host_.log.size() >= 2; }));
  EXPECT_EQ(host_.log, (std::vector<std::string>{"ReturnToLogin", "frame:released"}));
}

TEST_F(ViewTest, MarkerInTheLoginViewDoesNothing) {
  ShowLoginView("/blank");
  view_.Navigate("about:blank3");
  ASSERT_TRUE(SpinUntil([&] { return view_.LocationUrl() == "about:blank3" &&
                                     !webkit_web_view_is_loading(view_.web_view()); }));
  LoadLaterPage();
  EXPECT_TRUE(host_.log.empty());
}

// Permission requests: granted for the portal's pages (host "localhost" is the configured
// portal domain), left to the engine (which refuses) for another host.
TEST_F(ViewTest, PermissionRequestsAreGrantedForPortalPagesOnly) {
  server_.Route("/ask", "<p>ask</p>");
  window_ = ShowInWindow(view_, 0, 0, 800, 600);
  const std::string ask = "Notification.requestPermission().then(function (r) { "
                          "document.title = r; }); 1";
  const std::string portal = server_.Url("localhost", "/ask");
  view_.Navigate(portal);
  ASSERT_TRUE(WaitLoaded(view_, portal));
  RunJs(view_, ask);
  EXPECT_TRUE(WaitJs(view_, "document.title == 'granted'")) << RunJs(view_, "document.title");

  const std::string other = server_.Url("127.0.0.1", "/ask");
  view_.Navigate(other);
  ASSERT_TRUE(WaitLoaded(view_, other));
  RunJs(view_, ask);
  EXPECT_TRUE(WaitJs(view_, "document.title == 'denied'")) << RunJs(view_, "document.title");
}

TEST_F(ViewTest, NoPageReadsFilesThroughALocalPage) {
  testsupport::TempDir dir;
  testsupport::WriteFile(dir / "secret.txt", "secret");
  testsupport::WriteFile(dir / "page.html", "<p>local</p>");
  window_ = ShowInWindow(view_, 0, 0, 800, 600);
  const std::string page = "file://" + dir / "page.html";
  view_.Navigate(page);
  ASSERT_TRUE(WaitLoaded(view_, page));
  RunJs(view_, "fetch('secret.txt').then(function (r) { return r.text(); })"
               ".then(function (t) { document.title = 'read:' + t; }, "
               "function () { document.title = 'refused'; }); 1");
  EXPECT_TRUE(WaitJs(view_, "document.title == 'refused'")) << RunJs(view_, "document.title");
}

TEST_F(ViewTest, WebContentRunsInTheSandbox) {
  ShowLoginView("/blank");
  EXPECT_EQ(BrowserSandboxState(), SandboxState::kOn);
  EXPECT_TRUE(webkit_web_context_get_sandbox_enabled(BrowserContext()));
}

}  // namespace
}  // namespace ardentia
