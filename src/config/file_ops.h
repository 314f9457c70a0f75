// File operations the host integration builds on: every file the client writes is
// written whole or not at all (a temporary file in the same folder, then a rename), and a
// file that must not be replaced is never replaced. The temporary files are named
// ".<name>.<tag>-XXXXXX" and held under an advisory lock while they exist, so that the
// ones a process left behind when it died can be told from those being written now.
#ifndef ARDENTIA_CONFIG_FILE_OPS_H
#define ARDENTIA_CONFIG_FILE_OPS_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace ardentia {

// Writes all `size` bytes to the descriptor, going on after interrupted or short writes.
bool WriteAll(int fd, const char* data, std::size_t size);

// The tags of the client's temporary files: whole-file writes and downloads.
inline constexpr char kTempTag[] = "tmp";
inline constexpr char kPartTag[] = "part";

// Creates ".<name of path>.<tag>-XXXXXX" beside `path`, open for writing (mode 0600) and
// locked (flock) for as long as the descriptor stays open; its name goes to `name`.
// Returns the descriptor, or -1. Close it only after the file was renamed or removed.
int CreateLockedTemp(const std::string& path, std::string_view tag, std::string* name);

// Removes from `dir` the temporary files with `tag` (of the file named `base` only, when
// given) that no live process holds: those left by a process that ended without
// finishing them. Nothing else is touched. Returns how many went.
int RemoveStaleTemps(const std::string& dir, std::string_view tag, std::string_view base = {});

// The file `path` names once its symbolic links are followed (a relative link is read
// from its own folder); `path` itself when it is no link. Empty for a loop of links.
std::string ResolveLinks(const std::string& path);

// Replaces (or creates) `path` with `bytes` and the permission bits `mode`: consistent
// (the old content or the new, never a mixture) and, when `durable`, on disk when it
// returns. A symbolic link is written through: the link stays and the file it names is
// replaced.
bool ReplaceFileWhole(const std::string& path, std::string_view bytes, unsigned mode,
                      bool durable = true);

// Reads a whole file of at most `limit` bytes (links followed).
enum class ReadResult { kRead, kMissing, kTooLarge, kFailed };
ReadResult ReadFileLimited(const std::string& path, std::int64_t limit, std::string* bytes);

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
