// CMainFrame: the client's controller. Its own window is never shown; it owns the
// visible windows and receives the client's private messages.
#ifndef ARDENTIA_APP_MAIN_FRAME_H
#define ARDENTIA_APP_MAIN_FRAME_H

#include <string>

#include "app/app_message.h"
#include "app/tray_icon.h"
#include "app/tray_menu.h"

typedef struct _GtkWidget GtkWidget;

namespace ardentia {

class CMainFrame : public MessageTarget {
 public:
  CMainFrame();
  ~CMainFrame() override;

  void SetStartValues(std::string start_parameter, std::string launch_argument);
  const std::string& start_parameter() const { return start_parameter_; }
  const std::string& launch_argument() const { return launch_argument_; }

  // Creates the invisible frame window: realised, never mapped, with the WM_CLASS named
  // by `imClass`. False when the window could not be created.
  bool Create();

  std::intptr_t OnAppMessage(unsigned message, std::uintptr_t wparam,
                             std::intptr_t lparam) override;

  GtkWidget* widget() const { return window_; }

  // Brings back the window the user works in: the game window in game mode, else the
  // login window, restored and raised. The tray's click and its "显示主界面" lead here.
  virtual void ShowCurrentWindow();

  const CTrayIcon& tray_icon() const { return tray_icon_; }
  const CTrayMenu& tray_menu() const { return tray_menu_; }

 private:
  // The frame's creation: everything it owns, in order.
  bool OnCreate();
  // The exit command: closes the frame, which ends the message loop.
  void OnAppExit();
  // The tray icon's notification; lparam is the mouse message.
  std::intptr_t OnTrayNotify(std::intptr_t mouse_message);
  // The command chosen in the tray menu (0: dismissed).
  void OnTrayMenuCommand(unsigned command);

  std::string start_parameter_;
  std::string launch_argument_;
  GtkWidget* window_ = nullptr;
  CTrayMenu tray_menu_;
  CTrayIcon tray_icon_;
};

// The process-wide main frame, published during its creation; null before.
CMainFrame* MainFrame();

}  // namespace ardentia

#endif
