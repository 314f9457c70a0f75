/*
 * Cuts a destination rectangle and a picture along the same four margins into up to nine matching
 * pairs of rectangles (four corners, four edges and the centre), returned in the fixed order of
 * the table below with empty pairs left out.
 */
#include "skin/nine_grid.h"

namespace ardentia {

std::vector<NineGridPiece> NineGridPieces(const PixelRect& d, PixelSize picture,
                                          const NineGrid& m) {
  using W = std::int64_t;
  // The cuts are summed in 64 bits, so x + w - R cannot overflow int before ClampPixel brings each
  // one back to an int.
  const W x = d.left, y = d.top, w = d.Width(), h = d.Height();
  const W L = m.left, T = m.top, R = m.right, B = m.bottom;
  // The cut lines across the destination and across the picture, left to right and top
  // to bottom.
  const int dx0 = d.left, dx1 = ClampPixel(x + L), dx2 = ClampPixel(x + w - R),
            dx3 = ClampPixel(x + w);
  const int dy0 = d.top, dy1 = ClampPixel(y + T), dy2 = ClampPixel(y + h - B),
            dy3 = ClampPixel(y + h);
  // Example: a 30×20 picture with margins of 5 has source cuts 0, 5, 25, 30 across and 0, 5, 15,
  // 20 down. Drawn into {10, 10, 110, 60}, the destination cuts are 10, 15, 105, 110 and 10, 15,
  // 55, 60, so the centre stretches {5, 5, 25, 15} onto {15, 15, 105, 55}.
  const int sx1 = m.left, sx2 = ClampPixel(W{picture.width} - R), sx3 = picture.width;
  const int sy1 = m.top, sy2 = ClampPixel(W{picture.height} - B), sy3 = picture.height;
  const NineGridPiece all[] = {
      {NineGridPart::kTopLeft, {dx0, dy0, dx1, dy1}, {0, 0, sx1, sy1}},
      {NineGridPart::kLeft, {dx0, dy1, dx1, dy2}, {0, sy1, sx1, sy2}},
      {NineGridPart::kTop, {dx1, dy0, dx2, dy1}, {sx1, 0, sx2, sy1}},
      {NineGridPart::kTopRight, {dx2, dy0, dx3, dy1}, {sx2, 0, sx3, sy1}},
      {NineGridPart::kRight, {dx2, dy1, dx3, dy2}, {sx2, sy1, sx3, sy2}},
      {NineGridPart::kBottom, {dx1, dy2, dx2, dy3}, {sx1, sy2, sx2, sy3}},
      {NineGridPart::kBottomRight, {dx2, dy2, dx3, dy3}, {sx2, sy2, sx3, sy3}},
      {NineGridPart::kBottomLeft, {dx0, dy2, dx1, dy3}, {0, sy2, sx1, sy3}},
      {NineGridPart::kCentre, {dx1, dy1, dx2, dy2}, {sx1, sy1, sx2, sy2}},
  };
  std::vector<NineGridPiece> pieces;
  for (const NineGridPiece& p : all) {
    // Both rectangles must be non-empty. With a left margin of 0, dx1 equals dx0 and sx1 is 0, so
    // the three left-column pieces have no width and are dropped.
    if (!p.destination.IsEmpty() && !p.source.IsEmpty()) pieces.push_back(p);
  }
  return pieces;
}

}  // namespace ardentia
