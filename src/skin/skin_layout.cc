/*
 * Turns an element's offsets and Align text into window coordinates. ParseAlign, built on the
 * case-insensitive SkinNameEquals, picks the corner. AnchorPoint measures right and bottom anchors
 * from the client edges less the element's size. FixedPlacement and StretchPlacement then add the
 * drawn size, taking the anchor size from AnchorSize. ButtonCreationPoint picks the corner the
 * same way but measures from the owner rectangle's right and bottom and subtracts no size.
 */
#include "skin/skin_layout.h"

#include <glib.h>

namespace ardentia {
namespace {

// A byte at or above 0x80 is part of a multi-byte UTF-8 sequence, so only all-ASCII text may take
// the byte-wise path.
bool IsAscii(std::string_view s) {
  for (char c : s) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

}  // namespace

bool SkinNameEquals(std::string_view a, std::string_view b) {
  // The byte-wise path is used only when both texts are ASCII, where folding keeps one byte per
  // character, so a length mismatch settles the answer.
  if (IsAscii(a) && IsAscii(b)) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
      if (g_ascii_tolower(a[i]) != g_ascii_tolower(b[i])) return false;
    }
    return true;
  }
  // Otherwise both texts get full Unicode case folding and are compared as null-terminated
  // strings; folding may change lengths, so sizes are not compared first.
  g_autofree gchar* fa = g_utf8_casefold(a.data(), static_cast<gssize>(a.size()));
  g_autofree gchar* fb = g_utf8_casefold(b.data(), static_cast<gssize>(b.size()));
  return g_strcmp0(fa, fb) == 0;
}

Align ParseAlign(std::string_view text) {
  if (SkinNameEquals(text, "TopRight")) return Align::kTopRight;
  if (SkinNameEquals(text, "BottomLeft")) return Align::kBottomLeft;
  if (SkinNameEquals(text, "BottomRight")) return Align::kBottomRight;
  // Empty, unknown and "TopLeft" texts all end here.
  return Align::kTopLeft;
}

PixelPoint AnchorPoint(int left, int top, std::string_view align, PixelSize client,
                       PixelSize element) {
  using W = std::int64_t;
  // The subtraction is done in 64 bits before ClampPixel so extreme values cannot overflow int;
  // client width 800, element 100 and left 10 give right_x 690.
  const int right_x = ClampPixel(W{client.width} - element.width - left);
  const int bottom_y = ClampPixel(W{client.height} - element.height - top);
  switch (ParseAlign(align)) {
    case Align::kTopRight: return {right_x, top};
    case Align::kBottomLeft: return {left, bottom_y};
    case Align::kBottomRight: return {right_x, bottom_y};
    case Align::kTopLeft: break;
  }
  return {left, top};
}

PixelSize AnchorSize(const PixelRect& bounds, PixelSize picture) {
  // Both dimensions must be at least 1; bounds 50 wide and 0 high yield the picture's size in both
  // directions.
  if (bounds.Width() >= 1 && bounds.Height() >= 1) return {bounds.Width(), bounds.Height()};
  return picture;
}

PixelRect FixedPlacement(int left, int top, std::string_view align, const PixelRect& bounds,
                         PixelSize picture, PixelSize client) {
  const PixelPoint at = AnchorPoint(left, top, align, client, AnchorSize(bounds, picture));
  // Unlike AnchorSize, each dimension falls back on its own: bounds 50 wide and 0 high over a
  // 20x30 picture anchor as 20x30 but draw as 50x30.
  const int w = bounds.Width() > 0 ? bounds.Width() : picture.width;
  const int h = bounds.Height() > 0 ? bounds.Height() : picture.height;
  return PixelRect::FromXYWH(at.x, at.y, w, h);
}

PixelRect StretchPlacement(int left, int top, std::string_view align, int strech,
                           const PixelRect& bounds, PixelSize picture, PixelSize client) {
  const PixelSize s = AnchorSize(bounds, picture);
  const PixelPoint at = AnchorPoint(left, top, align, client, s);
  switch (strech) {
    // A stretched side takes the full client extent counted from the anchor point, so its far edge
    // lies at.x past the client's right edge.
    case kStretchHorizontal: return PixelRect::FromXYWH(at.x, at.y, client.width, s.height);
    case kStretchVertical: return PixelRect::FromXYWH(at.x, at.y, s.width, client.height);
    case kStretchBoth: return PixelRect::FromXYWH(at.x, at.y, client.width, client.height);
    // kStretchNone and any other value draw at the anchor size.
    default: return PixelRect::FromXYWH(at.x, at.y, s.width, s.height);
  }
}

PixelPoint ButtonCreationPoint(int left, int top, std::string_view align,
                               const PixelRect& owner) {
  // Widened to 64 bits before clamping; an owner right of 640 and left 30 give x 610.
  const int from_right = ClampPixel(std::int64_t{owner.right} - left);
  const int from_bottom = ClampPixel(std::int64_t{owner.bottom} - top);
  switch (ParseAlign(align)) {
    case Align::kTopRight: return {from_right, top};
    case Align::kBottomLeft: return {left, from_bottom};
    case Align::kBottomRight: return {from_right, from_bottom};
    case Align::kTopLeft: break;
  }
  return {left, top};
}

}  // namespace ardentia
