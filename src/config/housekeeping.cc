#include "config/housekeeping.h"

#include <fcntl.h>
#include <glib.h>
#include <glib/gstdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

#include "app/korvex_app.h"
#include "config/client_config.h"
#include "config/file_ops.h"
#include "config/host_ops.h"
#include "config/resources.h"

namespace ardentia {
namespace {

bool g_housekeeping_enabled = false;

constexpr char kEntryGroup[] = "Desktop Entry";

std::string Canonical(const char* path) {
  g_autofree gchar* c = g_canonicalize_filename(path, "/");
  return c;
}

bool IsUtf8(std::string_view s) { return g_utf8_validate(s.data(), s.size(), nullptr); }

std::string CaseFolded(std::string_view s) {
  g_autofree gchar* folded = g_utf8_casefold(s.data(), static_cast<gssize>(s.size()));
  return folded;
}

// The running file takes the product's name E; a copy of it goes back under the name it
// was started by, M. The three steps are each tried whatever the one before gave.
void GiveProductName(const std::string& m, const std::string& e, const std::string& running) {
  // A file another running client executes stays where it is (the rename then fails);
  // unlink, not remove: a folder named E is never deleted.
  if (IsRunningClientExecutable(e) || g_unlink(e.c_str()) != 0) {
    g_debug("housekeeping: %s not deleted", e.c_str());
  }
  // The process keeps running from the renamed file; /proc/self/exe names E from here on.
  // A file still named E is not replaced.
  if (!RenameNoReplace(m, e)) g_debug("housekeeping: %s not renamed", m.c_str());
  // While M is still the running program's file (the rename failed) it is not replaced.
  if (SameFile(m, running) || !CopyFileWhole(e, m)) {
    g_debug("housekeeping: no copy of %s left as %s", e.c_str(), m.c_str());
  }
}

// The client's icon, largest size, written once to the user's icon folder.
std::string InstallClientIcon(const std::string& theme_dir, const std::string& name) {
  std::vector<int> sizes = IconSizes(kIconId);
  if (sizes.empty()) return {};
  std::optional<std::string> png = LoadIconPng(kIconId, sizes.front());
  if (!png) return {};
  return InstallIcon(theme_dir, name, sizes.front(), *png);
}

}  // namespace

std::string ExpectedPath(std::string_view module_path, std::string_view name) {
  const std::string path(module_path);
  if (path.find('/') == std::string::npos) return std::string(name);
  g_autofree gchar* folder = g_path_get_dirname(path.c_str());
  // The name goes into the folder even when it is empty (then E is the folder itself,
  // with its '/'); g_build_filename would drop an empty name.
  std::string out = folder;
  if (out.back() != '/') out += '/';
  return out + std::string(name);
}

bool SameNameIgnoringCase(std::string_view a, std::string_view b) {
  if (IsUtf8(a) && IsUtf8(b)) return CaseFolded(a) == CaseFolded(b);
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (g_ascii_tolower(a[i]) != g_ascii_tolower(b[i])) return false;
  }
  return true;
}

std::string QuoteExecArgument(std::string_view path) {
  std::string out = "\"";
  for (char c : path) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') {
      out += '\\';
      out += c;
    } else if (c == '%') {
      out += "%%";
    } else {
      out += c;
    }
  }
  out += '"';
  return out;
}

std::string DesktopEntryText(const DesktopEntry& e) {
  for (const std::string* s : {&e.name, &e.exec_path, &e.url, &e.icon, &e.working_dir,
                               &e.wm_class}) {
    if (!IsUtf8(*s)) return {};
  }
  g_autoptr(GKeyFile) k = g_key_file_new();
  const bool application = !e.exec_path.empty();
  g_key_file_set_string(k, kEntryGroup, "Type", application ? "Application" : "Link");
  g_key_file_set_string(k, kEntryGroup, "Version", "1.0");
  g_key_file_set_string(k, kEntryGroup, "Name", e.name.c_str());
  if (application) {
    g_key_file_set_string(k, kEntryGroup, "Exec", QuoteExecArgument(e.exec_path).c_str());
    if (!e.working_dir.empty()) {
      g_key_file_set_string(k, kEntryGroup, "Path", e.working_dir.c_str());
    }
  } else {
    g_key_file_set_string(k, kEntryGroup, "URL", e.url.c_str());
  }
  if (!e.icon.empty()) g_key_file_set_string(k, kEntryGroup, "Icon", e.icon.c_str());
  if (application) {
    g_key_file_set_string(k, kEntryGroup, "Terminal", "false");
    if (!e.wm_class.empty()) {
      g_key_file_set_string(k, kEntryGroup, "StartupWMClass", e.wm_class.c_str());
    }
  }
  gsize len = 0;
  g_autofree gchar* data = g_key_file_to_data(k, &len, nullptr);
  return std::string(data != nullptr ? data : "", data != nullptr ? len : 0);
}

bool CreateShortcut(const std::string& file, const DesktopEntry& entry) {
  const std::string text = DesktopEntryText(entry);
  if (text.empty()) return false;
  return CreateFileWhole(file, text, 0755);
}

std::string InstallIcon(const std::string& theme_dir, const std::string& name, int size,
                        std::string_view png) {
  if (theme_dir.empty() || png.empty() || size <= 0) return {};
  const std::string folder =
      theme_dir + "/" + std::to_string(size) + "x" + std::to_string(size) + "/apps";
  const std::string path = folder + "/" + name + ".png";
  if (g_file_test(path.c_str(), G_FILE_TEST_IS_REGULAR)) return path;
  if (g_mkdir_with_parents(folder.c_str(), 0755) != 0) return {};
  return CreateFileWhole(path, png, 0644) ? path : std::string();
}

RunningExecutableLock::RunningExecutableLock(const std::string& path) {
  if (path.empty()) return;
  fd_ = g_open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK, 0);
  if (fd_ < 0) return;
  // Shared: any number of running clients may hold it. Only a check takes it exclusively,
  // and for a moment.
  if (flock(fd_, LOCK_SH) != 0) {
    close(fd_);
    fd_ = -1;
  }
}

RunningExecutableLock::~RunningExecutableLock() {
  if (fd_ >= 0) close(fd_);
}

bool IsRunningClientExecutable(const std::string& path) {
  const int fd = g_open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0);
  if (fd < 0) return false;
  struct stat st;
  bool running = false;
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
      flock(fd, LOCK_UN);
    } else {
      running = errno == EWOULDBLOCK;
    }
  }
  close(fd);
  return running;
}

HousekeepingPaths CurrentHousekeepingPaths() {
  HousekeepingPaths paths;
  paths.module_path = GetModulePath(true);
  paths.running_image = RunningImagePath();
  // GLib reads $XDG_CONFIG_HOME/user-dirs.dirs and falls back to $HOME/Desktop.
  const char* desktop = g_get_user_special_dir(G_USER_DIRECTORY_DESKTOP);
  if (desktop != nullptr && Canonical(desktop) != Canonical(g_get_home_dir())) {
    paths.desktop_dir = desktop;
  }
  paths.icon_theme_dir = std::string(g_get_user_data_dir()) + "/icons/hicolor";
  return paths;
}

void EnableExecutableHousekeeping() {
  g_housekeeping_enabled = true;
  // Held until the process ends.
  static RunningExecutableLock* own = new RunningExecutableLock(RunningImagePath());
  if (!own->held()) g_debug("housekeeping: the running executable is not marked");
}

void RunHousekeeping(const ClientConfig& config) {
  if (!g_housekeeping_enabled) return;
  RunHousekeeping(config, CurrentHousekeepingPaths());
}

void RunHousekeeping(const ClientConfig& config, const HousekeepingPaths& paths) {
  const std::string about = config.UserClientAbout();
  const std::string& m = paths.module_path;
  const std::string client_dir = ModuleDirectory(m);
  const std::string e = ExpectedPath(m, about);

  // What the client entry starts: E. When E and M differ only in case they name one file
  // where names ignore case; here, on a file system that keeps case, that file is M.
  std::string target = e;
  if (m.empty()) {
    // The client's own file is not known (started through the loader from a file that
    // cannot be told): nothing to rename, and no entry that could start the wrong file.
    target.clear();
  } else if (SameNameIgnoringCase(e, m)) {
    target = m;
  } else if (!config.GetSwitch("noRename") && !about.empty() &&
             SameFile(m, paths.running_image)) {
    // An empty name would make E the client folder itself: nothing to rename then. M
    // that is no longer the running program's file (deleted or replaced since the start)
    // is left alone too.
    GiveProductName(m, e, paths.running_image);
  }

  const std::string& desktop = paths.desktop_dir;
  if (desktop.empty() || g_mkdir_with_parents(desktop.c_str(), 0755) != 0) return;
  const std::string client_file = desktop + "/" + about + ".desktop";
  const std::string gw_link = config.GwLink();
  const std::string site_file = desktop + "/" + gw_link + ".desktop";
  const bool want_client =
      !target.empty() && !config.GetSwitch("noLink") && !PathExists(client_file);
  const bool want_site = !config.GetSwitch("noGWLink") && !PathExists(site_file);
  if (!want_client && !want_site) return;

  const std::string icon = InstallClientIcon(paths.icon_theme_dir, about);
  if (want_client) {
    DesktopEntry entry;
    entry.name = about;
    entry.exec_path = target;
    entry.icon = icon;
    entry.working_dir = client_dir;
    entry.wm_class = ProgramClass(about);
    if (!CreateShortcut(client_file, entry)) g_debug("housekeeping: %s not written", client_file.c_str());
  }
  if (want_site) {
    DesktopEntry entry;
    entry.name = gw_link;
    entry.url = config.GwUrl();
    entry.icon = icon;
    if (!CreateShortcut(site_file, entry)) g_debug("housekeeping: %s not written", site_file.c_str());
  }
}

}  // namespace ardentia
