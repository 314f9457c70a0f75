// StartupGuard: watches the client's start-up from a thread of its own until the message
// loop runs. Before the loop exists nothing on the GUI thread answers a signal, and the
// GUI thread may be blocked for good (GTK and dconf wait in a session-bus call that never
// returns when the bus does not answer). So during start-up:
// - SIGINT or SIGTERM asks for the exit; the client then exits in order as soon as its
//   start-up is done, and is ended by the signal when that does not happen within the
//   grace period;
// - a GUI thread that makes no progress for the deadline (it neither reports a step nor
//   turns its main context) is given up: stderr says where it stopped and whether the
//   session bus answered a connection from this process, and the process ends with
//   status 1. A step that waits with a time limit of its own (the portal's
//   user-information request) does not count.
#ifndef ARDENTIA_APP_STARTUP_GUARD_H
#define ARDENTIA_APP_STARTUP_GUARD_H

#include <chrono>
#include <string>

namespace ardentia {

struct StartupLimits {
  // Without progress for this long the start-up is given up. Generous: a start-up takes a
  // few seconds on a loaded machine.
  std::chrono::milliseconds deadline{30000};
  // After a termination signal the start-up has this long to finish before the signal
  // ends the process.
  std::chrono::milliseconds grace{5000};
};

class StartupGuard {
 public:
  // Arms the guard; `program` names the client in its messages.
  explicit StartupGuard(std::string program, StartupLimits limits = {});
  // Stands down, as Finish does.
  ~StartupGuard();
  StartupGuard(const StartupGuard&) = delete;
  StartupGuard& operator=(const StartupGuard&) = delete;

  // The message loop is about to run: the guard stands down. True when an exit was asked
  // for by a signal during start-up.
  bool Finish();

  // What the start-up does now (a text that lives as long as the process), for the
  // message; reporting a step is progress. Nothing happens when no guard is armed.
  static void Step(const char* what);

  // A step that waits with a time limit of its own: its time does not count.
  class BoundedWait {
   public:
    explicit BoundedWait(const char* what);
    ~BoundedWait();
    BoundedWait(const BoundedWait&) = delete;
    BoundedWait& operator=(const BoundedWait&) = delete;
  };
};

}  // namespace ardentia

#endif
