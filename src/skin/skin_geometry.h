// Plain geometry of the skin engine: integer pixel rectangles in a window's client
// coordinates and the floating-point layout rectangles that text is drawn into.
#ifndef ARDENTIA_SKIN_SKIN_GEOMETRY_H
#define ARDENTIA_SKIN_SKIN_GEOMETRY_H

#include <cstdint>
#include <limits>

namespace ardentia {

// A sum or difference of pixel values, clamped to the int range: document values reach
// the geometry unchecked, and an edge beyond the range stays at its limit instead of
// wrapping round to the other side.
constexpr int ClampPixel(std::int64_t v) {
  if (v > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  if (v < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
  return static_cast<int>(v);
}

struct PixelPoint {
  int x = 0;
  int y = 0;
  bool operator==(const PixelPoint&) const = default;
};

struct PixelSize {
  int width = 0;
  int height = 0;
  bool operator==(const PixelSize&) const = default;
};

// left, top, right, bottom; right and bottom are exclusive.
struct PixelRect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;

  int Width() const { return ClampPixel(std::int64_t{right} - left); }
  int Height() const { return ClampPixel(std::int64_t{bottom} - top); }
  // Nothing to draw: right <= left or bottom <= top.
  bool IsEmpty() const { return right <= left || bottom <= top; }
  bool Contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
  bool operator==(const PixelRect&) const = default;

  static PixelRect FromXYWH(int x, int y, int w, int h) {
    return {x, y, ClampPixel(std::int64_t{x} + w), ClampPixel(std::int64_t{y} + h)};
  }
};

// x, y, width, height.
struct LayoutRect {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;
  bool operator==(const LayoutRect&) const = default;
};

}  // namespace ardentia

#endif
