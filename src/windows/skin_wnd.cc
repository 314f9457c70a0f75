#include "windows/skin_wnd.h"

#include <utility>

#include "skin/skin_document.h"

namespace ardentia {

ButtonIdCounter CSkinWnd::ids_;

CSkinWnd::CSkinWnd(std::string section)
    : SkinWindowBase(std::move(section), Surface::kTranslucent, ids_) {}

CSkinWnd::~CSkinWnd() = default;

const SkinDocument* CSkinWnd::Skin() const { return SkinDocument::Instance(); }

void CSkinWnd::ApplySection() { SetWindowText(spec_.title); }

void CSkinWnd::ShowSkinWindow(bool show) {
  SkinWindowBase::ShowSkinWindow(show);
  if (show) Invalidate();
}

void CSkinWnd::OnPaint(cairo_t* cr, PixelSize client) {
  elements_.DrawImagesFixed(cr, client);
  elements_.DrawButtons(cr);
  DrawLabels(cr, client);
}

void CSkinWnd::OnLButtonDown(const PointerEvent& press) { BeginMoveDrag(press); }

void CSkinWnd::OnClose() { ClickClose(); }

}  // namespace ardentia
