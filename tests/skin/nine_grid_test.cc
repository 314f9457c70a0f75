/*
 * Tests NineGridPieces, which splits a destination rectangle and a picture into up to nine pieces
 * by margins given as left, top, right and bottom. Pieces come in a fixed order: top-left, left,
 * top, top-right, right, bottom, bottom-right, bottom-left, centre. A piece is dropped when its
 * destination or its picture part is empty.
 */
#include "skin/nine_grid.h"

#include <gtest/gtest.h>

#include <climits>

namespace ardentia {
namespace {

using P = NineGridPart;

// Corners keep their margin size, while the top edge stretches from picture columns 120..1240 to
// destination columns 120..1390.
TEST(NineGrid, TitleBarPiecesInDrawingOrder) {
  // The game window's title bar: 1250 × 32 with margins 120, 1, 10, 1, drawn 1400 wide.
  std::vector<NineGridPiece> pieces =
      NineGridPieces({0, 0, 1400, 32}, {1250, 32}, {120, 1, 10, 1});
  std::vector<NineGridPiece> expected = {
      {P::kTopLeft, {0, 0, 120, 1}, {0, 0, 120, 1}},
      {P::kLeft, {0, 1, 120, 31}, {0, 1, 120, 31}},
      {P::kTop, {120, 0, 1390, 1}, {120, 0, 1240, 1}},
      {P::kTopRight, {1390, 0, 1400, 1}, {1240, 0, 1250, 1}},
      {P::kRight, {1390, 1, 1400, 31}, {1240, 1, 1250, 31}},
      {P::kBottom, {120, 31, 1390, 32}, {120, 31, 1240, 32}},
      {P::kBottomRight, {1390, 31, 1400, 32}, {1240, 31, 1250, 32}},
      {P::kBottomLeft, {0, 31, 120, 32}, {0, 31, 120, 32}},
      {P::kCentre, {120, 1, 1390, 31}, {120, 1, 1240, 31}},
  };
  EXPECT_EQ(pieces, expected);
}

// With no margins, the only piece maps the whole picture onto the whole destination.
TEST(NineGrid, ZeroMarginsLeaveOnlyTheCentre) {
  std::vector<NineGridPiece> pieces = NineGridPieces({5, 6, 105, 56}, {40, 20}, {0, 0, 0, 0});
  ASSERT_EQ(pieces.size(), 1u);
  EXPECT_EQ(pieces[0], (NineGridPiece{P::kCentre, {5, 6, 105, 56}, {0, 0, 40, 20}}));
}

// Zero top and bottom margins empty every corner and the top and bottom edges, which leaves left,
// right and centre in order.
TEST(NineGrid, AZeroMarginEmptiesThePiecesAlongItsSide) {
  std::vector<NineGridPiece> pieces = NineGridPieces({0, 0, 100, 50}, {40, 20}, {4, 0, 4, 0});
  std::vector<P> parts;
  for (const auto& p : pieces) parts.push_back(p.part);
  EXPECT_EQ(parts, (std::vector<P>{P::kLeft, P::kRight, P::kCentre}));
}

// The right-side pieces start at 20 − 15 = 5 even though the left corner reaches 15. The middle
// column would run from 15 to 5, so it is dropped.
TEST(NineGrid, NarrowDestinationDrawsCornersAndSidesOverlapping) {
  // 20 wide with margins 15 and 15: top, bottom and centre have right <= left.
  std::vector<NineGridPiece> pieces = NineGridPieces({0, 0, 20, 30}, {40, 30}, {15, 5, 15, 5});
  std::vector<P> parts;
  for (const auto& p : pieces) parts.push_back(p.part);
  EXPECT_EQ(parts, (std::vector<P>{P::kTopLeft, P::kLeft, P::kTopRight, P::kRight,
                                   P::kBottomRight, P::kBottomLeft}));
  EXPECT_EQ(pieces[0].destination, (PixelRect{0, 0, 15, 5}));
  EXPECT_EQ(pieces[2].destination, (PixelRect{5, 0, 20, 5}));  // overlaps the left corner
}

// The picture's middle column would run from 12 to 20 − 12 = 8, so the top, bottom and centre are
// dropped however wide the destination is.
TEST(NineGrid, MarginsWiderThanThePictureSkipTheMiddleColumn) {
  std::vector<NineGridPiece> pieces = NineGridPieces({0, 0, 100, 30}, {20, 30}, {12, 5, 12, 5});
  for (const auto& p : pieces) {
    EXPECT_NE(p.part, P::kTop);
    EXPECT_NE(p.part, P::kBottom);
    EXPECT_NE(p.part, P::kCentre);
  }
  EXPECT_EQ(pieces.size(), 6u);
}

// Even at the int limits, every piece that is kept has a positive width and lies within the
// destination's horizontal span.
TEST(NineGrid, DestinationAtTheEdgeOfTheIntRangeKeepsPiecesInside) {
  // Margins and a destination as large as a document can make them.
  const PixelRect into{INT_MAX - 20, INT_MIN, INT_MAX, INT_MAX};
  const std::vector<NineGridPiece> pieces =
      NineGridPieces(into, {6, 5}, {INT_MAX, 1, INT_MIN, 1});
  ASSERT_FALSE(pieces.empty());
  for (const NineGridPiece& p : pieces) {
    EXPECT_FALSE(p.destination.IsEmpty()) << static_cast<int>(p.part);
    EXPECT_GT(p.destination.Width(), 0) << static_cast<int>(p.part);
    EXPECT_GE(p.destination.left, into.left) << static_cast<int>(p.part);
    EXPECT_LE(p.destination.right, into.right) << static_cast<int>(p.part);
  }
}

}  // namespace
}  // namespace ardentia
