/*
 * Serves test pages from a map through one libsoup handler, counting requests per host and path
 * and keeping each path's last Cookie header. FakeHost registers itself as the browser host while
 * it lives and writes every call it gets to its log. The WebKit helpers start work and then spin
 * the main loop with SpinUntil until a result, a finished load or a mapped window shows up, or a
 * deadline passes. ClickElement takes an element's centre from script, turns it into screen
 * coordinates through GTK and clicks there with xdotool.
 */
#include "browser/browser_fixture.h"

#include <algorithm>
#include <chrono>
#include <stdexcept>

#include "support/gui_support.h"

namespace browsertest {

using namespace std::chrono_literals;

// Handle gets `this` as its user data, so the server has to stop before this object goes away,
// which the destructor makes sure of.
LoopbackServer::LoopbackServer() {
  server_ = soup_server_new(nullptr, nullptr);
  soup_server_add_handler(server_, nullptr, Handle, this, nullptr);
  // Both loopback addresses on one port, so "localhost" works whichever one it resolves to.
  if (!soup_server_listen_local(server_, 0, static_cast<SoupServerListenOptions>(0), nullptr)) {
    throw std::runtime_error("loopback server cannot listen");
  }
  GSList* uris = soup_server_get_uris(server_);
  // Only the first URI is read, because every listener shares one port.
  port_ = g_uri_get_port(static_cast<GUri*>(uris->data));
  g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));
  // A third loopback host on the same port, for tests that need more than two sites.
  GSocketAddress* second = g_inet_socket_address_new_from_string("127.0.0.2", port_);
  if (!soup_server_listen(server_, second, static_cast<SoupServerListenOptions>(0), nullptr)) {
    throw std::runtime_error("loopback server cannot listen on 127.0.0.2");
  }
  g_object_unref(second);
}

LoopbackServer::~LoopbackServer() {
  // Listeners are closed first, so no request reaches Handle while the server is being released.
  soup_server_disconnect(server_);
  g_object_unref(server_);
}

// Routing the same path again replaces the page it had.
void LoopbackServer::Route(const std::string& path, Page page) { pages_[path] = std::move(page); }

std::string LoopbackServer::Url(const std::string& host, const std::string& path) const {
  return "http://" + host + ":" + std::to_string(port_) + path;
}

int LoopbackServer::Requests(const std::string& host, const std::string& path) const {
  auto it = counts_.find({host, path});
  return it != counts_.end() ? it->second : 0;
}

// Every request overwrites the entry and one without a Cookie stores "", so an empty result means
// either no request or no cookie.
std::string LoopbackServer::LastCookie(const std::string& path) const {
  auto it = cookies_.find(path);
  return it != cookies_.end() ? it->second : std::string();
}

void LoopbackServer::Handle(SoupServer*, SoupServerMessage* message, const char* path,
                            GHashTable*, gpointer data) {
  auto* self = static_cast<LoopbackServer*>(data);
  GUri* uri = soup_server_message_get_uri(message);
  const std::string host = g_uri_get_host(uri) != nullptr ? g_uri_get_host(uri) : "";
  // Counting and cookie recording come before the route lookup, so requests that get a 404 are
  // counted too.
  ++self->counts_[{host, path}];
  SoupMessageHeaders* request = soup_server_message_get_request_headers(message);
  const char* cookie = soup_message_headers_get_one(request, "Cookie");
  self->cookies_[path] = cookie != nullptr ? cookie : "";

  auto it = self->pages_.find(path);
  if (it == self->pages_.end()) {
    soup_server_message_set_status(message, 404, nullptr);
    return;
  }
  SoupMessageHeaders* response = soup_server_message_get_response_headers(message);
  for (const auto& [name, value] : it->second.headers) {
    // Appending instead of replacing lets one page send a header several times, for example
    // several Set-Cookie lines.
    soup_message_headers_append(response, name.c_str(), value.c_str());
  }
  soup_server_message_set_status(message, 200, nullptr);
  // The body is copied into the response, so the page map may change after the reply is queued.
  soup_server_message_set_response(message, it->second.content_type.c_str(), SOUP_MEMORY_COPY,
                                   it->second.body.data(), it->second.body.size());
}

// Each message becomes one log entry starting with the target's name, such as "game:released"; for
// kMsgGameName the lparam is read as a NUL-terminated string. The result is 0 for every message.
std::intptr_t RecordingTarget::OnAppMessage(unsigned message, std::uintptr_t,
                                            std::intptr_t lparam) {
  switch (message) {
    case ardentia::kMsgGameName:
      log_->push_back(name_ + ":name:" +
                      (lparam != 0 ? reinterpret_cast<const char*>(lparam) : "(null)"));
      break;
    case ardentia::kMsgNewMessage:
      log_->push_back(name_ + ":newmsg");
      break;
    case ardentia::kMsgGameReleased:
      log_->push_back(name_ + ":released");
      break;
    default:
      log_->push_back(name_ + ":message:" + std::to_string(message));
  }
  return 0;
}

FakeHost::FakeHost() { ardentia::SetBrowserHost(this); }

FakeHost::~FakeHost() {
  // The registration is cleared before the game window is destroyed.
  ardentia::SetBrowserHost(nullptr);
  if (game_window_ != nullptr) gtk_widget_destroy(game_window_);
}

void FakeHost::SwitchToGame(const std::string& url) { log.push_back("SwitchToGame:" + url); }

void FakeHost::ReturnToLogin() {
  log.push_back("ReturnToLogin");
  // Only an existing game window is retired; otherwise `retired` keeps whatever it held before.
  if (game.exists()) {
    retired = game;
    game = {};
  }
}

void FakeHost::ShowLoginWindow(bool show) {
  log.push_back(std::string("ShowLoginWindow:") + (show ? "1" : "0"));
}

void FakeHost::ConfirmQuit() { log.push_back("ConfirmQuit"); }

void FakeHost::ShowChoosePicture() { log.push_back("ShowChoosePicture"); }

GtkWidget* FakeHost::MakeGameWindow() {
  game_window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(game_window_), 800, 600);
  gtk_window_move(GTK_WINDOW(game_window_), 0, 0);
  game_fixed_ = gtk_fixed_new();
  gtk_container_add(GTK_CONTAINER(game_window_), game_fixed_);
  game_target_ = std::make_unique<RecordingTarget>("game", &log);
  // The window is paired with the recording target's handle, so messages sent to the game show up
  // in `log` as "game:…". The window is not shown here.
  game = {game_window_, game_target_->handle()};
  return game_window_;
}

GtkWidget* ShowInWindow(ardentia::CIEView& view, int x, int y, int width, int height) {
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), width, height);
  gtk_window_move(GTK_WINDOW(window), x, y);
  // The view fills the window from its top-left corner. The window is returned even when it is
  // still unmapped after 5 seconds.
  view.Create(window, 0, 0, width, height);
  gtk_widget_show_all(window);
  testsupport::SpinUntil([window] { return gtk_widget_get_mapped(window); }, 5s);
  return window;
}

namespace {

struct JsCall {
  bool done = false;
  std::string result;
};

// An undefined or null value and a failed evaluation all leave the result empty, so RunJs gives ""
// for each of them.
void OnJsDone(GObject* source, GAsyncResult* result, gpointer data) {
  auto* call = static_cast<JsCall*>(data);
  JSCValue* value =
      webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, nullptr);
  if (value != nullptr) {
    if (!jsc_value_is_undefined(value) && !jsc_value_is_null(value)) {
      gchar* text = jsc_value_to_string(value);
      call->result = text != nullptr ? text : "";
      g_free(text);
    }
    g_object_unref(value);
  }
  call->done = true;
}

}  // namespace

std::string RunJs(WebKitWebView* view, const std::string& script) {
  // The record lives on the heap because the callback can still run after RunJs has timed out and
  // returned, and it then writes into this record.
  auto* call = new JsCall;
  webkit_web_view_evaluate_javascript(view, script.c_str(), -1, nullptr, nullptr,
                                      nullptr, OnJsDone, call);
  testsupport::SpinUntil([call] { return call->done; }, 10s);
  std::string result = call->result;
  // A call still pending after the deadline keeps its record.
  if (call->done) delete call;
  return result;
}

bool WaitLoaded(ardentia::CIEView& view, const std::string& url) {
  // Both conditions are checked again on each spin for up to 20 seconds, so a location that
  // matches while the page is still loading does not count.
  return testsupport::SpinUntil(
      [&] { return view.LocationUrl() == url && !webkit_web_view_is_loading(view.web_view()); },
      20s);
}

bool WaitJs(ardentia::CIEView& view, const std::string& condition) {
  // Each poll runs its own RunJs with a 10-second wait, and only a script result whose text is
  // exactly "true" ends the wait.
  return testsupport::SpinUntil([&] { return RunJs(view, condition) == "true"; }, 10s);
}

bool ClickElement(ardentia::CIEView& view, const std::string& id, const std::string& frame_id) {
  // An element's rectangle inside an iframe is relative to that frame, so the frame's own
  // rectangle is added; for example, a frame at left 100 and an element at left 10 with width 40
  // give x = 100 + 10 + 20 = 130.
  const std::string doc =
      frame_id.empty() ? "document" : "document.getElementById('" + frame_id + "').contentDocument";
  const std::string offset =
      frame_id.empty() ? "{left:0,top:0}"
                       : "document.getElementById('" + frame_id + "').getBoundingClientRect()";
  const std::string where = RunJs(
      view, "(function(){var o=" + offset + ";var r=" + doc + ".getElementById('" + id +
                "').getBoundingClientRect();return Math.round(o.left+r.left+r.width/2)+','+"
                "Math.round(o.top+r.top+r.height/2);})()");
  const size_t comma = where.find(',');
  // A missing element makes the script fail, RunJs then returns "" and no comma is found.
  if (comma == std::string::npos) return false;
  int x = std::stoi(where.substr(0, comma));
  int y = std::stoi(where.substr(comma + 1));
  GtkWidget* widget = view.widget();
  GtkWidget* top = gtk_widget_get_toplevel(widget);
  int tx = 0, ty = 0;
  // View coordinates are moved into the toplevel first, and then the toplevel's screen origin is
  // added, because xdotool takes absolute screen positions.
  if (!gtk_widget_translate_coordinates(widget, top, x, y, &tx, &ty)) return false;
  int ox = 0, oy = 0;
  gdk_window_get_origin(gtk_widget_get_window(top), &ox, &oy);
  const testsupport::CommandResult r =
      testsupport::RunCommand({"xdotool", "mousemove", "--sync", std::to_string(ox + tx),
                               std::to_string(oy + ty), "click", "1"});
  return r.status == 0;
}

bool Logged(const std::vector<std::string>& log, const std::string& entry) {
  return std::find(log.begin(), log.end(), entry) != log.end();
}

}  // namespace browsertest
