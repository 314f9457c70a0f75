#include "windows/skin_wnd.h"

#include <algorithm>
#include <utility>

#include "skin/skin_document.h"

namespace ardentia {

ButtonIdCounter CSkinWnd::ids_;

CSkinWnd::CSkinWnd(std::string section)
    : SkinWindowBase(std::move(section), Surface::kTranslucent, ids_) {}

CSkinWnd::~CSkinWnd() = default;

const SkinDocument* CSkinWnd::Skin() const { return SkinDocument::Instance(); }

void CSkinWnd::ApplySection() {
  SetWindowText(spec_.title);
  SetFixedSize({spec_.width, spec_.height});
}

void CSkinWnd::FitWorkArea(const PixelRect& work_area) {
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

void CSkinWnd::OnPaint(cairo_t* cr, PixelSize /*client*/) {
  const PixelSize size{width_, height_};
  elements_.DrawImagesFixed(cr, size);
  elements_.DrawButtons(cr);
  DrawLabels(cr, size);
}

void CSkinWnd::OnLButtonDown(const PointerEvent& press) { BeginMoveDrag(press); }

void CSkinWnd::OnClose() { ClickClose(); }

}  // namespace ardentia
