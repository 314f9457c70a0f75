// The real client against a misbehaving portal: its update description comes from a
// loopback server on the port the update-test client's deployment names (47863), and its
// user-information reply from one on the demo portal's port (47800), which answer with
// what a hostile or broken portal might send. Per case it reports how long
// the client's main loop stopped answering (the window manager's ping, _NET_WM_PING),
// the client process's peak memory (VmHWM), the most that stood on disk in the download
// cache and in the description's scratch copy, whether the transfer ended, how long an
// exit asked for with SIGTERM took, and what was left on disk afterwards.
//
//   hostile-portal-bench [--client PROGRAM] [CASE...]
//     cases: plain (a 4 KiB description, for comparison), huge (200 MB description),
//            huge-exit (exit while it is handled),
//            endless (endless chunked description), trickle (one byte every 5 s),
//            exit-download (exit 2 s into a download, five times),
//            userinfo (a 300 MB user-information reply to a client tied to a player)
//
// Run it on a display with a window manager, in a private network namespace:
//   unshare -n sh -c 'ip link set lo up &&
//     tests/support/with-x.sh -- dbus-run-session build/bench/hostile-portal-bench'
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <dirent.h>
#include <glib.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "net/loopback_server.h"
#include "support/gui_support.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using testsupport::LoopbackServer;
using testsupport::Process;
using testsupport::TempDir;

constexpr int kPortalPort = 47863;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// Answers how long the program's main loop left the window manager's ping unanswered.
class PingProbe {
 public:
  explicit PingProbe(int pid) : pid_(pid) {
    thread_ = std::thread([this] { Run(); });
  }
  ~PingProbe() {
    stop_ = true;
    thread_.join();
  }
  // The longest a ping sent from `since` on waited for its answer (or is still waiting),
  // in seconds; -1 when the program's window was never found.
  double LongestWait(Clock::time_point since = Clock::time_point::min()) {
    std::lock_guard<std::mutex> hold(lock_);
    if (!found_) return -1;
    double longest = 0;
    for (const Ping& p : answered_) {
      if (p.sent >= since) longest = std::max(longest, p.waited);
    }
    for (const auto& [serial, sent] : outstanding_) {
      if (sent >= since) longest = std::max(longest, Seconds(Clock::now() - sent));
    }
    return longest;
  }

 private:
  static Window FindByPid(Display* dpy, Window w, Atom pid_atom, int pid) {
    Atom type;
    int format;
    unsigned long n, after;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(dpy, w, pid_atom, 0, 1, False, XA_CARDINAL, &type, &format, &n, &after,
                           &data) == Success &&
        data != nullptr) {
      const long value = n == 1 ? *reinterpret_cast<long*>(data) : -1;
      XFree(data);
      if (value == pid) return w;
    }
    Window root, parent, *children = nullptr;
    unsigned count = 0;
    Window found = 0;
    if (XQueryTree(dpy, w, &root, &parent, &children, &count)) {
      for (unsigned i = 0; i < count && found == 0; ++i)
        found = FindByPid(dpy, children[i], pid_atom, pid);
      if (children != nullptr) XFree(children);
    }
    return found;
  }

  void Run() {
    Display* dpy = XOpenDisplay(nullptr);
    if (dpy == nullptr) return;
    const Window root = DefaultRootWindow(dpy);
    const Atom pid_atom = XInternAtom(dpy, "_NET_WM_PID", False);
    const Atom protocols = XInternAtom(dpy, "WM_PROTOCOLS", False);
    const Atom ping = XInternAtom(dpy, "_NET_WM_PING", False);
    XSelectInput(dpy, root, SubstructureNotifyMask);
    Window target = 0;
    long serial = 0x40000000;
    auto next_ping = Clock::now();
    while (!stop_) {
      if (target == 0) {
        target = FindByPid(dpy, root, pid_atom, pid_);
        if (target == 0) {
          std::this_thread::sleep_for(50ms);
          continue;
        }
        std::lock_guard<std::mutex> hold(lock_);
        found_ = true;
      }
      if (Clock::now() >= next_ping) {
        XEvent ev{};
        ev.xclient.type = ClientMessage;
        ev.xclient.window = target;
        ev.xclient.message_type = protocols;
        ev.xclient.format = 32;
        ev.xclient.data.l[0] = static_cast<long>(ping);
        ev.xclient.data.l[1] = ++serial;
        ev.xclient.data.l[2] = static_cast<long>(target);
        {
          std::lock_guard<std::mutex> hold(lock_);
          outstanding_[serial] = Clock::now();
        }
        XSendEvent(dpy, target, False, NoEventMask, &ev);
        XFlush(dpy);
        next_ping = Clock::now() + 50ms;
      }
      while (XPending(dpy) > 0) {
        XEvent ev;
        XNextEvent(dpy, &ev);
        if (ev.type == ClientMessage && ev.xclient.message_type == protocols &&
            static_cast<Atom>(ev.xclient.data.l[0]) == ping) {
          std::lock_guard<std::mutex> hold(lock_);
          auto it = outstanding_.find(ev.xclient.data.l[1]);
          if (it != outstanding_.end()) {
            answered_.push_back({it->second, Seconds(Clock::now() - it->second)});
            outstanding_.erase(it);
          }
        }
      }
      std::this_thread::sleep_for(5ms);
    }
    XCloseDisplay(dpy);
  }

  const int pid_;
  std::atomic<bool> stop_{false};
  std::mutex lock_;
  struct Ping {
    Clock::time_point sent;
    double waited;
  };
  bool found_ = false;
  std::vector<Ping> answered_;
  std::map<long, Clock::time_point> outstanding_;
  std::thread thread_;
};

long PeakRssKiB(int pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  }
  return -1;
}

// Bytes of the regular files below `dir`, hidden ones included.
long long TreeBytes(const std::string& dir) {
  long long total = 0;
  DIR* d = opendir(dir.c_str());
  if (d == nullptr) return 0;
  while (dirent* e = readdir(d)) {
    const std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    const std::string path = dir + "/" + name;
    struct stat st;
    if (lstat(path.c_str(), &st) != 0) continue;
    if (S_ISDIR(st.st_mode)) total += TreeBytes(path);
    if (S_ISREG(st.st_mode)) total += st.st_size;
  }
  closedir(d);
  return total;
}

long long FileBytes(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 ? st.st_size : 0;
}

// The shared bytes of a description `size` bytes long: a well-formed document that offers
// no update, padded with a comment.
GBytes* HugeDescription(std::size_t size) {
  const std::string head =
      "<?xml version=\"1.0\"?><CLIENTUPDATE><CLIENT version=\"1.0.0.1\" url=\"\"/><!--";
  const std::string tail = "--></CLIENTUPDATE>";
  auto* data = static_cast<char*>(g_malloc(size));
  memset(data, ' ', size);
  memcpy(data, head.data(), head.size());
  memcpy(data + size - tail.size(), tail.data(), tail.size());
  return g_bytes_new_take(data, size);
}

struct Run {
  std::string client;
  TempDir dir;
  std::string program;
  std::string cache;
  std::string downloads;  // the client's download cache (beside it: the browser's)
  std::unique_ptr<Process> process;

  // `name`: the client file's name (a start parameter rides in it).
  explicit Run(const std::string& client_path, const std::string& name = "ArdentiaClient")
      : client(client_path) {
    program = dir / name;
    testsupport::RunCommand({"cp", client, program});
    cache = dir / "cache";
    downloads = cache + "/Velmora/BrightfoldArdentia/downloads";
  }
  void Start() {
    process = std::make_unique<Process>(
        std::vector<std::string>{program},
        std::vector<std::string>{"XDG_CACHE_HOME=" + cache, "XDG_CONFIG_HOME=" + (dir / "config"),
                                 "XDG_DATA_HOME=" + (dir / "data")});
  }
  // SIGTERM, then the time to the process's end (seconds; -1 after 60 s).
  double Exit() {
    const auto asked = Clock::now();
    process->Signal(SIGTERM);
    int status = 0;
    if (!process->WaitExit(60s, &status)) return -1;
    return Seconds(Clock::now() - asked);
  }
  std::string scratch() const { return dir / "config.xml"; }
};

void Report(const char* name, const std::string& text) {
  std::printf("%-14s %s\n", name, text.c_str());
  std::fflush(stdout);
}

// The portal of one case, serving `reply` as the update description; null (reported)
// when the port is taken.
std::unique_ptr<LoopbackServer> Portal(const char* name, LoopbackServer::Reply reply) {
  auto portal = std::make_unique<LoopbackServer>(kPortalPort);
  if (!portal->listening()) {
    Report(name, "port " + std::to_string(kPortalPort) + " taken");
    return nullptr;
  }
  portal->Serve("/client/update.xml", std::move(reply));
  return portal;
}

// A reply that sends `piece` every `delay`, for ever.
LoopbackServer::Reply Stream(std::string piece, std::chrono::milliseconds delay) {
  LoopbackServer::Reply reply;
  reply.pieces = {std::move(piece)};
  reply.piece_delay = delay;
  reply.repeat = true;
  return reply;
}

std::string Mib(long long bytes) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.1f MiB", static_cast<double>(bytes) / (1024.0 * 1024.0));
  return buf;
}

// Watches a run until `until` holds or `limit` passes, noting the largest cache and
// scratch copy seen.
struct Watch {
  long long cache_max = 0;
  long long scratch_max = 0;
  void Until(Run& run, const std::function<bool()>& until, Clock::duration limit) {
    const auto end = Clock::now() + limit;
    while (Clock::now() < end && !until()) {
      cache_max = std::max(cache_max, TreeBytes(run.downloads));
      scratch_max = std::max(scratch_max, FileBytes(run.scratch()));
      std::this_thread::sleep_for(20ms);
    }
  }
};

// A description of `size` bytes: how the client handles it, or (`exit_while_handled`) how
// long an exit takes 0.3 s after it arrived.
void Description(const std::string& client, const char* name, std::size_t size,
                 bool exit_while_handled) {
  LoopbackServer::Reply reply;
  reply.shared = HugeDescription(size);
  const auto portal = Portal(name, std::move(reply));
  if (!portal) return;
  Run run(client);
  const auto started = Clock::now();
  run.Start();
  PingProbe probe(run.process->pid());
  Watch watch;
  watch.Until(
      run, [&] { return portal->FinishedCount() > 0; }, 60s);
  const auto served_at = Clock::now();
  const double served = Seconds(served_at - started);
  char line[512];
  if (exit_while_handled) {
    std::this_thread::sleep_for(300ms);
    const double exit = run.Exit();
    std::snprintf(line, sizeof line,
                  "reply over after %.1f s; exit 0.3 s later took %.2f s; left: downloads %s, "
                  "config.xml %s",
                  served, exit, Mib(TreeBytes(run.downloads)).c_str(),
                  Mib(FileBytes(run.scratch())).c_str());
    return Report(name, line);
  }
  // Settled: the client has had time to handle the description.
  watch.Until(
      run, [] { return false; }, 20s);
  const long peak = PeakRssKiB(run.process->pid());
  const double stall = probe.LongestWait(served_at);
  const double exit = run.Exit();
  std::snprintf(line, sizeof line,
                "reply over after %.1f s; longest unanswered ping after it %.2f s; peak RSS %s; "
                "most on disk: downloads %s, config.xml %s; exit %.2f s; left: downloads %s",
                served, stall, Mib(peak * 1024LL).c_str(), Mib(watch.cache_max).c_str(),
                Mib(watch.scratch_max).c_str(), exit, Mib(TreeBytes(run.downloads)).c_str());
  Report(name, line);
}

void Endless(const std::string& client) {
  const auto portal = Portal("endless", Stream(std::string(64 * 1024, 'x'), 0ms));
  if (!portal) return;
  Run run(client);
  const auto started = Clock::now();
  run.Start();
  PingProbe probe(run.process->pid());
  Watch watch;
  watch.Until(
      run, [&] { return portal->FinishedCount() > 0; }, 20s);
  const bool ended = portal->FinishedCount() > 0;
  const auto at = Clock::now();
  watch.Until(
      run, [] { return false; }, 2s);
  const long peak = PeakRssKiB(run.process->pid());
  const double exit = run.Exit();
  char line[512];
  std::snprintf(line, sizeof line,
                "%s after %.1f s; most in the downloads %s; peak RSS %s; longest unanswered "
                "ping %.2f s; exit %.2f s; left: downloads %s",
                ended ? "transfer ended" : "still running", Seconds(at - started),
                Mib(watch.cache_max).c_str(), Mib(peak * 1024LL).c_str(), probe.LongestWait(), exit,
                Mib(TreeBytes(run.downloads)).c_str());
  Report("endless", line);
}

void Trickle(const std::string& client) {
  const auto portal = Portal("trickle", Stream("<", 5000ms));
  if (!portal) return;
  Run run(client);
  const auto started = Clock::now();
  run.Start();
  Watch watch;
  watch.Until(
      run, [&] { return portal->FinishedCount() > 0; }, 90s);
  const bool ended = portal->FinishedCount() > 0;
  const double at = Seconds(Clock::now() - started);
  const double exit = run.Exit();
  char line[256];
  std::snprintf(line, sizeof line, "%s after %.1f s; exit %.2f s; left: downloads %s",
                ended ? "transfer ended" : "still running", at, exit,
                Mib(TreeBytes(run.downloads)).c_str());
  Report("trickle", line);
}

void ExitDuringDownload(const std::string& client) {
  std::vector<double> times;
  for (int i = 0; i < 5; ++i) {
    const auto portal = Portal("exit-download", Stream("<CLIENTUPDATE>", 500ms));
    if (!portal) return;
    Run run(client);
    run.Start();
    Watch watch;
    watch.Until(
        run, [&] { return portal->RequestCount("/client/update.xml") > 0; }, 60s);
    std::this_thread::sleep_for(2s);
    times.push_back(run.Exit());
  }
  std::sort(times.begin(), times.end());
  char line[256];
  std::snprintf(line, sizeof line, "exit took %.2f s median (%.2f-%.2f, 5 runs)", times[2],
                times.front(), times.back());
  Report("exit-download", line);
}

// A client tied to a player (start parameter u82731) whose user-information reply is
// 300 MB: how long until its first window shows, and its peak memory.
void UserInfo(const std::string& client) {
  // The deployment's userInfoUrl and homeUrl: the demo portal's port.
  LoopbackServer portal(47800);
  if (!portal.listening()) return Report("userinfo", "port 47800 taken");
  LoopbackServer::Reply reply;
  reply.shared = HugeDescription(300u * 1024 * 1024);
  portal.Serve("/api/userinfo", std::move(reply));
  Run run(client, "ArdentiaClient_u82731.run");
  const auto started = Clock::now();
  run.Start();
  const std::string pid = std::to_string(run.process->pid());
  double shown = -1;
  while (Clock::now() - started < 120s) {
    const auto r = testsupport::RunCommand({"xdotool", "search", "--onlyvisible", "--pid", pid});
    if (r.status == 0 && !r.out.empty()) {
      shown = Seconds(Clock::now() - started);
      break;
    }
    std::this_thread::sleep_for(100ms);
  }
  const long peak = PeakRssKiB(run.process->pid());
  const double exit = run.Exit();
  char line[256];
  std::snprintf(line, sizeof line,
                "user information asked %d time(s); first window after %.1f s; peak RSS %s; "
                "exit %.2f s",
                portal.RequestCount("/api/userinfo"), shown, Mib(peak * 1024LL).c_str(), exit);
  Report("userinfo", line);
}

}  // namespace

int main(int argc, char** argv) {
  std::string client = std::string(ARDENTIA_BINARY_DIR) + "/tests/net/client_update_test";
  std::vector<std::string> cases;
  for (int i = 1; i < argc; ++i) {
    if (std::string(argv[i]) == "--client" && i + 1 < argc) {
      client = argv[++i];
    } else {
      cases.push_back(argv[i]);
    }
  }
  if (cases.empty()) {
    cases = {"plain", "huge", "huge-exit", "endless", "trickle", "exit-download", "userinfo"};
  }
  signal(SIGPIPE, SIG_IGN);
  // A ping may reach a window the client has just destroyed (while it exits): such an
  // error is no reason to end the bench.
  XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
  for (const std::string& c : cases) {
    if (c == "plain")
      Description(client, "plain", 4096, false);
    else if (c == "huge")
      Description(client, "huge", 200u * 1024 * 1024, false);
    else if (c == "huge-exit")
      Description(client, "huge-exit", 200u * 1024 * 1024, true);
    else if (c == "endless")
      Endless(client);
    else if (c == "trickle")
      Trickle(client);
    else if (c == "userinfo")
      UserInfo(client);
    else if (c == "exit-download")
      ExitDuringDownload(client);
    else
      std::fprintf(stderr, "unknown case %s\n", c.c_str());
  }
  return 0;
}
