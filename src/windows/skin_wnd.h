// CSkinWnd: the translucent skinned window. Its whole look comes from one window section
// of the skin document: it takes the section's size, centres itself on the work area,
// makes one skin button per BTN, and paints pictures, buttons and labels into one
// ARGB32 picture that becomes the window's pixels, alpha and all. Where the skin is
// transparent the desktop shows through (with a compositor), or the window's shape is
// cut away (without one). A press outside the buttons moves the window; a button's click
// calls OnSkinButton with a copy of its record; a close request clicks "close". The
// window keeps its section's size: its layout never follows another size a window
// manager gives it, and on a work area too small for it, it is placed so that its
// buttons and its page stay on the screen.
#ifndef ARDENTIA_WINDOWS_SKIN_WND_H
#define ARDENTIA_WINDOWS_SKIN_WND_H

#include <string>

#include "windows/skin_window_base.h"

namespace ardentia {

class CSkinWnd : public SkinWindowBase {
 public:
  // Nothing happens until Create.
  explicit CSkinWnd(std::string section);
  ~CSkinWnd() override;

  // The skinned-window operations this base changes.

  // As the common base's, and paints the window once it is shown.
  void ShowSkinWindow(bool show) override;
  void OnSkinButton(SkinButtonSpec spec) override = 0;
  void RequestClose() override = 0;

 protected:
  // Pictures (fixed placement), buttons, labels, in that order, at the window's own
  // size; no background.
  void OnPaint(cairo_t* cr, PixelSize client) override;
  // Whatever size the window manager reports, the window's size stays the section's:
  // the buttons keep their places on the background's art.
  void OnSize(int cx, int cy) override;
  // A press outside the buttons moves the window.
  void OnLButtonDown(const PointerEvent& press) override;
  // Clicks "close" (posted); nothing without such a button.
  void OnClose() override;

  // The process-wide skin document, read on first use.
  const SkinDocument* Skin() const override;
  // The window text is the section's title; the window manager keeps the window at the
  // section's size.
  void ApplySection() override;
  // The section's buttons and rectangles (the page) centred on the work area
  // (PlaceOnWorkArea).
  void FitWorkArea(const PixelRect& work_area) override;

 private:
  // The pictures as fixed placement puts them for the section's `size`, copied into `cr`
  // over the whole `client` area. They are drawn (the background stretched) into a
  // picture of their own only when the size, the scale or the pictures have changed since
  // the last paint; every paint copies that.
  void DrawPictures(cairo_t* cr, PixelSize size, PixelSize client);

  // One counter for every window of this base in the process.
  static ButtonIdCounter ids_;

  cairo_surface_t* pictures_ = nullptr;  // owned
  PixelSize pictures_size_;
  int pictures_scale_ = 1;
  unsigned pictures_generation_ = 0;
};

}  // namespace ardentia

#endif
