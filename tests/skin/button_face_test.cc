/*
 * Tests the button drawing rules. PickStateSlot chooses which state picture to show.
 * LayoutButtonFace places the icon and the title for each style within an 84 × 26 button at (100,
 * 50). BadgeRect places a badge relative to a button corner.
 */
#include "skin/button_face.h"

#include <gtest/gtest.h>

namespace ardentia {
namespace {

// A plain button shows pressed only while also hovered, and hovered otherwise. Any unusable slot
// falls back to normal, kSlotNone stays none, and a check button keeps its current slot.
TEST(ButtonFace, StateSlotFollowsHoverAndPress) {
  const std::array<bool, 3> all{true, true, true};
  const std::array<bool, 3> normal_only{true, false, false};
  struct Case {
    bool check, hover, pressed;
    int current;
    std::array<bool, 3> usable;
    int expected;
  } cases[] = {
      {false, false, false, kSlotHover, all, kSlotNormal},
      {false, false, true, kSlotPressed, all, kSlotNormal},  // pressed without hover: normal
      {false, true, false, kSlotNormal, all, kSlotHover},
      {false, true, true, kSlotNormal, all, kSlotPressed},
      {false, true, false, kSlotNormal, normal_only, kSlotNormal},  // empty slots fall back
      {false, true, true, kSlotNormal, normal_only, kSlotNormal},
      {false, true, false, kSlotNone, normal_only, kSlotNone},  // pictures released
      {true, true, true, kSlotNormal, all, kSlotNormal},  // a check button keeps its picture
      {true, false, false, kSlotNone, all, kSlotNone},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PickStateSlot(c.check, c.hover, c.pressed, c.current, c.usable), c.expected)
        << c.check << c.hover << c.pressed << " from " << c.current;
  }
}

// Builds a button whose title layout covers the whole button, with a 16 × 16 icon unless another
// size is given.
ButtonFaceInput Input(int style, bool icon, bool title, int iw = 16, int ih = 16) {
  ButtonFaceInput in;
  in.style = style;
  in.button = {100, 50, 184, 76};  // 84 × 26
  in.title_layout = {100, 50, 84, 26};
  in.has_icon = icon;
  in.icon_width = iw;
  in.icon_height = ih;
  in.has_title = title;
  return in;
}

// The icon sits 5 right of the button and is centred vertically: 50 + (26 − 16) / 2 = 55. The
// title starts 1 past the icon's right edge (122) and 2 lower (52).
TEST(ButtonFace, StyleZeroPutsTheIconLeftOfTheTitle) {
  ButtonFace f = LayoutButtonFace(Input(0, true, true));
  EXPECT_TRUE(f.draw_icon);
  EXPECT_EQ(f.icon, (PixelRect{105, 55, 121, 71}));
  EXPECT_TRUE(f.draw_title);
  EXPECT_EQ(f.title, (LayoutRect{122, 52, 84, 26}));  // width not reduced

  f = LayoutButtonFace(Input(0, true, false));
  EXPECT_EQ(f.icon, (PixelRect{134, 55, 150, 71}));  // centred: (84 − 16) / 2 = 34
  EXPECT_FALSE(f.draw_title);

  f = LayoutButtonFace(Input(0, false, true));
  EXPECT_FALSE(f.draw_icon);
  EXPECT_EQ(f.title, (LayoutRect{100, 52, 84, 26}));

  // Wider than the button and not centred by a positive half: the fraction goes toward 0.
  f = LayoutButtonFace(Input(0, true, false, 91, 10));
  EXPECT_EQ(f.icon.left, 100 + (84 - 91) / 2);
  EXPECT_EQ(f.icon.left, 97);
}

// The icon's right edge meets the button's right edge at 184, so its left is 184 − 16 = 168.
TEST(ButtonFace, StyleTwoPutsTheIconAtTheRightEdge) {
  ButtonFace f = LayoutButtonFace(Input(2, true, true));
  EXPECT_EQ(f.icon, (PixelRect{168, 55, 184, 71}));
  EXPECT_EQ(f.title, (LayoutRect{100, 53, 63, 26}));  // 84 − 16 − 5 wide, 3 lower
  f = LayoutButtonFace(Input(2, false, true));
  EXPECT_EQ(f.title, (LayoutRect{100, 53, 84, 26}));
}

// Only an icon larger than the button in both directions becomes the button inset by 1. The 90 ×
// 20 icon keeps its size and overhangs the right edge at 195.
TEST(ButtonFace, AnIconWiderAndHigherThanTheButtonIsInsetByOne) {
  for (int style : {0, 2, 3}) {
    ButtonFace f = LayoutButtonFace(Input(style, true, true, 90, 30));
    EXPECT_EQ(f.icon, (PixelRect{101, 51, 183, 75})) << style;
  }
  // Only wider: not too big.
  ButtonFace f = LayoutButtonFace(Input(0, true, true, 90, 20));
  EXPECT_EQ(f.icon, (PixelRect{105, 53, 195, 73}));
}

// In style 1 the title top is 50 + 16 + 2 = 68, and its height is 26 − 16 = 10. In style 3 the
// title width 31.7 counts as 31, and the icon left is 100 + 84 / 2 + 31 / 2.
TEST(ButtonFace, StylesOneThreeFourAndOthers) {
  ButtonFace f = LayoutButtonFace(Input(1, true, true));
  EXPECT_EQ(f.icon, (PixelRect{134, 55, 150, 71}));
  EXPECT_EQ(f.title, (LayoutRect{100, 68, 84, 10}));  // below the icon, 2 lower

  ButtonFaceInput in = Input(3, true, true);
  in.title_width = 31.7;
  f = LayoutButtonFace(in);
  EXPECT_TRUE(f.draw_title);
  EXPECT_EQ(f.icon, (PixelRect{157, 55, 173, 71}));  // 100 + 42 + 31 / 2
  EXPECT_EQ(f.title, in.title_layout);
  in.has_title = false;
  f = LayoutButtonFace(in);
  EXPECT_EQ(f.icon.left, 142);

  f = LayoutButtonFace(Input(4, true, true));
  EXPECT_FALSE(f.draw_icon);
  EXPECT_TRUE(f.draw_title);

  f = LayoutButtonFace(Input(5, true, true));
  EXPECT_FALSE(f.draw_icon);
  EXPECT_FALSE(f.draw_title);
}

// The badge's bottom-right corner is placed at (x + 62, y + 62), for example 100 + 62 = 162 and 50
// + 62 = 112.
TEST(ButtonFace, BadgeCornerSits62PixelsFromTheButtonCorner) {
  EXPECT_EQ(BadgeRect(100, 50, 20, 20), (PixelRect{142, 92, 162, 112}));
  EXPECT_EQ(BadgeRect(0, 0, 8, 12), (PixelRect{54, 50, 62, 62}));
}

}  // namespace
}  // namespace ardentia
