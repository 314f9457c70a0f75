// Reading an installed menu entry the way the desktop does.
#ifndef ARDENTIA_TESTS_INSTALL_DESKTOP_ENTRY_READER_H
#define ARDENTIA_TESTS_INSTALL_DESKTOP_ENTRY_READER_H

#include <glib.h>

#include <string>

namespace installtest {

// A key of the entry's [Desktop Entry] group, unescaped; empty when missing.
inline std::string EntryValue(const std::string& entry_file, const char* key) {
  g_autoptr(GKeyFile) kf = g_key_file_new();
  std::string value;
  if (g_key_file_load_from_file(kf, entry_file.c_str(), G_KEY_FILE_NONE, nullptr)) {
    g_autofree gchar* v = g_key_file_get_string(kf, "Desktop Entry", key, nullptr);
    if (v != nullptr) value = v;
  }
  return value;
}

// The program a launcher starts for the entry's Exec line, as GLib's launcher reads it:
// the key file's value unescaped, "%%" made "%", then split as a shell would. Empty unless
// the line names exactly one word.
inline std::string ExecProgram(const std::string& entry_file) {
  std::string exec = EntryValue(entry_file, "Exec");
  for (size_t at = exec.find("%%"); at != std::string::npos; at = exec.find("%%", at + 1)) {
    exec.erase(at, 1);
  }
  gint argc = 0;
  g_auto(GStrv) argv = nullptr;
  std::string program;
  if (g_shell_parse_argv(exec.c_str(), &argc, &argv, nullptr) && argc == 1) program = argv[0];
  return program;
}

}  // namespace installtest

#endif
