// Executable and shortcut housekeeping: at start the client gives its executable the
// product's own name in its folder (leaving a copy under the name it was started by) and
// puts two desktop entries on the user's desktop, one that starts the client and one
// that opens the game's official site. The switches noRename, noLink and noGWLink turn
// each of the three off.
#ifndef ARDENTIA_CONFIG_HOUSEKEEPING_H
#define ARDENTIA_CONFIG_HOUSEKEEPING_H

#include <string>
#include <string_view>

namespace ardentia {

class ClientConfig;

// Where the housekeeping acts.
struct HousekeepingPaths {
  std::string module_path;    // M, the running executable's file; empty when unknown
  std::string running_image;  // names the running program's file ("/proc/self/exe")
  std::string desktop_dir;    // the desktop folder; empty when the user has none
  std::string icon_theme_dir; // the user's hicolor icon folder
};

// The paths of this process and user: M from /proc/self/exe, the desktop folder of the
// user's folder settings (xdg-user-dirs; $HOME/Desktop when it names none; empty when it
// is set to the home folder itself, which means "no desktop folder"), and
// $XDG_DATA_HOME/icons/hicolor.
HousekeepingPaths CurrentHousekeepingPaths();

// The housekeeping acts on the running program's own file, so only the client program
// itself turns it on (from main). A test program that creates the process-wide record in
// process neither renames itself nor writes desktop entries. The client also marks its
// own executable as running (RunningExecutableLock) for the rest of its life.
void EnableExecutableHousekeeping();

// A shared lock on a program file, held while the object lives. A running client holds
// one on its own executable, so that another copy's housekeeping can tell a file that a
// running client executes and leave it in place. The lock goes with the file, not its
// name: it stays on the file when the file is renamed.
class RunningExecutableLock {
 public:
  explicit RunningExecutableLock(const std::string& path);
  ~RunningExecutableLock();
  RunningExecutableLock(const RunningExecutableLock&) = delete;
  RunningExecutableLock& operator=(const RunningExecutableLock&) = delete;
  bool held() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

// True when a running client holds its lock on the regular file `path` names.
bool IsRunningClientExecutable(const std::string& path);

// Runs the housekeeping for the process-wide record when it is enabled.
void RunHousekeeping(const ClientConfig& config);
// Runs it with the given paths, in order: the rename of M to E with the copy back to M,
// the desktop folder (created if missing), the client entry, the site entry. Every step
// fails silently and the next one is tried. A file E that a running client executes is
// neither deleted nor replaced; without M (its file cannot be told) nothing is renamed
// and no client entry is written.
void RunHousekeeping(const ClientConfig& config, const HousekeepingPaths& paths);

// E: the folder of `module_path` (up to and including its last '/') followed by `name`;
// `name` alone when the path has no '/'.
std::string ExpectedPath(std::string_view module_path, std::string_view name);

// Paths compared without regard to case (Unicode case folding; byte-wise ASCII folding
// for names that are not UTF-8).
bool SameNameIgnoringCase(std::string_view a, std::string_view b);

// A program path as one argument of a desktop entry's Exec key: in double quotes, with
// '"', '`', '$' and '\' escaped by a backslash and '%' doubled. (The key file's own
// escaping of the value comes on top when the entry is written.)
std::string QuoteExecArgument(std::string_view path);

// One desktop entry: Type=Application when `exec_path` is set, otherwise Type=Link.
struct DesktopEntry {
  std::string name;         // Name
  std::string exec_path;    // Application: the program to start (Exec, quoted)
  std::string url;          // Link: the address (URL)
  std::string icon;         // Icon; none when empty
  std::string working_dir;  // Application: Path
  std::string wm_class;     // Application: StartupWMClass
};

// The entry as key file text; empty when a value is not valid UTF-8 (a key file holds
// text only).
std::string DesktopEntryText(const DesktopEntry& entry);

// Writes the entry to `file`, executable (desktop environments launch only executable
// entries), unless a file of that name exists: an existing entry is never touched.
bool CreateShortcut(const std::string& file, const DesktopEntry& entry);

// Writes an icon picture of `size` pixels as <theme_dir>/<size>x<size>/apps/<name>.png,
// once: an existing file is kept. Returns the file's path, or empty when there is none.
std::string InstallIcon(const std::string& theme_dir, const std::string& name, int size,
                        std::string_view png);

}  // namespace ardentia

#endif
