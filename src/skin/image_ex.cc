#include "skin/image_ex.h"

#include <cairo.h>
#include <gdk-pixbuf/gdk-pixbuf.h>

#include <cstdint>
#include <cstring>
#include <optional>
#include <utility>

#include "config/resources.h"
#include "skin/premultiply.h"

namespace ardentia {
namespace {

std::uint32_t BigEndian32(const unsigned char* p) {
  return static_cast<std::uint32_t>(p[0]) << 24 | static_cast<std::uint32_t>(p[1]) << 16 |
         static_cast<std::uint32_t>(p[2]) << 8 | p[3];
}

// Whether the bytes are a PNG signature followed by whole chunks up to IEND. gdk-pixbuf's
// loader accepts a file cut short and leaves the missing rows blank; a cut picture is a
// decoder error here.
bool IsCompletePng(std::string_view png) {
  static constexpr unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  const auto* p = reinterpret_cast<const unsigned char*>(png.data());
  const size_t size = png.size();
  if (size < 8 || std::memcmp(p, kSignature, 8) != 0) return false;
  size_t at = 8;
  while (size - at >= 12) {
    const std::uint32_t length = BigEndian32(p + at);
    if (length > size - at - 12) return false;
    const bool end = std::memcmp(p + at + 4, "IEND", 4) == 0;
    at += 12 + length;
    if (end) return true;
  }
  return false;
}

// Decodes PNG bytes with gdk-pixbuf; null on any error.
GdkPixbuf* DecodePng(std::string_view png) {
  if (!IsCompletePng(png)) return nullptr;
  GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type("png", nullptr);
  if (loader == nullptr) return nullptr;
  GError* error = nullptr;
  bool ok = gdk_pixbuf_loader_write(loader, reinterpret_cast<const guchar*>(png.data()),
                                    png.size(), &error);
  ok = gdk_pixbuf_loader_close(loader, ok ? &error : nullptr) && ok;
  GdkPixbuf* pixbuf = nullptr;
  if (ok) {
    pixbuf = gdk_pixbuf_loader_get_pixbuf(loader);
    if (pixbuf != nullptr) g_object_ref(pixbuf);
  } else if (error != nullptr) {
    g_debug("picture does not decode: %s", error->message);
  }
  g_clear_error(&error);
  g_object_unref(loader);
  return pixbuf;
}

}  // namespace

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
  std::optional<std::string> bytes = LoadResource("PNG", id & 0xFFFF);
  if (!bytes || bytes->empty()) {
    Release();
    return false;
  }
  return LoadFromStream(*bytes);
}

bool CImageEx::LoadFromStream(std::string_view png) {
  Release();
  GdkPixbuf* pixbuf = DecodePng(png);
  if (pixbuf == nullptr) return false;
  const int w = gdk_pixbuf_get_width(pixbuf);
  const int h = gdk_pixbuf_get_height(pixbuf);
  const int channels = gdk_pixbuf_get_n_channels(pixbuf);
  const bool alpha = gdk_pixbuf_get_has_alpha(pixbuf);
  if (gdk_pixbuf_get_bits_per_sample(pixbuf) != 8 || channels != (alpha ? 4 : 3)) {
    g_object_unref(pixbuf);
    return false;
  }
  cairo_surface_t* s =
      cairo_image_surface_create(alpha ? CAIRO_FORMAT_ARGB32 : CAIRO_FORMAT_RGB24, w, h);
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(s);
    g_object_unref(pixbuf);
    return false;
  }
  cairo_surface_flush(s);
  const guchar* src = gdk_pixbuf_read_pixels(pixbuf);
  const int src_stride = gdk_pixbuf_get_rowstride(pixbuf);
  unsigned char* dst = cairo_image_surface_get_data(s);
  const int dst_stride = cairo_image_surface_get_stride(s);
  for (int y = 0; y < h; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(dst + static_cast<size_t>(y) * dst_stride);
    const guchar* in = src + static_cast<size_t>(y) * src_stride;
    if (alpha) {
      PremultiplyRow(in, row, w);
    } else {
      PackRgbRow(in, row, w);
    }
  }
  cairo_surface_mark_dirty(s);
  g_object_unref(pixbuf);
  surface_ = s;
  width_ = w;
  height_ = h;
  has_alpha_ = alpha;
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
