#include "windows/skin_window_base.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <utility>
#include <vector>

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
  if (!CreateShell(owner, ex_style, style, surface_)) return false;
  // The window's own children (its browser) exist now.
  ApplyFocusOrder();
  return true;
}

void SkinWindowBase::ApplyFocusOrder() {
  GtkWidget* layer = this->layer();
  if (layer == nullptr) return;
  // Tab goes along the buttons from left to right (top to bottom where two share a
  // column; document order where they share a place, as "max" and "restore" do), then
  // into the window's other children: the page.
  std::vector<const CSkinButton*> buttons;
  for (const auto& b : elements_.buttons) {
    if (b->widget() != nullptr) buttons.push_back(b.get());
  }
  std::stable_sort(buttons.begin(), buttons.end(), [](const CSkinButton* a, const CSkinButton* b) {
    return a->rect().left != b->rect().left ? a->rect().left < b->rect().left
                                            : a->rect().top < b->rect().top;
  });
  GList* chain = nullptr;
  for (const CSkinButton* b : buttons) chain = g_list_prepend(chain, b->widget());
  GList* children = gtk_container_get_children(GTK_CONTAINER(layer));
  for (GList* c = children; c != nullptr; c = c->next) {
    if (g_list_find(chain, c->data) == nullptr) chain = g_list_prepend(chain, c->data);
  }
  g_list_free(children);
  chain = g_list_reverse(chain);
  // Deprecated in favour of a focus handler of the container's own; the layer is a plain
  // GtkFixed, and the chain is what it needs.
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  gtk_container_set_focus_chain(GTK_CONTAINER(layer), chain);
  G_GNUC_END_IGNORE_DEPRECATIONS
  g_list_free(chain);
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
  ApplyFocusOrder();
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
