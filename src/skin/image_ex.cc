/*
 * Loads skin PNG pictures into cairo image surfaces and draws them. DecodeSkinPicture chooses
 * between a picture and its twice-the-pixels drawing. LoadFromResource takes the prefetched
 * surface when there is one, and otherwise decodes one itself. AdoptSurface records the size in
 * skin pixels by dividing the bitmap size by the scale. Draw paints one source region onto one
 * destination region, and DrawToRect and DrawNineGrid are built on it.
 */
#include "skin/image_ex.h"

#include <cairo.h>
#include <gdk/gdk.h>

#include <algorithm>
#include <utility>

#include "config/resources.h"
#include "skin/picture_prefetch.h"
#include "skin/png_decode.h"

namespace ardentia {

CImageEx::CImageEx() = default;

CImageEx::~CImageEx() { Release(); }

// Delegates to move assignment; the default member initializers leave this object empty, so the
// Release at its start drops nothing.
CImageEx::CImageEx(CImageEx&& other) noexcept { *this = std::move(other); }

CImageEx& CImageEx::operator=(CImageEx&& other) noexcept {
  if (this != &other) {
    Release();
    surface_ = std::exchange(other.surface_, nullptr);
    width_ = std::exchange(other.width_, 0);
    height_ = std::exchange(other.height_, 0);
    // The moved-from picture is left empty, at scale 1, with nine-grid drawing off.
    pixel_scale_ = std::exchange(other.pixel_scale_, 1);
    has_alpha_ = std::exchange(other.has_alpha_, false);
    nine_grid_on_ = std::exchange(other.nine_grid_on_, false);
    margins_ = std::exchange(other.margins_, NineGrid{});
  }
  return *this;
}

// nine_grid_on_ and margins_ are not touched, so a picture that is loaded again keeps its
// nine-grid setting.
void CImageEx::Release() {
  if (surface_ != nullptr) cairo_surface_destroy(surface_);
  surface_ = nullptr;
  width_ = height_ = 0;
  pixel_scale_ = 1;
  has_alpha_ = false;
}

int CImageEx::DisplayScale() {
  GdkDisplay* display = gdk_display_get_default();
  if (display == nullptr) return 1;
  GdkMonitor* monitor = gdk_display_get_primary_monitor(display);
  // Without a primary monitor the first one is used; a reported scale below 1 is raised to 1.
  if (monitor == nullptr) monitor = gdk_display_get_monitor(display, 0);
  return monitor != nullptr ? std::max(gdk_monitor_get_scale_factor(monitor), 1) : 1;
}

DecodedPicture DecodeSkinPicture(int id, int scale) {
  if (scale >= 2) {
    g_autoptr(GBytes) single = LookupResourceBytes("PNG", id);
    g_autoptr(GBytes) twice = LookupDoublePngBytes(id);
    int w = 0, h = 0, w2 = 0, h2 = 0;
    // Only the PNG headers are read here; both must yield a size before the larger drawing is
    // considered.
    if (twice != nullptr && PngHeaderSize(single, &w, &h) && PngHeaderSize(twice, &w2, &h2)) {
      // Another size would change the skin's layout, which is made for the picture itself.
      if (w2 == 2 * w && h2 == 2 * h) {
        // When the larger drawing does not decode, control falls through to the single picture at
        // scale 1.
        if (cairo_surface_t* s = SurfaceFromPixbuf(DecodePng(twice).get())) return {s, 2};
      } else {
        g_debug("picture %d at twice the pixels is %d x %d, not %d x %d", id, w2, h2, 2 * w,
                2 * h);
      }
    }
  }
  return {SurfaceFromPixbuf(DecodePngResource(id).get()), 1};
}

bool CImageEx::LoadFromResource(int id, int scale) {
  Release();
  // Only the low 16 bits count, so 0x1002A loads resource 0x2A.
  id &= 0xFFFF;
  // Decoded already, while the client started, where the picture prefetch holds it.
  DecodedPicture picture = PicturePrefetch::Picture(id, scale);
  // When the prefetch holds nothing for this id and scale, the picture is decoded here, on the
  // calling thread.
  if (picture.surface == nullptr) picture = DecodeSkinPicture(id, scale);
  return AdoptSurface(picture.surface, picture.scale);
}

bool CImageEx::LoadFromStream(std::string_view png) {
  Release();
  // The caller's bytes, read in place for the decode.
  g_autoptr(GBytes) bytes = g_bytes_new_static(png.data(), png.size());
  return Adopt(DecodePng(bytes).get());
}

bool CImageEx::Adopt(GdkPixbuf* pixbuf, int scale) {
  return AdoptSurface(SurfaceFromPixbuf(pixbuf), scale);
}

bool CImageEx::AdoptSurface(cairo_surface_t* s, int scale) {
  if (s == nullptr) return false;
  // Drawn through cairo's device scale, the bitmap covers its size in skin pixels.
  cairo_surface_set_device_scale(s, scale, scale);
  surface_ = s;
  pixel_scale_ = scale;
  // For example, an 80 x 60 bitmap at scale 2 gives a 40 x 30 picture.
  width_ = cairo_image_surface_get_width(s) / scale;
  height_ = cairo_image_surface_get_height(s) / scale;
  // An RGB24 surface reports no alpha.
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
  // The bounds are checked in skin pixels against width_ and height_, not against the bitmap's own
  // pixel size.
  if (sx < 0 || sy < 0 || sx + sw > width_ || sy + sh > height_) return false;
  const bool whole = sx == 0 && sy == 0 && sw == width_ && sh == height_;
  // The whole picture is drawn from the surface itself with an extra reference, and a part from a
  // sub-surface over that region; either way one reference is dropped after painting.
  cairo_surface_t* source =
      whole ? cairo_surface_reference(surface_)
            : cairo_surface_create_for_rectangle(surface_, sx, sy, sw, sh);
  cairo_save(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
  cairo_rectangle(cr, dx, dy, dw, dh);
  cairo_clip(cr);
  cairo_translate(cr, dx, dy);
  // For example, a 10-pixel-wide source drawn 30 wide is scaled by 3 horizontally; the clip set
  // above keeps the paint inside the destination.
  if (dw != sw || dh != sh) {
    cairo_scale(cr, static_cast<double>(dw) / sw, static_cast<double>(dh) / sh);
  }
  cairo_set_source_surface(cr, source, 0, 0);
  // Pixel-replicating scaling, as the skin's pictures are pixel art with one-pixel edges;
  // also where only the pixel densities differ (a picture without its twice-the-pixels
  // drawing on a scaled screen), so that it is magnified crisp, not blurred. Padding
  // keeps a piece from sampling its neighbours at the border.
  cairo_pattern_t* pattern = cairo_get_source(cr);
  cairo_pattern_set_filter(pattern, CAIRO_FILTER_NEAREST);
  cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
  cairo_paint(cr);
  // Restoring undoes the operator, clip, translation and scale, so the caller's context is left as
  // it was.
  cairo_restore(cr);
  cairo_surface_destroy(source);
  return true;
}

void CImageEx::DrawToRect(cairo_t* cr, const PixelRect& rect) const {
  const int w = rect.Width(), h = rect.Height();
  // At the picture's own size, the whole picture is drawn 1:1 even with nine-grid drawing on.
  if (nine_grid_on_ && (w != width_ || h != height_)) {
    DrawNineGrid(cr, rect.left, rect.top, w, h, margins_);
  } else {
    Draw(cr, rect.left, rect.top, w, h, 0, 0, width_, height_);
  }
}

bool CImageEx::DrawNineGrid(cairo_t* cr, int x, int y, int w, int h,
                            const NineGrid& margins) const {
  // Each piece's Draw result is ignored, so a piece Draw refuses (an empty region) is simply not
  // drawn.
  for (const NineGridPiece& p :
       NineGridPieces(PixelRect::FromXYWH(x, y, w, h), {width_, height_}, margins)) {
    Draw(cr, p.destination.left, p.destination.top, p.destination.Width(),
         p.destination.Height(), p.source.left, p.source.top, p.source.Width(),
         p.source.Height());
  }
  return true;
}

}  // namespace ardentia
