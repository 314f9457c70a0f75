// CHtmlWnd: the login window. A translucent skinned window (section MAINWND) whose hole
// over the "ie" rectangle holds the browser holder with the portal's login page; around
// it the portal buttons open their pages in the user's default browser, "min" hides the
// window into the tray and "close" asks whether to quit.
#ifndef ARDENTIA_WINDOWS_HTML_WND_H
#define ARDENTIA_WINDOWS_HTML_WND_H

#include <memory>
#include <string>

#include "browser/ie_wnd.h"
#include "windows/skin_wnd.h"

namespace ardentia {

class CHtmlWnd : public CSkinWnd {
 public:
  explicit CHtmlWnd(std::string section = "MAINWND");
  ~CHtmlWnd() override;

  // Shows or hides the window and its browser holder together.
  void ShowSkinWindow(bool show) override;
  // The base's skin, with the "choose" picture hidden.
  void LoadSkin() override;
  void OnSkinButton(SkinButtonSpec spec) override;
  // The login window is never closed by a request; "close" asks the quit question.
  void RequestClose() override {}

  // Asks `quitTip` (OK / Cancel, Cancel the default) and returns after the answer; on OK
  // hides the window and posts the exit command to the main frame. A question already
  // open is not asked twice.
  void ConfirmQuit();
  // Shows the picture named "choose" (if the skin has one) and repaints.
  void ShowChoosePicture();

  // The browser holder; null before creation.
  CIEWnd* holder() const { return holder_.get(); }
  // Where the holder sits in client coordinates; false when it is not placed.
  bool HolderRect(PixelRect& out) const;

 protected:
  bool OnCreate() override;
  void OnSize(int cx, int cy) override;
  void OnMove(int x, int y) override;

 private:
  // Puts the holder over the "ie" rectangle as it stands for the current size.
  void PlaceHolder();

  std::unique_ptr<CIEWnd> holder_;
  bool asking_ = false;
  // The page had the keyboard focus when the window was hidden (it starts with it).
  bool page_had_focus_ = true;
};

}  // namespace ardentia

#endif
