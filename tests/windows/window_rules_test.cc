// The skinned windows' decisions: centring, show commands, the title band's drag and
// layout, resize zones, button command ids, and the alpha coverage a shape is cut from.
#include "windows/window_rules.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "skin/skin_button.h"

namespace ardentia {
namespace {

TEST(CentredPosition, HalvesTheSpareRoomTruncatingTowardsZero) {
  struct Case {
    PixelRect work;
    PixelSize size;
    PixelPoint expected;
  };
  const Case cases[] = {
      {{0, 0, 1920, 1040}, {1280, 780}, {320, 130}},
      {{0, 0, 1920, 1080}, {1280, 780}, {320, 150}},
      // Larger than the work area: -257 / 2 and -43 / 2 truncate to -128 and -21.
      {{0, 0, 1023, 737}, {1280, 780}, {-128, -21}},
      // A work area that does not start at the origin (a panel on the left and top).
      {{64, 30, 1920, 1080}, {1250, 690}, {64 + 303, 30 + 180}},
      {{64, 30, 1920, 1080}, {1251, 691}, {64 + 302, 30 + 179}},
      {{0, 0, 1920, 1080}, {0, 0}, {960, 540}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CentredPosition(c.work, c.size), c.expected)
        << c.size.width << "x" << c.size.height << " in " << c.work.right << "x" << c.work.bottom;
  }
}

// The login window (1280 x 780) reaches from its portal and window buttons down to its
// browser: (435, 155)-(1125, 575).
constexpr PixelSize kLogin{1280, 780};
constexpr PixelRect kLoginReach{435, 155, 1125, 575};

TEST(PlaceOnWorkArea, CentresWhatTheUserMustReachOnAnAxisTheWindowDoesNotFit) {
  struct Case {
    const char* what;
    PixelRect work;
    PixelRect reach;
    PixelPoint expected;
  };
  const Case cases[] = {
      {"fits: centred as ever", {0, 0, 1920, 1040}, kLoginReach, {320, 130}},
      {"fits exactly", {0, 0, 1280, 780}, kLoginReach, {0, 0}},
      // 1024 x 768: the reach (690 x 420) is centred on both axes.
      {"too narrow and too low", {0, 0, 1024, 768}, kLoginReach, {167 - 435, 174 - 155}},
      // 1366 x 736 (a panel of 32): centred across as ever, the reach centred upright.
      {"too low only", {0, 32, 1366, 768}, kLoginReach, {43, 32 + 158 - 155}},
      {"too narrow only", {100, 0, 1124, 900}, kLoginReach, {100 + 167 - 435, 60}},
      // A reach larger than the work area: its top and right edges stay on the screen.
      {"reach wider and higher", {0, 0, 600, 400}, kLoginReach, {600 - 1125, -155}},
  };
  for (const Case& c : cases) {
    const PixelPoint at = PlaceOnWorkArea(c.work, kLogin, c.reach);
    EXPECT_EQ(at, c.expected) << c.what << ": " << at.x << "," << at.y;
    // Whenever the reach fits the work area it lies inside it.
    const PixelRect on_screen{at.x + c.reach.left, at.y + c.reach.top, at.x + c.reach.right,
                              at.y + c.reach.bottom};
    if (c.reach.Width() <= c.work.Width() && c.reach.Height() <= c.work.Height()) {
      EXPECT_TRUE(on_screen.left >= c.work.left && on_screen.right <= c.work.right &&
                  on_screen.top >= c.work.top && on_screen.bottom <= c.work.bottom)
          << c.what;
    }
  }
}

TEST(FitToWorkArea, CutsOnlyTheAxesThatDoNotFit) {
  EXPECT_EQ(FitToWorkArea({1250, 690}, {0, 0, 1920, 1040}), (PixelSize{1250, 690}));
  EXPECT_EQ(FitToWorkArea({1250, 690}, {0, 0, 1024, 736}), (PixelSize{1024, 690}));
  EXPECT_EQ(FitToWorkArea({1250, 690}, {0, 100, 800, 600}), (PixelSize{800, 500}));
  EXPECT_EQ(FitToWorkArea({1250, 690}, {}), (PixelSize{1250, 690}));
}

TEST(SkinShowCommand, RestoresOnlyAMinimisedWindow) {
  EXPECT_EQ(SkinShowCommand(true, true), ShowCommand::kRestore);
  EXPECT_EQ(SkinShowCommand(true, false), ShowCommand::kShow);
  EXPECT_EQ(SkinShowCommand(false, true), ShowCommand::kHide);
  EXPECT_EQ(SkinShowCommand(false, false), ShowCommand::kHide);
  EXPECT_TRUE(IsMinimisedSize(0, 600));
  EXPECT_TRUE(IsMinimisedSize(800, -1));
  EXPECT_FALSE(IsMinimisedSize(1, 1));
}

TEST(StartsBandDrag, TheBandIncludesItsLastRowAndNeedsDraggingEnabled) {
  EXPECT_TRUE(StartsBandDrag(true, 0, 50));
  EXPECT_TRUE(StartsBandDrag(true, 50, 50));
  EXPECT_FALSE(StartsBandDrag(true, 51, 50));
  EXPECT_FALSE(StartsBandDrag(false, 10, 50));
  EXPECT_FALSE(StartsBandDrag(true, 1, 0));
}

TEST(PlaceTitleBand, LogoCentredInTheBandCaptionAfterIt) {
  TitleBandPlacement p = PlaceTitleBand(50, {24, 24});
  EXPECT_DOUBLE_EQ(p.logo_x, 3.0);
  EXPECT_DOUBLE_EQ(p.logo_y, 13.0);
  EXPECT_DOUBLE_EQ(p.caption_x, 30.0);
  // No logo: the caption starts at 6.
  p = PlaceTitleBand(50, {0, 0});
  EXPECT_DOUBLE_EQ(p.caption_x, 6.0);
  // An odd spare height leaves half a pixel.
  EXPECT_DOUBLE_EQ(PlaceTitleBand(30, {16, 17}).logo_y, 6.5);
  // A logo taller than the band starts above it.
  EXPECT_DOUBLE_EQ(PlaceTitleBand(20, {40, 40}).logo_y, -10.0);
}

TEST(ResizeZoneAt, CornersBeforeEdgesLimitsIncluded) {
  const PixelRect client{0, 0, 1250, 690};
  struct Case {
    int x, y;
    HitZone zone;
  };
  const Case cases[] = {
      {1, 300, kHitLeft},          {2, 300, kHitLeft},          {3, 300, kHitNone},
      {1248, 300, kHitRight},      {1247, 300, kHitNone},       {600, 2, kHitTop},
      {600, 3, kHitNone},          {600, 688, kHitBottom},      {600, 687, kHitNone},
      {5, 5, kHitTopLeft},         {10, 10, kHitTopLeft},       {11, 10, kHitNone},
      {11, 2, kHitTop},            {1240, 10, kHitTopRight},    {1239, 10, kHitNone},         {10, 680, kHitBottomLeft},
      {1245, 685, kHitBottomRight}, {600, 20, kHitNone},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ResizeZoneAt(client, 2, c.x, c.y), c.zone) << c.x << "," << c.y;
  }
  // The corners stay 10 pixels whatever the border; a wide border widens the edges only.
  EXPECT_EQ(ResizeZoneAt(client, 20, 15, 300), kHitLeft);
  EXPECT_EQ(ResizeZoneAt(client, 20, 15, 15), kHitLeft);
  EXPECT_EQ(ResizeZoneAt(client, 0, 0, 300), kHitLeft);
  EXPECT_EQ(ResizeZoneAt(client, 0, 1, 300), kHitNone);
}

TEST(ResizeZoneCursor, EachZoneHasTheCursorOfItsDirection) {
  EXPECT_STREQ(ResizeZoneCursor(kHitLeft), "ew-resize");
  EXPECT_STREQ(ResizeZoneCursor(kHitRight), "ew-resize");
  EXPECT_STREQ(ResizeZoneCursor(kHitTop), "ns-resize");
  EXPECT_STREQ(ResizeZoneCursor(kHitBottom), "ns-resize");
  EXPECT_STREQ(ResizeZoneCursor(kHitTopLeft), "nwse-resize");
  EXPECT_STREQ(ResizeZoneCursor(kHitBottomRight), "nwse-resize");
  EXPECT_STREQ(ResizeZoneCursor(kHitTopRight), "nesw-resize");
  EXPECT_STREQ(ResizeZoneCursor(kHitBottomLeft), "nesw-resize");
  EXPECT_STREQ(ResizeZoneCursor(kHitNone), "default");
}

TEST(ButtonCommands, OnlyTenThousandToNineteenNinetyNineAreClicks) {
  EXPECT_FALSE(IsButtonCommand(9999));
  EXPECT_TRUE(IsButtonCommand(10000));
  EXPECT_TRUE(IsButtonCommand(19999));
  EXPECT_FALSE(IsButtonCommand(20000));
  EXPECT_FALSE(IsButtonCommand(57665));
}

// A premultiplied ARGB32 image from rows of alpha values (colour follows alpha).
struct AlphaImage {
  AlphaImage(int w, int h, std::vector<std::uint8_t> alphas, int pad_words = 0)
      : width(w), height(h), stride((w + pad_words) * 4),
        words(static_cast<size_t>(h) * (w + pad_words), 0xDEADBEEFu) {
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        const std::uint32_t a = alphas[static_cast<size_t>(y) * w + x];
        words[static_cast<size_t>(y) * (w + pad_words) + x] = a << 24 | a << 16 | a << 8 | a;
      }
    }
  }
  std::vector<PixelRect> Coverage(unsigned min_alpha) const {
    return AlphaCoverage(reinterpret_cast<const std::uint8_t*>(words.data()), width, height,
                         stride, min_alpha);
  }
  int width, height, stride;
  std::vector<std::uint32_t> words;
};

// Every pixel covered by exactly one rectangle when its alpha reaches the threshold.
void ExpectExactCover(const AlphaImage& image, unsigned min_alpha) {
  const std::vector<PixelRect> rects = image.Coverage(min_alpha);
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      int hits = 0;
      for (const PixelRect& r : rects) hits += r.Contains(x, y) ? 1 : 0;
      const unsigned a = image.words[static_cast<size_t>(y) * (image.stride / 4) + x] >> 24;
      EXPECT_EQ(hits, a >= min_alpha ? 1 : 0) << x << "," << y;
    }
  }
}

TEST(AlphaCoverage, CoversExactlyThePixelsFromTheThreshold) {
  // A frame with a transparent hole, soft corners and a faint glow column.
  const AlphaImage image(6, 5,
                         {0,   255, 255, 255, 255, 0,    //
                          255, 255, 255, 255, 255, 127,  //
                          255, 0,   0,   255, 255, 128,  //
                          255, 255, 255, 255, 255, 1,    //
                          0,   255, 255, 255, 255, 0},
                         /*pad_words=*/3);
  ExpectExactCover(image, 128);
  ExpectExactCover(image, 1);
  ExpectExactCover(image, 255);
  EXPECT_TRUE(image.Coverage(256).empty());
}

TEST(AlphaCoverage, EqualRowsMergeIntoOneRectangle) {
  std::vector<std::uint8_t> alphas(40 * 30, 255);
  const AlphaImage opaque(40, 30, alphas);
  EXPECT_EQ(opaque.Coverage(128), (std::vector<PixelRect>{{0, 0, 40, 30}}));

  // A hole in the middle rows: a band above, two columns beside the hole, a band below.
  for (int y = 10; y < 20; ++y) {
    for (int x = 5; x < 35; ++x) alphas[static_cast<size_t>(y) * 40 + x] = 0;
  }
  const AlphaImage holed(40, 30, alphas);
  EXPECT_EQ(holed.Coverage(128), (std::vector<PixelRect>{{0, 0, 40, 10},
                                                         {0, 10, 5, 20},
                                                         {35, 10, 40, 20},
                                                         {0, 20, 40, 30}}));
  EXPECT_TRUE(AlphaImage(3, 2, std::vector<std::uint8_t>(6, 0)).Coverage(1).empty());
  EXPECT_TRUE(AlphaCoverage(nullptr, 10, 10, 40, 1).empty());
}

// The copy of the alpha that tells a translucent window when to cut its outline again:
// only a change of alpha counts, anywhere in the picture (rows longer than the sixteen
// pixels taken at a time, and their ends), padding aside.
TEST(RefreshAlphaCopy, TellsAlphaChangesAndNothingElse) {
  constexpr int kWidth = 37, kHeight = 4;
  std::vector<std::uint8_t> alphas(kWidth * kHeight, 255);
  alphas[0] = 0;
  AlphaImage image(kWidth, kHeight, alphas, /*pad_words=*/3);
  auto refresh = [](AlphaImage& i, std::vector<std::uint8_t>& copy) {
    return RefreshAlphaCopy(reinterpret_cast<const std::uint8_t*>(i.words.data()), i.width,
                            i.height, i.stride, copy);
  };
  std::vector<std::uint8_t> copy;
  EXPECT_TRUE(refresh(image, copy));  // nothing to compare with yet
  EXPECT_EQ(copy, alphas);
  EXPECT_FALSE(refresh(image, copy));

  struct Change {
    const char* what;
    int x, y;
    std::uint32_t word;  // the pixel's new value
    bool alpha_changed;
  };
  for (const Change& c : {Change{"colour only, opaque pixel", 2, 1, 0xFFFF0000u, false},
                          Change{"colour only, second block", 20, 2, 0xFF00FF00u, false},
                          Change{"alpha in the second block", 31, 1, 0xFE000000u, true},
                          Change{"alpha of the last pixel", 36, 3, 0x80404040u, true},
                          Change{"alpha of the first pixel", 0, 0, 0x01010101u, true},
                          Change{"alpha back, other colour", 0, 0, 0x00000000u, true},
                          Change{"padding beyond the row", 38, 2, 0x12345678u, false}}) {
    SCOPED_TRACE(c.what);
    image.words[static_cast<size_t>(c.y) * (image.stride / 4) + c.x] = c.word;
    EXPECT_EQ(refresh(image, copy), c.alpha_changed);
    if (c.x < image.width) {
      EXPECT_EQ(copy[static_cast<size_t>(c.y) * image.width + c.x], c.word >> 24);
    }
    EXPECT_FALSE(refresh(image, copy));  // the copy has caught up
  }

  // Another size is a change, even with the same alphas; no picture clears the copy.
  AlphaImage wider(kWidth + 1, kHeight, std::vector<std::uint8_t>((kWidth + 1) * kHeight, 255));
  EXPECT_TRUE(refresh(wider, copy));
  EXPECT_EQ(copy.size(), static_cast<size_t>((kWidth + 1) * kHeight));
  EXPECT_TRUE(RefreshAlphaCopy(nullptr, 6, 4, 24, copy));
  EXPECT_TRUE(copy.empty());
  EXPECT_FALSE(RefreshAlphaCopy(nullptr, 6, 4, 24, copy));
}

}  // namespace
}  // namespace ardentia
