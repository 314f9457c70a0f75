#include "browser/browser_popup.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "base/gobject_ref.h"
#include "base/signal_connections.h"
#include "config/browser_features.h"
#include "config/client_config.h"

namespace ardentia {
namespace {

int g_open_count = 0;

constexpr int kDefaultWidth = 1024;
constexpr int kDefaultHeight = 768;

// One window; deleted when its window is destroyed.
class PopupWindow {
 public:
  explicit PopupWindow(WebKitWebView* opener) {
    // A fresh content manager: the page in this window gets no external object and no
    // command catcher, as a separate browser window would not.
    const auto content =
        GObjectRef<WebKitUserContentManager>::Take(webkit_user_content_manager_new());
    view_ = GObjectRef<WebKitWebView>::Sink(WEBKIT_WEB_VIEW(g_object_new(
        WEBKIT_TYPE_WEB_VIEW, "related-view", opener, "settings", BrowserSettings(),
        "user-content-manager", content.get(), nullptr)));
    window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window_), ClientConfig::Instance()->UserClientAbout().c_str());
    gtk_window_set_default_size(GTK_WINDOW(window_), kDefaultWidth, kDefaultHeight);
    gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_.get()));
    signals_.Connect(view_.get(), "ready-to-show", G_CALLBACK(OnReadyToShow), this);
    signals_.Connect(view_.get(), "close", G_CALLBACK(OnClose), this);
    signals_.Connect(view_.get(), "notify::title", G_CALLBACK(OnTitle), this);
    signals_.Connect(view_.get(), "create", G_CALLBACK(OnCreate), this);
    signals_.Connect(window_, "destroy", G_CALLBACK(OnDestroy), this);
    ++g_open_count;
  }

  ~PopupWindow() {
    signals_.DisconnectAll();
    --g_open_count;
  }

  WebKitWebView* view() const { return view_.get(); }

 private:
  static void OnReadyToShow(WebKitWebView* view, PopupWindow* self) {
    // The page may ask for a size of its own (window.open features).
    GdkRectangle geometry{};
    webkit_window_properties_get_geometry(webkit_web_view_get_window_properties(view),
                                          &geometry);
    if (geometry.width > 0 && geometry.height > 0) {
      gtk_window_resize(GTK_WINDOW(self->window_), geometry.width, geometry.height);
    }
    gtk_widget_show_all(self->window_);
  }
  static void OnClose(WebKitWebView*, PopupWindow* self) { gtk_widget_destroy(self->window_); }
  static void OnTitle(WebKitWebView* view, GParamSpec*, PopupWindow* self) {
    const char* title = webkit_web_view_get_title(view);
    if (title != nullptr && *title != '\0') gtk_window_set_title(GTK_WINDOW(self->window_), title);
  }
  static GtkWidget* OnCreate(WebKitWebView* view, WebKitNavigationAction*, PopupWindow*) {
    return GTK_WIDGET(BrowserPopup::Open(view));
  }
  static void OnDestroy(GtkWidget*, PopupWindow* self) { delete self; }

  GObjectRef<WebKitWebView> view_;
  GtkWidget* window_ = nullptr;  // owned by the toolkit as a top-level window
  SignalConnections signals_;
};

}  // namespace

WebKitWebView* BrowserPopup::Open(WebKitWebView* opener) {
  return (new PopupWindow(opener))->view();
}

int BrowserPopup::OpenCount() { return g_open_count; }

}  // namespace ardentia
