#include "config/host_ops.h"

#include <gio/gio.h>

namespace ardentia {

std::string ModuleDirectory(std::string_view path) {
  std::string text(path);
  if (text.find('/') == std::string::npos) return text;
  g_autofree gchar* folder = g_path_get_dirname(text.c_str());
  // A program in the root folder has no text before its '/'.
  return g_strcmp0(folder, "/") == 0 ? std::string() : std::string(folder);
}

std::string GetModulePath(bool whole) {
  g_autofree gchar* target = g_file_read_link("/proc/self/exe", nullptr);
  const std::string path = target != nullptr ? target : "";
  return whole ? path : ModuleDirectory(path);
}

bool LaunchProcess(std::string_view command_line) {
  std::string line(command_line);
  gint argc = 0;
  g_auto(GStrv) argv = nullptr;
  if (!g_shell_parse_argv(line.c_str(), &argc, &argv, nullptr)) return false;
  // Without G_SPAWN_DO_NOT_REAP_CHILD GLib runs the program through an intermediate
  // child, so it is detached and never left as a zombie of the client.
  return g_spawn_async(nullptr, argv, nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr, nullptr,
                       nullptr) != FALSE;
}

void OpenWithShell(std::string_view target) {
  std::string uri(target);
  if (uri.empty()) return;
  g_autofree gchar* scheme = g_uri_parse_scheme(uri.c_str());
  if (scheme == nullptr) {
    // A plain path: hand it over as a file address.
    g_autofree gchar* file_uri = g_filename_to_uri(uri.c_str(), nullptr, nullptr);
    if (file_uri == nullptr) return;
    uri = file_uri;
  }
  g_app_info_launch_default_for_uri(uri.c_str(), nullptr, nullptr);
}

}  // namespace ardentia
