#include "skin/image_ex.h"

#include <cairo.h>

#include <utility>

#include "skin/picture_prefetch.h"
#include "skin/png_decode.h"

namespace ardentia {

CImageEx::CImageEx() = default;

CImageEx::~CImageEx() { Release(); }

CImageEx::CImageEx(CImageEx&& other) noexcept { *this = std::move(other); }

CImageEx& CImageEx::operator=(CImageEx&& other) noexcept {
  if (this != &other) {
    Release();
    surface_ = std::exchange(other.surface_, nullptr);
    width_ = std::exchange(other.width_, 0);
    height_ = std::exchange(other.height_, 0);
    has_alpha_ = std::exchange(other.has_alpha_, false);
    nine_grid_on_ = std::exchange(other.nine_grid_on_, false);
    margins_ = std::exchange(other.margins_, NineGrid{});
  }
  return *this;
}

void CImageEx::Release() {
  if (surface_ != nullptr) cairo_surface_destroy(surface_);
  surface_ = nullptr;
  width_ = height_ = 0;
  has_alpha_ = false;
}

bool CImageEx::LoadFromResource(int id) {
  Release();
  // Decoded already, while the client started, where the picture prefetch holds it.
  if (cairo_surface_t* prefetched = PicturePrefetch::Picture(id & 0xFFFF)) {
    return AdoptSurface(prefetched);
  }
  return Adopt(DecodePngResource(id & 0xFFFF).get());
}

bool CImageEx::LoadFromStream(std::string_view png) {
  Release();
  // The caller's bytes, read in place for the decode.
  g_autoptr(GBytes) bytes = g_bytes_new_static(png.data(), png.size());
  return Adopt(DecodePng(bytes).get());
}

bool CImageEx::Adopt(GdkPixbuf* pixbuf) { return AdoptSurface(SurfaceFromPixbuf(pixbuf)); }

bool CImageEx::AdoptSurface(cairo_surface_t* s) {
  if (s == nullptr) return false;
  surface_ = s;
  width_ = cairo_image_surface_get_width(s);
  height_ = cairo_image_surface_get_height(s);
  has_alpha_ = cairo_image_surface_get_format(s) == CAIRO_FORMAT_ARGB32;
  return true;
}

void CImageEx::SetNineGrid(const NineGrid& margins) {
  margins_ = margins;
  nine_grid_on_ = true;
}

bool CImageEx::Draw(cairo_t* cr, int dx, int dy, int dw, int dh, int sx, int sy, int sw,
                    int sh) const {
  if (cr == nullptr || surface_ == nullptr) return false;
  if (dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0) return false;
  if (sx < 0 || sy < 0 || sx + sw > width_ || sy + sh > height_) return false;
  const bool whole = sx == 0 && sy == 0 && sw == width_ && sh == height_;
  cairo_surface_t* source =
      whole ? cairo_surface_reference(surface_)
            : cairo_surface_create_for_rectangle(surface_, sx, sy, sw, sh);
  cairo_save(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
  cairo_rectangle(cr, dx, dy, dw, dh);
  cairo_clip(cr);
  cairo_translate(cr, dx, dy);
  const bool scaled = dw != sw || dh != sh;
  if (scaled) cairo_scale(cr, static_cast<double>(dw) / sw, static_cast<double>(dh) / sh);
  cairo_set_source_surface(cr, source, 0, 0);
  if (scaled) {
    // Pixel-replicating scaling, as the skin's pictures are pixel art with one-pixel
    // edges; padding keeps a piece from sampling its neighbours at the border.
    cairo_pattern_t* pattern = cairo_get_source(cr);
    cairo_pattern_set_filter(pattern, CAIRO_FILTER_NEAREST);
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
  }
  cairo_paint(cr);
  cairo_restore(cr);
  cairo_surface_destroy(source);
  return true;
}

void CImageEx::DrawToRect(cairo_t* cr, const PixelRect& rect) const {
  const int w = rect.Width(), h = rect.Height();
  if (nine_grid_on_ && (w != width_ || h != height_)) {
    DrawNineGrid(cr, rect.left, rect.top, w, h, margins_);
  } else {
    Draw(cr, rect.left, rect.top, w, h, 0, 0, width_, height_);
  }
}

bool CImageEx::DrawNineGrid(cairo_t* cr, int x, int y, int w, int h,
                            const NineGrid& margins) const {
  for (const NineGridPiece& p :
       NineGridPieces(PixelRect::FromXYWH(x, y, w, h), {width_, height_}, margins)) {
    Draw(cr, p.destination.left, p.destination.top, p.destination.Width(),
         p.destination.Height(), p.source.left, p.source.top, p.source.Width(),
         p.source.Height());
  }
  return true;
}

}  // namespace ardentia
