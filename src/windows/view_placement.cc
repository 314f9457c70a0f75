/*
 * Grows the section's "ie" rectangle by how far the window exceeds its designed size, for the
 * login holder and the game view; with `strech` 0 the rectangle is returned as it is.
 */
#include "windows/view_placement.h"

namespace ardentia {

PixelRect LoginHolderRect(const PixelRect& ie, int strech, PixelSize window, PixelSize section) {
  if (strech == 0) return ie;
  PixelRect r = ie;
  // The sum is taken in 64 bits so it cannot overflow int before ClampPixel; e.g. right 700 in a
  // window 20 wider than its section becomes 719.
  r.right = ClampPixel(std::int64_t{ie.right} + window.width - section.width - 1);
  r.bottom = ClampPixel(std::int64_t{ie.bottom} + window.height - section.height - 1);
  return r;
}

PixelRect GameViewRect(const PixelRect& ie, int strech, PixelSize window, PixelSize section) {
  if (strech == 0) return ie;
  PixelRect r = ie;
  r.right = ClampPixel(std::int64_t{ie.right} + window.width - section.width);
  r.bottom = ClampPixel(std::int64_t{ie.bottom} + window.height - section.height);
  return r;
}

}  // namespace ardentia
