// A client view in a program of its own: loads the URL given as its argument the way the
// client does (the shared session under the client's XDG folders) and prints the page's
// text. Tests run it more than once to see what a later run of the client keeps.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <string>

#include "browser/ie_view.h"
#include "config/client_config.h"

int main(int argc, char** argv) {
  if (argc != 2 || !gtk_init_check(&argc, &argv)) {
    std::fprintf(stderr, "usage: browser_probe URL (on a display)\n");
    return 2;
  }
  ardentia::ClientConfig::Instance();
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 400, 300);
  {
    ardentia::CIEView view;
    view.Create(window, 0, 0, 400, 300);
    gtk_widget_show_all(window);
    const std::string url = argv[1];
    view.Navigate(url);
    const gint64 deadline = g_get_monotonic_time() + 20 * G_USEC_PER_SEC;
    while (g_get_monotonic_time() < deadline &&
           (view.LocationUrl() != url || webkit_web_view_is_loading(view.web_view()))) {
      g_main_context_iteration(nullptr, FALSE);
      g_usleep(5000);
    }
    if (view.LocationUrl() != url) return 1;
    bool done = false;
    std::string text;
    webkit_web_view_evaluate_javascript(
        view.web_view(), "document.body.innerText", -1, nullptr, nullptr, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
          JSCValue* value = webkit_web_view_evaluate_javascript_finish(
              WEBKIT_WEB_VIEW(source), result, nullptr);
          auto* out = static_cast<std::pair<bool*, std::string*>*>(data);
          if (value != nullptr) {
            gchar* s = jsc_value_to_string(value);
            *out->second = s != nullptr ? s : "";
            g_free(s);
            g_object_unref(value);
          }
          *out->first = true;
        },
        new std::pair<bool*, std::string*>(&done, &text));
    while (!done && g_get_monotonic_time() < deadline) g_main_context_iteration(nullptr, TRUE);
    std::printf("%s\n", text.c_str());
  }
  gtk_widget_destroy(window);
  ardentia::ClientConfig::DestroyInstance();
  return 0;
}
