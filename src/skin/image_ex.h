// CImageEx: a decoded PNG picture ready to compose. Pictures with an alpha channel are
// held premultiplied (c × a ÷ 255, truncated) in a cairo ARGB32 surface; pictures without
// one in an RGB24 surface, which draws opaque. A picture may carry nine-grid margins.
// Sizes, margins and drawing coordinates are skin pixels: on a screen of scale 2 or more
// a picture may hold twice as many pixels (its "@2x" drawing), drawn at the same size.
#ifndef ARDENTIA_SKIN_IMAGE_EX_H
#define ARDENTIA_SKIN_IMAGE_EX_H

#include <string_view>

#include "skin/nine_grid.h"
#include "skin/skin_geometry.h"

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;
typedef struct _GdkPixbuf GdkPixbuf;

namespace ardentia {

// A decoded skin picture: a new surface reference and its pixels per skin pixel.
struct DecodedPicture {
  cairo_surface_t* surface = nullptr;
  int scale = 1;
};
// The "PNG" picture `id` as a window at `scale` draws it: from scale 2 on its drawing at
// twice the pixels where the deployment has one of exactly twice the size, otherwise the
// picture itself; no surface when it is missing or does not decode. Any thread.
DecodedPicture DecodeSkinPicture(int id, int scale);

class CImageEx {
 public:
  CImageEx();
  ~CImageEx();
  CImageEx(CImageEx&& other) noexcept;
  CImageEx& operator=(CImageEx&& other) noexcept;
  CImageEx(const CImageEx&) = delete;
  CImageEx& operator=(const CImageEx&) = delete;

  // Loads the "PNG" resource whose id is the low 16 bits of `id` (from the picture
  // prefetch while one runs). False, with no bitmap, when the resource is missing or
  // empty or does not decode. From `scale` 2 on, the picture drawn at twice the pixels is
  // taken where the deployment has one of exactly twice the size; otherwise, and at
  // scale 1, the picture itself.
  bool LoadFromResource(int id, int scale);
  // The same for the scale of the screen the client shows its windows on (GUI thread; a
  // picture loaded elsewhere takes the scale read there).
  bool LoadFromResource(int id) { return LoadFromResource(id, DisplayScale()); }
  // The default display's scale factor (device pixels per skin pixel), from its primary
  // monitor; 1 without a display. GUI thread only, as every toolkit call.
  static int DisplayScale();
  // Decodes PNG bytes, then premultiplies. False, with no bitmap, on any decoder error.
  bool LoadFromStream(std::string_view png);
  // Releases the bitmap; the nine-grid setting stays.
  void Release();

  bool IsNull() const { return surface_ == nullptr; }
  int GetWidth() const { return width_; }
  int GetHeight() const { return height_; }
  // Bitmap pixels per skin pixel: 2 for a picture drawn at twice the pixels, else 1.
  int pixel_scale() const { return pixel_scale_; }
  bool HasAlpha() const { return has_alpha_; }
  // The bitmap, owned by the picture; null when there is none.
  cairo_surface_t* surface() const { return surface_; }

  // Sets the margins and turns nine-grid drawing on.
  void SetNineGrid(const NineGrid& margins);
  bool nine_grid_on() const { return nine_grid_on_; }
  const NineGrid& margins() const { return margins_; }

  // Draws the source region (sx, sy, sw, sh) of the picture scaled onto the destination
  // region (dx, dy, dw, dh): source-over with the premultiplied alpha, or a plain copy for
  // a picture without alpha. False, drawing nothing, without a surface or a bitmap, or
  // when either region is empty or the source reaches outside the picture.
  bool Draw(cairo_t* cr, int dx, int dy, int dw, int dh, int sx, int sy, int sw, int sh) const;
  // The whole picture into `rect`: nine-grid when it is on and the size differs from the
  // picture's, otherwise stretched.
  void DrawToRect(cairo_t* cr, const PixelRect& rect) const;
  // The nine pieces (NineGridPieces) each drawn with Draw. Always true.
  bool DrawNineGrid(cairo_t* cr, int x, int y, int w, int h, const NineGrid& margins) const;

 private:
  // Takes the decoded picture's pixels as the bitmap, `scale` of them per skin pixel;
  // false (no bitmap) without one.
  bool Adopt(GdkPixbuf* pixbuf, int scale = 1);
  // Takes `surface` (a reference the picture then owns) as the bitmap, `scale` of its
  // pixels per skin pixel; false without one.
  bool AdoptSurface(cairo_surface_t* surface, int scale = 1);

  cairo_surface_t* surface_ = nullptr;
  int width_ = 0;
  int height_ = 0;
  int pixel_scale_ = 1;
  bool has_alpha_ = false;
  bool nine_grid_on_ = false;
  NineGrid margins_;
};

}  // namespace ardentia

#endif
