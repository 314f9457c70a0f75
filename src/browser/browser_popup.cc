#include "browser/browser_popup.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "base/gobject_ref.h"
#include "base/signal_connections.h"
#include "browser/page_script.h"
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
    // The engine gives a related view its opener's user content whatever is set here, so
    // the page script runs in this window too; it finds no answer to its greeting here
    // (OnScriptDialog) and leaves the page without the external object and the command
    // catcher, as a separate browser window would have neither. Links and forms holding a
    // command text are no commands here either: nothing decides this view's navigations.
    view_ = GObjectRef<WebKitWebView>::Sink(WEBKIT_WEB_VIEW(g_object_new(
        WEBKIT_TYPE_WEB_VIEW, "related-view", opener, "settings", BrowserSettings(), nullptr)));
    window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window_), ClientConfig::Instance()->UserClientAbout().c_str());
    gtk_window_set_default_size(GTK_WINDOW(window_), kDefaultWidth, kDefaultHeight);
    gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_.get()));
    signals_.Connect(view_.get(), "ready-to-show", G_CALLBACK(OnReadyToShow), this);
    signals_.Connect(view_.get(), "close", G_CALLBACK(OnClose), this);
    signals_.Connect(view_.get(), "notify::title", G_CALLBACK(OnTitle), this);
    signals_.Connect(view_.get(), "create", G_CALLBACK(OnCreate), this);
    signals_.Connect(view_.get(), "script-dialog", G_CALLBACK(OnScriptDialog), this);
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
  // The page script's channel gets no answer here, even from a page that forges its
  // messages: they are swallowed. A page's own prompt keeps the engine's box.
  static gboolean OnScriptDialog(WebKitWebView*, WebKitScriptDialog* dialog, PopupWindow*) {
    const char* text = webkit_script_dialog_get_message(dialog);
    return webkit_script_dialog_get_dialog_type(dialog) == WEBKIT_SCRIPT_DIALOG_PROMPT &&
           text != nullptr && IsPageChannelText(text);
  }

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
