// bare-webkit: the smallest WebKitGTK program that shows a page — one GtkWindow holding one
// WebKitWebView that loads the URL given as its argument. It is the baseline the client's
// start-up time and memory are measured against (bench/startup_memory.sh), so it does only
// what any embedder must: no data manager of its own, no settings, no scripts.
//
//   bare-webkit URL
//
// The one thing it shares with the client on purpose is the web process sandbox: the client
// runs pages inside bubblewrap whenever it can, and the sandbox costs a process and some
// memory, so the baseline does the same. WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS turns it
// off for both.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>

namespace {

// The engine aborts when the sandbox helper cannot start; probe it the way the client does.
bool SandboxWorks() {
  const char* value = g_getenv("WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS");
  if (value != nullptr && *value != '\0' && g_strcmp0(value, "0") != 0) return false;
  const char* argv[] = {"/usr/bin/bwrap", "--ro-bind", "/",           "/",    "--proc",
                        "/proc",          "--dev",     "/dev",        "--unshare-all",
                        "true",           nullptr};
  gint status = 0;
  if (!g_spawn_sync(nullptr, const_cast<gchar**>(argv), nullptr,
                    static_cast<GSpawnFlags>(G_SPAWN_STDOUT_TO_DEV_NULL |
                                             G_SPAWN_STDERR_TO_DEV_NULL),
                    nullptr, nullptr, nullptr, nullptr, &status, nullptr)) {
    return false;
  }
  return g_spawn_check_wait_status(status, nullptr);
}

}  // namespace

int main(int argc, char** argv) {
  if (!gtk_init_check(&argc, &argv)) {
    std::fprintf(stderr, "bare-webkit: cannot open the display\n");
    return 1;
  }
  if (argc != 2) {
    std::fprintf(stderr, "usage: bare-webkit URL\n");
    return 2;
  }
  if (SandboxWorks()) {
    webkit_web_context_set_sandbox_enabled(webkit_web_context_get_default(), TRUE);
  }

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "bare-webkit");
  // The size of the client's browser area in its login window, so both lay the page out
  // alike.
  gtk_window_set_default_size(GTK_WINDOW(window), 680, 370);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);

  GtkWidget* view = webkit_web_view_new();
  gtk_container_add(GTK_CONTAINER(window), view);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), argv[1]);
  gtk_widget_show_all(window);

  gtk_main();
  return 0;
}
