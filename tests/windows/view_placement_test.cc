/*
 * Checks how GameViewRect and LoginHolderRect stretch a layout rectangle when the window is larger
 * than its section: with a nonzero strech the far edges move by the window's excess, while strech
 * 0 keeps the rectangle as it is.
 */
#include "windows/view_placement.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

using ardentia::GameViewRect;
using ardentia::LoginHolderRect;
using ardentia::PixelRect;
using ardentia::PixelSize;

TEST(ViewPlacement, GameViewKeepsItsMarginsAsTheWindowGrows) {
  const PixelRect ie = PixelRect::FromXYWH(2, 32, 1246, 656);
  const PixelSize section{1250, 690};
  struct Case {
    PixelSize window;
    int strech;
    PixelRect expected;
  } cases[] = {
      {{1250, 690}, 3, PixelRect::FromXYWH(2, 32, 1246, 656)},
      {{1400, 800}, 3, PixelRect::FromXYWH(2, 32, 1396, 766)},
      {{1920, 1048}, 1, PixelRect::FromXYWH(2, 32, 1916, 1014)},
      {{1400, 800}, 0, ie},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GameViewRect(ie, c.strech, c.window, section), c.expected)
        << c.window.width << "x" << c.window.height << " strech " << c.strech;
  }
}

TEST(ViewPlacement, LoginHolderGrowsOnePixelShortOnlyWhenStretched) {
  const PixelRect ie{435, 205, 1115, 575};
  const PixelSize section{1280, 780};
  EXPECT_EQ(LoginHolderRect(ie, 0, {1380, 830}, section), ie);
  // 1380 x 830 exceeds 1280 x 780 by 100 and 50, yet right and bottom move by only 99 and 49.
  EXPECT_EQ(LoginHolderRect(ie, 1, {1380, 830}, section), (PixelRect{435, 205, 1214, 624}));
  EXPECT_EQ(LoginHolderRect(ie, 0, section, section), ie);
}

TEST(ViewPlacement, GrowthBeyondTheIntRangeStopsAtItsLimit) {
  const PixelRect ie = PixelRect::FromXYWH(2, -2147483000, INT_MAX, 10);
  const PixelSize section{-2147483000, 690};
  const PixelRect limits{2, -2147483000, INT_MAX, INT_MIN};
  // 1400 minus a section width near INT_MIN overflows upward and INT_MIN minus 690 downward, so
  // the edges stop at INT_MAX and INT_MIN.
  EXPECT_EQ(GameViewRect(ie, 3, {1400, INT_MIN}, section), limits);
  EXPECT_EQ(LoginHolderRect(ie, 1, {1400, INT_MIN}, section), limits);
}

}  // namespace
