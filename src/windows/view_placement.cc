#include "windows/view_placement.h"

namespace ardentia {

PixelRect LoginHolderRect(const PixelRect& ie, int strech, PixelSize window, PixelSize section) {
  if (strech == 0) return ie;
  PixelRect r = ie;
  r.right = ie.right + window.width - section.width - 1;
  r.bottom = ie.bottom + window.height - section.height - 1;
  return r;
}

PixelRect GameViewRect(const PixelRect& ie, int strech, PixelSize window, PixelSize section) {
  if (strech == 0) return ie;
  PixelRect r = ie;
  r.right = ie.right + window.width - section.width;
  r.bottom = ie.bottom + window.height - section.height;
  return r;
}

}  // namespace ardentia
