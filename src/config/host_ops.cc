#include "config/host_ops.h"

#include <gio/gio.h>

namespace ardentia {

std::string ModuleDirectory(std::string_view path) {
  size_t slash = path.rfind('/');
  if (slash == std::string_view::npos) return std::string(path);
  return std::string(path.substr(0, slash));
}

std::string GetModulePath(bool whole) {
  gchar* target = g_file_read_link("/proc/self/exe", nullptr);
  std::string path = target != nullptr ? target : "";
  g_free(target);
  return whole ? path : ModuleDirectory(path);
}

bool LaunchProcess(std::string_view command_line, const std::vector<std::string>& extra_env) {
  std::string line(command_line);
  gint argc = 0;
  gchar** argv = nullptr;
  if (!g_shell_parse_argv(line.c_str(), &argc, &argv, nullptr)) return false;
  gchar** envp = nullptr;
  if (!extra_env.empty()) {
    envp = g_get_environ();
    for (const std::string& entry : extra_env) {
      const size_t equals = entry.find('=');
      if (equals == std::string::npos || equals == 0) continue;
      envp = g_environ_setenv(envp, entry.substr(0, equals).c_str(),
                              entry.c_str() + equals + 1, TRUE);
    }
  }
  // Without G_SPAWN_DO_NOT_REAP_CHILD GLib runs the program through an intermediate
  // child, so it is detached and never left as a zombie of the client.
  gboolean ok = g_spawn_async(nullptr, argv, envp, G_SPAWN_SEARCH_PATH, nullptr, nullptr,
                              nullptr, nullptr);
  g_strfreev(envp);
  g_strfreev(argv);
  return ok != FALSE;
}

void OpenWithShell(std::string_view target) {
  std::string uri(target);
  if (uri.empty()) return;
  gchar* scheme = g_uri_parse_scheme(uri.c_str());
  if (scheme == nullptr) {
    // A plain path: hand it over as a file address.
    gchar* file_uri = g_filename_to_uri(uri.c_str(), nullptr, nullptr);
    if (file_uri == nullptr) return;
    uri = file_uri;
    g_free(file_uri);
  }
  g_free(scheme);
  g_app_info_launch_default_for_uri(uri.c_str(), nullptr, nullptr);
}

}  // namespace ardentia
