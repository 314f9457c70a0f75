// Nine-grid drawing: a picture with margins left, top, right, bottom is cut into corners
// that keep their size, edges that stretch along one direction and a centre that stretches
// both ways. This computes the pieces; CImageEx draws them.
#ifndef ARDENTIA_SKIN_NINE_GRID_H
#define ARDENTIA_SKIN_NINE_GRID_H

#include <vector>

#include "skin/skin_geometry.h"

namespace ardentia {

// Margins in picture pixels: left, top, right, bottom.
struct NineGrid {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  bool operator==(const NineGrid&) const = default;
};

enum class NineGridPart {
  kTopLeft = 1,
  kLeft,
  kTop,
  kTopRight,
  kRight,
  kBottom,
  kBottomRight,
  kBottomLeft,
  kCentre,
};

struct NineGridPiece {
  NineGridPart part;
  PixelRect destination;
  PixelRect source;
  bool operator==(const NineGridPiece&) const = default;
};

// The pieces to draw, in drawing order, for a picture of `picture` size drawn into
// `destination` with `margins`. A piece whose destination or source is empty is left out.
std::vector<NineGridPiece> NineGridPieces(const PixelRect& destination, PixelSize picture,
                                          const NineGrid& margins);

}  // namespace ardentia

#endif
