// What the screen shows: rectangles and colours of the root window, as GUI tests check
// them against what must be there.
#ifndef ARDENTIA_TESTS_SUPPORT_SCREEN_PROBE_H
#define ARDENTIA_TESTS_SUPPORT_SCREEN_PROBE_H

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <cstdlib>
#include <memory>
#include <ostream>

namespace testsupport {

struct PixbufRelease {
  void operator()(GdkPixbuf* p) const { g_object_unref(p); }
};
using Pixbuf = std::unique_ptr<GdkPixbuf, PixbufRelease>;

// A rectangle of the screen, in its (device) pixels.
struct Rect {
  int x = 0, y = 0, width = 0, height = 0;
  int cx() const { return x + width / 2; }
  int cy() const { return y + height / 2; }
  bool operator==(const Rect&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Rect& r);

struct Rgb {
  int r = 0, g = 0, b = 0;
};
std::ostream& operator<<(std::ostream& os, const Rgb& c);
inline int Distance(Rgb a, Rgb b) {
  return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
}

// What the screen shows in a rectangle (none when it lies outside the screen).
Pixbuf Screenshot(const Rect& r);
Rgb PixelAt(const GdkPixbuf* pb, int x, int y);
Rgb ScreenPixel(int x, int y);

}  // namespace testsupport

#endif
