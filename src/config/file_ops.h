// File operations the host integration builds on: every file the client writes is
// written whole or not at all (a temporary file in the same folder, then a rename), and a
// file that must not be replaced is never replaced.
#ifndef ARDENTIA_CONFIG_FILE_OPS_H
#define ARDENTIA_CONFIG_FILE_OPS_H

#include <cstddef>
#include <string>
#include <string_view>

namespace ardentia {

// Writes all `size` bytes to the descriptor, going on after interrupted or short writes.
bool WriteAll(int fd, const char* data, std::size_t size);

// Replaces (or creates) `path` with `bytes` and the permission bits `mode`: consistent
// (the old content or the new, never a mixture) and durable (on disk when it returns).
bool ReplaceFileWhole(const std::string& path, std::string_view bytes, unsigned mode);

// Creates `path` with `bytes` and `mode` only when no file of that name exists (a
// dangling symbolic link counts as one); an existing file is never touched.
bool CreateFileWhole(const std::string& path, std::string_view bytes, unsigned mode);

// Renames `from` to `to` unless `to` exists.
bool RenameNoReplace(const std::string& from, const std::string& to);

// Copies the regular file `from` over `to`, written whole, with the permission bits of
// `from`.
bool CopyFileWhole(const std::string& from, const std::string& to);

// True when both paths name the same file (device and inode, links followed).
bool SameFile(const std::string& a, const std::string& b);

// True when something (a file, folder or link, even a dangling one) has the name `path`.
bool PathExists(const std::string& path);

}  // namespace ardentia

#endif
