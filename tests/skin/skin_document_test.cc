/*
 * Tests SkinDocument, which parses a skin XML document and fills window, button, text, rect, image
 * and font records from named sections. Most tests go through Load, which wraps a UTF-8 body in a
 * gb2312 declaration, encodes it, loads it and then installs a handler that collects failed
 * picture ids instead of showing a message box. Other tests load the embedded resource, raw bytes
 * or the shared instance to check deployed values, encoding detection and the singleton's
 * lifetime. The expectations pin down the reading rules: absent values chain from earlier ones,
 * numbers are read from leading digits, colours pack red in the low byte, and results saturate at
 * the int limits.
 */
#include "skin/skin_document.h"

#include <gtest/gtest.h>

#include <climits>

#include "config/resources.h"
#include "config/text_codec.h"
#include "skin_fixtures.h"

namespace ardentia {
namespace {

// A document as the client embeds it: GB2312 bytes under a gb2312 declaration.
std::string Gb2312Document(const std::string& utf8_body) {
  // The declaration is encoded together with the body, so the bytes match what they declare.
  return EncodeAnsi("<?xml version=\"1.0\" encoding=\"gb2312\"?>\n" + utf8_body);
}

// The document never shows a message box in these tests; failures are collected.
class SkinDocumentTest : public testing::Test {
 protected:
  void Load(const std::string& utf8_body) {
    doc_.LoadDocument(Gb2312Document(utf8_body));
    // Installed after each load; failing stand ids are appended in reading order.
    doc_.SetImageFailureHandler([this](int stand) { failures_.push_back(stand); });
  }
  SkinDocument doc_;
  std::vector<int> failures_;
};

TEST_F(SkinDocumentTest, EmbeddedWindowSectionsReadAsDeployed) {
  ASSERT_TRUE(doc_.LoadEmbeddedDocument());
  SkinWindowSpec main;
  main.name = "MAINWND";
  ASSERT_TRUE(doc_.ReadWindowSpec(main));
  EXPECT_EQ(main.titleHeight, 30);
  EXPECT_EQ(main.title, "Ardentia");
  EXPECT_EQ(main.font, "title");
  EXPECT_EQ(main.width, 1280);
  EXPECT_EQ(main.height, 780);
  // Colours pack red in the low byte: "255,255,255" becomes 0xFFFFFF.
  EXPECT_EQ(main.bgcolor, 0xFFFFFFu);
  // MAINWND has no color attribute, so the white default is kept.
  EXPECT_EQ(main.color, 0xFFFFFFu);
  EXPECT_EQ(main.strech, 0);
  EXPECT_EQ(main.logo, 0);
  EXPECT_EQ(main.border, 0);

  SkinWindowSpec game;
  game.name = "GAMEWND";
  doc_.ReadWindowSpec(game);
  EXPECT_EQ(game.titleHeight, 50);
  EXPECT_EQ(game.color, 0xEBEBEBu);
  EXPECT_EQ(game.bgcolor, 0u);
  EXPECT_EQ(game.width, 1250);
  EXPECT_EQ(game.height, 690);
  EXPECT_EQ(game.strech, 1);
  EXPECT_EQ(game.border, 2);

  std::vector<SkinRect> rects;
  doc_.ReadRects("MAINWND", rects);
  ASSERT_EQ(rects.size(), 1u);
  EXPECT_EQ(rects[0].name, "ie");
  // Edges come from position plus size: 435 + 680 = 1115, 205 + 370 = 575.
  EXPECT_EQ(rects[0].rect, (PixelRect{435, 205, 1115, 575}));
  EXPECT_EQ(rects[0].strech, 0);
  EXPECT_EQ(rects[0].align, "TopLeft");
  doc_.ReadRects("GAMEWND", rects);
  ASSERT_EQ(rects.size(), 1u);
  // 2 + 1246 = 1248, 32 + 656 = 688.
  EXPECT_EQ(rects[0].rect, (PixelRect{2, 32, 1248, 688}));
  EXPECT_EQ(rects[0].strech, 3);

  // Pre-filled so the test shows ReadTexts clears its output when the section has no TEXT element.
  std::vector<SkinText> texts{SkinText{}};
  doc_.ReadTexts("MAINWND", texts);
  EXPECT_TRUE(texts.empty());
}

TEST_F(SkinDocumentTest, EmbeddedButtonsReadInDocumentOrder) {
  ASSERT_TRUE(doc_.LoadEmbeddedDocument());
  struct Expected {
    const char* name;
    int left, top, stand;
    const char* tip;
    const char* align;
  };
  const Expected main[] = {
      {"min", 1049, 155, 314, "最小化", "TopLeft"}, {"close", 1077, 165, 311, "关闭", "TopLeft"},
      {"home", 700, 170, 337, "官网", "TopRight"},  {"pay", 550, 170, 343, "充值", "TopRight"},
      {"kf", 400, 170, 340, "客服", "TopRight"},    {"bbs", 250, 170, 334, "论坛", "TopRight"},
  };
  const Expected game[] = {
      {"pay", 650, 2, 343, "充值", "TopRight"},      {"home", 550, 2, 337, "官网", "TopRight"},
      {"bbs", 450, 2, 334, "论坛", "TopRight"},      {"kf", 350, 2, 340, "客服", "TopRight"},
      {"refresh", 250, 8, 350, "刷新", "TopRight"},  {"cache", 150, 8, 353, "清理缓存", "TopRight"},
      {"pack", 85, 2, 330, "收起", "TopRight"},      {"min", 57, 2, 321, "最小化", "TopRight"},
      {"max", 29, 1, 324, "最大化", "TopRight"},     {"restore", 29, 1, 327, "还原", "TopRight"},
      {"close", 3, 1, 318, "关闭", "TopRight"},
  };
  // Both sections run through one loop; each tuple carries the expected table and its length.
  for (const auto& [section, expected, count] :
       {std::tuple{"MAINWND", main, std::size(main)}, std::tuple{"GAMEWND", game, std::size(game)}}) {
    std::vector<SkinButtonSpec> buttons;
    doc_.ReadButtons(section, buttons);
    ASSERT_EQ(buttons.size(), count) << section;
    for (size_t i = 0; i < count; ++i) {
      SCOPED_TRACE(std::string(section) + " " + expected[i].name);
      EXPECT_EQ(buttons[i].name, expected[i].name);
      EXPECT_EQ(buttons[i].left, expected[i].left);
      EXPECT_EQ(buttons[i].top, expected[i].top);
      EXPECT_EQ(buttons[i].stand, expected[i].stand);
      EXPECT_EQ(buttons[i].tip, expected[i].tip);
      EXPECT_EQ(buttons[i].align, expected[i].align);
      // The attributes the embedded buttons omit all keep the same defaults.
      EXPECT_EQ(buttons[i].color, 0xFFFFFFu);
      EXPECT_EQ(buttons[i].hotcolor, 0xFFFFFFu);
      EXPECT_EQ(buttons[i].style, 0);
      EXPECT_EQ(buttons[i].title, "");
      EXPECT_EQ(buttons[i].icon, 0);
      EXPECT_EQ(buttons[i].flashStand, 0);
      EXPECT_EQ(buttons[i].font, "");
    }
  }
}

TEST_F(SkinDocumentTest, EmbeddedFontsAndLogo) {
  ASSERT_TRUE(doc_.LoadEmbeddedDocument());
  const std::pair<const char*, int> fonts[] = {
      {"title", 0}, {"normal", 0}, {"bold", 1}, {"hot", 1}, {"underline", 4}};
  for (const auto& [name, style] : fonts) {
    SkinFont font;
    font.name = name;
    ASSERT_TRUE(doc_.FindFont(font)) << name;
    EXPECT_EQ(font.size, 12);
    EXPECT_EQ(font.family, "宋体");
    EXPECT_EQ(font.style, style) << name;
  }
  // The embedded logo IMG has an empty stand, so no path.
  EXPECT_EQ(doc_.LogoPath(), "");
}

TEST(SkinDocumentResource, IsGb2312WithElementsAndAttributesInOrder) {
  std::optional<std::string> bytes = LoadResource("XML", kSkinDocumentId);
  ASSERT_TRUE(bytes);
  // The declaration must be at offset 0, not merely present.
  EXPECT_EQ(bytes->rfind("<?xml version=\"1.0\" encoding=\"gb2312\"?>", 0), 0u);
  EXPECT_NE(bytes->find(EncodeAnsi("tip=\"清理缓存\"")), std::string::npos);
  // The tip is stored as GB2312 bytes, so its UTF-8 form is not found.
  EXPECT_EQ(bytes->find("清理缓存"), std::string::npos);  // not UTF-8
  const std::string order[] = {
      "<CLIENTSKIN version=\"1\">", "<IMG name=\"logo\" stand=\"\"/>", "<FONT name=\"title\"",
      "<FONT name=\"underline\"",
      "<MAINWND titleHeight=\"30\" title=\"Ardentia\" font=\"title\" width=\"1280\" height=\"780\" "
      "bgcolor=\"255,255,255\" strech=\"0\" logo=\"0\" border=\"0\">",
      "<IMG name=\"bg\" left=\"0\" top=\"0\" width=\"1280\" height=\"780\" stand=\"348\" strech=\"0\"/>",
      "<RECT name=\"ie\" left=\"435\" top=\"205\" width=\"680\" height=\"370\" strech=\"0\"/>",
      "<BTN name=\"min\" left=\"1049\"", "<BTN name=\"bbs\" left=\"250\"", "</MAINWND>",
      "<GAMEWND titleHeight=\"50\" title=\"Ardentia\" color=\"235,235,235\" font=\"title\" "
      "width=\"1250\" height=\"690\" bgcolor=\"0,0,0\" strech=\"1\" logo=\"0\" border=\"2\">",
      "<IMG name=\"top\" left=\"0\" top=\"0\" stand=\"347\" strech=\"1\" rect=\"120,1,10,1\"/>",
      "<RECT name=\"ie\" left=\"2\" top=\"32\" width=\"1246\" height=\"656\" strech=\"3\"/>",
      "<BTN name=\"pay\" left=\"650\"", "<BTN name=\"close\" left=\"3\" top=\"1\" stand=\"318\"",
      "</GAMEWND>", "</CLIENTSKIN>"};
  size_t last = 0;
  for (const std::string& piece : order) {
    // Each search starts at the previous match, so the pieces must appear in this order.
    size_t at = bytes->find(piece, last);
    ASSERT_NE(at, std::string::npos) << piece;
    last = at;
  }
}

TEST(SkinDocumentInstance, IsCreatedOnceFromTheEmbeddedDocument) {
  // Start with no instance so Instance must build one from the embedded document; Existing never
  // creates one.
  SkinDocument::DestroyInstance();
  EXPECT_EQ(SkinDocument::Existing(), nullptr);
  SkinDocument* doc = SkinDocument::Instance();
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(SkinDocument::Instance(), doc);
  EXPECT_EQ(SkinDocument::Existing(), doc);
  SkinWindowSpec spec;
  spec.name = "GAMEWND";
  doc->ReadWindowSpec(spec);
  EXPECT_EQ(spec.width, 1250);
  // Destroyed again so later tests start with no instance.
  SkinDocument::DestroyInstance();
  EXPECT_EQ(SkinDocument::Existing(), nullptr);
}

TEST_F(SkinDocumentTest, MissingSectionGivesDefaultsAndEmptyLists) {
  Load("<CLIENTSKIN><MAINWND width=\"10\"><BTN name=\"a\"/></MAINWND></CLIENTSKIN>");
  SkinWindowSpec spec;
  // The lowercase name finds no section, yet the call succeeds and resets strech, both colours,
  // border and the size to defaults while keeping title.
  spec.name = "mainwnd";  // section names keep their case
  spec.strech = 4;
  spec.color = spec.bgcolor = 0x123456;
  spec.border = 9;
  spec.width = spec.height = 77;
  spec.title = "kept";
  ASSERT_TRUE(doc_.ReadWindowSpec(spec));
  EXPECT_EQ(spec.strech, 0);
  EXPECT_EQ(spec.color, 0xFFFFFFu);
  EXPECT_EQ(spec.bgcolor, 0xFFFFFFu);
  EXPECT_EQ(spec.border, 1);
  EXPECT_EQ(spec.width, 0);
  EXPECT_EQ(spec.height, 0);
  EXPECT_EQ(spec.title, "kept");

  // Every output list is pre-filled to show that a missing section empties it and still returns
  // true.
  std::vector<SkinButtonSpec> buttons{SkinButtonSpec{}};
  std::vector<SkinImage> images;
  images.emplace_back();
  std::vector<SkinRect> rects{SkinRect{}};
  EXPECT_TRUE(doc_.ReadButtons("mainwnd", buttons));
  EXPECT_TRUE(doc_.ReadImages("OTHER", images));
  EXPECT_TRUE(doc_.ReadRects("OTHER", rects));
  EXPECT_TRUE(buttons.empty());
  EXPECT_TRUE(images.empty());
  EXPECT_TRUE(rects.empty());
  // The exact-case name finds the section's one button.
  doc_.ReadButtons("MAINWND", buttons);
  EXPECT_EQ(buttons.size(), 1u);
}

TEST_F(SkinDocumentTest, PresentSectionReplacesTitleAndFontEvenWhenAbsent) {
  // "7x" is read as its leading digits, 7; color "1,2,3" packs to 0x030201.
  Load("<CLIENTSKIN><W logo=\"1\" titleHeight=\"7x\" color=\"1,2,3\"/></CLIENTSKIN>");
  SkinWindowSpec spec;
  spec.name = "W";
  spec.title = "old";
  spec.font = "old";
  doc_.ReadWindowSpec(spec);
  // A present section replaces title and font with empty strings when they are absent.
  EXPECT_EQ(spec.title, "");
  EXPECT_EQ(spec.font, "");
  EXPECT_EQ(spec.logo, 1);
  EXPECT_EQ(spec.titleHeight, 7);
  EXPECT_EQ(spec.color, 0x030201u);
  EXPECT_EQ(spec.bgcolor, 0xFFFFFFu);
}

TEST_F(SkinDocumentTest, ElementReadersFollowThePositionChainAndDefaults) {
  Load(R"(<CLIENTSKIN><S>
      <BTN name="b1" left="5" color="256,0,0" stand="12abc" tip="最小化"/>
      <BTN name="b2" left="1" top="2" color="" hotcolor="0,0,0" align=""/>
      <BTN name="b3" color="10,20,30" align="bottomright" check="1" style="2" icon="x"/>
      <TEXT name="t" left="3" top="8" title="标题" font="bold"/>
      <RECT name="r" left="1" top="2" width="30" border="4" font="f" strech="2" align="TopRight"/>
      <UNKNOWN name="ignored"/>
      <TEXT name="t2" color="0,128,255"/>
    </S></CLIENTSKIN>)");
  std::vector<SkinButtonSpec> b;
  doc_.ReadButtons("S", b);
  ASSERT_EQ(b.size(), 3u);
  EXPECT_EQ(b[0].top, 5);
  // "256,0,0" reads as 0 rather than keeping the white default.
  EXPECT_EQ(b[0].color, 0u);
  EXPECT_EQ(b[0].hotcolor, 0u);  // absent: equal to color
  // "12abc" reads as 12.
  EXPECT_EQ(b[0].stand, 12);
  EXPECT_EQ(b[0].tip, "最小化");
  // Absent or empty align becomes TopLeft; a written align is kept as written, such as
  // "bottomright".
  EXPECT_EQ(b[0].align, "TopLeft");
  EXPECT_EQ(b[1].color, 0xFFFFFFu);  // empty keeps the default
  EXPECT_EQ(b[1].hotcolor, 0u);      // "0,0,0" is black, not color
  EXPECT_EQ(b[1].align, "TopLeft");
  EXPECT_EQ(b[1].top, 2);
  EXPECT_EQ(b[2].hotcolor, 0x1E140Au);
  EXPECT_EQ(b[2].align, "bottomright");
  EXPECT_EQ(b[2].check, 1);
  EXPECT_EQ(b[2].style, 2);
  // icon "x" has no leading digits and reads as 0.
  EXPECT_EQ(b[2].icon, 0);
  EXPECT_EQ(b[2].left, 0);
  EXPECT_EQ(b[2].top, 0);

  std::vector<SkinText> t;
  doc_.ReadTexts("S", t);
  // UNKNOWN is skipped; both TEXT elements are read in order.
  ASSERT_EQ(t.size(), 2u);
  EXPECT_EQ(t[0].rect, (PixelRect{3, 8, 11, 16}));
  EXPECT_EQ(t[0].title, "标题");
  EXPECT_EQ(t[0].font, "bold");
  EXPECT_EQ(t[0].color, 0xFFFFFFu);
  // "0,128,255" packs to 0xFF8000.
  EXPECT_EQ(t[1].color, 0xFF8000u);
  EXPECT_EQ(t[1].rect, (PixelRect{0, 0, 0, 0}));

  std::vector<SkinRect> r;
  doc_.ReadRects("S", r);
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].rect, (PixelRect{1, 2, 31, 32}));
  EXPECT_EQ(r[0].border, 4);
  EXPECT_EQ(r[0].font, "f");
  EXPECT_EQ(r[0].strech, 2);
  EXPECT_EQ(r[0].align, "TopRight");
}

// Values beyond the int range: each edge stops at the range's limit instead of wrapping
// round to the far side.
TEST_F(SkinDocumentTest, RectanglesAtTheEdgesOfTheIntRangeKeepTheirEdges) {
  // Rows: an overflowing height saturates the bottom at INT_MAX; INT_MIN with width −5 drives
  // every chained edge to INT_MIN; INT_MAX plus INT_MAX, and 2147483000 plus 1000, both stop at
  // INT_MAX.
  Load(R"(<CLIENTSKIN><GAMEWND>
      <RECT name="ie" left="2" top="32" width="1246" height="99999999999999999999"/>
      <RECT name="ie" left="-2147483648" width="-5"/>
      <RECT name="ie" left="2147483647" top="2147483000" width="2147483647" height="1000"/>
      <TEXT name="t" left="-2147483648" top="-2147483648" width="-2147483648"/>
    </GAMEWND></CLIENTSKIN>)");
  std::vector<SkinRect> rects;
  doc_.ReadRects("GAMEWND", rects);
  const PixelRect expected[] = {
      {2, 32, 1248, INT_MAX},
      {INT_MIN, INT_MIN, INT_MIN, INT_MIN},
      {INT_MAX, 2147483000, INT_MAX, INT_MAX},
  };
  ASSERT_EQ(rects.size(), std::size(expected));
  for (size_t i = 0; i < rects.size(); ++i) {
    EXPECT_EQ(rects[i].rect, expected[i]) << i;
    // Saturation never leaves a negative width or height.
    EXPECT_GE(rects[i].rect.Width(), 0) << i;
    EXPECT_GE(rects[i].rect.Height(), 0) << i;
  }
  std::vector<SkinText> texts;
  doc_.ReadTexts("GAMEWND", texts);
  ASSERT_EQ(texts.size(), 1u);
  // The TEXT reads like the second RECT: every edge INT_MIN.
  EXPECT_EQ(texts[0].rect, (PixelRect{INT_MIN, INT_MIN, INT_MIN, INT_MIN}));
}

TEST_F(SkinDocumentTest, ImagesLoadTheirPicturesAndLeaveOutThoseThatFail) {
  skintest::FixtureBundle bundle;
  bundle.Png(9101, skintest::SolidPng(40, 20, {1, 2, 3, 255}))
      .Png(9102, skintest::SolidPng(1250, 32, {4, 5, 6, 0}, false))
      .Png(9103, "broken");
  bundle.Register();
  // "gone" has no fixture and "broken" holds bytes that are not a PNG; both are reported and left
  // out.
  Load(R"(<CLIENTSKIN><S>
      <IMG name="a" left="1" top="2" width="1280" stand="9101" rect="0,0,0,0" align="TopRight" arc="3"/>
      <IMG name="gone" stand="9999"/>
      <IMG name="b" stand="9102" strech="1" rect="120,1,10,1"/>
      <IMG name="broken" stand="9103"/>
      <IMG name="c" stand="74637" rect="1,2,3"/>
      <IMG name="d" left="4" stand="9101" rect="" align=""/>
    </S></CLIENTSKIN>)");
  std::vector<SkinImage> images;
  images.emplace_back();
  images.back().name = "stale";
  // The stale entry is discarded; only readable pictures are kept.
  ASSERT_TRUE(doc_.ReadImages("S", images));
  EXPECT_EQ(failures_, (std::vector<int>{9999, 9103}));
  ASSERT_EQ(images.size(), 4u);
  EXPECT_EQ(images[0].name, "a");
  EXPECT_EQ(images[0].left, 1);
  EXPECT_EQ(images[0].top, 2);
  // Bounds take the size only: width 1280 and a chained height of 1280.
  EXPECT_EQ(images[0].bounds, (PixelRect{0, 0, 1280, 1280}));
  EXPECT_EQ(images[0].align, "TopRight");
  EXPECT_EQ(images[0].arc, 3);
  EXPECT_TRUE(images[0].visible);
  EXPECT_EQ(images[0].picture.GetWidth(), 40);
  EXPECT_FALSE(images[0].picture.nine_grid_on());  // four zeros: no margins

  EXPECT_EQ(images[1].name, "b");
  EXPECT_EQ(images[1].strech, 1);
  // Fixture 9102 is built without alpha and comes back without it.
  EXPECT_FALSE(images[1].picture.HasAlpha());
  EXPECT_TRUE(images[1].picture.nine_grid_on());
  // Four non-zero margins turn the nine-grid on.
  EXPECT_EQ(images[1].picture.margins(), (NineGrid{120, 1, 10, 1}));

  // 74637 is 9101 in its low 16 bits; the record keeps the id as written.
  EXPECT_EQ(images[2].name, "c");
  EXPECT_EQ(images[2].stand, 74637);
  EXPECT_EQ(images[2].picture.GetWidth(), 40);
  // Three numbers do not form a margin set.
  EXPECT_FALSE(images[2].picture.nine_grid_on());

  // A left of 4 chains into both bounds sizes; an empty align becomes TopLeft.
  EXPECT_EQ(images[3].bounds, (PixelRect{0, 0, 4, 4}));
  EXPECT_EQ(images[3].align, "TopLeft");
}

TEST_F(SkinDocumentTest, FontsAreFoundByNameIgnoringCaseFirstOneWins) {
  // The first match wins regardless of case; "12px" reads as 12; "x12" and "abc" have no leading
  // number.
  Load(R"(<CLIENTSKIN>
      <FONT name="title" size="12px" family="宋体" style="1"/>
      <FONT name="TITLE" size="30" family="other" style="2"/>
      <FONT name="odd" size="x12" style="abc"/>
      <FONT size="9"/>
    </CLIENTSKIN>)");
  SkinFont font;
  font.name = "Title";
  ASSERT_TRUE(doc_.FindFont(font));
  EXPECT_EQ(font.size, 12);
  EXPECT_EQ(font.family, "宋体");
  EXPECT_EQ(font.style, 1);
  // The caller's name is kept, not replaced by the element's spelling.
  EXPECT_EQ(font.name, "Title");

  SkinFont odd;
  odd.name = "odd";
  odd.size = 5;
  odd.style = 6;
  odd.family = "was";
  ASSERT_TRUE(doc_.FindFont(odd));
  EXPECT_EQ(odd.size, 5);  // no number: unchanged
  EXPECT_EQ(odd.style, 6);
  // size and style are unchanged, but the absent family replaces the old value with empty.
  EXPECT_EQ(odd.family, "");

  SkinFont unnamed;
  ASSERT_TRUE(doc_.FindFont(unnamed));  // a FONT without name has the empty name
  EXPECT_EQ(unnamed.size, 9);

  SkinFont missing;
  missing.name = "none";
  missing.size = 3;
  // No match returns false and leaves the record untouched.
  EXPECT_FALSE(doc_.FindFont(missing));
  EXPECT_EQ(missing.size, 3);
}

TEST_F(SkinDocumentTest, LogoPathTakesTheLastLogoAndIsCached) {
  Load(R"(<CLIENTSKIN>
      <IMG name="Logo" stand="first.png"/>
      <IMG name="other" stand="x.png"/>
      <IMG name="LOGO" stand="标志.png"/>
      <S><IMG name="logo" stand="section.png"/></S>
    </CLIENTSKIN>)");
  // The last root-level IMG named logo in any case wins; the one inside section S is ignored. The
  // second call returns the cached value.
  EXPECT_EQ(doc_.LogoPath(), "标志.png");
  EXPECT_EQ(doc_.LogoPath(), "标志.png");

  SkinDocument empty_logo;
  empty_logo.LoadDocument("<CLIENTSKIN><IMG name=\"logo\" stand=\"\"/></CLIENTSKIN>");
  EXPECT_EQ(empty_logo.LogoPath(), "");
}

TEST_F(SkinDocumentTest, MalformedOrEmptyDocumentsReadAsEmpty) {
  // An unclosed element, an empty string and non-XML all read as an empty document: width 0 and no
  // font found.
  for (const char* text : {"<CLIENTSKIN><MAINWND width=\"5\"></CLIENTSKIN>", "", "not xml"}) {
    Load(text);
    SkinWindowSpec spec;
    spec.name = "MAINWND";
    doc_.ReadWindowSpec(spec);
    EXPECT_EQ(spec.width, 0) << text;
    SkinFont font;
    EXPECT_FALSE(doc_.FindFont(font)) << text;
  }
}

TEST_F(SkinDocumentTest, LineEndsAreReadAsLineFeeds) {
  // CRLF and lone CR both become LF, inside attribute values too.
  Load("<CLIENTSKIN>\r\n<S>\r<TEXT title=\"a\r\nb\rc\"/>\r\n</S></CLIENTSKIN>");
  std::vector<SkinText> texts;
  doc_.ReadTexts("S", texts);
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].title, "a\nb\nc");
}

// A skin document that declares no encoding is GB2312 text like the embedded one; one that
// declares UTF-8 (or starts with its byte-order mark) is read as UTF-8.
TEST_F(SkinDocumentTest, TextFollowsTheDeclarationAndIsGb2312WithoutOne) {
  const std::string gb_body = EncodeAnsi("<CLIENTSKIN><S title=\"登录窗口\"/></CLIENTSKIN>");
  const std::string utf8_body = "<CLIENTSKIN><S title=\"登录窗口\"/></CLIENTSKIN>";
  // Four byte forms, all expected to give the same title: bare GB2312, a declaration without
  // encoding, a UTF-8 declaration, and a UTF-8 byte-order mark.
  for (const std::string& bytes :
       {gb_body, "<?xml version=\"1.0\"?>" + gb_body,
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + utf8_body, "\xEF\xBB\xBF" + utf8_body}) {
    doc_.LoadDocument(bytes);
    SkinWindowSpec spec;
    spec.name = "S";
    doc_.ReadWindowSpec(spec);
    EXPECT_EQ(spec.title, "登录窗口") << bytes;
  }
}

TEST_F(SkinDocumentTest, TheRootIsTheFirstElementWhateverItsName) {
  // The comment is skipped and OTHER, the first element, is the root; the later CLIENTSKIN is
  // never read.
  Load("<!-- skin --><OTHER><S width=\"3\"/></OTHER><CLIENTSKIN><S width=\"4\"/></CLIENTSKIN>");
  SkinWindowSpec spec;
  spec.name = "S";
  doc_.ReadWindowSpec(spec);
  EXPECT_EQ(spec.width, 3);
  // The first section of that name counts.
  Load("<OTHER><X/><S width=\"5\"/><S width=\"9\"/></OTHER>");
  doc_.ReadWindowSpec(spec);
  EXPECT_EQ(spec.width, 5);
}

}  // namespace
}  // namespace ardentia
