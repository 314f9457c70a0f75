#include "app/startup_guard.h"

#include "base/gobject_ref.h"

#include <gio/gio.h>
#include <glib-unix.h>
#include <glib/gstdio.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>

namespace ardentia {
namespace {

using Clock = std::chrono::steady_clock;

// How long the guard waits for the session bus to answer before it says it does not; it
// asks that early enough to give its message within the deadline.
std::chrono::milliseconds BusProbeLimit(std::chrono::milliseconds deadline) {
  return std::min(std::chrono::milliseconds(3000), deadline / 4);
}

struct GuardState {
  std::mutex lock;
  bool armed = false;
  std::string program;
  StartupLimits limits;
  const char* step = "starting";
  Clock::time_point last_progress;
  int bounded_waits = 0;
  int signal = 0;  // the termination signal received during start-up; 0 none
  Clock::time_point signalled_at;
  bool beat_pending = false;
  GMainContext* context = nullptr;
  std::atomic<bool> stop{false};
  std::thread thread;
};

// Never destroyed: a heartbeat queued on the GUI thread may still run after the guard.
GuardState& State() {
  static GuardState* state = new GuardState;
  return *state;
}

// The GUI thread turned its main context (a question it waits on, for example): it is
// alive.
gboolean OnHeartbeat(gpointer) {
  GuardState& s = State();
  std::lock_guard<std::mutex> hold(s.lock);
  s.beat_pending = false;
  s.last_progress = Clock::now();
  return G_SOURCE_REMOVE;
}

// The session bus GIO would use: DBUS_SESSION_BUS_ADDRESS, else the user's runtime
// socket; empty when there is none (GIO then starts one through dbus-launch).
std::string SessionBusAddress() {
  if (const char* env = g_getenv("DBUS_SESSION_BUS_ADDRESS")) return env;
  g_autofree gchar* socket = g_build_filename(g_get_user_runtime_dir(), "bus", nullptr);
  GStatBuf st;
  if (g_stat(socket, &st) != 0 || !S_ISSOCK(st.st_mode)) return {};
  g_autofree gchar* escaped = g_dbus_address_escape_value(socket);
  return std::string("unix:path=") + escaped;
}

// True when a bus at `address` has not completed a connection within the limit. Runs the
// guard's own context while it waits.
bool BusIsSilent(const std::string& address, GMainContext* context,
                 std::chrono::milliseconds limit) {
  struct Probe {
    bool done = false;
  };
  // A probe still waiting when the limit passes is left to the process's end.
  auto* probe = new Probe;
  g_dbus_connection_new_for_address(
      address.c_str(),
      static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr,
      +[](GObject*, GAsyncResult* result, gpointer data) {
        g_autoptr(GError) error = nullptr;
        // Only the answer matters; the connection itself is dropped.
        const auto connection = GObjectRef<GDBusConnection>::Take(
            g_dbus_connection_new_for_address_finish(result, &error));
        static_cast<Probe*>(data)->done = true;
      },
      probe);
  const auto end = Clock::now() + limit;
  while (!probe->done && Clock::now() < end) {
    if (!g_main_context_iteration(context, FALSE)) g_usleep(10000);
  }
  if (!probe->done) return true;
  delete probe;
  return false;
}

[[noreturn]] void EndBySignal(const GuardState& s) {
  std::fprintf(stderr, "%s: %s during start-up, which had not finished (%s); ending.\n",
               s.program.c_str(), strsignal(s.signal), s.step);
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigaction(s.signal, &action, nullptr);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, s.signal);
  pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
  raise(s.signal);
  _exit(128 + s.signal);
}

// The start-up made no progress for the deadline: say where it stopped, and whether the
// session bus answers, then end the process. Returns when the start-up finished meanwhile.
void GiveUp(GuardState& s, std::unique_lock<std::mutex>& hold) {
  const char* step = s.step;
  const auto since = s.last_progress;
  const auto probe_limit = BusProbeLimit(s.limits.deadline);
  hold.unlock();
  std::string why;
  const std::string address = SessionBusAddress();
  if (address.empty()) {
    why = " No session bus is set (DBUS_SESSION_BUS_ADDRESS); the one GIO starts through "
          "dbus-launch may be what did not come up.";
  } else if (BusIsSilent(address, s.context, probe_limit)) {
    // The probe only shows what this process gets from the bus: a process whose own
    // GDBus is stuck (its thread blocked) cannot tell a silent bus from itself.
    why = " The session bus (" + address + ") did not answer a connection from this process "
          "either.";
  }
  hold.lock();
  if (!s.armed || s.last_progress != since) return;
  const auto seconds = std::chrono::round<std::chrono::seconds>(Clock::now() - since).count();
  std::fprintf(stderr,
               "%s: start-up stopped while %s and made no progress for %lld s; giving up.%s\n",
               s.program.c_str(), step, static_cast<long long>(seconds), why.c_str());
  _exit(1);
}

gboolean OnTick(gpointer) {
  GuardState& s = State();
  std::unique_lock<std::mutex> hold(s.lock);
  if (!s.armed) return G_SOURCE_REMOVE;
  const auto now = Clock::now();
  if (s.signal != 0 && now - s.signalled_at >= s.limits.grace) EndBySignal(s);
  if (!s.beat_pending) {
    s.beat_pending = true;
    g_idle_add_full(G_PRIORITY_HIGH, OnHeartbeat, nullptr, nullptr);
  }
  if (s.bounded_waits == 0 &&
      now - s.last_progress >= s.limits.deadline - BusProbeLimit(s.limits.deadline)) {
    GiveUp(s, hold);
  }
  return G_SOURCE_CONTINUE;
}

gboolean OnSignal(gpointer data) {
  GuardState& s = State();
  std::lock_guard<std::mutex> hold(s.lock);
  if (!s.armed) return G_SOURCE_CONTINUE;
  // A second signal does not wait for the start-up.
  if (s.signal != 0) EndBySignal(s);
  s.signal = GPOINTER_TO_INT(data);
  s.signalled_at = Clock::now();
  return G_SOURCE_CONTINUE;
}

void Attach(GSource* source, GSourceFunc callback, gpointer data, GMainContext* context) {
  g_source_set_callback(source, callback, data, nullptr);
  g_source_attach(source, context);
  g_source_unref(source);
}

}  // namespace

StartupGuard::StartupGuard(std::string program, StartupLimits limits) {
  GuardState& s = State();
  std::lock_guard<std::mutex> hold(s.lock);
  s.armed = true;
  s.program = std::move(program);
  s.limits = limits;
  s.step = "starting";
  s.last_progress = Clock::now();
  s.bounded_waits = 0;
  s.signal = 0;
  s.context = g_main_context_new();
  s.stop = false;
  // The signal handlers are in place when the constructor returns.
  for (int sig : {SIGINT, SIGTERM}) {
    Attach(g_unix_signal_source_new(sig), OnSignal, GINT_TO_POINTER(sig), s.context);
  }
  const auto tick = std::clamp(s.limits.deadline / 8, std::chrono::milliseconds(20),
                               std::chrono::milliseconds(250));
  Attach(g_timeout_source_new(static_cast<guint>(tick.count())), OnTick, nullptr, s.context);
  s.thread = std::thread([&s, context = s.context] {
    g_main_context_push_thread_default(context);
    while (!s.stop) g_main_context_iteration(context, TRUE);
    g_main_context_pop_thread_default(context);
  });
}

StartupGuard::~StartupGuard() { Finish(); }

bool StartupGuard::Finish() {
  GuardState& s = State();
  bool asked = false;
  {
    std::lock_guard<std::mutex> hold(s.lock);
    if (s.context == nullptr) return false;
    s.armed = false;
    asked = s.signal != 0;
    s.stop = true;
    g_main_context_wakeup(s.context);
  }
  s.thread.join();
  std::lock_guard<std::mutex> hold(s.lock);
  // Takes the guard's signal sources and its tick with it.
  g_main_context_unref(s.context);
  s.context = nullptr;
  return asked;
}

void StartupGuard::Step(const char* what) {
  GuardState& s = State();
  std::lock_guard<std::mutex> hold(s.lock);
  if (!s.armed) return;
  s.step = what;
  s.last_progress = Clock::now();
}

StartupGuard::BoundedWait::BoundedWait(const char* what) {
  GuardState& s = State();
  std::lock_guard<std::mutex> hold(s.lock);
  if (!s.armed) return;
  s.step = what;
  ++s.bounded_waits;
}

StartupGuard::BoundedWait::~BoundedWait() {
  GuardState& s = State();
  std::lock_guard<std::mutex> hold(s.lock);
  if (!s.armed || s.bounded_waits == 0) return;
  --s.bounded_waits;
  s.last_progress = Clock::now();
}

}  // namespace ardentia
