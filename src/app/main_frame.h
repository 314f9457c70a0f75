// CMainFrame: the client's controller. Its own window is never shown; it owns the
// visible windows and receives the client's private messages.
#ifndef ARDENTIA_APP_MAIN_FRAME_H
#define ARDENTIA_APP_MAIN_FRAME_H

#include <cstdint>
#include <memory>
#include <string>

#include "app/app_message.h"
#include "app/tray_icon.h"
#include "app/tray_menu.h"

typedef struct _GtkWidget GtkWidget;

namespace ardentia {

class CDownloadThread;
class CUpdateCheck;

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
  // The game page for the start parameter from the portal's user-information service
  // (flag 0 at start-up, 1 for a refresh); the launch argument when there is no start
  // parameter. Blocks the GUI thread for the request (at most 30 s).
  std::string GetUserInfo(std::int32_t flag) const;

  // Hides the visible windows the frame owns (the update's installer start).
  void HideWindows();

  CDownloadThread* download_worker() const { return download_worker_.get(); }

 private:
  // The frame's creation: everything it owns, in order.
  bool OnCreate();
  // The exit command: closes the frame, which ends the message loop.
  void OnAppExit();
  // The tray icon's notification; lparam is the mouse message.
  std::intptr_t OnTrayNotify(std::intptr_t mouse_message);
  // The command chosen in the tray menu (0: dismissed).
  void OnTrayMenuCommand(unsigned command);
  // Stops the download worker, waits at most 3000 ms for its thread, then cancels what
  // still runs and joins it, so the thread never outlives the worker object.
  void StopDownloadWorker();

  std::string start_parameter_;
  std::string launch_argument_;
  GtkWidget* window_ = nullptr;
  CTrayMenu tray_menu_;
  CTrayIcon tray_icon_;
  std::unique_ptr<CDownloadThread> download_worker_;
  std::unique_ptr<CUpdateCheck> update_check_;
};

// The process-wide main frame, published during its creation; null before.
CMainFrame* MainFrame();

}  // namespace ardentia

#endif
