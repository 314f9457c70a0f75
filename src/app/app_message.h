// The client's private messages and the way they travel. A window that receives them is
// a MessageTarget with a numeric handle; a message posted to a handle is queued on the
// GUI thread's main context (safe from any thread) and delivered there only if the
// target still exists, so a late message never reaches a deleted window.
#ifndef ARDENTIA_APP_APP_MESSAGE_H
#define ARDENTIA_APP_APP_MESSAGE_H

#include <cstdint>

namespace ardentia {

inline constexpr unsigned kWmUser = 0x0400;

enum AppMessage : unsigned {
  kMsgTrayNotify = kWmUser + 100,      // tray icon notification; lParam: the mouse event
  kMsgUpdateReady = kWmUser + 102,     // update description downloaded; lParam: job id
  kMsgInstallerReady = kWmUser + 104,  // installer downloaded; lParam: job id
  kMsgGameName = kWmUser + 106,        // game name (sent); lParam: const char* UTF-8
  kMsgNewMessage = kWmUser + 107,      // the page has a new message (sent)
  kMsgGameReleased = kWmUser + 108,    // the retired game window can go
  kMsgCommand = 0x0111,                // a command; wParam: the command id
};

// The application-exit command: every exit request is this command posted to the main frame.
inline constexpr unsigned kIdAppExit = 57665;

using WindowHandle = std::uint64_t;  // 0 is no window

class MessageTarget {
 public:
  MessageTarget();
  virtual ~MessageTarget();
  MessageTarget(const MessageTarget&) = delete;
  MessageTarget& operator=(const MessageTarget&) = delete;

  WindowHandle handle() const { return handle_; }

  // Called on the GUI thread for each message delivered to this target.
  virtual std::intptr_t OnAppMessage(unsigned message, std::uintptr_t wparam,
                                     std::intptr_t lparam) = 0;

 private:
  WindowHandle handle_;
};

// Queues a message for the target on the GUI thread; any thread may call it. False when
// no target has that handle now.
bool PostAppMessage(WindowHandle target, unsigned message, std::uintptr_t wparam = 0,
                    std::intptr_t lparam = 0);
inline bool PostCommand(WindowHandle target, unsigned id) {
  return PostAppMessage(target, kMsgCommand, id, 0);
}

// Delivers a message at once, on the calling (GUI) thread; 0 when the target is gone.
std::intptr_t SendAppMessage(WindowHandle target, unsigned message, std::uintptr_t wparam = 0,
                             std::intptr_t lparam = 0);

}  // namespace ardentia

#endif
