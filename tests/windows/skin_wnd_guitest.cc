// The translucent skinned window on a real X server with a window manager: where it sits,
// what shows through its transparent parts with and without a compositor, its buttons
// under the real pointer, the move by the background, the window manager's close
// request, minimising and showing again, and the command ids of its buttons.
#include "windows/skin_wnd.h"

#include <gtk/gtk.h>

#include "app/app_message.h"
#include "window_fixtures.h"

namespace ardentia {
namespace {

using namespace windowtest;

class SkinWndTest : public testing::Test {
 protected:
  void SetUp() override { skin_.Install(); }
  void TearDown() override { SkinDocument::DestroyInstance(); }

  // Shows the window and waits until its opaque background is on the screen.
  void ShowAndWait(TestSkinWnd& w, int probe_x = 300, int probe_y = 200) {
    w.ShowSkinWindow(true);
    ASSERT_TRUE(SpinUntil([&] { return QueryGeometry(XidText(w)).viewable; }));
    origin_ = w.ScreenOrigin();
    ASSERT_TRUE(ScreenShows(origin_.x + probe_x, origin_.y + probe_y, kSkinBlue))
        << Describe(ScreenAt(origin_.x + probe_x, origin_.y + probe_y));
  }
  Rgba At(int x, int y) const { return ScreenAt(origin_.x + x, origin_.y + y); }
  bool Shows(int x, int y, Rgba colour, int tolerance = 0) const {
    return ScreenShows(origin_.x + x, origin_.y + y, colour, tolerance);
  }

  TestSkin skin_;
  PixelPoint origin_;
};

TEST_F(SkinWndTest, SitsCentredOnTheWorkAreaWithItsSizeTitleIconAndAnchoredButtons) {
  // A panel along the bottom leaves a work area of 1920 x 1040.
  BottomDock dock(1920, 1080, 40);
  ASSERT_TRUE(SpinUntil([] { return SkinWindowShell::WorkArea() == PixelRect{0, 0, 1920, 1040}; }));

  TestSkinWnd w("TESTWND");
  ASSERT_TRUE(w.Create());
  EXPECT_FALSE(w.IsWindowVisible());  // hidden until shown
  EXPECT_EQ(w.width(), 1280);
  EXPECT_EQ(w.height(), 780);
  ShowAndWait(w);
  const std::string xid = XidText(w);
  const Geometry g = QueryGeometry(xid);
  EXPECT_EQ(g.x, 320);
  EXPECT_EQ(g.y, 130);
  EXPECT_EQ(g.width, 1280);
  EXPECT_EQ(g.height, 780);
  EXPECT_NE(Property(xid, "_NET_WM_NAME").find("\"Test Window\""), std::string::npos)
      << Property(xid, "_NET_WM_NAME");
  // The icon: the property starts with the first picture's width and height.
  const std::string icon =
      RunCommand({"xprop", "-id", xid, "-notype", "32c", "_NET_WM_ICON"}).out.substr(0, 200);
  std::smatch size;
  ASSERT_TRUE(std::regex_search(icon, size, std::regex(R"(= (\d+), (\d+),)"))) << icon;
  EXPECT_GT(std::atoi(size[1].str().c_str()), 0);
  EXPECT_EQ(size[1].str(), size[2].str());

  // Every button in its place. "close" (30 x 20) stands 10 in from the right edge,
  // "pay" (60 x 24) 200 in; "home" (60 x 24) is placed from the left.
  const struct {
    const char* name;
    PixelRect place;
  } places[] = {
      {"close", {1240, 10, 1270, 30}},
      {"home", {100, 100, 160, 124}},
      {"pay", {1020, 100, 1080, 124}},
  };
  for (const auto& p : places) {
    const CSkinButton* b = w.FindButton(p.name);
    ASSERT_NE(b, nullptr) << p.name;
    const PixelRect& r = b->rect();
    EXPECT_EQ(r, p.place) << p.name << " at (" << r.left << ", " << r.top << ")-(" << r.right
                          << ", " << r.bottom << ")";
  }
  // On the screen: "close" at (1240, 10), "pay" at (1020, 100), "home" at (100, 100); where
  // "pay" would stand unanchored, at (1080, 100), the background shows.
  EXPECT_TRUE(Shows(1240, 10, kRed)) << Describe(At(1240, 10));
  EXPECT_TRUE(Shows(1269, 29, kRed));
  EXPECT_TRUE(Shows(1239, 10, kSkinBlue));
  EXPECT_TRUE(Shows(1020, 100, kYellow));
  EXPECT_TRUE(Shows(1079, 123, kYellow));
  EXPECT_TRUE(Shows(1100, 110, kSkinBlue));
  EXPECT_TRUE(Shows(100, 100, kYellow));
  EXPECT_TRUE(Shows(99, 100, kSkinBlue));
}

TEST_F(SkinWndTest, KeepsItsSectionsSizeAndLayoutWhateverSizeItIsGiven) {
  TestSkinWnd w("TESTWND");
  ASSERT_TRUE(w.Create());
  ShowAndWait(w);
  const std::string xid = XidText(w);
  // The window manager is told the one size the window has, and a request from outside
  // for another changes nothing.
  const std::string hints = Property(xid, "WM_NORMAL_HINTS");
  EXPECT_NE(hints.find("minimum size: 1280 by 780"), std::string::npos) << hints;
  EXPECT_NE(hints.find("maximum size: 1280 by 780"), std::string::npos) << hints;
  RunCommand({"xdotool", "windowsize", xid, "1000", "700"});
  testsupport::SpinFor(300ms);
  Geometry g = QueryGeometry(xid);
  EXPECT_EQ(g.width, 1280);
  EXPECT_EQ(g.height, 780);

  // A window manager that gives it another size anyway changes what is seen of it, not
  // where its parts go: the right-anchored buttons stay on the background's art.
  w.OnSize(1000, 700);
  EXPECT_EQ(w.width(), 1280);
  EXPECT_EQ(w.height(), 780);
  EXPECT_EQ(w.FindButton("pay")->rect().left, 1020);
  EXPECT_EQ(w.FindButton("close")->rect().left, 1240);
  EXPECT_FALSE(w.minimized());
  w.Invalidate();
  EXPECT_TRUE(Shows(1020, 100, kYellow)) << Describe(At(1020, 100));
  EXPECT_TRUE(Shows(1240, 10, kRed));
  // A size of nothing is still the window being minimised.
  w.OnSize(0, 0);
  EXPECT_TRUE(w.minimized());
}

TEST_F(SkinWndTest, WithoutACompositorTheShapeIsCutFromTheAlphaAndKeepsAChildWhole) {
  ASSERT_FALSE(CompositorRuns());
  Backdrop backdrop(0, 0, 1920, 1080, kMagenta);
  ASSERT_TRUE(ScreenShows(960, 540, kMagenta));
  TestSkinWnd w("TESTWND");
  ASSERT_TRUE(w.Create());
  ShowAndWait(w);
  const unsigned long xid = Xid(w);
  EXPECT_TRUE(IsShaped(xid));
  // The transparent corner and hole show the window behind, not black; so does the
  // faint patch (alpha 64), which is cut away too.
  EXPECT_TRUE(Shows(5, 5, kMagenta)) << Describe(At(5, 5));
  EXPECT_TRUE(Shows(650, 350, kMagenta)) << Describe(At(650, 350));
  EXPECT_TRUE(Shows(1020, 620, kMagenta)) << Describe(At(1020, 620));
  EXPECT_TRUE(Shows(25, 25, kSkinBlue));
  EXPECT_FALSE(ShapeContains(xid, 5, 5));
  EXPECT_FALSE(ShapeContains(xid, 650, 350));
  EXPECT_FALSE(ShapeContains(xid, 1020, 620));
  EXPECT_TRUE(ShapeContains(xid, 25, 25));
  EXPECT_TRUE(ShapeContains(xid, 599, 350));
  EXPECT_TRUE(ShapeContains(xid, 1245, 15));  // "close"

  // A child over the hole, as a browser over the "ie" rectangle, is seen whole.
  GtkWidget* child = gtk_drawing_area_new();
  g_signal_connect(child, "draw", G_CALLBACK(+[](GtkWidget*, cairo_t* cr, gpointer) {
                     cairo_set_source_rgb(cr, 0, 200 / 255.0, 0);
                     cairo_paint(cr);
                     return TRUE;
                   }),
                   nullptr);
  SkinRect ie;
  ASSERT_TRUE(w.FindRect("ie", ie));
  w.PlaceChild(child, ie.rect);
  EXPECT_TRUE(Shows(600, 300, kGreen)) << Describe(At(600, 300));
  EXPECT_TRUE(Shows(699, 399, kGreen));
  EXPECT_TRUE(ShapeContains(xid, 650, 350));
  EXPECT_TRUE(Shows(5, 5, kMagenta));
  // Taken out again, the hole opens.
  w.RemoveChild(child);
  EXPECT_TRUE(Shows(650, 350, kMagenta));

  // The outline follows the picture's alpha: without the background only the buttons are
  // left of the window; with it back, the outline is the one it had.
  ASSERT_FALSE(ShapeContains(xid, 650, 350));
  const std::vector<PixelRect> outline = w.shape_rects();
  w.SetImageVisible("bg", false);
  w.Invalidate();
  EXPECT_TRUE(SpinUntil([&] { return !ShapeContains(xid, 25, 25); }));
  EXPECT_TRUE(Shows(25, 25, kMagenta)) << Describe(At(25, 25));
  EXPECT_TRUE(ShapeContains(xid, 1245, 15));
  w.SetImageVisible("bg", true);
  w.Invalidate();
  EXPECT_TRUE(SpinUntil([&] { return ShapeContains(xid, 25, 25); }));
  EXPECT_TRUE(Shows(25, 25, kSkinBlue)) << Describe(At(25, 25));
  EXPECT_EQ(w.shape_rects(), outline);
}

TEST_F(SkinWndTest, WithACompositorTransparentPartsShowWhatLiesBehindAndWithoutOneAgainTheShape) {
  auto compositor = StartCompositor();
  ASSERT_TRUE(compositor) << "xcompmgr did not take the screen";
  Backdrop backdrop(0, 0, 1920, 1080, kMagenta);
  ASSERT_TRUE(ScreenShows(960, 540, kMagenta));
  TestSkinWnd w("TESTWND");
  ASSERT_TRUE(w.Create());
  EXPECT_TRUE(w.per_pixel_alpha());
  ShowAndWait(w);
  EXPECT_TRUE(Shows(5, 5, kMagenta)) << Describe(At(5, 5));
  EXPECT_TRUE(Shows(650, 350, kMagenta)) << Describe(At(650, 350));
  // The faint patch is blended: (0, 0, 40) premultiplied at alpha 64 over magenta.
  EXPECT_TRUE(Shows(1020, 620, {191, 0, 231, 255}, 3)) << Describe(At(1020, 620));
  EXPECT_TRUE(Shows(1240, 10, kRed));
  // The window keeps its whole outline; the compositor does the blending. The pointer
  // goes through where the skin is fully transparent: a drag in the hole moves nothing.
  EXPECT_FALSE(IsShaped(Xid(w)));
  EXPECT_FALSE(InputShapeContains(Xid(w), 650, 350));
  EXPECT_TRUE(InputShapeContains(Xid(w), 1020, 620));  // faint, but not transparent
  EXPECT_TRUE(InputShapeContains(Xid(w), 300, 200));
  EXPECT_TRUE(DragLeavesWindow(origin_.x + 650, origin_.y + 350, 80, 60, XidText(w)));

  // The compositor goes away: the window is cut to its alpha at once.
  compositor.reset();
  ASSERT_TRUE(SpinUntil([&] { return !w.composited() && IsShaped(Xid(w)); }));
  EXPECT_FALSE(ShapeContains(Xid(w), 650, 350));
  EXPECT_TRUE(Shows(650, 350, kMagenta)) << Describe(At(650, 350));
  EXPECT_TRUE(Shows(1020, 620, kMagenta)) << Describe(At(1020, 620));
  EXPECT_TRUE(Shows(300, 200, kSkinBlue)) << Describe(At(300, 200));
}

TEST_F(SkinWndTest, PointerHoversClicksAndDragsAsAPersonDoes) {
  TestSkinWnd w("TESTWND");
  ASSERT_TRUE(w.Create());
  ShowAndWait(w);
  const std::string xid = XidText(w);
  CSkinButton* home = w.FindButton("home");
  ASSERT_NE(home, nullptr);
  ASSERT_TRUE(Shows(130, 110, kYellow));

  PointerTo(origin_.x + 130, origin_.y + 110);
  ASSERT_TRUE(SpinUntil([&] { return home->hover(); }));
  EXPECT_TRUE(Shows(130, 110, kCyan)) << Describe(At(130, 110));
  PointerDown();
  EXPECT_TRUE(Shows(130, 110, kWhiteRgb));
  PointerUp();
  ASSERT_TRUE(SpinUntil([&] { return !w.clicks.empty(); }));
  EXPECT_EQ(w.clicks, (std::vector<std::string>{"home"}));
  // A click on a button does not move the window.
  Geometry g = QueryGeometry(xid);
  EXPECT_EQ(g.x, origin_.x);
  EXPECT_EQ(g.y, origin_.y);

  // A press on the background moves the window with the pointer.
  ASSERT_TRUE(DragMovesWindow(origin_.x + 400, origin_.y + 500, -150, 70, xid, origin_.x - 150,
                              origin_.y + 70))
      << QueryGeometry(xid).x << "," << QueryGeometry(xid).y;
  EXPECT_EQ(w.clicks.size(), 1u);
  EXPECT_TRUE(SpinUntil([&] { return w.ScreenOrigin() == PixelPoint{origin_.x - 150, origin_.y + 70}; }));
}

TEST_F(SkinWndTest, TheWindowManagersCloseRequestClicksCloseAndTheWindowStays) {
  TestSkinWnd w("TESTWND");
  ASSERT_TRUE(w.Create());
  ShowAndWait(w);
  RequestCloseFromWindowManager(Xid(w));
  ASSERT_TRUE(SpinUntil([&] { return !w.clicks.empty(); }));
  EXPECT_EQ(w.clicks, (std::vector<std::string>{"close"}));
  testsupport::SpinFor(300ms);
  EXPECT_TRUE(w.IsWindowVisible());
  EXPECT_TRUE(QueryGeometry(XidText(w)).viewable);

  // Without a "close" button the request changes nothing.
  TestSkinWnd plain("NOCLOSE");
  ASSERT_TRUE(plain.Create());
  ShowAndWait(plain, 150, 150);
  RequestCloseFromWindowManager(Xid(plain));
  testsupport::SpinFor(500ms);
  EXPECT_TRUE(plain.clicks.empty());
  EXPECT_TRUE(QueryGeometry(XidText(plain)).viewable);
}

TEST_F(SkinWndTest, AMinimisedWindowIsRestoredAndPaintedByShowSkinWindow) {
  TestSkinWnd w("TESTWND");
  ASSERT_TRUE(w.Create());
  ShowAndWait(w);
  const std::string xid = XidText(w);
  w.ShowWindow(ShowCommand::kMinimize);
  ASSERT_TRUE(SpinUntil([&] { return w.minimized(); }));
  EXPECT_TRUE(SpinUntil([&] { return !QueryGeometry(xid).viewable; }));

  const unsigned paints = w.paint_count();
  w.ShowSkinWindow(true);
  ASSERT_TRUE(SpinUntil([&] { return !w.minimized() && QueryGeometry(xid).viewable; }));
  EXPECT_FALSE(w.IsIconic());
  EXPECT_TRUE(Shows(300, 200, kSkinBlue));
  EXPECT_GT(w.paint_count(), paints);
  EXPECT_EQ(w.width(), 1280);

  // Hiding hides and paints nothing.
  const unsigned shown_paints = w.paint_count();
  w.ShowSkinWindow(false);
  ASSERT_TRUE(SpinUntil([&] { return !QueryGeometry(xid).viewable; }));
  testsupport::SpinFor(200ms);
  EXPECT_EQ(w.paint_count(), shown_paints);
  EXPECT_FALSE(w.IsWindowVisible());
}

// Counts from a fresh process, as every GUI test case runs in its own.
TEST_F(SkinWndTest, ButtonIdsCountPerBaseAndCommandsReachOnlyTheirButton) {
  TestSkinWnd first("TESTWND");
  ASSERT_TRUE(first.Create());
  TestSkinWnd2 band1("BANDWND");
  ASSERT_TRUE(band1.Create());
  TestSkinWnd2 band2("BANDWND");
  ASSERT_TRUE(band2.Create());
  TestSkinWnd second("TESTWND");
  ASSERT_TRUE(second.Create());
  auto ids = [](const SkinElements& e) {
    std::vector<int> out;
    for (const auto& b : e.buttons) out.push_back(b->id());
    return out;
  };
  EXPECT_EQ(ids(first.elements()), (std::vector<int>{10000, 10001, 10002}));
  EXPECT_EQ(ids(band1.elements()), (std::vector<int>{10000, 10001, 10002}));
  EXPECT_EQ(ids(band2.elements()), (std::vector<int>{10003, 10004, 10005}));
  EXPECT_EQ(ids(second.elements()), (std::vector<int>{10003, 10004, 10005}));

  // A command goes to the window's own button with that id, with a copy of its record.
  SendAppMessage(first.handle(), kMsgCommand, 10001);
  EXPECT_EQ(first.clicks, (std::vector<std::string>{"home"}));
  SendAppMessage(second.handle(), kMsgCommand, 10005);
  EXPECT_EQ(second.clicks, (std::vector<std::string>{"pay"}));
  SendAppMessage(band2.handle(), kMsgCommand, 10003);
  EXPECT_EQ(band2.clicks, (std::vector<std::string>{"close"}));
  // Another window's id, and ids outside 10000 to 19999, reach nothing; the posted
  // commands arrive in order, so the last one shows the others were delivered.
  for (unsigned id : {10004u, 9999u, 20000u, 57665u, 0u}) PostAppMessage(first.handle(), kMsgCommand, id);
  PostAppMessage(first.handle(), kMsgCommand, 10000);
  ASSERT_TRUE(SpinUntil([&] { return first.clicks.size() == 2; }));
  EXPECT_EQ(first.clicks, (std::vector<std::string>{"home", "close"}));
  EXPECT_TRUE(band1.clicks.empty());
}

}  // namespace
}  // namespace ardentia
