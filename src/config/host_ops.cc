#include "config/host_ops.h"

#include <gio/gio.h>
#include <glib/gstdio.h>
#include <sys/auxv.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace ardentia {
namespace {

std::string ReadLink(const char* path) {
  g_autofree gchar* target = g_file_read_link(path, nullptr);
  return target != nullptr ? target : "";
}

// The file the client's own code was mapped from, by /proc/self/maps; empty unless a file
// of that name is there and is that file (one deleted or renamed since, or named from
// another mount, is not).
std::string MappedExecutable() {
  const auto here = reinterpret_cast<std::uintptr_t>(&MappedExecutable);
  g_autofree gchar* maps = nullptr;
  if (!g_file_get_contents("/proc/self/maps", &maps, nullptr, nullptr)) return {};
  for (gchar* line = maps; line != nullptr && *line != '\0';) {
    gchar* next = std::strchr(line, '\n');
    if (next != nullptr) *next++ = '\0';
    std::uintptr_t start = 0, end = 0;
    unsigned dev_major = 0, dev_minor = 0;
    std::uint64_t inode = 0;
    int name_at = 0;
    if (std::sscanf(line, "%" SCNxPTR "-%" SCNxPTR " %*s %*s %x:%x %" SCNu64 " %n", &start,
                    &end, &dev_major, &dev_minor, &inode, &name_at) == 5 &&
        start <= here && here < end) {
      const std::string path = line + name_at;
      GStatBuf st;
      if (path.empty() || path[0] != '/' || g_stat(path.c_str(), &st) != 0 ||
          st.st_ino != inode || major(st.st_dev) != dev_major ||
          minor(st.st_dev) != dev_minor) {
        return {};
      }
      return path;
    }
    line = next;
  }
  return {};
}

}  // namespace

bool StartedThroughLoader() {
  // The system tells a dynamically linked program where it loaded its interpreter; there
  // is none when the program it started was the loader itself.
  return getauxval(AT_BASE) == 0;
}

std::string RunningImagePath() {
  return StartedThroughLoader() ? MappedExecutable() : std::string("/proc/self/exe");
}

std::string ModuleDirectory(std::string_view path) {
  std::string text(path);
  if (text.find('/') == std::string::npos) return text;
  g_autofree gchar* folder = g_path_get_dirname(text.c_str());
  // A program in the root folder has no text before its '/'.
  return g_strcmp0(folder, "/") == 0 ? std::string() : std::string(folder);
}

std::string GetModulePath(bool whole) {
  const std::string path =
      StartedThroughLoader() ? MappedExecutable() : ReadLink("/proc/self/exe");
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
