// Shared pieces of the browser GUI tests: a loopback HTTP server started by the test, a
// fake of the windows around the views (BrowserHost), and helpers that drive the real
// WebKit view (script, loads, real pointer clicks).
#ifndef ARDENTIA_TESTS_BROWSER_BROWSER_FIXTURE_H
#define ARDENTIA_TESTS_BROWSER_BROWSER_FIXTURE_H

#include <gtk/gtk.h>
#include <libsoup/soup.h>
#include <webkit2/webkit2.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/app_message.h"
#include "browser/browser_host.h"
#include "browser/ie_view.h"

namespace browsertest {

// An HTTP server on 127.0.0.1, 127.0.0.2 and ::1 (one port), answering the routes it is given and
// counting the requests per host name and path.
class LoopbackServer {
 public:
  struct Page {
    std::string body;
    std::string content_type = "text/html; charset=utf-8";
    std::vector<std::pair<std::string, std::string>> headers;
  };

  LoopbackServer();
  ~LoopbackServer();
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  void Route(const std::string& path, Page page);
  void Route(const std::string& path, const std::string& html) { Route(path, Page{html}); }
  // http://<host>:<port><path>
  std::string Url(const std::string& host, const std::string& path) const;
  int Requests(const std::string& host, const std::string& path) const;
  // The Cookie header of the last request for `path`, empty when none.
  std::string LastCookie(const std::string& path) const;
  int port() const { return port_; }

 private:
  static void Handle(SoupServer* server, SoupServerMessage* message, const char* path,
                     GHashTable* query, gpointer self);

  SoupServer* server_ = nullptr;
  int port_ = 0;
  std::map<std::string, Page> pages_;
  std::map<std::pair<std::string, std::string>, int> counts_;
  std::map<std::string, std::string> cookies_;
};

// A message target that records what it receives.
class RecordingTarget : public ardentia::MessageTarget {
 public:
  explicit RecordingTarget(std::string name, std::vector<std::string>* log)
      : name_(std::move(name)), log_(log) {}
  std::intptr_t OnAppMessage(unsigned message, std::uintptr_t wparam,
                             std::intptr_t lparam) override;

 private:
  std::string name_;
  std::vector<std::string>* log_;
};

// The windows around the views, as the main frame will provide them. Every call is
// written to `log`, in order. ReturnToLogin retires the game window as the main frame
// does; the released message is recorded by the fake main frame.
class FakeHost : public ardentia::BrowserHost {
 public:
  FakeHost();
  ~FakeHost() override;

  void SwitchToGame(const std::string& url) override;
  void ReturnToLogin() override;
  ardentia::WindowHandle MainFrameHandle() const override { return frame_.handle(); }
  bool LoginWindowExists() const override { return login_exists; }
  void ShowLoginWindow(bool show) override;
  void ConfirmQuit() override;
  void ShowChoosePicture() override;
  ardentia::GameWindowRef GameWindow() const override { return game; }
  ardentia::GameWindowRef RetiredGameWindow() const override { return retired; }

  // A game window: a top-level window with a GtkFixed, and its message target.
  GtkWidget* MakeGameWindow();
  GtkWidget* game_fixed() const { return game_fixed_; }

  std::vector<std::string> log;
  bool login_exists = true;
  ardentia::GameWindowRef game;
  ardentia::GameWindowRef retired;

 private:
  RecordingTarget frame_{"frame", &log};
  std::unique_ptr<RecordingTarget> game_target_;
  GtkWidget* game_window_ = nullptr;
  GtkWidget* game_fixed_ = nullptr;
};

// A top-level window holding `view` (created in it), mapped at (x, y) with the given size.
GtkWidget* ShowInWindow(ardentia::CIEView& view, int x, int y, int width, int height);

// Runs `script` in the view's page and returns its result as text ("" on error).
std::string RunJs(WebKitWebView* view, const std::string& script);
inline std::string RunJs(ardentia::CIEView& view, const std::string& script) {
  return RunJs(view.web_view(), script);
}
// Waits until the view has finished loading `url` (its location equals it).
bool WaitLoaded(ardentia::CIEView& view, const std::string& url);
// Waits until script `condition` yields "true".
bool WaitJs(ardentia::CIEView& view, const std::string& condition);
// A real pointer click (xdotool) on the centre of the element with `id` in the page (or,
// with `frame_id`, inside that iframe).
bool ClickElement(ardentia::CIEView& view, const std::string& id, const std::string& frame_id = "");

// Whether `log` contains `entry`.
bool Logged(const std::vector<std::string>& log, const std::string& entry);

}  // namespace browsertest

#endif
