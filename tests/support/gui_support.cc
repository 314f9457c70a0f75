/*
 * Helpers for GUI tests: spinning the main loop, running programs synchronously or in the
 * background, temporary folders and files, the ELF interpreter path, and window lookup. SpinUntil
 * and Process::WaitExit both poll while turning the default GLib main context, so the test's own
 * windows keep handling events. RunCommand runs a program to completion through g_spawn_sync.
 * Process forks a child whose stdout and stderr go to per-process files in the temp folder; Stdout
 * and Stderr read those files back, and the destructor deletes them.
 */
#include "support/gui_support.h"

#include <glib.h>
#include <glib/gstdio.h>
#include <gio/gio.h>

#include <link.h>

#include <stdexcept>

namespace testsupport {

bool SpinUntil(const std::function<bool()>& done, std::chrono::milliseconds deadline) {
  const auto end = std::chrono::steady_clock::now() + deadline;
  while (!done()) {
    // At the deadline done() is asked once more, so a condition met during the last iteration
    // still counts.
    if (std::chrono::steady_clock::now() >= end) return done();
    // Waits for the next event or up to 10 ms.
    if (!g_main_context_iteration(nullptr, FALSE)) g_usleep(10000);
  }
  return true;
}

void SpinFor(std::chrono::milliseconds period) {
  // A condition that never holds makes the loop run for the whole period.
  SpinUntil([] { return false; }, period);
}

CommandResult RunCommand(const std::vector<std::string>& argv) {
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  CommandResult r;
  gchar* out = nullptr;
  gchar* err = nullptr;
  gint wait_status = 0;
  // The program is found on PATH and inherits the working folder and environment. If spawning
  // fails, status keeps -1.
  if (g_spawn_sync(nullptr, args.data(), nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr, &out,
                   &err, &wait_status, nullptr)) {
    // A death by signal maps to 128 plus the signal number, as shells report it: SIGKILL (9) gives
    // 137.
    r.status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : 128 + WTERMSIG(wait_status);
  }
  // Output pointers stay null when spawning failed, and then both texts are empty.
  r.out = out != nullptr ? out : "";
  r.err = err != nullptr ? err : "";
  g_free(out);
  g_free(err);
  return r;
}

TempDir::TempDir() {
  // g_dir_make_tmp fills the XXXXXX with unique characters. It throws on failure, so path_ is
  // never empty on a built object.
  gchar* p = g_dir_make_tmp("ardentia-test-XXXXXX", nullptr);
  if (p == nullptr) throw std::runtime_error("cannot make a temporary folder");
  path_ = p;
  g_free(p);
}

// The exit status of rm is ignored.
TempDir::~TempDir() { RunCommand({"rm", "-rf", path_}); }

std::string ReadFile(const std::string& path) {
  gchar* text = nullptr;
  gsize len = 0;
  // An unreadable file yields the same empty string as an empty file.
  if (!g_file_get_contents(path.c_str(), &text, &len, nullptr)) return {};
  std::string s(text, len);
  g_free(text);
  return s;
}

void WriteFile(const std::string& path, const std::string& bytes) {
  if (!g_file_set_contents(path.c_str(), bytes.data(), static_cast<gssize>(bytes.size()),
                           nullptr)) {
    throw std::runtime_error("cannot write " + path);
  }
}

// Returning 1 stops the walk after the first object. Its PT_INTERP segment, at the load base plus
// its virtual address, holds the loader path as a C string.
std::string DynamicLoaderPath() {
  std::string path;
  // The first object is the program itself.
  dl_iterate_phdr(
      +[](dl_phdr_info* info, size_t, void* out) {
        for (int i = 0; i < info->dlpi_phnum; ++i) {
          if (info->dlpi_phdr[i].p_type == PT_INTERP) {
            *static_cast<std::string*>(out) =
                reinterpret_cast<const char*>(info->dlpi_addr + info->dlpi_phdr[i].p_vaddr);
          }
        }
        return 1;
      },
      &path);
  return path;
}

}  // namespace testsupport

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <sstream>

extern char** environ;

namespace testsupport {

Process::Process(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                 const std::string& cwd) {
  // The process id plus a counter give each Process its own capture file names within the
  // temporary folder.
  static int counter = 0;
  std::string base = std::string(g_get_tmp_dir()) + "/ardentia-proc-" +
                     std::to_string(getpid()) + "-" + std::to_string(counter++);
  out_path_ = base + ".out";
  err_path_ = base + ".err";
  std::vector<std::string> envs;
  for (char** e = environ; *e != nullptr; ++e) envs.emplace_back(*e);
  // "-NAME" removes every entry that starts with "NAME=". "NAME=value" removes the old entries
  // first and then appends the new one, so a name never appears twice.
  for (const std::string& add : env) {
    bool unset = !add.empty() && add[0] == '-';
    std::string name = unset ? add.substr(1) : add.substr(0, add.find('='));
    std::erase_if(envs, [&](const std::string& s) { return s.rfind(name + "=", 0) == 0; });
    if (!unset) envs.push_back(add);
  }
  // If fork fails, pid_ stays -1 and started() reports false.
  pid_t pid = fork();
  if (pid == 0) {
    int out = open(out_path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int err = open(err_path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(out, 1);
    dup2(err, 2);
    // In the child, codes 126 (chdir failed) and 127 (exec failed) follow the shell's conventions.
    // execve does not search PATH, so argv[0] must be a path.
    if (!cwd.empty() && chdir(cwd.c_str()) != 0) _exit(126);
    std::vector<char*> a, e;
    for (const auto& s : argv) a.push_back(const_cast<char*>(s.c_str()));
    a.push_back(nullptr);
    for (const auto& s : envs) e.push_back(const_cast<char*>(s.c_str()));
    e.push_back(nullptr);
    execve(a[0], a.data(), e.data());
    _exit(127);
  }
  pid_ = pid;
}

// An unreaped child is killed and waited for before the capture files are deleted.
Process::~Process() {
  if (pid_ > 0 && !reaped_) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  unlink(out_path_.c_str());
  unlink(err_path_.c_str());
}

// Polls every 10 ms without blocking. The status is cached once reaped, so later calls return at
// once with the same value.
bool Process::WaitExit(std::chrono::milliseconds deadline, int* status) {
  const auto end = std::chrono::steady_clock::now() + deadline;
  while (!reaped_) {
    int st = 0;
    pid_t r = waitpid(pid_, &st, WNOHANG);
    if (r == pid_) {
      reaped_ = true;
      status_ = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
      break;
    }
    if (std::chrono::steady_clock::now() >= end) return false;
    // Keep the test's own main loop turning while we wait.
    g_main_context_iteration(nullptr, FALSE);
    usleep(10000);
  }
  if (status != nullptr) *status = status_;
  return true;
}

// A zero deadline makes exactly one non-blocking check, which also reaps a child that has just
// exited.
bool Process::Running() {
  int st = 0;
  return !WaitExit(std::chrono::milliseconds(0), &st);
}

void Process::Signal(int sig) {
  // Nothing is sent after reaping, because the process id may then belong to another process.
  if (pid_ > 0 && !reaped_) kill(pid_, sig);
}

std::string Process::Stderr() const { return ReadFile(err_path_); }
std::string Process::Stdout() const { return ReadFile(out_path_); }

std::vector<std::string> WindowsOfClass(const std::string& wm_class, bool only_visible) {
  std::vector<std::string> args = {"xdotool", "search"};
  if (only_visible) args.push_back("--onlyvisible");
  // Anchoring the pattern with ^ and $ makes xdotool match the class exactly rather than any class
  // containing it.
  args.insert(args.end(), {"--class", "^" + wm_class + "$"});
  CommandResult r = RunCommand(args);
  std::vector<std::string> ids;
  std::istringstream lines(r.out);
  // Each non-empty output line is one window id. An xdotool failure gives an empty list.
  for (std::string line; std::getline(lines, line);)
    if (!line.empty()) ids.push_back(line);
  return ids;
}

}  // namespace testsupport
