// The decisions of a skin button that need no toolkit: which state picture it shows, and
// where its icon and title go for each style.
#ifndef ARDENTIA_SKIN_BUTTON_FACE_H
#define ARDENTIA_SKIN_BUTTON_FACE_H

#include <array>

#include "skin/skin_geometry.h"

namespace ardentia {

enum ButtonSlot : int { kSlotNone = -1, kSlotNormal = 0, kSlotHover = 1, kSlotPressed = 2 };

// The state picture a button shows. A plain button (check 0) shows normal when not
// hovered, else pressed while pressed and hover otherwise, falling back to normal when
// that slot has no picture (`usable` false). A check button keeps `current`, and so does
// a button whose pictures are released (`current` none).
int PickStateSlot(bool check, bool hover, bool pressed, int current,
                  const std::array<bool, 3>& usable);

// Where DrawInto puts the icon and the title. `button` is the rectangle the state picture
// fills (bw × bh); `title_layout` the layout rectangle taken from the button's own
// rectangle; `title_width` the measured title width (used by style 3 only).
struct ButtonFaceInput {
  int style = 0;
  PixelRect button;
  LayoutRect title_layout;
  bool has_icon = false;
  int icon_width = 0;
  int icon_height = 0;
  bool has_title = false;
  double title_width = 0;
};

struct ButtonFace {
  bool draw_icon = false;
  PixelRect icon;
  bool draw_title = false;
  LayoutRect title;
};

ButtonFace LayoutButtonFace(const ButtonFaceInput& in);

// The badge's rectangle: its bottom-right corner 62 pixels right of and below the
// button's top-left corner, whatever the button's size.
PixelRect BadgeRect(int left, int top, int badge_width, int badge_height);

}  // namespace ardentia

#endif
