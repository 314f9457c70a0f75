#include "config/settings_store.h"

#include <errno.h>
#include <fcntl.h>
#include <glib.h>
#include <glib/gstdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <optional>
#include <vector>

#include "config/client_config.h"
#include "config/file_ops.h"

namespace ardentia {
namespace {

// A value and its terminator must fit 1024 UTF-16 units, as in the registry's buffer.
constexpr glong kMaxValueUnits = 1023;

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

std::string FolderOf(const std::string& path) {
  g_autofree gchar* dir = g_path_get_dirname(path.c_str());
  return dir;
}

// An exclusive lock on the settings folder for one read-and-write of the file, so two
// clients writing at the same moment do not drop each other's values. Without the lock
// (a file system that has none) the write goes on unlocked.
class FolderLock {
 public:
  explicit FolderLock(const std::string& folder)
      : fd_(g_open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0)) {
    if (fd_ >= 0) {
      while (flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
      }
    }
  }
  ~FolderLock() {
    if (fd_ >= 0) close(fd_);  // closing releases the lock
  }
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

 private:
  int fd_;
};

// Moves a file that is not a key file out of the way under a free name beside it. For a
// link it is the file the link names that goes aside, so the link stays and the fresh
// file is written through it.
bool KeepAside(const std::string& path, const char* why) {
  const std::string target = ResolveLinks(path);
  if (target.empty()) return false;
  for (int i = 0; i < 1000; ++i) {
    // Appended piece by piece: GCC 12 at -O3 warns (-Wrestrict) inside std::string about
    // "." + std::to_string(i).
    std::string aside = target + ".bad";
    if (i > 0) aside.append(".").append(std::to_string(i));
    if (RenameNoReplace(target, aside)) {
      g_warning("settings: %s %s; kept as %s", path.c_str(), why, aside.c_str());
      return true;
    }
    if (errno != EEXIST) return false;
  }
  return false;
}

// Reads a settings file's text, comments and translations kept for the write back. A
// text over kSettingsFileLimit is no settings file, as the file would not be.
bool LoadText(GKeyFile* kf, std::string_view text) {
  if (static_cast<std::int64_t>(text.size()) > kSettingsFileLimit) return false;
  // An editor's UTF-8 byte-order mark is no part of the first line.
  if (text.starts_with(kUtf8Bom)) text.remove_prefix(kUtf8Bom.size());
  return g_key_file_load_from_data(
      kf, text.data(), text.size(),
      static_cast<GKeyFileFlags>(G_KEY_FILE_KEEP_COMMENTS | G_KEY_FILE_KEEP_TRANSLATIONS),
      nullptr);
}

// The settings file's content, or an empty one when there is no file yet (a new key file
// for the caller to unref). Null when the file can be neither read nor created: then
// nothing may be written.
GKeyFile* OpenOrCreate(const std::string& path) {
  g_autoptr(GKeyFile) kf = g_key_file_new();
  std::string text;
  switch (ReadFileLimited(path, kSettingsFileLimit, &text)) {
    case ReadResult::kMissing:
      return g_steal_pointer(&kf);
    case ReadResult::kFailed:
      return nullptr;
    case ReadResult::kTooLarge:
      // Three short values never make such a file: it is kept aside like a corrupt one.
      return KeepAside(path, "is larger than 1 MiB") ? g_steal_pointer(&kf) : nullptr;
    case ReadResult::kRead:
      break;
  }
  const bool parsed = LoadText(kf, text);
  if (parsed) return g_steal_pointer(&kf);
  // Not a key file: what the user had is kept aside, never overwritten.
  // What GLib parsed before it gave up is not kept: the client starts a new file.
  if (!KeepAside(path, "is not a key file")) return nullptr;
  return g_key_file_new();
}

// The name under which `name` is stored: value names match ignoring case, as registry
// value names do, and the first match in the file is the value. `name` itself when the
// group has none.
std::string StoredName(GKeyFile* kf, std::string_view name) {
  std::string wanted(name);
  g_auto(GStrv) keys = g_key_file_get_keys(kf, kSettingsGroup, nullptr, nullptr);
  for (gchar** k = keys; k != nullptr && *k != nullptr; ++k) {
    if (g_ascii_strcasecmp(*k, wanted.c_str()) == 0) return *k;
  }
  return wanted;
}

// `name` set to `text` in the settings group, under the name it is stored under.
std::optional<std::string> TextWithValue(GKeyFile* kf, std::string_view name,
                                         std::string_view text) {
  g_key_file_set_string(kf, kSettingsGroup, StoredName(kf, name).c_str(),
                        std::string(text).c_str());
  gsize len = 0;
  g_autofree gchar* data = g_key_file_to_data(kf, &len, nullptr);
  if (data == nullptr) return std::nullopt;
  return std::string(data, len);
}

bool Save(const std::string& file_text, const std::string& path) {
  GStatBuf st;
  const unsigned mode = g_stat(path.c_str(), &st) == 0 ? (st.st_mode & 0777) : 0600;
  return ReplaceFileWhole(path, file_text, mode);
}

// The value as text, when it is one the store accepts.
bool QueryValue(GKeyFile* kf, const char* name, std::string* out) {
  g_autofree gchar* value =
      g_key_file_get_string(kf, kSettingsGroup, StoredName(kf, name).c_str(), nullptr);
  if (value == nullptr) return false;  // missing, or not valid text
  glong units = 0;
  g_autofree gunichar2* utf16 = g_utf8_to_utf16(value, -1, nullptr, &units, nullptr);
  const bool fits = utf16 != nullptr && units <= kMaxValueUnits;
  if (fits) *out = value;
  return fits;
}

bool PrepareFolder(const std::string& path) {
  return !path.empty() && g_mkdir_with_parents(FolderOf(path).c_str(), 0700) == 0;
}

}  // namespace

int ParseSettingsValue(std::string_view text) {
  const long value = ParseLongPrefix(text);
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}

bool WriteSettingsValue(const std::string& path, std::string_view name, std::string_view text) {
  if (!PrepareFolder(path)) return false;
  FolderLock lock(FolderOf(path));
  g_autoptr(GKeyFile) kf = OpenOrCreate(path);
  if (kf == nullptr) return false;
  std::optional<std::string> file_text = TextWithValue(kf, name, text);
  return file_text && Save(*file_text, path);
}

std::optional<int> ReadSettingsValue(std::string_view file_text, std::string_view name) {
  g_autoptr(GKeyFile) kf = g_key_file_new();
  std::string text;
  if (!LoadText(kf, file_text) || !QueryValue(kf, std::string(name).c_str(), &text)) {
    return std::nullopt;
  }
  return ParseSettingsValue(text);
}

std::optional<std::string> SettingsTextWithValue(std::string_view file_text,
                                                 std::string_view name, std::string_view text) {
  g_autoptr(GKeyFile) kf = g_key_file_new();
  if (!LoadText(kf, file_text)) return std::nullopt;
  return TextWithValue(kf, name, text);
}

void LoadUserSettings(ClientConfig& config) {
  const std::string& path = config.SettingsKeyPath;
  struct Entry {
    const char* name;
    int* field;
  };
  const Entry entries[] = {{"UseHotKey", &config.UseHotKey},
                           {"AlwaysTop", &config.AlwaysTop},
                           {"HotKey", &config.HotKey}};
  if (!PrepareFolder(path)) {
    g_warning("settings: the folder of %s cannot be created; settings are not kept",
              path.c_str());
    return;
  }
  std::vector<const Entry*> replace;
  {
    FolderLock lock(FolderOf(path));
    // Every write holds this lock, so no client is writing now: a temporary file that
    // is still here was left by one that died. Its own lock tells it apart all the same.
    // Only this file's: a link may lead into a folder of other files.
    const std::string target = ResolveLinks(path);
    if (!target.empty()) {
      g_autofree gchar* base = g_path_get_basename(target.c_str());
      RemoveStaleTemps(FolderOf(target), kTempTag, base);
    }
    g_autoptr(GKeyFile) kf = OpenOrCreate(path);
    if (kf == nullptr) {
      g_warning("settings: %s can be neither read nor created; settings are not kept",
                path.c_str());
      return;
    }
    for (const Entry& e : entries) {
      std::string text;
      if (QueryValue(kf, e.name, &text)) {
        *e.field = ParseSettingsValue(text);
      } else {
        replace.push_back(&e);
      }
    }
  }
  bool written = true;
  for (const Entry* e : replace) {
    written = WriteSettingsValue(path, e->name, std::to_string(*e->field)) && written;
  }
  if (!written) g_warning("settings: %s cannot be written; settings are not kept", path.c_str());
}

void WriteBackUserSettings(const ClientConfig& config) {
  const std::string& path = config.SettingsKeyPath;
  // Each value is tried whatever the one before gave.
  bool written = WriteSettingsValue(path, "AlwaysTop", std::to_string(config.AlwaysTop));
  written = WriteSettingsValue(path, "UseHotKey", std::to_string(config.UseHotKey)) && written;
  written = WriteSettingsValue(path, "HotKey", std::to_string(config.HotKey)) && written;
  if (!written) g_warning("settings: %s cannot be written; the settings are lost", path.c_str());
}

}  // namespace ardentia
