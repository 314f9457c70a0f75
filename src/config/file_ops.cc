#include "config/file_ops.h"

#include <errno.h>
#include <fcntl.h>
#include <glib.h>
#include <glib/gstdio.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>

namespace ardentia {
namespace {

// ".<base>.<tag>-" followed by the six letters or digits mkstemp puts there; any base
// when `base` is empty.
bool IsTempName(std::string_view name, std::string_view tag, std::string_view base) {
  const std::string infix = "." + std::string(tag) + "-";
  constexpr size_t kRandom = 6;
  if (name.size() < 2 + infix.size() + kRandom || name.front() != '.') return false;
  const size_t base_size = name.size() - 1 - infix.size() - kRandom;
  if (!base.empty() && name.substr(1, base_size) != base) return false;
  if (name.substr(name.size() - kRandom - infix.size(), infix.size()) != infix) return false;
  for (char c : name.substr(name.size() - kRandom)) {
    if (!g_ascii_isalnum(c)) return false;
  }
  return true;
}

bool SameInode(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Writes a locked temporary file beside `path` through `fill`, with the permission bits
// `mode`, flushed to disk unless `durable` is false. Returns its descriptor, the lock
// still held, and its name; -1 with nothing left behind on failure.
int WriteTemporary(const std::string& path, unsigned mode, const std::function<bool(int)>& fill,
                   std::string* name, bool durable = true) {
  const int fd = CreateLockedTemp(path, kTempTag, name);
  if (fd < 0) return -1;
  if (fill(fd) && fchmod(fd, static_cast<mode_t>(mode)) == 0 && (!durable || fsync(fd) == 0)) {
    return fd;
  }
  g_unlink(name->c_str());
  close(fd);
  return -1;
}

// Releases a temporary file once `placed` says whether it went to its final name; one
// that did not is removed first. The lock is held up to here, so no clean-up takes the
// file for a stale one while it is being renamed.
bool Finish(int fd, const std::string& temp, bool placed) {
  if (!placed) g_unlink(temp.c_str());
  close(fd);
  return placed;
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

int CreateLockedTemp(const std::string& path, std::string_view tag, std::string* name) {
  g_autofree gchar* dir = g_path_get_dirname(path.c_str());
  g_autofree gchar* base = g_path_get_basename(path.c_str());
  for (int attempt = 0; attempt < 8; ++attempt) {
    std::string temp = std::string(dir) + "/." + base + "." + std::string(tag) + "-XXXXXX";
    const int fd = g_mkstemp_full(temp.data(), O_RDWR | O_CLOEXEC, 0600);
    if (fd < 0) return -1;
    int locked;
    while ((locked = flock(fd, LOCK_EX)) != 0 && errno == EINTR) {
    }
    // A file system without locks: the file is used unlocked, and no clean-up can take
    // it for a stale one either (it cannot lock it).
    const bool lockless = locked != 0 && (errno == ENOLCK || errno == EOPNOTSUPP);
    // A clean-up that looked at the file between its creation and the lock took it for
    // a stale one and removed it: the name is no longer this file, so try another.
    struct stat held, named;
    const bool ours =
        fstat(fd, &held) == 0 && lstat(temp.c_str(), &named) == 0 && SameInode(held, named);
    if (ours && (locked == 0 || lockless)) {
      *name = std::move(temp);
      return fd;
    }
    if (ours) g_unlink(temp.c_str());
    close(fd);
  }
  return -1;
}

int RemoveStaleTemps(const std::string& dir, std::string_view tag, std::string_view base) {
  g_autoptr(GDir) d = g_dir_open(dir.c_str(), 0, nullptr);
  if (d == nullptr) return 0;
  int removed = 0;
  while (const char* entry = g_dir_read_name(d)) {
    if (!IsTempName(entry, tag, base)) continue;
    const std::string path = dir + "/" + entry;
    const int fd = g_open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0);
    if (fd < 0) continue;
    // The lock is free only when no live process holds the file: its writer is gone.
    struct stat held, named;
    if (fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && flock(fd, LOCK_EX | LOCK_NB) == 0 &&
        lstat(path.c_str(), &named) == 0 && SameInode(held, named) && g_unlink(path.c_str()) == 0) {
      g_debug("removed %s, left behind by an earlier run", path.c_str());
      ++removed;
    }
    close(fd);
  }
  return removed;
}

std::string ResolveLinks(const std::string& path) {
  // As many hops as the kernel itself follows.
  constexpr int kMaxHops = 40;
  std::string current = path;
  for (int hop = 0; hop < kMaxHops; ++hop) {
    g_autofree gchar* target = g_file_read_link(current.c_str(), nullptr);
    if (target == nullptr) return current;
    if (g_path_is_absolute(target)) {
      current = target;
    } else {
      g_autofree gchar* dir = g_path_get_dirname(current.c_str());
      g_autofree gchar* joined = g_build_filename(dir, target, nullptr);
      current = joined;
    }
  }
  return {};
}

bool ReplaceFileWhole(const std::string& path, std::string_view bytes, unsigned mode,
                      bool durable) {
  // Through a link: the link stays (a dotfile manager keeps the file elsewhere), the file
  // it names is replaced, in its own folder.
  const std::string target = ResolveLinks(path);
  if (target.empty()) {
    g_debug("%s not written: a loop of links", path.c_str());
    return false;
  }
  std::string temp;
  const int fd = WriteTemporary(
      target, mode, [&](int out) { return WriteAll(out, bytes.data(), bytes.size()); }, &temp,
      durable);
  if (fd < 0) {
    g_debug("%s not written: %s", path.c_str(), g_strerror(errno));
    return false;
  }
  return Finish(fd, temp, g_rename(temp.c_str(), target.c_str()) == 0);
}

ReadResult ReadFileLimited(const std::string& path, std::int64_t limit, std::string* bytes) {
  const int fd = g_open(path.c_str(), O_RDONLY | O_CLOEXEC, 0);
  if (fd < 0) return errno == ENOENT ? ReadResult::kMissing : ReadResult::kFailed;
  ReadResult result = ReadResult::kFailed;
  struct stat st;
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
    if (st.st_size > limit) {
      result = ReadResult::kTooLarge;
    } else {
      std::string out;
      char buffer[64 * 1024];
      for (;;) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) break;
        if (n == 0) {
          result = ReadResult::kRead;
          break;
        }
        out.append(buffer, static_cast<size_t>(n));
        // The file grew after it was measured.
        if (static_cast<std::int64_t>(out.size()) > limit) {
          result = ReadResult::kTooLarge;
          break;
        }
      }
      if (result == ReadResult::kRead) *bytes = std::move(out);
    }
  }
  close(fd);
  return result;
}

bool CreateFileWhole(const std::string& path, std::string_view bytes, unsigned mode) {
  if (PathExists(path)) return false;
  std::string temp;
  const int fd = WriteTemporary(
      path, mode, [&](int out) { return WriteAll(out, bytes.data(), bytes.size()); }, &temp);
  if (fd < 0) return false;
  return Finish(fd, temp, RenameNoReplace(temp, path));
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
  std::string temp;
  const int fd = WriteTemporary(
      to, st.st_mode & 0777,
      [in](int out) {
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
      },
      &temp);
  close(in);
  if (fd < 0) return false;
  return Finish(fd, temp, g_rename(temp.c_str(), to.c_str()) == 0);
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
