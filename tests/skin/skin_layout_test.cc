/*
 * Checks the free functions that turn a document's left, top and align values into points and
 * rectangles within a client area, and the name comparison used by lookups. Align text is matched
 * ignoring case, and any other text counts as top-left. Right and bottom gaps are counted from the
 * client's edges. Results are not clamped, and sums beyond the int range saturate.
 */
#include "skin/skin_layout.h"

#include <gtest/gtest.h>

#include <climits>

namespace ardentia {
namespace {

// TopRight gives x = client width − element width − left, for example 1280 − 84 − 700 = 496.
// BottomLeft gives y = 200 − 30 − 20 = 150.
TEST(SkinLayout, AnchorPointCountsRightAndBottomGapsFromTheEdges) {
  struct Case {
    const char* align;
    int left, top;
    PixelSize client, element;
    PixelPoint expected;
  } cases[] = {
      {"TopRight", 700, 170, {1280, 780}, {84, 26}, {496, 170}},
      {"topright", 700, 170, {1280, 780}, {84, 26}, {496, 170}},
      {"TOPRIGHT", 3, 1, {1400, 800}, {24, 20}, {1373, 1}},
      {"TopLeft", 1049, 155, {1280, 780}, {42, 35}, {1049, 155}},
      {"BottomLeft", 10, 20, {300, 200}, {50, 30}, {10, 150}},
      {"BottomRight", 10, 20, {300, 200}, {50, 30}, {240, 150}},
      {"Centre", 10, 20, {300, 200}, {50, 30}, {10, 20}},  // unknown text: top-left
      {"", 10, 20, {300, 200}, {50, 30}, {10, 20}},
      {"TopRight", 400, 0, {300, 200}, {50, 30}, {-150, 0}},  // not clamped
  };
  for (const Case& c : cases) {
    EXPECT_EQ(AnchorPoint(c.left, c.top, c.align, c.client, c.element), c.expected) << c.align;
  }
}

// The bounds' size is used only when both width and height are positive; otherwise the whole
// picture size is used.
TEST(SkinLayout, AnchorSizeUsesThePictureUnlessBothBoundsAreSet) {
  EXPECT_EQ(AnchorSize({0, 0, 1280, 780}, {1288, 780}), (PixelSize{1280, 780}));
  EXPECT_EQ(AnchorSize({0, 0, 1280, 0}, {1288, 700}), (PixelSize{1288, 700}));
  EXPECT_EQ(AnchorSize({0, 0, 0, 0}, {1250, 32}), (PixelSize{1250, 32}));
  EXPECT_EQ(AnchorSize({0, 0, -5, 40}, {30, 20}), (PixelSize{30, 20}));
}

TEST(SkinLayout, FixedPlacementTakesEachMissingDimensionFromThePicture) {
  // 1280 wide with height 0: anchored with the picture's size, drawn 1280 wide and as high
  // as the picture.
  EXPECT_EQ(FixedPlacement(0, 0, "TopLeft", {0, 0, 1280, 0}, {1288, 700}, {1280, 780}),
            (PixelRect{0, 0, 1280, 700}));
  // Height 0 means it is anchored with the picture's 100 × 40, so x = 1280 − 100 − 10 = 1170. It
  // is then drawn 1280 wide, giving a right edge of 2450.
  EXPECT_EQ(FixedPlacement(10, 5, "TopRight", {0, 0, 1280, 0}, {100, 40}, {1280, 780}),
            (PixelRect{1170, 5, 2450, 45}));
  EXPECT_EQ(FixedPlacement(0, 0, "TopLeft", {0, 0, 1280, 780}, {1288, 780}, {1280, 780}),
            (PixelRect{0, 0, 1280, 780}));
}

// Horizontal takes the client width, vertical the client height, and both takes both. None, and
// unknown modes such as 7, keep the picture's size.
TEST(SkinLayout, StretchPlacementByMode) {
  const PixelSize pic{1250, 32};
  const PixelSize client{1400, 800};
  const PixelRect none{};
  EXPECT_EQ(StretchPlacement(0, 0, "TopLeft", kStretchHorizontal, none, pic, client),
            (PixelRect{0, 0, 1400, 32}));
  EXPECT_EQ(StretchPlacement(0, 0, "TopLeft", kStretchVertical, none, pic, client),
            (PixelRect{0, 0, 1250, 800}));
  EXPECT_EQ(StretchPlacement(0, 0, "TopLeft", kStretchBoth, none, pic, client),
            (PixelRect{0, 0, 1400, 800}));
  EXPECT_EQ(StretchPlacement(0, 0, "TopLeft", kStretchNone, none, pic, client),
            (PixelRect{0, 0, 1250, 32}));
  EXPECT_EQ(StretchPlacement(0, 0, "TopLeft", 7, none, pic, client), (PixelRect{0, 0, 1250, 32}));
  // A stretched width is the whole client width counted from x: it reaches past the edge.
  EXPECT_EQ(StretchPlacement(20, 0, "TopLeft", kStretchHorizontal, none, pic, client),
            (PixelRect{20, 0, 1420, 32}));
  // Set bounds of 40 × 30 replace the picture's size: 1400 − 40 − 10 = 1350 and 800 − 30 − 10 =
  // 760.
  EXPECT_EQ(StretchPlacement(10, 10, "BottomRight", kStretchNone, {0, 0, 40, 30}, pic, client),
            (PixelRect{1350, 760, 1390, 790}));
}

// The owner's right or bottom edge less the gap, with no button size taken off: TopRight 700 gives
// 1280 − 700 = 580.
TEST(SkinLayout, ButtonCreationPointDoesNotSubtractTheButtonSize) {
  const PixelRect owner{0, 0, 1280, 780};
  EXPECT_EQ(ButtonCreationPoint(700, 170, "TopRight", owner), (PixelPoint{580, 170}));
  EXPECT_EQ(ButtonCreationPoint(700, 170, "topRIGHT", owner), (PixelPoint{580, 170}));
  EXPECT_EQ(ButtonCreationPoint(1049, 155, "TopLeft", owner), (PixelPoint{1049, 155}));
  EXPECT_EQ(ButtonCreationPoint(10, 20, "BottomLeft", owner), (PixelPoint{10, 760}));
  EXPECT_EQ(ButtonCreationPoint(10, 20, "BottomRight", owner), (PixelPoint{1270, 760}));
  EXPECT_EQ(ButtonCreationPoint(10, 20, "middle", owner), (PixelPoint{10, 20}));
}

// Document values reach the layout unchecked: a coordinate beyond the int range stops at
// its limit.
TEST(SkinLayout, CoordinatesBeyondTheIntRangeStopAtItsLimits) {
  const PixelSize client{1250, 690};
  // 1250 − INT_MAX − INT_MAX would fall below INT_MIN, so the result stops there.
  EXPECT_EQ(AnchorPoint(INT_MAX, INT_MAX, "BottomRight", client, {INT_MAX, INT_MAX}),
            (PixelPoint{INT_MIN, INT_MIN}));
  EXPECT_EQ(AnchorPoint(INT_MIN, 0, "TopRight", client, {1, 1}), (PixelPoint{INT_MAX, 0}));
  EXPECT_EQ(StretchPlacement(INT_MAX - 10, 0, "TopLeft", kStretchBoth, {}, {5, 5}, client),
            (PixelRect{INT_MAX - 10, 0, INT_MAX, 690}));
  EXPECT_EQ(FixedPlacement(0, INT_MAX, "TopLeft", {0, 0, 40, 30}, {5, 5}, client),
            (PixelRect{0, INT_MAX, 40, INT_MAX}));
  EXPECT_EQ(ButtonCreationPoint(INT_MIN, INT_MIN, "BottomRight", {0, 0, 1280, 780}),
            (PixelPoint{INT_MAX, INT_MAX}));
}

// Case is ignored beyond ASCII too, so "Ärger" matches "äRGER"; a name with extra characters does
// not match.
TEST(SkinLayout, NamesCompareIgnoringCase) {
  EXPECT_TRUE(SkinNameEquals("Close", "close"));
  EXPECT_TRUE(SkinNameEquals("IE", "ie"));
  EXPECT_FALSE(SkinNameEquals("close", "closed"));
  EXPECT_TRUE(SkinNameEquals("", ""));
  EXPECT_TRUE(SkinNameEquals("标题", "标题"));
  EXPECT_TRUE(SkinNameEquals("Ärger", "äRGER"));
}

}  // namespace
}  // namespace ardentia
