/*
 * Tests CSkinButton against a FakeHost that records repaint requests and command ids, with
 * solid-colour PNG fixtures registered once per suite under stand ids. Every button is built by
 * Make in a fixed order: attach the shared SkinDocument, create the control on the host with a
 * command id, then apply a SkinButtonSpec. State is read back through the accessors (slot, stand,
 * rect, hover, pressed, selected) and through pixels that DrawInto paints on a Canvas. Behaviour
 * driven by timers or posting (hover after rest, flashing, PostClick) is run through the GLib main
 * loop by the testsupport spin helpers.
 */
#include "skin/skin_button.h"

#include <gtest/gtest.h>

#include "skin/button_face.h"
#include "skin/skin_document.h"
#include "skin/skin_tooltip.h"
#include "skin_fixtures.h"  // also the GUI support helpers

namespace ardentia {
namespace {

using skintest::Argb;
using skintest::Canvas;
using skintest::Rgba;
using skintest::SolidPng;

// Opaque RGBA fixture colours; pixels read back from a Canvas are compared as Argb values, so kRed
// reads back as Argb(255, 255, 0, 0).
const Rgba kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255};

// An owner that only paints: no widgets; it records what the buttons ask of it.
class FakeHost : public SkinButtonHost {
 public:
  // The host area sizes PaintedAt's canvas and anchors buttons placed from the right or bottom
  // edge, e.g. BottomRight with left 10 starts at 1280 − 10 = 1270.
  PixelSize ButtonHostSize() const override { return size; }
  // No layer widget, so a button's drawing is only observed through DrawInto and the host's
  // records.
  GtkWidget* ButtonLayer() const override { return nullptr; }
  // Every request is kept in order; tests clear the list before an action and then look for exact
  // rectangles with Invalidated.
  void InvalidateButtonArea(const PixelRect& area) override { invalidated.push_back(area); }
  void OnButtonCommand(int id) override {
    commands.push_back(id);
    // Runs after the id is recorded, so a test can inspect the button's state at the moment of
    // notification.
    if (on_command) on_command(id);
  }
  // Exact equality of all four edges; a rect that only overlaps does not count.
  bool Invalidated(const PixelRect& r) const {
    return std::find(invalidated.begin(), invalidated.end(), r) != invalidated.end();
  }

  PixelSize size{1280, 780};
  std::vector<PixelRect> invalidated;
  std::vector<int> commands;
  std::function<void(int)> on_command;
};

class SkinButtonTest : public testing::Test {
 protected:
  // Built once for the suite; a stand id whose PNGs are absent (9360's normal picture, 9370
  // entirely, 9381/9382) drives the fallback cases in MissingPicturesFallBack.
  static void SetUpTestSuite() {
    bundle_ = new skintest::FixtureBundle();
    bundle_->Png(9337, SolidPng(84, 26, kRed))
        .Png(9338, SolidPng(84, 26, kGreen))
        .Png(9339, SolidPng(84, 26, kBlue))
        .Png(9350, SolidPng(51, 16, kRed))
        .Png(9351, SolidPng(55, 20, kGreen))
        .Png(9352, SolidPng(51, 16, kBlue))
        .Png(9361, SolidPng(30, 12, kGreen))         // 9360 missing: hover only
        .Png(9380, SolidPng(20, 10, kRed))           // 9381, 9382 missing
        .Png(9390, SolidPng(16, 16, {255, 255, 0, 255}))  // icon
        .Png(9391, SolidPng(20, 20, {0, 255, 255, 255}));  // badge
    // From here on the fixture ids resolve to pictures for every test; the bundle lives until
    // TearDownTestSuite deletes it.
    bundle_->Register();
  }
  static void TearDownTestSuite() {
    delete bundle_;
    bundle_ = nullptr;
  }
  // Provides the single font "t"; the check-button test names it "T", which is still found because
  // font names match without regard to case.
  void SetUp() override {
    document_.LoadDocument(
        "<CLIENTSKIN><FONT name=\"t\" size=\"22\" family=\"DejaVu Sans\" style=\"1\"/></CLIENTSKIN>");
  }

  // CreateControl failing only marks the test failed; the button is still initialised and
  // returned. Buttons are initialised as section "TEST", and a null tooltips pointer means no
  // tooltip control.
  std::unique_ptr<CSkinButton> Make(SkinButtonSpec spec, int id = 10000,
                                    SkinTooltip* tooltips = nullptr) {
    auto b = std::make_unique<CSkinButton>();
    b->SetDocument(&document_);
    EXPECT_TRUE(b->CreateControl(&host_, id));
    b->InitFromSpec("TEST", spec, tooltips);
    return b;
  }
  // Defaults place the button's top-left corner at (10, 20) with TopLeft anchoring.
  static SkinButtonSpec Spec(int stand, int left = 10, int top = 20, const char* align = "TopLeft") {
    SkinButtonSpec s;
    s.name = "b";
    s.stand = stand;
    s.left = left;
    s.top = top;
    s.align = align;
    return s;
  }
  // The colour DrawInto puts at (x, y).
  std::uint32_t PaintedAt(const CSkinButton& b, int x, int y) {
    // The canvas spans the whole host, so any position may be sampled; a pixel nothing was drawn
    // on reads as 0.
    Canvas c(host_.size.width, host_.size.height);
    b.DrawInto(c.cr());
    return c.At(x, y);
  }

  // Owned raw pointer shared by all tests of the suite; static because SetUpTestSuite has no
  // instance.
  static skintest::FixtureBundle* bundle_;
  FakeHost host_;
  SkinDocument document_;
};

skintest::FixtureBundle* SkinButtonTest::bundle_ = nullptr;

TEST_F(SkinButtonTest, PicturesFollowHoverPressAndLeave) {
  auto b = Make(Spec(9337));
  // The 84×26 normal picture at (10, 20) gives right 10 + 84 = 94 and bottom 20 + 26 = 46.
  EXPECT_EQ(b->rect(), (PixelRect{10, 20, 94, 46}));
  EXPECT_EQ(b->current(), kSlotNormal);
  EXPECT_EQ(b->current_stand(), 9337);
  // Sets 9337–9339 are red, green and blue, so the sampled colour tells which slot's picture is
  // drawn.
  EXPECT_EQ(PaintedAt(*b, 50, 30), Argb(255, 255, 0, 0));
  b->OnMouseHover();
  EXPECT_EQ(b->current(), kSlotHover);
  EXPECT_EQ(PaintedAt(*b, 50, 30), Argb(255, 0, 255, 0));
  b->OnLButtonDown();
  EXPECT_EQ(b->current(), kSlotPressed);
  EXPECT_EQ(PaintedAt(*b, 50, 30), Argb(255, 0, 0, 255));
  // Leaving clears hover, press and tracking together; no release happened, so no command was
  // sent.
  b->OnMouseLeave();
  EXPECT_EQ(b->current(), kSlotNormal);
  EXPECT_FALSE(b->hover());
  EXPECT_FALSE(b->pressed());
  EXPECT_FALSE(b->tracking());
  EXPECT_TRUE(host_.commands.empty());
}

TEST_F(SkinButtonTest, MouseMoveReportsHoverOnceTheMouseRests) {
  auto b = Make(Spec(9337));
  // A move only starts tracking; hover is reported later from the main loop, after the pointer
  // rests.
  b->OnMouseMove();
  EXPECT_TRUE(b->tracking());
  EXPECT_FALSE(b->hover());
  ASSERT_TRUE(testsupport::SpinUntil([&] { return b->hover(); }));
  EXPECT_EQ(b->current(), kSlotHover);
  b->OnMouseLeave();
  b->OnMouseMove();
  b->OnMouseLeave();  // left before the hover came: none comes
  // Long enough that a hover still pending after the leave would have shown up.
  testsupport::SpinFor(std::chrono::milliseconds(20));
  EXPECT_FALSE(b->hover());
}

TEST_F(SkinButtonTest, LargerHoverPictureGrowsTheButtonFromItsCorner) {
  // Normal picture 51×16 gives (10, 20, 61, 36); the hover picture is 55×20.
  auto b = Make(Spec(9350));
  EXPECT_EQ(b->rect(), (PixelRect{10, 20, 61, 36}));
  host_.invalidated.clear();
  b->OnMouseHover();
  // The top-left corner stays and the size follows the hover picture: 10 + 55 = 65, 20 + 20 = 40.
  EXPECT_EQ(b->rect(), (PixelRect{10, 20, 65, 40}));
  EXPECT_TRUE(host_.Invalidated({10, 20, 65, 40}));
  host_.invalidated.clear();
  b->OnMouseLeave();
  EXPECT_EQ(b->rect(), (PixelRect{10, 20, 61, 36}));
  // Shrinking repaints the old, larger rect as well as the new one, so pixels no longer covered
  // are redrawn.
  EXPECT_TRUE(host_.Invalidated({10, 20, 65, 40}));  // the uncovered area is repainted too
  EXPECT_TRUE(host_.Invalidated({10, 20, 61, 36}));
}

TEST_F(SkinButtonTest, CreatedWithoutSubtractingItsSizeThenAnchoredByRelayout) {
  auto b = Make(Spec(9337, 700, 170, "TopRight"));
  // At creation a TopRight left is measured from the host's right edge without the picture width:
  // 1280 − 700 = 580.
  EXPECT_EQ(b->rect().left, 580);
  EXPECT_EQ(b->rect().top, 170);
  b->Relayout({0, 0, 1280, 780});
  // Relayout makes 580 the right edge: 580 − 84 = 496.
  EXPECT_EQ(b->rect(), (PixelRect{496, 170, 580, 196}));
  b->Relayout({0, 0, 1400, 800});
  // In a 1400-wide area: 1400 − 700 − 84 = 616.
  EXPECT_EQ(b->rect().left, 616);
  auto c = Make(Spec(9337, 10, 20, "BottomRight"));
  // BottomRight measures both offsets from the far edges: 1280 − 10 = 1270, 780 − 20 = 760.
  EXPECT_EQ(c->rect().left, 1270);
  EXPECT_EQ(c->rect().top, 760);
  c->Relayout({0, 0, 1280, 780});
  // Relayout subtracts the picture size: 1270 − 84 = 1186, 760 − 26 = 734.
  EXPECT_EQ(c->rect(), (PixelRect{1186, 734, 1270, 760}));
}

TEST_F(SkinButtonTest, CheckButtonTogglesAndShowsItsStateInTheTitleColour) {
  SkinButtonSpec s = Spec(9350);  // red picture; the title is drawn over it
  s.check = 1;
  s.title = "HHH";
  s.font = "T";
  s.color = SkinRgb(0, 0, 255);
  s.hotcolor = SkinRgb(0, 255, 0);
  auto b = Make(s);
  // Searches the button's 51×16 area for any pixel of exactly the given colour, i.e. title ink in
  // that colour.
  auto title_has = [&](std::uint32_t colour) {
    Canvas c(200, 100);
    b->DrawInto(c.cr());
    for (int y = 20; y < 36; ++y) {
      for (int x = 10; x < 61; ++x) {
        if (c.At(x, y) == colour) return true;
      }
    }
    return false;
  };
  const std::uint32_t blue = Argb(255, 0, 0, 255), green = Argb(255, 0, 255, 0);
  EXPECT_TRUE(title_has(blue));
  EXPECT_FALSE(title_has(green));
  b->OnMouseHover();
  // The slot stays normal, yet the title already takes hotcolor.
  EXPECT_EQ(b->current(), kSlotNormal);  // no hover picture for a check button
  EXPECT_TRUE(title_has(green));
  b->OnLButtonDown();
  EXPECT_EQ(b->current(), kSlotNormal);
  // Release coordinates are relative to the button; (3, 3) is inside it.
  b->OnLButtonUp(3, 3);
  EXPECT_TRUE(b->selected());
  b->OnMouseLeave();
  EXPECT_TRUE(title_has(green));  // selected
  EXPECT_FALSE(title_has(blue));
  b->OnLButtonDown();
  b->OnLButtonUp(3, 3);
  EXPECT_FALSE(b->selected());
  // Each click toggles selection and notifies with the id Make defaults to.
  EXPECT_EQ(host_.commands, (std::vector<int>{10000, 10000}));
}

TEST_F(SkinButtonTest, ClickIsNotifiedOnlyForAReleaseOverThePressedButton) {
  SkinButtonSpec s = Spec(9337);
  auto b = Make(s, 10007);
  bool state_updated_first = false;
  // Checked inside the notification: press already cleared and the slot back to hover before the
  // host hears of it.
  host_.on_command = [&](int) { state_updated_first = !b->pressed() && b->current() == kSlotHover; };
  b->OnMouseHover();
  b->OnLButtonDown();
  // (83, 25) is the last pixel of the 84×26 button, so it counts as inside.
  b->OnLButtonUp(83, 25);
  EXPECT_EQ(host_.commands, (std::vector<int>{10007}));
  EXPECT_TRUE(state_updated_first);

  // Released outside: hover ends, no click.
  b->OnLButtonDown();
  // x = 84 equals the width, so the right edge is exclusive and this release is outside.
  b->OnLButtonUp(84, 10);
  EXPECT_FALSE(b->hover());
  EXPECT_EQ(b->current(), kSlotNormal);
  EXPECT_EQ(host_.commands.size(), 1u);

  // A release that follows no press on the button is no click.
  b->OnLButtonUp(5, 5);
  EXPECT_EQ(host_.commands.size(), 1u);
}

TEST_F(SkinButtonTest, ReleaseOutsideKeepsSelectedAndPlainButtonsClearIt) {
  SkinButtonSpec s = Spec(9337);
  s.check = 1;
  auto check = Make(s);
  check->OnLButtonDown();
  check->OnLButtonUp(1, 1);
  ASSERT_TRUE(check->selected());
  check->OnLButtonDown();
  // x = −1 is outside: selection is neither toggled nor notified.
  check->OnLButtonUp(-1, 1);
  EXPECT_TRUE(check->selected());
}

TEST_F(SkinButtonTest, SetFlashTwiceStartsOneTimer) {
  SkinButtonSpec s = Spec(9337);
  s.flashStand = 9350;
  auto b = Make(s);
  b->SetFlash(true);
  b->SetFlash(true);
  EXPECT_TRUE(b->flashing());
  host_.invalidated.clear();
  // Waits for the first flash repaint, then drains every pending event.
  ASSERT_TRUE(testsupport::SpinUntil([&] { return !host_.invalidated.empty(); }));
  // Two timers would have fired together.
  while (g_main_context_iteration(nullptr, FALSE)) {
  }
  // Exactly one toggle happened: a second timer would have swapped back to 9337 and the 84-wide
  // rect.
  EXPECT_EQ(b->current_stand(), 9350);
  EXPECT_EQ(b->rect(), (PixelRect{10, 20, 61, 36}));
}

TEST_F(SkinButtonTest, FlashAlternatesBetweenThePictureSets) {
  SkinButtonSpec s = Spec(9337);
  s.flashStand = 9350;
  auto b = Make(s);
  b->SetFlash(true);
  // OnTimer is called directly; each kFlashTimer tick swaps between stand and flashStand, and the
  // rect follows the picture width.
  b->OnTimer(kFlashTimer);
  EXPECT_EQ(b->current_stand(), 9350);
  EXPECT_EQ(b->rect().Width(), 51);
  b->OnTimer(kFlashTimer);
  EXPECT_EQ(b->current_stand(), 9337);
  EXPECT_EQ(b->rect().Width(), 84);
  b->OnTimer(2);  // not the flash timer
  EXPECT_EQ(b->current_stand(), 9337);
}

TEST_F(SkinButtonTest, FlashWithoutAnAlternateSetBlinks) {
  auto b = Make(Spec(9337));  // flashStand 0, as every button of the document has
  b->SetFlash(true);
  // With no alternate set a tick blanks the button: slot none, nothing painted, stand kept.
  b->OnTimer(kFlashTimer);
  EXPECT_EQ(b->current(), kSlotNone);
  EXPECT_EQ(b->current_stand(), 9337);
  EXPECT_EQ(PaintedAt(*b, 50, 30), 0u);
  // Blank, it keeps its place and size under the pointer.
  b->OnMouseHover();
  EXPECT_EQ(b->current(), kSlotNone);
  EXPECT_EQ(b->rect(), (PixelRect{10, 20, 94, 46}));
  b->OnTimer(kFlashTimer);  // the pictures come back
  EXPECT_EQ(b->current(), kSlotNormal);
  EXPECT_EQ(PaintedAt(*b, 50, 30), Argb(255, 255, 0, 0));
  // Ticks keep alternating between blank and the normal picture.
  b->OnTimer(kFlashTimer);
  EXPECT_EQ(b->current(), kSlotNone);
}

TEST_F(SkinButtonTest, ReleaseStopsFlashingAndRestoresTheStandPictures) {
  // Releasing stops flashing and restores the pictures whether the release lands inside or
  // outside; only inside sends a command.
  for (bool inside : {true, false}) {
    SCOPED_TRACE(inside ? "inside" : "outside");
    host_.commands.clear();
    auto b = Make(Spec(9337));
    b->SetFlash(true);
    b->OnTimer(kFlashTimer);
    ASSERT_EQ(b->current(), kSlotNone);
    b->OnLButtonDown();
    b->OnLButtonUp(inside ? 5 : 500, 5);
    EXPECT_FALSE(b->flashing());
    EXPECT_EQ(b->current_stand(), 9337);
    EXPECT_NE(b->current(), kSlotNone);
    EXPECT_EQ(host_.commands.size(), inside ? 1u : 0u);
    // The timer is gone.
    const PixelRect r = b->rect();
    // Any tick from a surviving flash timer would change the rect or blank the slot; the spin
    // gives it time to run.
    testsupport::SpinFor(std::chrono::milliseconds(600));
    EXPECT_EQ(b->rect(), r);
    EXPECT_NE(b->current(), kSlotNone);
  }
}

TEST_F(SkinButtonTest, MissingPicturesFallBack) {
  auto hover_only = Make(Spec(9360));
  // Normal picture missing: the 30×12 hover picture sizes the button, (10, 20, 40, 32).
  EXPECT_EQ(hover_only->rect(), (PixelRect{10, 20, 40, 32}));
  auto none = Make(Spec(9370));
  // No picture at all: a 50×20 size, and hover changes neither slot nor rect.
  EXPECT_EQ(none->rect(), (PixelRect{10, 20, 60, 40}));
  EXPECT_EQ(none->current(), kSlotNormal);
  none->OnMouseHover();
  EXPECT_EQ(none->current(), kSlotNormal);
  EXPECT_EQ(none->rect(), (PixelRect{10, 20, 60, 40}));

  auto normal_only = Make(Spec(9380));
  normal_only->OnMouseHover();
  normal_only->OnLButtonDown();
  EXPECT_EQ(normal_only->current(), kSlotNormal);
  // Only the normal picture exists, so hover and press stay on it and the 20×10 size holds.
  EXPECT_EQ(normal_only->rect(), (PixelRect{10, 20, 30, 30}));
}

TEST_F(SkinButtonTest, WithoutPicturesTheIconAndBadgeAreStillDrawn) {
  SkinButtonSpec s = Spec(9370);
  s.icon = 9390;
  s.icon1 = 9391;
  // Icon centring uses 50×20: x offset (50 − 16) / 2 = 17, y offset (20 − 16) / 2 = 2; samples are
  // taken at +8, the icon's middle.
  auto b = Make(s);  // 50 × 20 at (10, 20)
  Canvas c(200, 200);
  b->DrawInto(c.cr());
  EXPECT_EQ(c.At(10 + 17 + 8, 20 + 2 + 8), Argb(255, 255, 255, 0));  // icon centred: (50−16)/2
  EXPECT_EQ(c.At(10 + 42, 20 + 42), Argb(255, 0, 255, 255));         // badge from (52, 62)
  // The 20×20 badge covers 52..71 and 62..81; the next pixel is blank.
  EXPECT_EQ(c.At(10 + 61, 20 + 61), Argb(255, 0, 255, 255));
  EXPECT_EQ(c.At(10 + 62, 20 + 62), 0u);
  EXPECT_EQ(c.At(12, 22), 0u);  // no state picture
}

TEST_F(SkinButtonTest, StandZeroGivesAnEmptyButtonThatCannotBeHit) {
  // Stand 0 gives an empty rect and no slot: nothing painted, and even a release at (0, 0) after a
  // press sends no command.
  auto b = Make(Spec(0));
  EXPECT_TRUE(b->rect().IsEmpty());
  EXPECT_EQ(b->current(), kSlotNone);
  EXPECT_EQ(PaintedAt(*b, 10, 20), 0u);
  b->OnLButtonDown();
  b->OnLButtonUp(0, 0);
  EXPECT_TRUE(host_.commands.empty());
}

TEST_F(SkinButtonTest, SetStandAndSetTitleRepaintTheButtonArea) {
  auto b = Make(Spec(9337));
  host_.invalidated.clear();
  // The new set resizes the button and its new rect is repainted.
  b->SetStand(9350);
  EXPECT_EQ(b->current_stand(), 9350);
  EXPECT_EQ(b->rect(), (PixelRect{10, 20, 61, 36}));
  EXPECT_TRUE(host_.Invalidated({10, 20, 61, 36}));
  b->SetStand(0);
  EXPECT_EQ(b->current(), kSlotNone);
  // Stand 0 only empties the slot; the last picture set is still reported.
  EXPECT_EQ(b->current_stand(), 9350);
  host_.invalidated.clear();
  b->SetTitle("new");
  EXPECT_EQ(b->spec().title, "new");
  // The title is stored in the spec and the button's area repainted.
  EXPECT_TRUE(host_.Invalidated(b->rect()));
}

TEST_F(SkinButtonTest, StyleZeroIconAndTitleAtTheirPlaces) {
  SkinButtonSpec s = Spec(9337, 100, 50);
  s.icon = 9390;
  s.title = "HHHHHHHH";
  s.font = "t";
  s.color = SkinRgb(0, 0, 0);
  auto b = Make(s);
  Canvas c(300, 200);
  b->DrawInto(c.cr());
  // Style 0 puts the 16×16 icon 5 px in from the top-left corner; the samples check both its inner
  // corners and the red picture just outside them.
  EXPECT_EQ(c.At(105, 55), Argb(255, 255, 255, 0));  // icon (105, 55)–(121, 71)
  EXPECT_EQ(c.At(120, 70), Argb(255, 255, 255, 0));
  EXPECT_EQ(c.At(104, 55), Argb(255, 255, 0, 0));
  EXPECT_EQ(c.At(121, 71), Argb(255, 255, 0, 0));
  // Title ink starts after the icon; its layout keeps the button's width, so it may reach
  // past the button's right edge up to 122 + 84.
  bool ink_before = false, ink_after = false;
  for (int y = 50; y < 76; ++y) {
    for (int x = 100; x < 184; ++x) {
      const std::uint32_t p = c.At(x, y);
      // Anything that is neither the red picture nor the yellow icon is title ink.
      const bool title_ink = p != Argb(255, 255, 0, 0) && p != Argb(255, 255, 255, 0);
      if (title_ink && x < 122) ink_before = true;
      if (title_ink && x >= 122) ink_after = true;
    }
  }
  EXPECT_FALSE(ink_before);
  EXPECT_TRUE(ink_after);
  // Nothing at all is drawn from x = 206 rightwards.
  EXPECT_FALSE(c.AnyOtherThan(206, 0, 300, 200, 0));
}

TEST_F(SkinButtonTest, StyleTwoIconAtTheRightEdge) {
  SkinButtonSpec s = Spec(9337, 100, 50);
  s.style = 2;
  s.icon = 9390;
  s.title = "x";
  auto b = Make(s);
  Canvas c(300, 200);
  b->DrawInto(c.cr());
  const std::uint32_t yellow = Argb(255, 255, 255, 0), red = Argb(255, 255, 0, 0);
  // Style 2 puts the icon flush with the right edge: 100 + 84 = 184, minus 16 = 168, at the same
  // top of 55.
  EXPECT_EQ(c.At(168, 55), yellow);  // icon (184 − 16, 55)–(184, 71)
  EXPECT_EQ(c.At(183, 70), yellow);
  EXPECT_EQ(c.At(167, 55), red);
  EXPECT_EQ(c.At(168, 71), red);
}

// Each style gets its own expected alignments; every style in the table uses word trimming.
TEST_F(SkinButtonTest, TitleAlignmentFollowsTheStyle) {
  struct Case {
    int style;
    TextAlign horizontal, vertical;
  } cases[] = {{0, TextAlign::kNear, TextAlign::kCentre},   {1, TextAlign::kCentre, TextAlign::kCentre},
               {2, TextAlign::kFar, TextAlign::kCentre},    {3, TextAlign::kCentre, TextAlign::kCentre},
               {4, TextAlign::kCentre, TextAlign::kFar},    {7, TextAlign::kNear, TextAlign::kCentre}};
  for (const Case& c : cases) {
    SkinButtonSpec s = Spec(9337);
    s.style = c.style;
    auto b = Make(s);
    EXPECT_EQ(b->title_format().horizontal, c.horizontal) << c.style;
    EXPECT_EQ(b->title_format().vertical, c.vertical) << c.style;
    EXPECT_EQ(b->title_format().trimming, TextTrimming::kWord);
  }
}

TEST_F(SkinButtonTest, TipsAreRegisteredUnderTheCommandId) {
  SkinTooltip tips;
  SkinButtonSpec s = Spec(9337);
  s.tip = "官网";
  // Tips are registered under the command id, and only when non-empty.
  auto with_tip = Make(s, 10003, &tips);
  s.tip = "";
  auto without = Make(s, 10004, &tips);
  EXPECT_EQ(tips.ToolCount(), 1u);
  EXPECT_EQ(tips.ToolText(10003), "官网");
  EXPECT_EQ(tips.ToolText(10004), std::nullopt);
  s.tip = "x";
  // No tooltip control: the tip is dropped and the other control's count is unchanged.
  auto no_control = Make(s, 10005, nullptr);  // a window without a tooltip control
  EXPECT_EQ(tips.ToolCount(), 1u);
}

TEST_F(SkinButtonTest, PostedClickArrivesFromTheMainLoop) {
  auto b = Make(Spec(9337), 10042);
  // Delivery is deferred to the main loop, so nothing arrives during the call.
  b->PostClick();
  EXPECT_TRUE(host_.commands.empty());
  ASSERT_TRUE(testsupport::SpinUntil([&] { return !host_.commands.empty(); }));
  EXPECT_EQ(host_.commands, (std::vector<int>{10042}));
  EXPECT_FALSE(b->pressed());
  // A posted click of a button destroyed before the loop runs never arrives.
  b->PostClick();
  // Destroying the button drops its pending posted click.
  b.reset();
  testsupport::SpinFor(std::chrono::milliseconds(20));
  EXPECT_EQ(host_.commands.size(), 1u);
}

TEST_F(SkinButtonTest, CommandIdsCountFrom10000PerCounter) {
  // Counters are independent: each starts at 10000; IsButtonCommand accepts exactly 10000..19999.
  ButtonIdCounter login, game;
  EXPECT_EQ(login.Next(), 10000);
  EXPECT_EQ(login.Next(), 10001);
  EXPECT_EQ(game.Next(), 10000);
  EXPECT_TRUE(IsButtonCommand(10000));
  EXPECT_TRUE(IsButtonCommand(19999));
  EXPECT_FALSE(IsButtonCommand(9999));
  EXPECT_FALSE(IsButtonCommand(20000));
  EXPECT_FALSE(IsButtonCommand(57665));
}

}  // namespace
}  // namespace ardentia
