// Anchoring and stretching of skin elements. Every element is anchored to one corner of
// its window by its Align text; a picture element may stretch with the window by its
// StretchMode. Names and Align texts are compared ignoring case.
#ifndef ARDENTIA_SKIN_SKIN_LAYOUT_H
#define ARDENTIA_SKIN_SKIN_LAYOUT_H

#include <string_view>

#include "skin/skin_geometry.h"

namespace ardentia {

enum class Align { kTopLeft, kTopRight, kBottomLeft, kBottomRight };

// "TopLeft", "TopRight", "BottomLeft", "BottomRight" in any case; any other text is
// top-left.
Align ParseAlign(std::string_view text);

enum StretchMode : int {
  kStretchNone = 0,
  kStretchHorizontal = 1,
  kStretchVertical = 2,
  kStretchBoth = 3,
};

// Element names compared ignoring case.
bool SkinNameEquals(std::string_view a, std::string_view b);

// The element's top-left corner: a right-hand anchor counts `left` from the container's
// right edge to the element's right edge, a bottom anchor `top` likewise from the bottom.
// Nothing clamps the result.
PixelPoint AnchorPoint(int left, int top, std::string_view align, PixelSize client,
                       PixelSize element);

// The size a picture element is anchored with: its bounds when both are at least 1,
// otherwise the picture's own size (both together).
PixelSize AnchorSize(const PixelRect& bounds, PixelSize picture);

// Where a picture element is drawn in a window that ignores stretching: at the anchor
// point, bounds width and height where above 0, the picture's own otherwise.
PixelRect FixedPlacement(int left, int top, std::string_view align, const PixelRect& bounds,
                         PixelSize picture, PixelSize client);

// Where a picture element is drawn in a window that stretches its pictures: at the
// anchor point; a stretched direction takes the whole client width or height counted
// from there.
PixelRect StretchPlacement(int left, int top, std::string_view align, int strech,
                           const PixelRect& bounds, PixelSize picture, PixelSize client);

// Where a new skin button is put when it is created, in a window whose rectangle in its
// own client coordinates is `owner`. Unlike AnchorPoint, the button's size is not
// subtracted; the first relayout moves it to its anchored place.
PixelPoint ButtonCreationPoint(int left, int top, std::string_view align,
                               const PixelRect& owner);

}  // namespace ardentia

#endif
