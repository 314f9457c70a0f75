/*
 * Table-driven tests of the skin value parsers for integers, comma lists, colours, rectangles and
 * the position chain. Each row pairs an input text with the expected result, using nullopt for
 * text the parser rejects. The failure message prints the input so a failing row can be found.
 */
#include "skin/skin_values.h"

#include <gtest/gtest.h>

#include <climits>

namespace ardentia {
namespace {

TEST(SkinValues, IntegersReadUpToTheFirstOtherCharacter) {
  struct Case {
    const char* text;
    std::optional<int> expected;
  } cases[] = {
      {"12", 12},         {"12px", 12},       {"  7", 7},        {"\t-3", -3},
      {"+4", 4},          {"0", 0},           {"abc", std::nullopt}, {"", std::nullopt},
      {"-", std::nullopt}, {" x1", std::nullopt}, {"99999999999", INT_MAX},
      {"-99999999999", INT_MIN},
  };
  // Leading whitespace and a sign are accepted and trailing text is ignored. Values outside int
  // saturate: "99999999999" gives INT_MAX rather than a wrapped number.
  for (const Case& c : cases) EXPECT_EQ(ParseSkinInt(c.text), c.expected) << '"' << c.text << '"';
}

TEST(SkinValues, SplittingKeepsEmptyPiecesButNoTrailingOne) {
  using V = std::vector<std::string_view>;
  EXPECT_EQ(SplitSkinList("1,2,3"), (V{"1", "2", "3"}));
  EXPECT_EQ(SplitSkinList("1,,3"), (V{"1", "", "3"}));
  // Only the last empty piece is dropped. "1,2,," still keeps one empty piece, and "" gives a
  // single empty piece.
  EXPECT_EQ(SplitSkinList("1,2,3,"), (V{"1", "2", "3"}));
  EXPECT_EQ(SplitSkinList(",1"), (V{"", "1"}));
  EXPECT_EQ(SplitSkinList(""), (V{""}));
  EXPECT_EQ(SplitSkinList("1,2,,"), (V{"1", "2", ""}));
}

TEST(SkinValues, ColoursPutRedInTheLowByteAndCutComponents) {
  struct Case {
    const char* text;
    std::optional<SkinColour> expected;
  } cases[] = {
      {"235,235,235", 0xEBEBEBu},
      {"255,0,0", 0x0000FFu},
      {"0,0,255", 0xFF0000u},
      {"1,2,3", 0x030201u},
      {"256,0,0", 0u},           // low 8 bits
      {"-1,0,0", 0x0000FFu},     // low 8 bits of −1
      {" 10, x,7", 0x07000Au},   // a component without a number is 0
      {"1,2,3,4", 0x030201u},    // extra pieces ignored
      {"1,2,3,", 0x030201u},
      {"", std::nullopt},
      {"1,2", std::nullopt},     // not accepted: the field keeps its default
  };
  // Components pack as 0xBBGGRR, so "1,2,3" gives 0x030201. Fewer than three pieces is rejected.
  for (const Case& c : cases) EXPECT_EQ(ParseSkinColour(c.text), c.expected) << c.text;
}

TEST(SkinValues, RectanglesKeepWholeComponents) {
  // All four components are kept exactly, including negative and zero values; three pieces is
  // rejected.
  EXPECT_EQ(ParseSkinRectangle("120,1,10,1"), (PixelRect{120, 1, 10, 1}));
  EXPECT_EQ(ParseSkinRectangle("300,-2,0,999"), (PixelRect{300, -2, 0, 999}));
  EXPECT_EQ(ParseSkinRectangle("0,0,0,0"), (PixelRect{0, 0, 0, 0}));
  EXPECT_EQ(ParseSkinRectangle("1,2,3"), std::nullopt);
  EXPECT_EQ(ParseSkinRectangle(""), std::nullopt);
}

TEST(SkinValues, PositionChainCarriesTheLastNumberForward) {
  struct Case {
    const char* left;
    const char* top;
    const char* width;
    const char* height;
    int expected[4];
  } cases[] = {
      {"3", "8", nullptr, nullptr, {3, 8, 8, 8}},
      {"5", nullptr, nullptr, nullptr, {5, 5, 5, 5}},
      {nullptr, nullptr, nullptr, nullptr, {0, 0, 0, 0}},
      {nullptr, "4", "10", nullptr, {0, 4, 10, 10}},
      {"1", "x", "2", "y", {1, 1, 2, 2}},  // a text without a number is as if absent
      {"1", "2", "3", "4", {1, 2, 3, 4}},
      {"-6", nullptr, "0", nullptr, {-6, -6, 0, 0}},
  };
  // Each missing or non-numeric value repeats the last number read, starting from 0. For example
  // "3", "8", null, null gives 3, 8, 8, 8.
  for (const Case& c : cases) {
    PositionChain chain;
    // A braced initializer list evaluates left to right, so Next sees left, top, width and height
    // in that order on one chain.
    int got[4] = {chain.Next(c.left), chain.Next(c.top), chain.Next(c.width), chain.Next(c.height)};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(got[i], c.expected[i]) << "field " << i;
  }
}

}  // namespace
}  // namespace ardentia
