// One-line skin text drawn with Pango: the labels, the title band's caption and the
// button titles. The font comes from a SkinFont: its family when installed, otherwise the
// generic sans-serif family, at its em size in pixels with its style bits.
#ifndef ARDENTIA_SKIN_SKIN_TEXT_H
#define ARDENTIA_SKIN_SKIN_TEXT_H

#include <string_view>

#include "skin/skin_geometry.h"
#include "skin/skin_records.h"
#include "skin/skin_values.h"

typedef struct _cairo cairo_t;

namespace ardentia {

enum class TextAlign { kNear, kCentre, kFar };

// kEllipsis: text that does not fit is cut and ends with an ellipsis.
// kWord: text that does not fit is cut after the last whole word that fits.
enum class TextTrimming { kEllipsis, kWord };

struct SkinTextFormat {
  TextAlign horizontal = TextAlign::kNear;
  TextAlign vertical = TextAlign::kCentre;
  TextTrimming trimming = TextTrimming::kEllipsis;
};

// Whether a font family of this name (ignoring case) is installed.
bool IsFontFamilyInstalled(std::string_view family);

// The family DrawSkinText draws with: `family` when installed, else "sans-serif".
std::string_view ResolvedFontFamily(std::string_view family);

// One line of `text` in `colour` (fully opaque) with `font` into `rect`: left-aligned,
// vertically centred, cut with an ellipsis when too long, clipped to the rectangle. A
// width or height of 0 or less leaves that direction unbounded. A font of size 0 or
// less draws nothing.
void DrawSkinText(cairo_t* cr, std::string_view text, SkinColour colour, const SkinFont& font,
                  const LayoutRect& rect);

// The same with a chosen alignment and trimming. False when nothing could be drawn.
bool DrawSkinTextFormatted(cairo_t* cr, std::string_view text, SkinColour colour,
                           const SkinFont& font, const LayoutRect& rect,
                           const SkinTextFormat& format);

// The width in pixels of `text` on one line in `font`; 0 when the font cannot be made.
double MeasureSkinText(cairo_t* cr, std::string_view text, const SkinFont& font);

}  // namespace ardentia

#endif
