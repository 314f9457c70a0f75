#include "windows/skin_wnd2.h"

#include <cairo.h>
#include <gdk-pixbuf/gdk-pixbuf.h>

#include <utility>
#include <vector>

#include "config/client_config.h"
#include "config/resources.h"
#include "skin/premultiply.h"
#include "skin/skin_document.h"
#include "skin/skin_text.h"

namespace ardentia {
namespace {

// The logo file decoded by gdk-pixbuf (any format it reads) into a premultiplied ARGB32
// surface, or an opaque RGB24 one; null when the file is missing or no picture.
cairo_surface_t* LoadLogo(const std::string& path) {
  if (path.empty()) return nullptr;
  GdkPixbuf* pixbuf = gdk_pixbuf_new_from_file(path.c_str(), nullptr);
  if (pixbuf == nullptr) return nullptr;
  const int w = gdk_pixbuf_get_width(pixbuf), h = gdk_pixbuf_get_height(pixbuf);
  const bool alpha = gdk_pixbuf_get_has_alpha(pixbuf);
  const int channels = gdk_pixbuf_get_n_channels(pixbuf);
  cairo_surface_t* s = nullptr;
  if (gdk_pixbuf_get_bits_per_sample(pixbuf) == 8 && channels == (alpha ? 4 : 3)) {
    s = cairo_image_surface_create(alpha ? CAIRO_FORMAT_ARGB32 : CAIRO_FORMAT_RGB24, w, h);
    cairo_surface_flush(s);
    const guchar* src = gdk_pixbuf_read_pixels(pixbuf);
    const int src_stride = gdk_pixbuf_get_rowstride(pixbuf);
    unsigned char* dst = cairo_image_surface_get_data(s);
    const int dst_stride = cairo_image_surface_get_stride(s);
    for (int y = 0; y < h; ++y) {
      auto* row = reinterpret_cast<std::uint32_t*>(dst + static_cast<size_t>(y) * dst_stride);
      if (alpha) {
        PremultiplyRow(src + static_cast<size_t>(y) * src_stride, row, w);
      } else {
        PackRgbRow(src + static_cast<size_t>(y) * src_stride, row, w);
      }
    }
    cairo_surface_mark_dirty(s);
  }
  g_object_unref(pixbuf);
  return s;
}

}  // namespace

ButtonIdCounter CSkinWnd2::ids_;

CSkinWnd2::CSkinWnd2(std::string section) : section_(std::move(section)) {}

CSkinWnd2::~CSkinWnd2() {
  // The buttons' boxes go before the window that holds them.
  elements_.Clear();
  DestroyShell();
}

bool CSkinWnd2::Create(GtkWindow* owner, std::uint32_t ex_style, std::uint32_t style) {
  return CreateShell(owner, ex_style, style, Surface::kOpaque);
}

bool CSkinWnd2::OnCreate() {
  SetWindowIcon(kIconId);
  LoadSkin();
  return true;
}

void CSkinWnd2::LoadSkin() {
  const SkinDocument* document = SkinDocument::Existing();
  if (document == nullptr) return;
  spec_ = SkinWindowSpec{};
  spec_.name = section_;
  document->ReadWindowSpec(spec_);
  width_ = spec_.width;
  height_ = spec_.height;
  SetWindowText(ClientConfig::GetClientTitle());
  // The window cannot be made smaller than its skin.
  SetMinimumSize({spec_.width, spec_.height});
  const PixelPoint at = centred_ ? CentredPosition(WorkArea(), {width_, height_}) : PixelPoint{};
  MoveWindow(at.x, at.y, width_, height_);
  elements_.Load(*document, section_, this, &tooltip_, ids_);
}

void CSkinWnd2::ShowSkinWindow(bool show) {
  ShowWindow(SkinShowCommand(show, minimized_));
  if (show) SetForegroundWindow();
}

void CSkinWnd2::OnSkinButton(SkinButtonSpec /*spec*/) {}

void CSkinWnd2::DrawSkinText(cairo_t* cr, std::string_view text, SkinColour colour,
                             const SkinFont& font, const LayoutRect& rect) {
  ardentia::DrawSkinText(cr, text, colour, font, rect);
}

void CSkinWnd2::RequestClose() {
  if (CSkinButton* close = FindButton("close")) close->PostClick();
}

void CSkinWnd2::OnPaint(cairo_t* cr, PixelSize client) {
  const SkinColour bg = spec_.bgcolor;
  cairo_set_source_rgb(cr, ColourRed(bg) / 255.0, ColourGreen(bg) / 255.0,
                       ColourBlue(bg) / 255.0);
  cairo_paint(cr);
  elements_.DrawImagesStretched(cr, client);
  elements_.DrawButtons(cr);
  DrawTitleBand(cr, client);
  if (const SkinDocument* document = SkinDocument::Existing()) {
    elements_.DrawLabels(cr, client, *document,
                         [this](cairo_t* c, std::string_view text, SkinColour colour,
                                const SkinFont& font, const LayoutRect& rect) {
                           DrawSkinText(c, text, colour, font, rect);
                         });
  }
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

void CSkinWnd2::OnSize(int cx, int cy) {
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

void CSkinWnd2::OnLButtonDown(const PointerEvent& press) {
  if (StartsBandDrag(drag_enabled_, press.y, spec_.titleHeight)) BeginMoveDrag(press);
}

void CSkinWnd2::OnCommand(int id) {
  if (!IsButtonCommand(id)) return;
  const CSkinButton* button = elements_.FindButtonById(id);
  if (button == nullptr) return;
  OnSkinButton(button->spec());
}

}  // namespace ardentia
