#include "skin/button_face.h"

namespace ardentia {

int PickStateSlot(bool check, bool hover, bool pressed, int current,
                  const std::array<bool, 3>& usable) {
  if (check) return current;
  // Released pictures (a flash set of id 0) leave nothing to choose from: the button
  // keeps its size, undrawn and still clickable, until its pictures are loaded again.
  if (current == kSlotNone) return kSlotNone;
  if (!hover) return kSlotNormal;
  const int chosen = pressed ? kSlotPressed : kSlotHover;
  return usable[chosen] ? chosen : kSlotNormal;
}

ButtonFace LayoutButtonFace(const ButtonFaceInput& in) {
  const PixelRect& b = in.button;
  const int l = b.left, t = b.top, r = b.right, bottom = b.bottom;
  const int bw = b.Width(), bh = b.Height();
  const int iw = in.icon_width, ih = in.icon_height;
  // Too big only when wider and higher than the button.
  const bool too_big = iw > bw && ih > bh;
  const PixelRect inset{l + 1, t + 1, r - 1, bottom - 1};
  ButtonFace face;
  face.title = in.title_layout;
  LayoutRect& L = face.title;
  switch (in.style) {
    case 0:  // icon at the left, title after it
      if (in.has_icon) {
        if (too_big) {
          face.icon = inset;
        } else {
          const int x = in.has_title ? l + 5 : l + (bw - iw) / 2;
          const int y = t + (bh - ih) / 2;
          face.icon = {x, y, x + iw, y + ih};
        }
        face.draw_icon = true;
        L.x = face.icon.right + 1;
      }
      if (in.has_title) {
        L.y += 2;
        face.draw_title = true;
      }
      break;
    case 1:  // icon on top, title under it
      if (in.has_icon) {
        const int x = l + (bw - iw) / 2;
        face.icon = {x, t + 5, x + iw, t + 5 + ih};
        face.draw_icon = true;
      }
      if (in.has_title) {
        if (in.has_icon) {
          L.y += ih;
          L.height -= ih;
        }
        L.y += 2;
        face.draw_title = true;
      }
      break;
    case 2:  // title at the left, icon at the right edge
      if (in.has_icon) {
        if (too_big) {
          face.icon = inset;
        } else {
          const int x = r - iw;
          const int y = t + (bh - ih) / 2;
          face.icon = {x, y, x + iw, y + ih};
        }
        face.draw_icon = true;
        L.x = l;
        L.width = face.icon.left - l - 5;
      }
      if (in.has_title) {
        L.y += 3;
        face.draw_title = true;
      }
      break;
    case 3: {  // title centred, icon right after it
      face.draw_title = in.has_title;
      const int tw = in.has_title ? static_cast<int>(in.title_width) : 0;
      if (in.has_icon) {
        if (too_big) {
          face.icon = inset;
        } else {
          const int x = l + bw / 2 + tw / 2;
          const int y = t + (bh - ih) / 2;
          face.icon = {x, y, x + iw, y + ih};
        }
        face.draw_icon = true;
      }
      break;
    }
    case 4:  // title only, centred at the bottom
      face.draw_title = in.has_title;
      break;
    default:
      break;
  }
  return face;
}

PixelRect BadgeRect(int left, int top, int badge_width, int badge_height) {
  return {left + 62 - badge_width, top + 62 - badge_height, left + 62, top + 62};
}

}  // namespace ardentia
