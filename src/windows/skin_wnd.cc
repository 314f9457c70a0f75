#include "windows/skin_wnd.h"

#include <utility>

#include "config/resources.h"
#include "skin/skin_document.h"
#include "skin/skin_text.h"

namespace ardentia {

ButtonIdCounter CSkinWnd::ids_;

CSkinWnd::CSkinWnd(std::string section) : section_(std::move(section)) {}

CSkinWnd::~CSkinWnd() {
  // The buttons' boxes go before the window that holds them.
  elements_.Clear();
  DestroyShell();
}

bool CSkinWnd::Create(GtkWindow* owner, std::uint32_t ex_style, std::uint32_t style) {
  return CreateShell(owner, ex_style, style, Surface::kTranslucent);
}

bool CSkinWnd::OnCreate() {
  SetWindowIcon(kIconId);
  LoadSkin();
  return true;
}

void CSkinWnd::LoadSkin() {
  const SkinDocument* document = SkinDocument::Instance();
  spec_ = SkinWindowSpec{};
  spec_.name = section_;
  document->ReadWindowSpec(spec_);
  width_ = spec_.width;
  height_ = spec_.height;
  SetWindowText(spec_.title);
  const PixelPoint at = centred_ ? CentredPosition(WorkArea(), {width_, height_}) : PixelPoint{};
  MoveWindow(at.x, at.y, width_, height_);
  elements_.Load(*document, section_, this, &tooltip_, ids_);
}

void CSkinWnd::ShowSkinWindow(bool show) {
  ShowWindow(SkinShowCommand(show, minimized_));
  if (!show) return;
  SetForegroundWindow();
  Invalidate();
}

void CSkinWnd::DrawSkinText(cairo_t* cr, std::string_view text, SkinColour colour,
                            const SkinFont& font, const LayoutRect& rect) {
  ardentia::DrawSkinText(cr, text, colour, font, rect);
}

void CSkinWnd::OnPaint(cairo_t* cr, PixelSize client) {
  elements_.DrawImagesFixed(cr, client);
  elements_.DrawButtons(cr);
  elements_.DrawLabels(cr, client, *SkinDocument::Instance(),
                       [this](cairo_t* c, std::string_view text, SkinColour colour,
                              const SkinFont& font, const LayoutRect& rect) {
                         DrawSkinText(c, text, colour, font, rect);
                       });
}

void CSkinWnd::OnSize(int cx, int cy) {
  if (IsMinimisedSize(cx, cy)) {
    minimized_ = true;
    return;
  }
  width_ = cx;
  height_ = cy;
  elements_.RelayoutButtons({cx, cy});
  minimized_ = false;
  Invalidate();
}

void CSkinWnd::OnLButtonDown(const PointerEvent& press) { BeginMoveDrag(press); }

void CSkinWnd::OnClose() {
  if (CSkinButton* close = FindButton("close")) close->PostClick();
}

void CSkinWnd::OnCommand(int id) {
  if (!IsButtonCommand(id)) return;
  const CSkinButton* button = elements_.FindButtonById(id);
  if (button == nullptr) return;
  OnSkinButton(button->spec());
}

}  // namespace ardentia
