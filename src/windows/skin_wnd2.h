// CSkinWnd2: the skinned window with a title band. Unlike CSkinWnd it is opaque: it
// fills its background with the section's `bgcolor`, stretches its pictures with the
// window (nine-grid where they have margins), can draw a logo and the section's title in
// a band of `titleHeight` pixels at the top, and is moved only by that band, only while
// dragging is enabled. Its text is the client title. The window manager keeps it at
// least as large as its section and fills the work area when it is maximised. Child
// widgets (a browser view) go into its layer with PlaceChild.
#ifndef ARDENTIA_WINDOWS_SKIN_WND2_H
#define ARDENTIA_WINDOWS_SKIN_WND2_H

#include <string>

#include "windows/skin_window_base.h"

namespace ardentia {

class CSkinWnd2 : public SkinWindowBase {
 public:
  explicit CSkinWnd2(std::string section);
  ~CSkinWnd2() override;

  // The skinned-window operations this base changes.

  // Nothing here; derived windows decide by the button record's `name`.
  void OnSkinButton(SkinButtonSpec spec) override;
  // Clicks "close" (posted); nothing without such a button. The window manager's close
  // request comes here.
  void RequestClose() override;

  // Whether the title band moves the window (true from construction).
  bool drag_enabled() const { return drag_enabled_; }
  void set_drag_enabled(bool enabled) { drag_enabled_ = enabled; }

 protected:
  // Background fill, pictures (stretch placement), buttons, the title band, labels.
  void OnPaint(cairo_t* cr, PixelSize client) override;
  // A press within the title band moves the window while dragging is enabled.
  void OnLButtonDown(const PointerEvent& press) override;
  void OnClose() override { RequestClose(); }

  // The skin document the main frame has published; none before it has.
  const SkinDocument* Skin() const override;
  // The window text is the client title, and the window cannot be made smaller than
  // its section.
  void ApplySection() override;
  // The window and its minimum are cut to the work area, and it is centred there: on a
  // small screen it can still be seen whole, restored as well as maximised.
  void FitWorkArea(const PixelRect& work_area) override;

  bool drag_enabled_ = true;

 private:
  void DrawTitleBand(cairo_t* cr, PixelSize client);

  // This base's own counter, apart from CSkinWnd's.
  static ButtonIdCounter ids_;
};

}  // namespace ardentia

#endif
