// Measures that compare a picture with the same picture at twice the pixels: a skin picture
// with its "@2x" drawing, or a screenshot of a window at scale 1 with one at scale 2. Colours
// are weighed premultiplied by their alpha; pictures without alpha count as opaque.
#ifndef ARDENTIA_TESTS_SUPPORT_PICTURE_MEASURES_H
#define ARDENTIA_TESTS_SUPPORT_PICTURE_MEASURES_H

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <algorithm>
#include <cmath>
#include <utility>

namespace testsupport {

struct Premultiplied {
  double r, g, b, a;
};

inline Premultiplied PremultipliedAt(const GdkPixbuf* p, int x, int y) {
  const guchar* px = gdk_pixbuf_read_pixels(p) + y * gdk_pixbuf_get_rowstride(p) +
                     x * gdk_pixbuf_get_n_channels(p);
  const double a = gdk_pixbuf_get_has_alpha(p) ? px[3] : 255;
  return {px[0] * a / 255, px[1] * a / 255, px[2] * a / 255, a};
}

// Mean difference (0..255 per channel) between `single` and the 2 x 2 averages of `twice`,
// which is twice its size.
inline double HalvedDifference(const GdkPixbuf* single, const GdkPixbuf* twice) {
  const int w = gdk_pixbuf_get_width(single), h = gdk_pixbuf_get_height(single);
  double difference = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      Premultiplied mean{0, 0, 0, 0};
      for (auto [dx, dy] : {std::pair{0, 0}, {1, 0}, {0, 1}, {1, 1}}) {
        const Premultiplied p = PremultipliedAt(twice, 2 * x + dx, 2 * y + dy);
        mean = {mean.r + p.r / 4, mean.g + p.g / 4, mean.b + p.b / 4, mean.a + p.a / 4};
      }
      const Premultiplied one = PremultipliedAt(single, x, y);
      difference += (std::abs(mean.r - one.r) + std::abs(mean.g - one.g) +
                     std::abs(mean.b - one.b) + std::abs(mean.a - one.a)) / 4;
    }
  return difference / (double(w) * h);
}

// The share of the 2 x 2 blocks of `twice` whose pixels differ by more than a quarter of
// the range: none in a picture magnified by repeating pixels.
inline double FineDetail(const GdkPixbuf* twice) {
  const int w = gdk_pixbuf_get_width(twice) / 2, h = gdk_pixbuf_get_height(twice) / 2;
  long detailed = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const Premultiplied block[4] = {
          PremultipliedAt(twice, 2 * x, 2 * y), PremultipliedAt(twice, 2 * x + 1, 2 * y),
          PremultipliedAt(twice, 2 * x, 2 * y + 1), PremultipliedAt(twice, 2 * x + 1, 2 * y + 1)};
      double spread = 0;
      for (const Premultiplied& p : block)
        for (const Premultiplied& q : block)
          spread = std::max({spread, std::abs(p.r - q.r), std::abs(p.g - q.g),
                             std::abs(p.b - q.b), std::abs(p.a - q.a)});
      if (spread > 64) ++detailed;
    }
  return double(detailed) / (double(w) * h);
}

// Sum of squared differences between neighbouring pixels: how sharp the edges are. A
// smoothed magnification has about a third of a pixel-repeating one's.
inline double EdgeEnergy(const GdkPixbuf* p) {
  const int w = gdk_pixbuf_get_width(p), h = gdk_pixbuf_get_height(p);
  double sum = 0;
  for (int y = 0; y + 1 < h; ++y)
    for (int x = 0; x + 1 < w; ++x) {
      const Premultiplied a = PremultipliedAt(p, x, y);
      for (const Premultiplied& n : {PremultipliedAt(p, x + 1, y), PremultipliedAt(p, x, y + 1)})
        sum += (a.r - n.r) * (a.r - n.r) + (a.g - n.g) * (a.g - n.g) + (a.b - n.b) * (a.b - n.b) +
               (a.a - n.a) * (a.a - n.a);
    }
  return sum;
}

}  // namespace testsupport

#endif
