/*
 * Loads the "W" section of an inline skin document into SkinElements and checks the lists it
 * fills, how buttons are numbered and placed, how name lookups match, and which pixels the image,
 * label and button drawing calls paint. The pictures come from a resource bundle registered once
 * for the suite under the ids that the document's stand values name. Each test loads a fresh
 * SkinElements from the same document. The host reports 1400 × 800, so a button's place at
 * creation and its place after RelayoutButtons can be told apart.
 */
#include "skin/skin_elements.h"

#include <gtest/gtest.h>

#include "skin/skin_document.h"
#include "skin/skin_tooltip.h"
#include "skin_fixtures.h"

namespace ardentia {
namespace {

using skintest::Argb;
using skintest::Canvas;
using skintest::MakePng;
using skintest::Rgba;
using skintest::SolidPng;

// A host that only reports a size: it has no widget layer and drops invalidations and commands, so
// buttons can be created and drawn onto a Canvas without a window.
class PaintOnlyHost : public SkinButtonHost {
 public:
  explicit PaintOnlyHost(PixelSize s) : size(s) {}
  PixelSize ButtonHostSize() const override { return size; }
  GtkWidget* ButtonLayer() const override { return nullptr; }
  void InvalidateButtonArea(const PixelRect&) override {}
  void OnButtonCommand(int) override {}
  PixelSize size;
};

// A 1250 × 32 title bar: red left margin (x < 120), blue right margin (x >= 1240), green
// between.
std::string TitleBar() {
  return MakePng(1250, 32, false, [](int x, int) {
    if (x < 120) return Rgba{255, 0, 0, 255};
    if (x >= 1240) return Rgba{0, 0, 255, 255};
    return Rgba{0, 255, 0, 255};
  });
}

// Opaque colours written as the premultiplied ARGB words that Canvas::At returns; at alpha 255
// they equal TitleBar's straight colours.
constexpr std::uint32_t kRed = Argb(255, 255, 0, 0), kGreen = Argb(255, 0, 255, 0),
                        kBlue = Argb(255, 0, 0, 255);

class SkinElementsTest : public testing::Test {
 protected:
  // Builds and registers the bundle once, so the stand ids in the document resolve to these
  // pictures whenever a test loads it.
  static void SetUpTestSuite() {
    bundle_ = new skintest::FixtureBundle();
    bundle_->Png(9401, TitleBar())
        .Png(9402, SolidPng(1288, 100, {200, 200, 200, 255}))
        .Png(9403, SolidPng(40, 10, {0, 0, 0, 255}))
        .Png(9410, SolidPng(30, 20, {9, 9, 9, 255}));
    bundle_->Register();
  }
  static void TearDownTestSuite() {
    delete bundle_;
    bundle_ = nullptr;
  }
  // The rect of "top" gives nine-grid margins of 120, 1, 10, 1, which match TitleBar's red and
  // blue columns. Names repeated in another case ("plain"/"Plain", "ie"/"IE", "close"/"Close")
  // exercise case-insensitive lookup.
  void SetUp() override {
    // Written as UTF-8 text, and declared so: an undeclared document is GB2312 text.
    doc_.LoadDocument(R"(<?xml version="1.0" encoding="UTF-8"?><CLIENTSKIN>
      <FONT name="label" size="18" family="DejaVu Sans" style="1"/>
      <W width="1250" height="690">
        <IMG name="top" stand="9401" strech="1" rect="120,1,10,1"/>
        <IMG name="plain" left="10" top="40" stand="9403" strech="0"/>
        <IMG name="mark" left="5" top="5" width="20" height="4" stand="9403" align="BottomRight"/>
        <IMG name="Plain" left="100" top="40" stand="9403"/>
        <RECT name="ie" left="2" top="32" width="1246" height="656" strech="3"/>
        <RECT name="IE" left="9"/>
        <BTN name="close" left="3" top="1" stand="9410" tip="关闭" align="TopRight"/>
        <BTN name="min" left="40" top="1" stand="9410" align="TopRight"/>
        <BTN name="Close" left="80" top="1" stand="9410"/>
        <TEXT name="l1" left="10" top="10" width="200" height="30" title="HHHH" font="label" color="255,0,0" align="BottomRight"/>
        <TEXT name="l2" left="10" top="60" width="200" height="30" title="HHHH" font="nosuch"/>
        <TEXT name="l3" left="10" top="100" width="200" height="30" title="" font="label"/>
        <TEXT name="l4" left="10" top="140" width="200" height="30" title="HHHH"/>
      </W></CLIENTSKIN>)");
  }
  static skintest::FixtureBundle* bundle_;
  SkinDocument doc_;
  PaintOnlyHost host_{{1400, 800}};
  SkinTooltip tips_;
  ButtonIdCounter ids_;
};

skintest::FixtureBundle* SkinElementsTest::bundle_ = nullptr;

// Ids come from the shared ButtonIdCounter from 10000 up, so the second load continues at 10003,
// and only buttons with a tip get a tooltip. At creation "close" (TopRight, left 3) sits at 1400 −
// 3 = 1397, without its width taken off. After relayout it sits at 1400 − 30 − 3 = 1367.
TEST_F(SkinElementsTest, LoadFillsTheListsAndNumbersTheButtons) {
  SkinElements first, second;
  first.Load(doc_, "W", &host_, &tips_, ids_);
  second.Load(doc_, "W", &host_, &tips_, ids_);
  EXPECT_EQ(first.images.size(), 4u);
  EXPECT_EQ(first.rects.size(), 2u);
  EXPECT_EQ(first.texts.size(), 4u);
  ASSERT_EQ(first.buttons.size(), 3u);
  EXPECT_EQ(first.buttons[0]->id(), 10000);
  EXPECT_EQ(first.buttons[2]->id(), 10002);
  EXPECT_EQ(second.buttons[0]->id(), 10003);  // the counter goes on across windows
  EXPECT_EQ(tips_.ToolText(10000), "关闭");
  EXPECT_EQ(tips_.ToolText(10003), "关闭");
  EXPECT_EQ(tips_.ToolText(10001), std::nullopt);
  EXPECT_EQ(first.buttons[0]->rect(), (PixelRect{1397, 1, 1427, 21}));  // creation rule
  first.RelayoutButtons({1400, 800});
  EXPECT_EQ(first.buttons[0]->rect(), (PixelRect{1367, 1, 1397, 21}));
  EXPECT_EQ(first.buttons[1]->rect(), (PixelRect{1330, 1, 1360, 21}));
}

// Lookups ignore case and return the first match in document order, so "CLOSE" finds "close"
// rather than "Close". A failed FindRect leaves its output as it was.
TEST_F(SkinElementsTest, LookupsByNameIgnoreCaseAndTakeTheFirst) {
  SkinElements e;
  e.Load(doc_, "W", &host_, &tips_, ids_);
  SkinRect r;
  ASSERT_TRUE(e.FindRect("Ie", r));
  EXPECT_EQ(r.rect, (PixelRect{2, 32, 1248, 688}));
  EXPECT_FALSE(e.FindRect("browser", r));
  EXPECT_EQ(r.rect, (PixelRect{2, 32, 1248, 688}));
  EXPECT_EQ(e.FindButton("CLOSE"), e.buttons[0].get());
  EXPECT_EQ(e.FindButton("min"), e.buttons[1].get());
  EXPECT_EQ(e.FindButton("max"), nullptr);
  EXPECT_EQ(e.FindButtonById(e.buttons[2]->id()), e.buttons[2].get());
  EXPECT_EQ(e.FindButtonById(57665), nullptr);
}

// Spread over 1400 columns, the title bar keeps its margins: 120 red columns on the left and 10
// blue columns at 1390–1399. Scaled whole, the red would instead widen to 120 × 1400 / 1250 ≈ 134.
// At exactly 1250 wide the picture is drawn as is.
TEST_F(SkinElementsTest, StretchedTitleBarIsDrawnNineGridOnlyWhenWider) {
  SkinElements e;
  e.Load(doc_, "W", &host_, &tips_, ids_);
  Canvas wide(1400, 100);
  e.DrawImagesStretched(wide.cr(), {1400, 800});
  EXPECT_EQ(wide.At(119, 10), kRed);
  EXPECT_EQ(wide.At(125, 10), kGreen);  // stretched whole, the red would reach 134
  EXPECT_EQ(wide.At(1389, 10), kGreen);
  EXPECT_EQ(wide.At(1390, 10), kBlue);
  EXPECT_EQ(wide.At(1399, 31), kBlue);
  EXPECT_EQ(wide.At(5, 32), 0u);
  // strech 0: the picture's own size, whatever the client size.
  EXPECT_EQ(wide.At(10, 40), Argb(255, 0, 0, 0));
  EXPECT_EQ(wide.At(49, 49), Argb(255, 0, 0, 0));
  EXPECT_EQ(wide.At(50, 40), 0u);

  Canvas exact(1250, 100);
  e.DrawImagesStretched(exact.cr(), {1250, 690});
  EXPECT_EQ(exact.At(1239, 10), kGreen);
  EXPECT_EQ(exact.At(1240, 10), kBlue);
}

// Hiding only flags the entries. Every name that matches ignoring case is affected, so "plain"
// stays at index 1 and showing it brings both back.
TEST_F(SkinElementsTest, HiddenPicturesKeepTheirPlaceInTheList) {
  SkinElements e;
  e.Load(doc_, "W", &host_, &tips_, ids_);
  EXPECT_TRUE(e.SetImageVisible("PLAIN", false));  // both "plain" and "Plain"
  EXPECT_FALSE(e.SetImageVisible("nothing", false));
  Canvas hidden(1400, 100);
  e.DrawImagesStretched(hidden.cr(), {1400, 800});
  EXPECT_EQ(hidden.At(10, 40), 0u);
  EXPECT_EQ(hidden.At(100, 40), 0u);
  EXPECT_EQ(e.images[1].name, "plain");
  e.SetImageVisible("plain", true);
  Canvas shown(1400, 100);
  e.DrawImagesStretched(shown.cr(), {1400, 800});
  EXPECT_EQ(shown.At(10, 40), Argb(255, 0, 0, 0));
  EXPECT_EQ(shown.At(100, 40), Argb(255, 0, 0, 0));
}

// "mark" is anchored BottomRight with 20 × 4: x = 1400 − 20 − 5 = 1375 and y = 800 − 4 − 5 = 791,
// so it covers 1375–1394 by 791–794.
TEST_F(SkinElementsTest, FixedPlacementIgnoresStretchingAndMargins) {
  SkinElements e;
  e.Load(doc_, "W", &host_, &tips_, ids_);
  Canvas c(1400, 800);
  e.DrawImagesFixed(c.cr(), {1400, 800});
  // The title bar at its own size, drawn whole: no stretching, no nine-grid.
  EXPECT_EQ(c.At(1239, 10), kGreen);
  EXPECT_EQ(c.At(1240, 10), kBlue);
  EXPECT_EQ(c.At(1250, 10), 0u);
  // "mark": 20 × 4 from a 40 × 10 picture, 5 from the bottom-right corner.
  EXPECT_EQ(c.At(1375, 791), Argb(255, 0, 0, 0));
  EXPECT_EQ(c.At(1394, 794), Argb(255, 0, 0, 0));
  EXPECT_EQ(c.At(1395, 794), 0u);
  EXPECT_EQ(c.At(1374, 791), 0u);
  EXPECT_EQ(c.At(1380, 795), 0u);
}

// Only l1 is drawn, because l2 names an unknown font, l3 has an empty title and l4 has no font.
// Its "255,0,0" reaches the callback as 0x0000FF, with red in the low byte. Its box is at 1400 −
// 200 − 10 = 1190 and 800 − 30 − 10 = 760. With a null callback the text is painted inside that
// box.
TEST_F(SkinElementsTest, LabelsNeedATitleAndAKnownFont) {
  SkinElements e;
  e.Load(doc_, "W", &host_, &tips_, ids_);
  std::vector<std::string> drawn;
  std::vector<LayoutRect> where;
  e.DrawLabels(nullptr, {1400, 800}, doc_,
               [&](cairo_t*, std::string_view text, SkinColour colour, const SkinFont& font,
                   const LayoutRect& rect) {
                 drawn.emplace_back(text);
                 where.push_back(rect);
                 EXPECT_EQ(colour, 0x0000FFu);
                 EXPECT_EQ(font.size, 18);
                 EXPECT_EQ(font.style, 1);
               });
  ASSERT_EQ(drawn, (std::vector<std::string>{"HHHH"}));
  EXPECT_EQ(where[0], (LayoutRect{1190, 760, 200, 30}));

  Canvas c(1400, 800);
  e.DrawLabels(c.cr(), {1400, 800}, doc_, nullptr);
  EXPECT_TRUE(c.AnyOtherThan(1190, 760, 1390, 790, 0));
  EXPECT_FALSE(c.AnyOtherThan(0, 0, 1400, 700, 0));
}

// A button hidden with Show(false) leaves its place empty, while visible ones show their 9, 9, 9
// picture.
TEST_F(SkinElementsTest, ButtonsAreDrawnWhenVisible) {
  SkinElements e;
  e.Load(doc_, "W", &host_, &tips_, ids_);
  e.RelayoutButtons({1400, 800});
  e.buttons[1]->Show(false);
  Canvas c(1400, 100);
  e.DrawButtons(c.cr());
  EXPECT_EQ(c.At(1367, 1), Argb(255, 9, 9, 9));
  EXPECT_EQ(c.At(1330, 1), 0u);
  EXPECT_EQ(c.At(80, 1), Argb(255, 9, 9, 9));
}

}  // namespace
}  // namespace ardentia
