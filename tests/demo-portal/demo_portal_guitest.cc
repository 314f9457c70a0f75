// The demo portal's pages in the real WebKit, as the client's windows show them: the login
// page in the login window's 680 x 370 browser area, the game page in a resizable view.
#ifdef DEMO_PORTAL_PATH

#include <cairo.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <memory>
#include <string>

#include "demo-portal/portal_fixture.h"
#include "base/gobject_ref.h"

namespace {

using namespace std::chrono_literals;
using portaltest::RunningPortal;
using testsupport::SpinUntil;

// The window and view a test looks through; the window is destroyed with it.
class BrowserWindow {
 public:
  BrowserWindow(int width, int height, bool fixed_size,
                WebKitUserContentManager* content = nullptr) {
    window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_decorated(GTK_WINDOW(window_), FALSE);
    view_ = WEBKIT_WEB_VIEW(content != nullptr
                                ? webkit_web_view_new_with_user_content_manager(content)
                                : webkit_web_view_new());
    if (fixed_size) {
      gtk_widget_set_size_request(GTK_WIDGET(view_), width, height);
      gtk_window_set_resizable(GTK_WINDOW(window_), FALSE);
    } else {
      gtk_window_set_default_size(GTK_WINDOW(window_), width, height);
    }
    gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));
    handler_ = g_signal_connect(view_, "load-changed", G_CALLBACK(OnLoadChanged), this);
    gtk_widget_show_all(window_);
    // Keys go to the active window: wait until the window manager has given it the focus.
    gtk_window_present(GTK_WINDOW(window_));
    SpinUntil([&] { return gtk_window_is_active(GTK_WINDOW(window_)) != FALSE; }, 5s);
  }
  ~BrowserWindow() {
    g_signal_handler_disconnect(view_, handler_);
    gtk_widget_destroy(window_);
  }
  BrowserWindow(const BrowserWindow&) = delete;
  BrowserWindow& operator=(const BrowserWindow&) = delete;

  GtkWindow* window() const { return GTK_WINDOW(window_); }
  WebKitWebView* view() const { return view_; }

  // Loads `url` and waits until the document has finished loading.
  bool Load(const std::string& url) {
    finished_ = false;
    webkit_web_view_load_uri(view_, url.c_str());
    return SpinUntil([&] { return finished_; }, 30s);
  }
  std::string Uri() const {
    const char* uri = webkit_web_view_get_uri(view_);
    return uri != nullptr ? uri : "";
  }

  // Runs `script` in the page and returns its value as text ("error: ..." when it threw).
  std::string Eval(const std::string& script) {
    auto result = std::make_shared<std::pair<bool, std::string>>(false, "");
    auto* keep = new std::shared_ptr<std::pair<bool, std::string>>(result);
    webkit_web_view_evaluate_javascript(
        view_, script.c_str(), -1, nullptr, nullptr, nullptr,
        [](GObject* source, GAsyncResult* res, gpointer data) {
          std::unique_ptr<std::shared_ptr<std::pair<bool, std::string>>> r(
              static_cast<std::shared_ptr<std::pair<bool, std::string>>*>(data));
          GError* error = nullptr;
          JSCValue* value =
              webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), res, &error);
          if (value != nullptr) {
            const auto holder = ardentia::GObjectRef<JSCValue>::Take(value);
            gchar* text = jsc_value_to_string(value);
            (*r)->second = text != nullptr ? text : "";
            g_free(text);
          } else {
            (*r)->second = std::string("error: ") + error->message;
            g_error_free(error);
          }
          (*r)->first = true;
        },
        keep);
    SpinUntil([&] { return result->first; }, 10s);
    return result->second;
  }
  double Number(const std::string& script) { return g_ascii_strtod(Eval(script).c_str(), nullptr); }

  // A real pointer click at a point of the view (CSS pixels = view pixels at scale 1).
  void Click(int x, int y) {
    int ox = 0, oy = 0;
    gdk_window_get_origin(gtk_widget_get_window(GTK_WIDGET(view_)), &ox, &oy);
    GtkAllocation a;
    gtk_widget_get_allocation(GTK_WIDGET(view_), &a);
    testsupport::RunCommand({"xdotool", "mousemove", std::to_string(ox + a.x + x),
                             std::to_string(oy + a.y + y), "click", "1"});
  }

  // What the view shows, as a picture.
  cairo_surface_t* Snapshot() {
    struct State {
      bool done = false;
      cairo_surface_t* surface = nullptr;
    };
    auto state = std::make_shared<State>();
    auto* keep = new std::shared_ptr<State>(state);
    webkit_web_view_get_snapshot(
        view_, WEBKIT_SNAPSHOT_REGION_VISIBLE, WEBKIT_SNAPSHOT_OPTIONS_NONE, nullptr,
        [](GObject* source, GAsyncResult* res, gpointer data) {
          std::unique_ptr<std::shared_ptr<State>> s(static_cast<std::shared_ptr<State>*>(data));
          (*s)->surface =
              webkit_web_view_get_snapshot_finish(WEBKIT_WEB_VIEW(source), res, nullptr);
          (*s)->done = true;
        },
        keep);
    SpinUntil([&] { return state->done; }, 10s);
    return state->surface;
  }

 private:
  static void OnLoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer self) {
    if (event == WEBKIT_LOAD_FINISHED) static_cast<BrowserWindow*>(self)->finished_ = true;
  }

  GtkWidget* window_ = nullptr;
  WebKitWebView* view_ = nullptr;
  gulong handler_ = 0;
  bool finished_ = false;
};

struct Rgb {
  int r, g, b;
};

Rgb PixelAt(cairo_surface_t* s, int x, int y) {
  cairo_surface_flush(s);
  const unsigned char* row =
      cairo_image_surface_get_data(s) + static_cast<size_t>(y) * cairo_image_surface_get_stride(s);
  const uint32_t px = reinterpret_cast<const uint32_t*>(row)[x];
  return {static_cast<int>((px >> 16) & 0xff), static_cast<int>((px >> 8) & 0xff),
          static_cast<int>(px & 0xff)};
}

TEST(DemoPortalGui, LoginPageFitsTheLoginBrowserAreaAndItsButtonEntersTheGame) {
  RunningPortal portal;
  ASSERT_TRUE(portal.ok()) << portal.Stderr();
  BrowserWindow browser(680, 370, /*fixed_size=*/true);
  ASSERT_TRUE(browser.Load(portal.base() + "/client/login"));
  ASSERT_TRUE(SpinUntil([&] { return browser.Eval("document.fonts.status") == "loaded"; }, 10s));

  EXPECT_EQ(browser.Number("innerWidth"), 680);
  EXPECT_EQ(browser.Number("innerHeight"), 370);
  // Nothing to scroll: the page is exactly the area.
  EXPECT_LE(browser.Number("document.documentElement.scrollWidth"), 680);
  EXPECT_LE(browser.Number("document.documentElement.scrollHeight"), 370);
  // Every control is whole inside the area, and the panel's content fits its box.
  for (const char* id : {"account", "password", "enter", "server2", "choose", "minimize", "exit"}) {
    const std::string r = "document.getElementById('" + std::string(id) +
                          "').getBoundingClientRect()";
    SCOPED_TRACE(id);
    EXPECT_GE(browser.Number(r + ".left"), 0);
    EXPECT_GE(browser.Number(r + ".top"), 0);
    EXPECT_LE(browser.Number(r + ".right"), 680);
    EXPECT_LE(browser.Number(r + ".bottom"), 370);
    EXPECT_GT(browser.Number(r + ".width"), 0);
    EXPECT_GT(browser.Number(r + ".height"), 0);
  }
  EXPECT_LE(browser.Number("document.querySelector('.panel').scrollHeight"),
            browser.Number("document.querySelector('.panel').clientHeight"));

  // The look: a gold button on a night-blue ground.
  const int ex = static_cast<int>(browser.Number(
      "(function(r){return r.left + r.width / 2})(document.getElementById('enter')"
      ".getBoundingClientRect())"));
  const int ey = static_cast<int>(browser.Number(
      "(function(r){return r.top + 6})(document.getElementById('enter').getBoundingClientRect())"));
  cairo_surface_t* shot = browser.Snapshot();
  ASSERT_NE(shot, nullptr);
  ASSERT_EQ(cairo_image_surface_get_width(shot), 680);
  const Rgb button = PixelAt(shot, ex, ey);
  EXPECT_GT(button.r, 170);
  EXPECT_GT(button.g, 120);
  EXPECT_LT(button.b, button.r - 60) << button.r << "," << button.g << "," << button.b;
  const Rgb ground = PixelAt(shot, 40, 340);
  EXPECT_LT(ground.r, 70);
  EXPECT_LT(ground.g, 70);
  EXPECT_LT(ground.b, 110);
  EXPECT_GE(ground.b, ground.g) << ground.r << "," << ground.g << "," << ground.b;
  cairo_surface_destroy(shot);

  // A person types an account and clicks the enter button.
  const std::string account = "document.getElementById('account').getBoundingClientRect()";
  browser.Click(static_cast<int>(browser.Number(account + ".left + 20")),
                static_cast<int>(browser.Number(account + ".top + 10")));
  ASSERT_TRUE(SpinUntil([&] { return browser.Eval("document.activeElement.id") == "account"; }, 5s));
  testsupport::RunCommand({"xdotool", "type", "--delay", "20", "knight"});
  EXPECT_TRUE(SpinUntil(
      [&] { return browser.Eval("document.getElementById('account').value") == "knight"; }, 5s));
  browser.Click(ex, ey + 10);
  ASSERT_TRUE(SpinUntil([&] { return browser.Uri().find("/joingame/code") != std::string::npos; },
                        10s))
      << browser.Uri();
  // The form sends the account it holds.
  EXPECT_EQ(browser.Uri(), portal.base() + "/joingame/code?server=1&uid=knight");
}

// The client's external object, as a page script sees it; calls are recorded for the test.
constexpr char kExternalRecorder[] = R"(
window.__clientCalls = [];
Object.defineProperty(window, 'external', {
  configurable: true,
  value: {
    getGsName: function (name) { window.__clientCalls.push('getGsName:' + name); },
    getNewMsg: function (text) { window.__clientCalls.push('getNewMsg:' + text); }
  }
});
)";

TEST(DemoPortalGui, GameFillsTheViewFollowsItsSizeAndTellsTheClient) {
  RunningPortal portal;
  ASSERT_TRUE(portal.ok()) << portal.Stderr();
  const auto content =
      ardentia::GObjectRef<WebKitUserContentManager>::Take(webkit_user_content_manager_new());
  WebKitUserScript* script = webkit_user_script_new(
      kExternalRecorder, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
      WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(content.get(), script);
  webkit_user_script_unref(script);
  BrowserWindow browser(800, 500, /*fixed_size=*/false, content.get());
  ASSERT_TRUE(browser.Load(portal.base() + "/joingame/code?server=2"));

  // The server name goes to the client at once, a first message a few seconds later.
  ASSERT_TRUE(SpinUntil(
      [&] { return browser.Eval("window.__clientCalls.join('\\n')").find("getGsName:") !=
                   std::string::npos; },
      10s));
  EXPECT_EQ(browser.Eval("window.__clientCalls[0]"), "getGsName:暮光之城（2区）");
  EXPECT_TRUE(SpinUntil(
      [&] { return browser.Eval("window.__clientCalls.join('\\n')").find("getNewMsg:") !=
                   std::string::npos; },
      15s))
      << browser.Eval("window.__clientCalls.join('\\n')");

  // The canvas covers the whole view, in device pixels, and follows a resize.
  const std::string fits =
      "(function(c){var r=c.getBoundingClientRect();"
      "return r.left===0&&r.top===0&&r.width===innerWidth&&r.height===innerHeight&&"
      "c.width===Math.round(innerWidth*devicePixelRatio)&&"
      "c.height===Math.round(innerHeight*devicePixelRatio)})(document.getElementById('game'))";
  EXPECT_EQ(browser.Eval(fits), "true");
  const double width_before = browser.Number("innerWidth");
  gtk_window_resize(browser.window(), 1000, 640);
  ASSERT_TRUE(SpinUntil([&] { return browser.Number("innerWidth") != width_before; }, 10s));
  EXPECT_TRUE(SpinUntil([&] { return browser.Eval(fits) == "true"; }, 5s));
  EXPECT_EQ(browser.Number("innerWidth"), 1000);
  EXPECT_EQ(browser.Number("innerHeight"), 640);

  // A click starts the game; its loop moves the falling runes.
  EXPECT_EQ(browser.Eval("document.documentElement.dataset.game"), "ready");
  browser.Click(500, 320);
  ASSERT_TRUE(SpinUntil(
      [&] { return browser.Eval("document.documentElement.dataset.game") == "running"; }, 10s));
  EXPECT_TRUE(SpinUntil([&] { return browser.Number("runeKeeper.state.elapsed") > 0.5; }, 10s));

  // Its assets came from the portal, to be kept for a year.
  const std::string log = testsupport::ReadFile(portal.log_path());
  for (const char* asset : {"/assets/game.js", "/assets/game.css", "/assets/rune.svg",
                            "/assets/shade.svg", "/assets/backdrop.svg"}) {
    EXPECT_NE(log.find("\"path\":\"" + std::string(asset) + "\",\"status\":200"),
              std::string::npos)
        << asset;
  }
}

// With --load-beacon the login page tells the portal when its load event fired, by the
// page's clock, which is the machine's wall clock.
TEST(DemoPortalGui, LoginPageBeaconReportsTheLoadEventTime) {
  RunningPortal portal({"--load-beacon"});
  ASSERT_TRUE(portal.ok()) << portal.Stderr();
  BrowserWindow browser(680, 370, /*fixed_size=*/true);
  const double before_ms = static_cast<double>(g_get_real_time()) / 1000.0;
  ASSERT_TRUE(browser.Load(portal.base() + "/client/login"));
  const std::string prefix = "\"path\":\"/client/loaded?t=";
  std::string line;
  ASSERT_TRUE(SpinUntil(
      [&] {
        for (const std::string& l :
             portaltest::LogLines(testsupport::ReadFile(portal.log_path()))) {
          if (l.find(prefix) != std::string::npos) line = l;
        }
        return !line.empty();
      },
      10s));
  const double after_ms = static_cast<double>(g_get_real_time()) / 1000.0;
  const double t = g_ascii_strtod(line.c_str() + line.find(prefix) + prefix.size(), nullptr);
  // Date.now() is whole milliseconds.
  EXPECT_GE(t, before_ms - 1.0) << line;
  EXPECT_LE(t, after_ms) << line;
  EXPECT_NE(line.find("\"status\":204"), std::string::npos) << line;
  // The page is whole: its script ran and nothing else changed.
  EXPECT_EQ(browser.Eval("document.getElementById('enter') !== null"), "true");
  EXPECT_EQ(browser.Eval("document.title"), "阿登提亚 · 登录 Login");
}

// With --hold-enter too, the login page enters the game once the portal is signalled:
// the game page reports its own load event, with the moment of the entry in its address.
TEST(DemoPortalGui, SignalledEntryOpensTheGameWhichReportsItsLoadAndTheEntryTime) {
  RunningPortal portal({"--load-beacon", "--hold-enter"});
  ASSERT_TRUE(portal.ok()) << portal.Stderr();
  BrowserWindow browser(680, 370, /*fixed_size=*/true);
  ASSERT_TRUE(browser.Load(portal.base() + "/client/login"));
  const std::string prefix = "\"path\":\"/client/loaded?t=";
  // The form's fields, the account left empty, then the moment of the entry.
  const std::string game_page = "&page=%2Fjoingame%2Fcode%3Fserver%3D1%26uid%3D%26entered%3D";
  const double before_ms = static_cast<double>(g_get_real_time()) / 1000.0;
  std::string line;
  // Repeated: the page may not have asked yet when the first signal comes.
  ASSERT_TRUE(SpinUntil(
      [&] {
        portal.process().Signal(SIGUSR1);
        for (const std::string& l :
             portaltest::LogLines(testsupport::ReadFile(portal.log_path()))) {
          if (l.find(prefix) != std::string::npos && l.find(game_page) != std::string::npos) {
            line = l;
          }
        }
        return !line.empty();
      },
      20s));
  const double after_ms = static_cast<double>(g_get_real_time()) / 1000.0;
  const char* at = line.c_str() + line.find(prefix) + prefix.size();
  const double loaded = g_ascii_strtod(at, nullptr);
  const double entered = g_ascii_strtod(line.c_str() + line.find(game_page) + game_page.size(),
                                        nullptr);
  EXPECT_GE(entered, before_ms - 1.0) << line;
  EXPECT_LE(entered, loaded) << line;
  EXPECT_LE(loaded, after_ms) << line;
  // The view is on the game page the form led to, with the entry's moment.
  EXPECT_EQ(browser.Uri(), portal.base() + "/joingame/code?server=1&uid=&entered=" +
                               std::to_string(static_cast<long long>(entered)));
  EXPECT_NE(testsupport::ReadFile(portal.log_path()).find("\"path\":\"/client/enter\""),
            std::string::npos);
}

TEST(DemoPortalGui, GameRunsInAPlainBrowserWithoutTheClientsObject) {
  RunningPortal portal;
  ASSERT_TRUE(portal.ok()) << portal.Stderr();
  BrowserWindow browser(640, 400, /*fixed_size=*/false);
  ASSERT_TRUE(browser.Load(portal.base() + "/joingame/code?server=1"));
  // The script ran to its end: the game waits for its first click.
  EXPECT_TRUE(SpinUntil(
      [&] { return browser.Eval("document.documentElement.dataset.game") == "ready"; }, 10s));
  EXPECT_EQ(browser.Eval("runeKeeper.server"), "晨曦之境（1区）");
}

}  // namespace

#endif  // DEMO_PORTAL_PATH
