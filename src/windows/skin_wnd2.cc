#include "windows/skin_wnd2.h"

#include <cairo.h>

#include <utility>

#include "config/client_config.h"
#include "skin/png_decode.h"
#include "skin/skin_document.h"

namespace ardentia {
namespace {

// The logo file decoded by gdk-pixbuf (any format it reads) into a premultiplied ARGB32
// surface, or an opaque RGB24 one; null when the file is missing or no picture.
cairo_surface_t* LoadLogo(const std::string& path) {
  if (path.empty()) return nullptr;
  const auto pixbuf =
      GObjectRef<GdkPixbuf>::Take(gdk_pixbuf_new_from_file(path.c_str(), nullptr));
  return SurfaceFromPixbuf(pixbuf.get());
}

}  // namespace

ButtonIdCounter CSkinWnd2::ids_;

CSkinWnd2::CSkinWnd2(std::string section)
    : SkinWindowBase(std::move(section), Surface::kOpaque, ids_) {}

CSkinWnd2::~CSkinWnd2() = default;

const SkinDocument* CSkinWnd2::Skin() const { return SkinDocument::Existing(); }

void CSkinWnd2::ApplySection() {
  SetWindowText(ClientConfig::GetClientTitle());
  SetMinimumSize({spec_.width, spec_.height});
}

void CSkinWnd2::FitWorkArea(const PixelRect& work_area) {
  const PixelSize size = FitToWorkArea({width_, height_}, work_area);
  SetMinimumSize(size);
  const PixelPoint at = CentredPosition(work_area, size);
  MoveWindow(at.x, at.y, size.width, size.height);
}

void CSkinWnd2::OnSkinButton(SkinButtonSpec /*spec*/) {}

void CSkinWnd2::RequestClose() { ClickClose(); }

void CSkinWnd2::OnPaint(cairo_t* cr, PixelSize client) {
  const SkinColour bg = spec_.bgcolor;
  cairo_set_source_rgb(cr, ColourRed(bg) / 255.0, ColourGreen(bg) / 255.0,
                       ColourBlue(bg) / 255.0);
  cairo_paint(cr);
  elements_.DrawImagesStretched(cr, client);
  elements_.DrawButtons(cr);
  DrawTitleBand(cr, client);
  DrawLabels(cr, client);
}

void CSkinWnd2::DrawTitleBand(cairo_t* cr, PixelSize /*client*/) {
  SkinDocument* document = SkinDocument::Existing();
  if (spec_.logo == 0 || document == nullptr) return;
  // The logo file is read on every paint, so a logo replaced on disk shows at once.
  cairo_surface_t* logo = LoadLogo(document->LogoPath());
  PixelSize logo_size;
  if (logo != nullptr) {
    logo_size = {cairo_image_surface_get_width(logo), cairo_image_surface_get_height(logo)};
  }
  const TitleBandPlacement band = PlaceTitleBand(spec_.titleHeight, logo_size);
  if (logo != nullptr) {
    cairo_save(cr);
    cairo_rectangle(cr, band.logo_x, band.logo_y, logo_size.width, logo_size.height);
    cairo_clip(cr);
    cairo_set_source_surface(cr, logo, band.logo_x, band.logo_y);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
    cairo_paint(cr);
    cairo_restore(cr);
    cairo_surface_destroy(logo);
  }
  if (spec_.font.empty() || spec_.title.empty()) return;
  SkinFont font;
  font.name = spec_.font;
  if (!document->FindFont(font)) return;
  // The caption's rectangle keeps the window's whole width: the text is cut at the
  // window's right edge.
  DrawSkinText(cr, spec_.title, spec_.color, font,
               {band.caption_x, 0.0, static_cast<double>(width_),
                static_cast<double>(spec_.titleHeight)});
}

void CSkinWnd2::OnLButtonDown(const PointerEvent& press) {
  if (StartsBandDrag(drag_enabled_, press.y, spec_.titleHeight)) BeginMoveDrag(press);
}

}  // namespace ardentia
