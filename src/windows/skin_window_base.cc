#include "windows/skin_window_base.h"

#include <utility>

#include "config/resources.h"
#include "skin/skin_document.h"
#include "skin/skin_text.h"

namespace ardentia {

SkinWindowBase::SkinWindowBase(std::string section, Surface surface, ButtonIdCounter& ids)
    : section_(std::move(section)), surface_(surface), button_ids_(ids) {}

SkinWindowBase::~SkinWindowBase() {
  // The buttons' boxes go before the window that holds them.
  elements_.Clear();
  DestroyShell();
}

bool SkinWindowBase::Create(GtkWindow* owner, std::uint32_t ex_style, std::uint32_t style) {
  return CreateShell(owner, ex_style, style, surface_);
}

bool SkinWindowBase::OnCreate() {
  SetWindowIcon(kIconId);
  LoadSkin();
  return true;
}

void SkinWindowBase::ShowSkinWindow(bool show) {
  ShowWindow(SkinShowCommand(show, minimized_));
  if (show) SetForegroundWindow();
}

void SkinWindowBase::LoadSkin() {
  const SkinDocument* document = Skin();
  if (document == nullptr) return;
  spec_ = SkinWindowSpec{};
  spec_.name = section_;
  document->ReadWindowSpec(spec_);
  width_ = spec_.width;
  height_ = spec_.height;
  ApplySection();
  const PixelRect work = WorkArea();
  const PixelPoint at = centred_ ? CentredPosition(work, {width_, height_}) : PixelPoint{};
  MoveWindow(at.x, at.y, width_, height_);
  elements_.Load(*document, section_, this, &tooltip_, button_ids_);
  if (centred_ && !work.IsEmpty() && (width_ > work.Width() || height_ > work.Height())) {
    FitWorkArea(work);
  }
}

void SkinWindowBase::DrawSkinText(cairo_t* cr, std::string_view text, SkinColour colour,
                                  const SkinFont& font, const LayoutRect& rect) {
  ardentia::DrawSkinText(cr, text, colour, font, rect);
}

void SkinWindowBase::DrawLabels(cairo_t* cr, PixelSize client) {
  const SkinDocument* document = Skin();
  if (document == nullptr) return;
  elements_.DrawLabels(cr, client, *document,
                       [this](cairo_t* c, std::string_view text, SkinColour colour,
                              const SkinFont& font, const LayoutRect& rect) {
                         DrawSkinText(c, text, colour, font, rect);
                       });
}

void SkinWindowBase::ClickClose() {
  if (CSkinButton* close = FindButton("close")) close->PostClick();
}

void SkinWindowBase::OnSize(int cx, int cy) {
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

void SkinWindowBase::OnCommand(int id) {
  if (!IsButtonCommand(id)) return;
  const CSkinButton* button = elements_.FindButtonById(id);
  if (button == nullptr) return;
  OnSkinButton(button->spec());
}

}  // namespace ardentia
