/*
 * Formats screen rectangles and colours for test failure messages, and reads pixels of the root
 * window through GDK.
 */
#include "support/screen_probe.h"

#include <gdk/gdk.h>

namespace testsupport {

std::ostream& operator<<(std::ostream& os, const Rect& r) {
  // Geometry form WIDTHxHEIGHT+X+Y, for example 100x40+10+20.
  return os << r.width << "x" << r.height << "+" << r.x << "+" << r.y;
}

std::ostream& operator<<(std::ostream& os, const Rgb& c) {
  return os << "rgb(" << c.r << "," << c.g << "," << c.b << ")";
}

Pixbuf Screenshot(const Rect& r) {
  return Pixbuf(gdk_pixbuf_get_from_window(gdk_get_default_root_window(), r.x, r.y, r.width,
                                           r.height));
}

Rgb PixelAt(const GdkPixbuf* pb, int x, int y) {
  // Reads only the first three channels, so any alpha is ignored.
  const guchar* p = gdk_pixbuf_read_pixels(pb) + y * gdk_pixbuf_get_rowstride(pb) +
                    x * gdk_pixbuf_get_n_channels(pb);
  return {p[0], p[1], p[2]};
}

Rgb ScreenPixel(int x, int y) {
  Pixbuf one = Screenshot({x, y, 1, 1});
  // When no screenshot could be taken, the result is black, Rgb{}.
  return one ? PixelAt(one.get(), 0, 0) : Rgb{};
}

}  // namespace testsupport
