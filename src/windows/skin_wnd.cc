/*
 * Draws a translucent skinned window whose layout is fixed at its section's size and links it to
 * the shell's window events. ApplySection sets the title and fixed size, and FitWorkArea places
 * the window by the extent of its buttons and rectangles. Each paint copies a cached picture
 * layer, then draws buttons and labels over it. A left press on the window moves it, and a close
 * request becomes ClickClose.
 */
#include "windows/skin_wnd.h"

#include <cairo.h>

#include <algorithm>
#include <utility>

#include "skin/skin_document.h"

namespace ardentia {

// A single static counter, handed to every CSkinWnd's base at construction.
ButtonIdCounter CSkinWnd::ids_;

CSkinWnd::CSkinWnd(std::string section)
    : SkinWindowBase(std::move(section), Surface::kTranslucent, ids_) {}

CSkinWnd::~CSkinWnd() {
  if (pictures_ != nullptr) cairo_surface_destroy(pictures_);
}

const SkinDocument* CSkinWnd::Skin() const { return SkinDocument::Instance(); }

void CSkinWnd::ApplySection() {
  SetWindowText(spec_.title);
  SetFixedSize({spec_.width, spec_.height});
}

void CSkinWnd::FitWorkArea(const PixelRect& work_area) {
  // reach becomes the union of the non-empty button and rectangle areas: buttons at {10,10,50,30}
  // and a rectangle at {0,40,100,60} give {0,10,100,60}.
  PixelRect reach;
  auto add = [&reach](const PixelRect& r) {
    if (r.IsEmpty()) return;
    reach = reach.IsEmpty() ? r
                            : PixelRect{std::min(reach.left, r.left), std::min(reach.top, r.top),
                                        std::max(reach.right, r.right),
                                        std::max(reach.bottom, r.bottom)};
  };
  for (const auto& button : elements_.buttons) add(button->rect());
  for (const SkinRect& r : elements_.rects) add(r.rect);
  if (reach.IsEmpty()) reach = {0, 0, width_, height_};
  const PixelPoint at = PlaceOnWorkArea(work_area, {width_, height_}, reach);
  MoveWindow(at.x, at.y, width_, height_);
}

void CSkinWnd::OnSize(int cx, int cy) {
  // Whatever size the window manager reports, a sized section reports its own size (800×600 given,
  // 400×300 section: the base hears 400×300). A minimised window or an unsized section passes the
  // size through unchanged.
  const bool sized = spec_.width > 0 && spec_.height > 0;
  if (IsMinimisedSize(cx, cy) || !sized) {
    SkinWindowBase::OnSize(cx, cy);
  } else {
    SkinWindowBase::OnSize(spec_.width, spec_.height);
  }
}

void CSkinWnd::ShowSkinWindow(bool show) {
  SkinWindowBase::ShowSkinWindow(show);
  if (show) Invalidate();
}

void CSkinWnd::OnPaint(cairo_t* cr, PixelSize client) {
  // The layout is the section's size, whatever size the window manager gave the window.
  const PixelSize size{width_, height_};
  DrawPictures(cr, size, client);
  elements_.DrawButtons(cr);
  DrawLabels(cr, size);
}

void CSkinWnd::DrawPictures(cairo_t* cr, PixelSize size, PixelSize client) {
  // The layer has the window picture's device pixels, so copying it changes none.
  double sx = 1, sy = 1;
  cairo_surface_get_device_scale(cairo_get_target(cr), &sx, &sy);
  // A fractional device scale is truncated, never below 1: 1.5 gives 1.
  const int scale = std::max(static_cast<int>(sx), 1);
  // The cached layer is rebuilt only when the layout size, the scale or the images' generation
  // changes.
  if (pictures_ == nullptr || !(pictures_size_ == size) || pictures_scale_ != scale ||
      pictures_generation_ != elements_.images_generation()) {
    if (pictures_ != nullptr) cairo_surface_destroy(pictures_);
    pictures_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size.width * scale,
                                           size.height * scale);
    cairo_surface_set_device_scale(pictures_, scale, scale);
    cairo_t* layer = cairo_create(pictures_);
    elements_.DrawImagesFixed(layer, size);
    cairo_destroy(layer);
    cairo_surface_flush(pictures_);
    pictures_size_ = size;
    pictures_scale_ = scale;
    pictures_generation_ = elements_.images_generation();
  }
  // The paint starts from a transparent surface, where drawing the pictures over it and
  // copying them give the same pixels; beyond the section's size the copy is transparent.
  cairo_save(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_set_source_surface(cr, pictures_, 0, 0);
  cairo_rectangle(cr, 0, 0, client.width, client.height);
  cairo_fill(cr);
  cairo_restore(cr);
}

// The drag's result is ignored; a refused press does nothing.
void CSkinWnd::OnLButtonDown(const PointerEvent& press) { BeginMoveDrag(press); }

void CSkinWnd::OnClose() { ClickClose(); }

}  // namespace ardentia
