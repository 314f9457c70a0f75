/*
 * Parses the numeric attribute texts of the skin document. Integers are read through
 * ParseLongPrefix and clamped into int. Colours and rectangles are split on commas and each piece
 * is read as a component. PositionChain carries the last valid integer forward over absent or
 * non-numeric attributes.
 */
#include "skin/skin_values.h"

#include <climits>

#include "config/client_config.h"

namespace ardentia {
namespace {

// The same characters as isspace in the C locale: space and \t through \r.
bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

int ClampToInt(long v) {
  if (v > INT_MAX) return INT_MAX;
  if (v < INT_MIN) return INT_MIN;
  return static_cast<int>(v);
}

}  // namespace

std::optional<int> ParseSkinInt(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && IsSpace(text[i])) ++i;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  // Checked first so that text without a leading digit after the sign, such as "-x" or "  ",
  // yields nothing rather than a parsed value.
  if (i >= text.size() || text[i] < '0' || text[i] > '9') return std::nullopt;
  return ClampToInt(ParseLongPrefix(text));
}

int ParseSkinComponent(std::string_view text) { return ClampToInt(ParseLongPrefix(text)); }

std::vector<std::string_view> SplitSkinList(std::string_view text) {
  // Only one trailing comma is dropped: "1,2,," gives the pieces "1", "2" and an empty one.
  if (!text.empty() && text.back() == ',') text.remove_suffix(1);
  std::vector<std::string_view> pieces;
  size_t start = 0;
  while (true) {
    size_t comma = text.find(',', start);
    if (comma == std::string_view::npos) {
      pieces.push_back(text.substr(start));
      return pieces;
    }
    pieces.push_back(text.substr(start, comma - start));
    start = comma + 1;
  }
}

std::optional<SkinColour> ParseSkinColour(std::string_view text) {
  if (text.empty()) return std::nullopt;
  std::vector<std::string_view> p = SplitSkinList(text);
  if (p.size() < 3) return std::nullopt;
  // Pieces beyond the third are ignored, and SkinRgb keeps each low byte, so 256 becomes 0.
  return SkinRgb(ParseSkinComponent(p[0]), ParseSkinComponent(p[1]), ParseSkinComponent(p[2]));
}

std::optional<PixelRect> ParseSkinRectangle(std::string_view text) {
  if (text.empty()) return std::nullopt;
  std::vector<std::string_view> p = SplitSkinList(text);
  if (p.size() < 4) return std::nullopt;
  return PixelRect{ParseSkinComponent(p[0]), ParseSkinComponent(p[1]), ParseSkinComponent(p[2]),
                   ParseSkinComponent(p[3])};
}

int PositionChain::Next(const char* text) {
  if (text != nullptr) {
    // Text that does not parse keeps the running value, the same as an absent attribute.
    if (std::optional<int> v = ParseSkinInt(text)) running_ = *v;
  }
  return running_;
}

}  // namespace ardentia
