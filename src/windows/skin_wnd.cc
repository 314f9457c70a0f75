#include "windows/skin_wnd.h"

#include <cairo.h>

#include <utility>

#include "skin/skin_document.h"

namespace ardentia {

ButtonIdCounter CSkinWnd::ids_;

CSkinWnd::CSkinWnd(std::string section)
    : SkinWindowBase(std::move(section), Surface::kTranslucent, ids_) {}

CSkinWnd::~CSkinWnd() {
  if (pictures_ != nullptr) cairo_surface_destroy(pictures_);
}

const SkinDocument* CSkinWnd::Skin() const { return SkinDocument::Instance(); }

void CSkinWnd::ApplySection() { SetWindowText(spec_.title); }

void CSkinWnd::ShowSkinWindow(bool show) {
  SkinWindowBase::ShowSkinWindow(show);
  if (show) Invalidate();
}

void CSkinWnd::OnPaint(cairo_t* cr, PixelSize client) {
  DrawPictures(cr, client);
  elements_.DrawButtons(cr);
  DrawLabels(cr, client);
}

void CSkinWnd::DrawPictures(cairo_t* cr, PixelSize client) {
  if (pictures_ == nullptr || !(pictures_size_ == client) ||
      pictures_generation_ != elements_.images_generation()) {
    if (pictures_ != nullptr) cairo_surface_destroy(pictures_);
    pictures_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, client.width, client.height);
    cairo_t* layer = cairo_create(pictures_);
    elements_.DrawImagesFixed(layer, client);
    cairo_destroy(layer);
    cairo_surface_flush(pictures_);
    pictures_size_ = client;
    pictures_generation_ = elements_.images_generation();
  }
  // The paint starts from a transparent surface, where drawing the pictures over it and
  // copying them give the same pixels.
  cairo_save(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_set_source_surface(cr, pictures_, 0, 0);
  cairo_rectangle(cr, 0, 0, client.width, client.height);
  cairo_fill(cr);
  cairo_restore(cr);
}

void CSkinWnd::OnLButtonDown(const PointerEvent& press) { BeginMoveDrag(press); }

void CSkinWnd::OnClose() { ClickClose(); }

}  // namespace ardentia
