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
#include "base/gobject_ref.h"
#include "browser/browser_host.h"

typedef struct _GtkWidget GtkWidget;

namespace ardentia {

class CDownloadThread;
class CGameWnd;
class CHtmlWnd;
class CUpdateCheck;
class SkinDocument;
class SkinWindowBase;

class CMainFrame : public MessageTarget, public BrowserHost {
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

  GtkWidget* widget() const { return window_.get(); }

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

  // Hides the login window, opens the game window (a fresh one after a game was left)
  // centred, at `url` maximised when there is one, and shows it.
  void SwitchToGame(const std::string& url) override;
  // The game window's browser reached the marker: the game window is retired (deleted on
  // WM_USER+108) and the refreshed login window comes back, or, when the client was
  // started for one game, the client exits.
  void ReturnToLogin() override;
  WindowHandle MainFrameHandle() const override { return handle(); }
  bool LoginWindowExists() const override;
  void ShowLoginWindow(bool show) override;
  void ConfirmQuit() override;
  void ShowChoosePicture() override;
  GameWindowRef GameWindow() const override;
  GameWindowRef RetiredGameWindow() const override;

  CHtmlWnd* login_window() const { return login_window_.get(); }
  CGameWnd* game_window() const { return game_window_.get(); }
  CGameWnd* retired_game_window() const { return retired_game_window_.get(); }
  bool game_mode() const { return game_mode_ != 0; }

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
  // Starts the game plug-in's installer when the plug-in is not registered.
  void CheckPlugin();
  // A game window for the section "GAMEWND", created hidden.
  std::unique_ptr<CGameWnd> NewGameWindow(std::uint32_t ex_style);

  std::string start_parameter_;
  std::string launch_argument_;
  GObjectRef<GtkWidget> window_;
  CTrayMenu tray_menu_;
  CTrayIcon tray_icon_;
  std::unique_ptr<CDownloadThread> download_worker_;
  std::unique_ptr<CUpdateCheck> update_check_;
  SkinDocument* skin_document_ = nullptr;
  std::unique_ptr<CHtmlWnd> login_window_;
  std::unique_ptr<CGameWnd> game_window_;
  std::unique_ptr<CGameWnd> retired_game_window_;
  std::int32_t game_mode_ = 0;
};

// The process-wide main frame, published during its creation; null before.
CMainFrame* MainFrame();

// Hides `window` into the tray while a tray shows the client's icon; without one the
// window is minimised instead, so that the task bar still leads back to it.
void HideToTray(SkinWindowBase& window);

}  // namespace ardentia

#endif
