// What the browser views need from the windows around them: the main frame's switch
// between the login and the game window, the login window's few operations, and which
// windows are the current and the retired game window. The main frame implements it and
// publishes itself with SetBrowserHost; without a host no view is the game view, there is
// no login window, and the operations have nobody to reach.
#ifndef ARDENTIA_BROWSER_BROWSER_HOST_H
#define ARDENTIA_BROWSER_BROWSER_HOST_H

#include <string>

#include "app/app_message.h"

typedef struct _GtkWidget GtkWidget;

namespace ardentia {

// A game window as the views see it: its top-level widget (a view inside it is the game
// view) and its message handle (it receives WM_USER+106 and WM_USER+107).
struct GameWindowRef {
  GtkWidget* window = nullptr;
  WindowHandle handle = 0;
  bool exists() const { return window != nullptr || handle != 0; }
};

// Every operation is called on the GUI thread from inside a view's event handler; none of
// them may destroy the calling view before returning (a view is released through the
// posted WM_USER+108 instead).
class BrowserHost {
 public:
  virtual ~BrowserHost() = default;

  // The main frame.
  virtual void SwitchToGame(const std::string& url) = 0;
  virtual void ReturnToLogin() = 0;
  // The frame's handle; it receives WM_USER+108 when the retired game window can go.
  virtual WindowHandle MainFrameHandle() const = 0;

  // The login window: whether it exists, its ShowSkinWindow, its quit question (which
  // returns after the user's answer) and its "choose" picture.
  virtual bool LoginWindowExists() const = 0;
  virtual void ShowLoginWindow(bool show) = 0;
  virtual void ConfirmQuit() = 0;
  virtual void ShowChoosePicture() = 0;

  // The current game window and the retired one; an empty ref when there is none.
  virtual GameWindowRef GameWindow() const = 0;
  virtual GameWindowRef RetiredGameWindow() const = 0;
};

// Publishes the host (null withdraws it). Set on the GUI thread.
void SetBrowserHost(BrowserHost* host);
BrowserHost* GetBrowserHost();

// The game window when there is one, else the retired one: the window a view's game
// belongs to, and the one the page's messages go to.
GameWindowRef ActiveGameWindow(const BrowserHost* host);

}  // namespace ardentia

#endif
