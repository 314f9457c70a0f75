#include "skin/nine_grid.h"

namespace ardentia {

std::vector<NineGridPiece> NineGridPieces(const PixelRect& d, PixelSize picture,
                                          const NineGrid& m) {
  const int x = d.left, y = d.top, w = d.Width(), h = d.Height();
  const int W = picture.width, H = picture.height;
  const int L = m.left, T = m.top, R = m.right, B = m.bottom;
  const NineGridPiece all[] = {
      {NineGridPart::kTopLeft, {x, y, x + L, y + T}, {0, 0, L, T}},
      {NineGridPart::kLeft, {x, y + T, x + L, y + h - B}, {0, T, L, H - B}},
      {NineGridPart::kTop, {x + L, y, x + w - R, y + T}, {L, 0, W - R, T}},
      {NineGridPart::kTopRight, {x + w - R, y, x + w, y + T}, {W - R, 0, W, T}},
      {NineGridPart::kRight, {x + w - R, y + T, x + w, y + h - B}, {W - R, T, W, H - B}},
      {NineGridPart::kBottom, {x + L, y + h - B, x + w - R, y + h}, {L, H - B, W - R, H}},
      {NineGridPart::kBottomRight, {x + w - R, y + h - B, x + w, y + h}, {W - R, H - B, W, H}},
      {NineGridPart::kBottomLeft, {x, y + h - B, x + L, y + h}, {0, H - B, L, H}},
      {NineGridPart::kCentre, {x + L, y + T, x + w - R, y + h - B}, {L, T, W - R, H - B}},
  };
  std::vector<NineGridPiece> pieces;
  for (const NineGridPiece& p : all) {
    if (!p.destination.IsEmpty() && !p.source.IsEmpty()) pieces.push_back(p);
  }
  return pieces;
}

}  // namespace ardentia
