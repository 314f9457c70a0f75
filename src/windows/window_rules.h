// Decisions of the skinned windows, free of the toolkit: where a window is centred, how
// it is shown, which presses move or size it, where the title band's logo and caption
// go, which commands are button clicks, and which pixels of a translucent window belong
// to its shape.
#ifndef ARDENTIA_WINDOWS_WINDOW_RULES_H
#define ARDENTIA_WINDOWS_WINDOW_RULES_H

#include <cstdint>
#include <vector>

#include "skin/skin_geometry.h"

namespace ardentia {

// The top-left corner that centres a window of `size` in the work area: half the spare
// room on each axis, the halves truncated towards zero (a window larger than the work
// area reaches out on both sides, one pixel more to the left and top when odd).
PixelPoint CentredPosition(const PixelRect& work_area, PixelSize size);

// Where a window of fixed `size` goes on a work area it does not fit: on each axis where
// it fits it is centred (CentredPosition); on an axis where it does not, `reach` (client
// coordinates: what the user must be able to reach, its buttons and its page) is centred
// in the work area instead, or, where `reach` is larger than the work area as well, its
// top and right edges are put on the work area's, where the window's own buttons are.
PixelPoint PlaceOnWorkArea(const PixelRect& work_area, PixelSize size, const PixelRect& reach);

// The size of a resizable window on a work area: `size` cut to the work area on each axis
// where it is larger (an empty work area cuts nothing).
PixelSize FitToWorkArea(PixelSize size, const PixelRect& work_area);

// How a window is shown; the numbers are those of the show commands the client's
// windows are driven with.
enum class ShowCommand : int {
  kHide = 0,
  kShowMaximized = 3,
  kShow = 5,
  kMinimize = 6,
  kRestore = 9,
};

// The show command of ShowSkinWindow: a window that was minimised is restored, any other
// is just shown; hiding hides.
ShowCommand SkinShowCommand(bool show, bool minimized);

// A size change to a width or height of 0 or less is the window being minimised.
inline bool IsMinimisedSize(int cx, int cy) { return cx <= 0 || cy <= 0; }

// Whether a left press at client height `y` on the title-bar window itself moves the
// window: only while dragging is enabled, and only within the band (y up to and
// including its height).
inline bool StartsBandDrag(bool drag_enabled, int y, int title_height) {
  return drag_enabled && y <= title_height;
}

// Where the title band puts the logo and where its caption starts, for a logo of
// `logo` size (0 × 0 when none loaded) in a band `title_height` high.
struct TitleBandPlacement {
  double logo_x = 0;
  double logo_y = 0;
  double caption_x = 0;
};
TitleBandPlacement PlaceTitleBand(int title_height, PixelSize logo);

// The resize zones of a resizable skinned window's edges, by the pointer's client
// position; the numbers are the platform's hit-test codes.
enum HitZone : int {
  kHitNone = 0,
  kHitLeft = 10,
  kHitRight = 11,
  kHitTop = 12,
  kHitTopLeft = 13,
  kHitTopRight = 14,
  kHitBottom = 15,
  kHitBottomLeft = 16,
  kHitBottomRight = 17,
};

// The zone under client point (x, y) of a window whose client rectangle is `client`:
// the corners are 10-pixel squares, the edges bands `border` pixels wide, the limits
// included; corners are tested before edges, left before right, top before bottom.
HitZone ResizeZoneAt(const PixelRect& client, int border, int x, int y);

// The cursor name shown over a zone ("default" outside every zone).
const char* ResizeZoneCursor(HitZone zone);

// The rectangles, row runs merged downwards, that cover every pixel of a premultiplied
// ARGB32 image (one 32-bit word per pixel, alpha in the top byte, `stride` bytes per row)
// whose alpha is at least `min_alpha`. A translucent window's shape is cut from them.
std::vector<PixelRect> AlphaCoverage(const std::uint8_t* data, int width, int height,
                                     int stride, unsigned min_alpha);

// Keeps `alpha` (one byte per pixel, rows without padding) equal to the alpha of an
// ARGB32 image laid out as for AlphaCoverage, and tells whether it had to change: true
// when any pixel's alpha differs from the copy, or the copy is of another size. The shape
// of a translucent window is cut again only then.
bool RefreshAlphaCopy(const std::uint8_t* data, int width, int height, int stride,
                      std::vector<std::uint8_t>& alpha);

// The alpha from which a pixel stays inside the shape of a translucent window on a
// screen without a compositor: the pixels at least half opaque. Fainter ones would show
// as dark fringes over black.
inline constexpr unsigned kShapeAlphaThreshold = 128;

}  // namespace ardentia

#endif
