// Where the login window's browser holder and the game window's browser view go, from
// the section's "ie" rectangle, the section's designed size and the window's current
// size. Plain arithmetic, free of the toolkit.
#ifndef ARDENTIA_WINDOWS_VIEW_PLACEMENT_H
#define ARDENTIA_WINDOWS_VIEW_PLACEMENT_H

#include "skin/skin_geometry.h"

namespace ardentia {

// The login window's holder: the "ie" rectangle unchanged with `strech` 0; otherwise its
// right and bottom grow by the window's growth over the section's size, less one pixel.
PixelRect LoginHolderRect(const PixelRect& ie, int strech, PixelSize window, PixelSize section);

// The game window's view: the "ie" rectangle unchanged with `strech` 0; otherwise its
// right and bottom grow by exactly the window's growth (any non-zero `strech` grows both
// ways).
PixelRect GameViewRect(const PixelRect& ie, int strech, PixelSize window, PixelSize section);

}  // namespace ardentia

#endif
