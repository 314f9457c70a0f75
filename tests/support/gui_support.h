// Helpers for tests that run the real toolkit and the real client under Xvfb.
#ifndef ARDENTIA_TESTS_SUPPORT_GUI_SUPPORT_H
#define ARDENTIA_TESTS_SUPPORT_GUI_SUPPORT_H

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace testsupport {

// Runs the main loop until `done` holds or the deadline passes; returns `done()`.
bool SpinUntil(const std::function<bool()>& done,
               std::chrono::milliseconds deadline = std::chrono::seconds(10));
// Runs the main loop for a while.
void SpinFor(std::chrono::milliseconds period);

struct CommandResult {
  int status = -1;  // exit status, or -1 when it could not run
  std::string out;
  std::string err;
};
// Runs a program (no shell) and waits for it.
CommandResult RunCommand(const std::vector<std::string>& argv);

// A fresh temporary folder, removed with its content when the object goes.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& bytes);

// The dynamic loader the system starts this test program with (its ELF interpreter);
// empty when it has none.
std::string DynamicLoaderPath();

}  // namespace testsupport

namespace testsupport {

// A program started in the background (no shell); killed when the object goes if it
// still runs.
class Process {
 public:
  // `env` entries "NAME=value" are added to (or replace those of) the test's environment;
  // "NAME=" with `unset` semantics is written "-NAME".
  Process(const std::vector<std::string>& argv, const std::vector<std::string>& env = {},
          const std::string& cwd = "");
  ~Process();
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;

  bool started() const { return pid_ > 0; }
  int pid() const { return pid_; }
  // Waits for the exit; true with the status when it ended in time.
  bool WaitExit(std::chrono::milliseconds deadline, int* status);
  bool Running();
  void Signal(int sig);
  // Everything the program has written to stderr and stdout so far (read after exit).
  std::string Stderr() const;
  std::string Stdout() const;

 private:
  int pid_ = -1;
  bool reaped_ = false;
  int status_ = 0;
  std::string out_path_, err_path_;
};

// The ids of the windows of a class (xdotool search --class), visible or not.
std::vector<std::string> WindowsOfClass(const std::string& wm_class, bool only_visible = false);

}  // namespace testsupport

#endif
