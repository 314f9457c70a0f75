// The value syntaxes of the skin document's attributes: integers, colours, rectangles,
// the comma splitting under the last two, and the position chain that fills left, top,
// width and height from whichever of them are present.
#ifndef ARDENTIA_SKIN_SKIN_VALUES_H
#define ARDENTIA_SKIN_SKIN_VALUES_H

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "skin/skin_geometry.h"

namespace ardentia {

// A colour: red in the low byte, then green, then blue (0x00BBGGRR).
using SkinColour = std::uint32_t;

inline constexpr SkinColour SkinRgb(int r, int g, int b) {
  return static_cast<SkinColour>(r & 0xFF) | static_cast<SkinColour>(g & 0xFF) << 8 |
         static_cast<SkinColour>(b & 0xFF) << 16;
}
inline constexpr int ColourRed(SkinColour c) { return static_cast<int>(c & 0xFF); }
inline constexpr int ColourGreen(SkinColour c) { return static_cast<int>((c >> 8) & 0xFF); }
inline constexpr int ColourBlue(SkinColour c) { return static_cast<int>((c >> 16) & 0xFF); }

// An integer attribute: optional white space, optional sign, decimal digits, read up to
// the first other character. Nothing when the text does not begin with a number. Values
// beyond the 32-bit range are clamped to it.
std::optional<int> ParseSkinInt(std::string_view text);

// One component of a colour or a rectangle, read as the C library's atoi: a text
// without a number gives 0.
int ParseSkinComponent(std::string_view text);

// The pieces between commas; empty pieces count, a comma at the very end adds none, and
// an empty text is one empty piece.
std::vector<std::string_view> SplitSkinList(std::string_view text);

// "r,g,b": each component keeps its low 8 bits. Nothing when the text is empty or has
// fewer than three pieces (the field then keeps its default).
std::optional<SkinColour> ParseSkinColour(std::string_view text);

// "left,top,right,bottom", components not cut. Nothing when the text is empty or has
// fewer than four pieces.
std::optional<PixelRect> ParseSkinRectangle(std::string_view text);

// The position chain: one running value, starting at 0, that every present attribute
// beginning with a number replaces; each field takes the running value as it stands once
// its own attribute has been read. So an absent top equals left, an absent width top,
// and so on.
class PositionChain {
 public:
  // `text` is null for an absent attribute.
  int Next(const char* text);

 private:
  int running_ = 0;
};

}  // namespace ardentia

#endif
