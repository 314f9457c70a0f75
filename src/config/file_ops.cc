#include "config/file_ops.h"

#include <errno.h>
#include <fcntl.h>
#include <glib.h>
#include <glib/gstdio.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>

namespace ardentia {
namespace {

// Writes a temporary file beside `path` through `fill`, with the permission bits `mode`,
// flushed to disk; returns its name, or empty (nothing left behind) on failure.
std::string WriteTemporary(const std::string& path, unsigned mode,
                           const std::function<bool(int)>& fill) {
  g_autofree gchar* dir = g_path_get_dirname(path.c_str());
  g_autofree gchar* base = g_path_get_basename(path.c_str());
  std::string name = std::string(dir) + "/." + base + ".XXXXXX";
  int fd = g_mkstemp_full(name.data(), O_RDWR | O_CLOEXEC, 0600);
  if (fd < 0) return {};
  bool ok = fill(fd) && fchmod(fd, static_cast<mode_t>(mode)) == 0 && fsync(fd) == 0;
  ok = close(fd) == 0 && ok;
  if (!ok) {
    g_unlink(name.c_str());
    return {};
  }
  return name;
}

}  // namespace

bool WriteAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    ssize_t n = write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

bool ReplaceFileWhole(const std::string& path, std::string_view bytes, unsigned mode) {
  g_autoptr(GError) error = nullptr;
  if (!g_file_set_contents_full(
          path.c_str(), bytes.data(), static_cast<gssize>(bytes.size()),
          static_cast<GFileSetContentsFlags>(G_FILE_SET_CONTENTS_CONSISTENT |
                                             G_FILE_SET_CONTENTS_DURABLE),
          static_cast<int>(mode), &error)) {
    g_debug("%s not written: %s", path.c_str(), error->message);
    return false;
  }
  // GLib creates the file through the process's umask; the bits asked for are the ones
  // kept (a settings file keeps the mode it had).
  if (g_chmod(path.c_str(), static_cast<int>(mode)) != 0) {
    g_debug("%s keeps the umask's permission bits", path.c_str());
  }
  return true;
}

bool CreateFileWhole(const std::string& path, std::string_view bytes, unsigned mode) {
  if (PathExists(path)) return false;
  std::string temp = WriteTemporary(
      path, mode, [&](int fd) { return WriteAll(fd, bytes.data(), bytes.size()); });
  if (temp.empty()) return false;
  if (!RenameNoReplace(temp, path)) {
    g_unlink(temp.c_str());
    return false;
  }
  return true;
}

bool RenameNoReplace(const std::string& from, const std::string& to) {
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
    return true;
  }
  if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return false;
  // File systems without the flag: a hard link fails on an existing name as well.
  if (link(from.c_str(), to.c_str()) != 0) return false;
  g_unlink(from.c_str());
  return true;
}

bool CopyFileWhole(const std::string& from, const std::string& to) {
  int in = g_open(from.c_str(), O_RDONLY | O_CLOEXEC, 0);
  if (in < 0) return false;
  struct stat st;
  if (fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(in);
    return false;
  }
  std::string temp = WriteTemporary(to, st.st_mode & 0777, [in](int out) {
    char buffer[64 * 1024];
    for (;;) {
      ssize_t n = read(in, buffer, sizeof buffer);
      if (n == 0) return true;
      if (n < 0) {
        if (errno == EINTR) continue;
        return false;
      }
      if (!WriteAll(out, buffer, static_cast<size_t>(n))) return false;
    }
  });
  close(in);
  if (temp.empty()) return false;
  if (g_rename(temp.c_str(), to.c_str()) != 0) {
    g_unlink(temp.c_str());
    return false;
  }
  return true;
}

bool SameFile(const std::string& a, const std::string& b) {
  GStatBuf sa, sb;
  if (g_stat(a.c_str(), &sa) != 0 || g_stat(b.c_str(), &sb) != 0) return false;
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

bool PathExists(const std::string& path) {
  GStatBuf st;
  return g_lstat(path.c_str(), &st) == 0;
}

}  // namespace ardentia
