// CGameWnd: the game window. A title-band skinned window (section GAMEWND) whose client
// area below the band is the game's browser view. It is resized by its edges and
// corners, moved by a press anywhere else, maximised and restored by its buttons or a
// double click on the band, reloaded with F5, and closed by sending its browser to the
// marker page, after which the main frame retires and deletes it.
#ifndef ARDENTIA_WINDOWS_GAME_WND_H
#define ARDENTIA_WINDOWS_GAME_WND_H

#include <memory>
#include <optional>
#include <string>

#include <glib-object.h>

#include "browser/ie_view.h"
#include "windows/skin_wnd2.h"

namespace ardentia {

class CGameWnd : public CSkinWnd2 {
 public:
  // The hot-key identifiers the window acts on (nothing registers them on this desktop).
  static constexpr int kHotKeyReload = 132;
  static constexpr int kHotKeyHide = 133;

  explicit CGameWnd(std::string section = "GAMEWND");
  ~CGameWnd() override;

  // The view whose web process the game view joins when it is created (the login
  // page's): entering a game then starts no process. Without one, or once that view is
  // gone, the game view starts a web process of its own.
  void ShareWebProcessWith(CIEView& view);

  // As the base's; the window is shown with its view.
  void ShowSkinWindow(bool show) override;

  void OnSkinButton(SkinButtonSpec spec) override;
  // Sends the browser to the marker page and nothing else: the window stays until the
  // main frame deletes it once the marker has loaded.
  void RequestClose() override;

  // Puts the window into the state `maximized` names, swapping "max" and "restore".
  void ApplyMaximizedState();
  bool maximized = false;

  // The zone the pointer was last found in over the window itself.
  HitZone hit_zone() const { return hit_zone_; }
  // The game view, created on first use: a window that is never shown or navigated
  // costs no browser.
  CIEView& view();
  bool view_created() const { return view_->widget() != nullptr; }
  // Where the view was last placed, client coordinates.
  PixelRect view_rect() const { return view_rect_; }

  // The reload of the "refresh" button: the user-information request's game page when
  // there is a start parameter, else the browser's own refresh.
  void Reload();
  // The hot keys 132 (reload) and 133 (hide); others are ignored.
  void OnHotKey(int id);

  std::intptr_t OnAppMessage(unsigned message, std::uintptr_t wparam,
                             std::intptr_t lparam) override;

 protected:
  bool OnCreate() override;
  void OnSize(int cx, int cy) override;
  void OnMouseMove(const PointerEvent& move) override;
  void OnLButtonDown(const PointerEvent& press) override;
  void OnLButtonDblClk(const PointerEvent& press) override;
  bool PreTranslateKeyDown(const KeyEvent& key) override;

 private:
  void PlaceView();

  std::unique_ptr<CIEView> view_ = std::make_unique<CIEView>();
  GWeakRef process_peer_;
  PixelRect view_rect_{0, 0, 1, 1};
  HitZone hit_zone_ = kHitNone;
  // A press outside the resize zones, until it turns into a move or is released.
  std::optional<PointerEvent> pending_move_;
  // Lets a late cache-clearing callback see that the window is gone.
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace ardentia

#endif
