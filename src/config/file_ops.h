// File operations the host integration builds on: every file the client writes is
// written whole or not at all (a temporary file in the same folder, then a rename), and a
// file that must not be replaced is never replaced.
#ifndef ARDENTIA_CONFIG_FILE_OPS_H
#define ARDENTIA_CONFIG_FILE_OPS_H

#include <string>
#include <string_view>

namespace ardentia {

// Replaces (or creates) `path` with `bytes` and the permission bits `mode`.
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
