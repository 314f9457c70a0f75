/*
 * Tests the skin text drawing, measuring and font-family helpers by drawing onto test canvases and
 * reading the pixels back. InkOf reduces a canvas to the bounding box of its non-zero pixels, and
 * InkCount reduces it to their number. Most tests draw the same text on two or three canvases that
 * differ in one input, such as the rectangle, style bits, family, alignment or trimming, and
 * compare those measures. The tests rely on a fresh canvas holding only zero pixels.
 */
#include "skin/skin_text.h"

#include <gtest/gtest.h>

#include <string>

#include "skin_fixtures.h"

namespace ardentia {
namespace {

using skintest::Argb;
using skintest::Canvas;

// Bounding box of the inked pixels. The starting values describe an empty box, so any() stays
// false until a pixel sets right to 0 or more.
struct Ink {
  int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;  // right, bottom inclusive
  bool any() const { return right >= 0; }
};

// Scans every pixel row by row and treats any non-zero value as ink, whatever its alpha or colour.
// A blank canvas returns the untouched Ink, for which any() is false.
Ink InkOf(const Canvas& c) {
  Ink ink;
  for (int y = 0; y < c.Height(); ++y) {
    for (int x = 0; x < c.Width(); ++x) {
      if (c.At(x, y) == 0) continue;
      ink.left = std::min(ink.left, x);
      ink.right = std::max(ink.right, x);
      ink.top = std::min(ink.top, y);
      ink.bottom = std::max(ink.bottom, y);
    }
  }
  return ink;
}

// Counts the non-zero pixels, which weighs glyph thickness rather than extent.
int InkCount(const Canvas& c) {
  int n = 0;
  for (int y = 0; y < c.Height(); ++y) {
    for (int x = 0; x < c.Width(); ++x) n += c.At(x, y) != 0;
  }
  return n;
}

// Size, style bits and family are copied as given, so tests can pass zero, negative or unknown
// values straight through.
SkinFont Font(int size, int style = 0, const char* family = "DejaVu Sans") {
  SkinFont f;
  f.size = size;
  f.style = style;
  f.family = family;
  return f;
}

TEST(SkinText, DrawsOpaqueColourInsideItsRectangleOnly) {
  Canvas c(300, 120);
  const SkinColour colour = SkinRgb(200, 30, 10);
  // The rectangle reads as x, y, width, height: the checks below bound the ink to x 20..169 and y
  // 10..109, whatever the twelve bold glyphs need.
  DrawSkinText(c.cr(), "MWMWMWMWMWMW", colour, Font(40, kFontBold), {20, 10, 150, 100});
  Ink ink = InkOf(c);
  ASSERT_TRUE(ink.any());
  EXPECT_GE(ink.left, 20);
  EXPECT_LT(ink.right, 170);
  EXPECT_GE(ink.top, 10);
  EXPECT_LT(ink.bottom, 110);
  int solid = 0;
  for (int y = 0; y < c.Height(); ++y) {
    // Argb gives the canvas's packed form of the SkinRgb colour. Antialiased edge pixels differ
    // from it, so the test only asks for more than 100 exact matches.
    for (int x = 0; x < c.Width(); ++x) solid += c.At(x, y) == Argb(255, 200, 30, 10);
  }
  EXPECT_GT(solid, 100);  // fully covered pixels carry the colour at alpha 255
}

TEST(SkinText, IsLeftAlignedAndVerticallyCentred) {
  Canvas low(400, 200), tall(400, 200), moved(400, 200);
  DrawSkinText(low.cr(), "HHH", 0xFFFFFF, Font(20), {10, 0, 300, 100});
  DrawSkinText(tall.cr(), "HHH", 0xFFFFFF, Font(20), {10, 0, 300, 160});
  DrawSkinText(moved.cr(), "HHH", 0xFFFFFF, Font(20), {60, 0, 300, 100});
  Ink a = InkOf(low), b = InkOf(tall), m = InkOf(moved);
  // A rectangle starting at x = 10 must put the first stem within 4 pixels of its left edge.
  EXPECT_LE(a.left, 14);
  EXPECT_NEAR(b.top - a.top, 30, 1);  // half the extra height
  // Moving the rectangle 50 pixels right moves the ink exactly 50. The top stays the same because
  // the height is unchanged.
  EXPECT_EQ(m.left - a.left, 50);
  EXPECT_EQ(m.top, a.top);
}

TEST(SkinText, TooLongTextEndsWithAnEllipsisInsideTheRectangle) {
  Canvas c(400, 60);
  // Sixty 'l's at size 20 are wider than the 120-pixel rectangle.
  const std::string text(60, 'l');
  DrawSkinText(c.cr(), text, 0xFFFFFF, Font(20), {0, 0, 120, 60});
  Ink ink = InkOf(c);
  ASSERT_TRUE(ink.any());
  EXPECT_LT(ink.right, 120);
  // Every column of an 'l' is inked over the letter's full height; the last inked column
  // belongs to the ellipsis' dots, low and short.
  int top = -1, bottom = -1;
  for (int y = 0; y < c.Height(); ++y) {
    // Walks down the rightmost inked column to find the first and last inked rows.
    if (c.At(ink.right, y) != 0) {
      if (top < 0) top = y;
      bottom = y;
    }
  }
  const int letter_height = ink.bottom - ink.top + 1;
  EXPECT_LT(bottom - top + 1, letter_height / 3);
  EXPECT_GT(top, ink.top + letter_height / 2);
}

TEST(SkinText, UnknownFamiliesFallBackToSansSerif) {
  // An unknown name and the empty name both resolve to the generic family.
  EXPECT_EQ(ResolvedFontFamily("No Such Family 7"), "sans-serif");
  EXPECT_EQ(ResolvedFontFamily(""), "sans-serif");
  // Matching ignores case here, while the resolved name keeps the spelling it was asked with.
  EXPECT_TRUE(IsFontFamilyInstalled("dejavu sans"));
  EXPECT_EQ(ResolvedFontFamily("DejaVu Sans"), "DejaVu Sans");

  Canvas fallback(200, 40), generic(200, 40);
  DrawSkinText(fallback.cr(), "Ardentia 官网", 0xFFFFFF, Font(16, 0, "No Such Family 7"),
               {0, 0, 200, 40});
  DrawSkinText(generic.cr(), "Ardentia 官网", 0xFFFFFF, Font(16, 0, "sans-serif"), {0, 0, 200, 40});
  ASSERT_TRUE(InkOf(fallback).any());
  // The fallback family must draw pixel for pixel what the generic family draws, including the CJK
  // characters.
  EXPECT_FALSE([&] {
    for (int y = 0; y < 40; ++y) {
      for (int x = 0; x < 200; ++x) {
        if (fallback.At(x, y) != generic.At(x, y)) return true;
      }
    }
    return false;
  }());
}

TEST(SkinText, StyleBitsChangeTheInk) {
  Canvas regular(300, 60), bold(300, 60), underline(300, 60);
  DrawSkinText(regular.cr(), "HHHH", 0xFFFFFF, Font(24), {0, 0, 300, 60});
  DrawSkinText(bold.cr(), "HHHH", 0xFFFFFF, Font(24, kFontBold), {0, 0, 300, 60});
  DrawSkinText(underline.cr(), "HHHH", 0xFFFFFF, Font(24, kFontUnderline), {0, 0, 300, 60});
  // Integer arithmetic: a regular count of 1000 needs a bold count above 1100.
  EXPECT_GT(InkCount(bold), InkCount(regular) * 11 / 10);
  // 'H' has nothing below its baseline; the underline does.
  EXPECT_GT(InkOf(underline).bottom, InkOf(regular).bottom);
}

TEST(SkinText, NoUsableFontDrawsNothing) {
  Canvas c(100, 40);
  // Size 0 makes the formatted call report failure, a negative size leaves the canvas blank, and
  // measuring with size 0 gives width 0.
  EXPECT_FALSE(DrawSkinTextFormatted(c.cr(), "text", 0xFFFFFF, Font(0), {0, 0, 100, 40}, {}));
  DrawSkinText(c.cr(), "text", 0xFFFFFF, Font(-3), {0, 0, 100, 40});
  EXPECT_FALSE(InkOf(c).any());
  EXPECT_EQ(MeasureSkinText(c.cr(), "text", Font(0)), 0);
}

TEST(SkinText, WordTrimmingCutsAfterTheLastWholeWord) {
  Canvas probe(1, 1);
  const SkinFont font = Font(20);
  const double two_words = MeasureSkinText(probe.cr(), "alpha beta", font);
  const double one_word = MeasureSkinText(probe.cr(), "alpha", font);
  ASSERT_GT(two_words, one_word);
  Canvas c(600, 40);
  SkinTextFormat format;
  format.trimming = TextTrimming::kWord;
  // The width leaves 12 pixels past "alpha beta", which is not enough for " gamma".
  DrawSkinTextFormatted(c.cr(), "alpha beta gamma", 0xFFFFFF, font, {0, 0, two_words + 12, 40},
                        format);
  Ink ink = InkOf(c);
  // Ink ending within a pixel of the two-word width means nothing was drawn after "beta".
  EXPECT_LE(ink.right, two_words + 1);
  // Ink reaching more than 5 pixels past "alpha" means "beta" was kept whole rather than cut after
  // the first word.
  EXPECT_GT(ink.right, one_word + 5);
}

TEST(SkinText, HorizontalAlignmentPlacesTheLine) {
  Canvas near(300, 40), centre(300, 40), far(300, 40);
  SkinTextFormat f;
  DrawSkinTextFormatted(near.cr(), "HH", 0xFFFFFF, Font(20), {0, 0, 300, 40}, f);
  f.horizontal = TextAlign::kCentre;
  DrawSkinTextFormatted(centre.cr(), "HH", 0xFFFFFF, Font(20), {0, 0, 300, 40}, f);
  f.horizontal = TextAlign::kFar;
  f.vertical = TextAlign::kFar;
  DrawSkinTextFormatted(far.cr(), "HH", 0xFFFFFF, Font(20), {0, 0, 300, 40}, f);
  Ink n = InkOf(near), c = InkOf(centre), r = InkOf(far);
  EXPECT_LT(n.left, 5);
  // Centred ink has its midpoint within 3 pixels of x = 150, half the 300-pixel width.
  EXPECT_NEAR((c.left + c.right) / 2.0, 150, 3);
  EXPECT_GT(r.right, 292);
  // Far vertical alignment puts the line lower than the default, so its top is greater.
  EXPECT_GT(r.top, n.top);
}

}  // namespace
}  // namespace ardentia
