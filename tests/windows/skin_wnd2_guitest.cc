// The title-bar skinned window on a real X server with a window manager: its title band
// (logo and caption), its window text, its minimum size under the window manager's own
// sizing, maximising to the work area, the move by the band only, and its close request.
#include "windows/skin_wnd2.h"

#include <gtk/gtk.h>

#include <algorithm>

#include "config/client_config.h"
#include "window_fixtures.h"

namespace ardentia {
namespace {

using namespace windowtest;

class SkinWnd2Test : public testing::Test {
 protected:
  void TearDown() override { SkinDocument::DestroyInstance(); }

  void ShowAndWait(TestSkinWnd2& w) {
    w.ShowSkinWindow(true);
    ASSERT_TRUE(SpinUntil([&] { return QueryGeometry(XidText(w)).viewable; }));
    origin_ = w.ScreenOrigin();
    ASSERT_TRUE(ScreenShows(origin_.x + 300, origin_.y + 200, kGround))
        << Describe(ScreenAt(origin_.x + 300, origin_.y + 200));
  }
  Rgba At(int x, int y) const { return ScreenAt(origin_.x + x, origin_.y + y); }
  bool Shows(int x, int y, Rgba colour) const {
    return ScreenShows(origin_.x + x, origin_.y + y, colour);
  }
  // Whether any pixel of the client rectangle is near white (the caption's colour).
  bool AnyCaptionPixel(int l, int t, int r, int b) const {
    GdkPixbuf* pb = gdk_pixbuf_get_from_window(gdk_get_default_root_window(), origin_.x + l,
                                               origin_.y + t, r - l, b - t);
    if (pb == nullptr) return false;
    const guchar* p = gdk_pixbuf_read_pixels(pb);
    const int stride = gdk_pixbuf_get_rowstride(pb), n = gdk_pixbuf_get_n_channels(pb);
    bool found = false;
    for (int y = 0; y < b - t && !found; ++y) {
      for (int x = 0; x < r - l && !found; ++x) {
        const guchar* q = p + y * stride + x * n;
        found = q[0] > 200 && q[1] > 200 && q[2] > 200;
      }
    }
    g_object_unref(pb);
    return found;
  }

  TestSkin skin_;
  testsupport::TempDir dir_;
  PixelPoint origin_;
};

TEST_F(SkinWnd2Test, TheBandShowsLogoAndCaptionWhileTheWindowTextIsTheClientTitle) {
  const std::string logo = dir_ / "logo.png";
  testsupport::WriteFile(logo, skintest::SolidPng(24, 24, kLogoGreen));
  skin_.Install(logo);
  TestSkinWnd2 w("BANDWND");
  ASSERT_TRUE(w.Create());
  ShowAndWait(w);

  // The 24 x 24 logo at (3, 13) in the 50-pixel band, over the band's stretched picture.
  EXPECT_TRUE(Shows(3, 13, kLogoGreen)) << Describe(At(3, 13));
  EXPECT_TRUE(Shows(26, 36, kLogoGreen)) << Describe(At(26, 36));
  EXPECT_TRUE(Shows(2, 13, kBandRed)) << Describe(At(2, 13));
  EXPECT_TRUE(Shows(27, 13, kBandRed)) << Describe(At(27, 13));
  EXPECT_TRUE(Shows(3, 12, kBandRed));
  EXPECT_TRUE(Shows(3, 37, kGround));
  EXPECT_TRUE(Shows(500, 20, kBandRed));  // the band picture stretched across

  // The caption starts at x 30 and keeps the window's whole width.
  ASSERT_FALSE(w.texts.empty());
  EXPECT_EQ(w.texts.back().first, "Band Caption");
  EXPECT_EQ(w.texts.back().second, (LayoutRect{30, 0, 600, 50}));
  EXPECT_TRUE(AnyCaptionPixel(30, 0, 300, 50));
  EXPECT_FALSE(AnyCaptionPixel(0, 0, 30, 50));

  const std::string name = Property(XidText(w), "_NET_WM_NAME");
  EXPECT_NE(name.find("\"" + ClientConfig::GetClientTitle() + "\""), std::string::npos) << name;
  EXPECT_EQ(w.GetWindowText(), ClientConfig::GetClientTitle());

  // With logo 0 neither logo nor caption is drawn.
  TestSkinWnd2 plain("NOLOGO");
  ASSERT_TRUE(plain.Create());
  w.ShowSkinWindow(false);
  ShowAndWait(plain);
  EXPECT_TRUE(Shows(3, 13, kBandRed)) << Describe(At(3, 13));
  EXPECT_TRUE(Shows(12, 40, kGround));
  EXPECT_GT(plain.paint_count(), 0u);
  EXPECT_TRUE(plain.texts.empty());
  EXPECT_FALSE(AnyCaptionPixel(0, 0, 300, 50));
}

TEST_F(SkinWnd2Test, CannotBeMadeSmallerThanItsSectionAndMaximisesToTheWorkArea) {
  skin_.Install();
  BottomDock dock(1920, 1080, 40);
  ASSERT_TRUE(SpinUntil([] { return SkinWindowShell::WorkArea() == PixelRect{0, 0, 1920, 1040}; }));
  TestSkinWnd2 w("BANDWND");
  w.resizable = true;
  ASSERT_TRUE(w.Create());
  ShowAndWait(w);
  const std::string xid = XidText(w);
  Geometry g = QueryGeometry(xid);
  EXPECT_EQ(g.x, 660);
  EXPECT_EQ(g.y, 320);
  EXPECT_EQ(g.width, 600);
  EXPECT_EQ(g.height, 400);

  // A request from outside for a smaller size is held at the section's size; a larger one
  // is granted and the right-anchored button follows the right edge.
  RunCommand({"xdotool", "windowsize", xid, "300", "200"});
  testsupport::SpinFor(300ms);
  g = QueryGeometry(xid);
  EXPECT_GE(g.width, 600);
  EXPECT_GE(g.height, 400);
  RunCommand({"xdotool", "windowsize", xid, "800", "500"});
  ASSERT_TRUE(SpinUntil([&] { return w.width() == 800 && w.height() == 500; }));
  EXPECT_TRUE(Shows(800 - 33, 1, kRed)) << Describe(At(800 - 33, 1));
  EXPECT_TRUE(Shows(800 - 4, 20, kRed));
  EXPECT_TRUE(Shows(700, 400, kGround));

  // The window manager's own sizing from the bottom-right corner stops at 600 x 400.
  ASSERT_TRUE(DragUntil(origin_.x + 798, origin_.y + 498, -400, -300, [&] {
    const Geometry now = QueryGeometry(xid);
    return now.width == 600 && now.height == 400;
  })) << QueryGeometry(xid).width << "x" << QueryGeometry(xid).height;
  testsupport::SpinFor(200ms);
  g = QueryGeometry(xid);
  EXPECT_EQ(g.width, 600);
  EXPECT_EQ(g.height, 400);
  ASSERT_TRUE(DragUntil(origin_.x + 598, origin_.y + 398, 100, 50, [&] {
    const Geometry now = QueryGeometry(xid);
    return now.width == 700 && now.height == 450;
  })) << QueryGeometry(xid).width << "x" << QueryGeometry(xid).height;
  ASSERT_TRUE(SpinUntil([&] { return w.width() == 700; }));
  EXPECT_EQ(w.drags_started, 2);  // one per press: the size drags, not the extra moves

  // Maximised, it fills the work area and leaves the panel alone; restored, it is back.
  w.ShowWindow(ShowCommand::kShowMaximized);
  ASSERT_TRUE(SpinUntil([&] {
    const Geometry now = QueryGeometry(xid);
    return now.x == 0 && now.y == 0 && now.width == 1920 && now.height == 1040;
  })) << QueryGeometry(xid).width << "x" << QueryGeometry(xid).height;
  EXPECT_TRUE(SpinUntil([&] { return w.IsZoomed() && w.width() == 1920 && w.height() == 1040; }));
  EXPECT_TRUE(ScreenShows(1920 - 33 + 5, 5, kRed));
  // While maximised the window asks for no minimum: on a work area smaller than the
  // section it still fills the work area. Restored, the minimum is back.
  EXPECT_EQ(Property(xid, "WM_NORMAL_HINTS").find("minimum size: 600 by 400"), std::string::npos)
      << Property(xid, "WM_NORMAL_HINTS");
  w.ShowWindow(ShowCommand::kRestore);
  ASSERT_TRUE(SpinUntil([&] {
    const Geometry now = QueryGeometry(xid);
    return now.width == 700 && now.height == 450 && !w.IsZoomed();
  }));
  EXPECT_TRUE(SpinUntil([&] {
    return Property(xid, "WM_NORMAL_HINTS").find("minimum size: 600 by 400") != std::string::npos;
  })) << Property(xid, "WM_NORMAL_HINTS");
}

TEST_F(SkinWnd2Test, ASectionLargerThanTheWorkAreaIsCutToItAndSoIsItsMinimum) {
  skin_.Install();
  BottomDock dock(1920, 1080, 40);
  ASSERT_TRUE(SpinUntil([] { return SkinWindowShell::WorkArea() == PixelRect{0, 0, 1920, 1040}; }));
  TestSkinWnd2 w("HUGEWND");  // 2400 x 900
  w.resizable = true;
  ASSERT_TRUE(w.Create());
  EXPECT_EQ(w.width(), 1920);
  EXPECT_EQ(w.height(), 900);
  ShowAndWait(w);
  const std::string xid = XidText(w);
  const Geometry g = QueryGeometry(xid);
  EXPECT_EQ(g.x, 0);
  EXPECT_EQ(g.y, 70);
  EXPECT_EQ(g.width, 1920);
  EXPECT_EQ(g.height, 900);
  // Its right-anchored "close" is on the screen, at the window's right edge.
  EXPECT_TRUE(Shows(1920 - 33, 1, kRed)) << Describe(At(1920 - 33, 1));
  EXPECT_NE(Property(xid, "WM_NORMAL_HINTS").find("minimum size: 1920 by 900"), std::string::npos)
      << Property(xid, "WM_NORMAL_HINTS");
}

TEST_F(SkinWnd2Test, OnlyTheBandMovesTheWindowAndOnlyWhileDraggingIsEnabled) {
  skin_.Install();
  TestSkinWnd2 w("BANDWND");
  ASSERT_TRUE(w.Create());
  ShowAndWait(w);
  const std::string xid = XidText(w);
  // Just below the band: no move.
  EXPECT_TRUE(DragLeavesWindow(origin_.x + 300, origin_.y + 51, 120, 80, xid));
  // In the band with dragging disabled: no move.
  w.set_drag_enabled(false);
  EXPECT_TRUE(DragLeavesWindow(origin_.x + 300, origin_.y + 10, 120, 80, xid));
  // The band's last row, dragging enabled: the window follows the pointer.
  w.set_drag_enabled(true);
  EXPECT_TRUE(DragMovesWindow(origin_.x + 300, origin_.y + 50, 120, 80, xid, origin_.x + 120,
                              origin_.y + 80))
      << QueryGeometry(xid).x << "," << QueryGeometry(xid).y;
  EXPECT_TRUE(w.clicks.empty());
}

TEST_F(SkinWnd2Test, CloseRequestAndButtonClicksGoThroughOnSkinButton) {
  skin_.Install();
  TestSkinWnd2 w("BANDWND");
  ASSERT_TRUE(w.Create());
  ShowAndWait(w);
  RequestCloseFromWindowManager(Xid(w));
  ASSERT_TRUE(SpinUntil([&] { return !w.clicks.empty(); }));
  EXPECT_EQ(w.clicks, (std::vector<std::string>{"close"}));

  // A real click on "home", below the band.
  PointerTo(origin_.x + 130, origin_.y + 70);
  ASSERT_TRUE(SpinUntil([&] { return w.FindButton("home")->hover(); }));
  RunCommand({"xdotool", "click", "1"});
  ASSERT_TRUE(SpinUntil([&] { return w.clicks.size() == 2; }));
  EXPECT_EQ(w.clicks.back(), "home");
  testsupport::SpinFor(200ms);
  EXPECT_TRUE(QueryGeometry(XidText(w)).viewable);

  // Without a "close" button, closing does nothing.
  TestSkinWnd2 plain("NOCLOSE");
  ASSERT_TRUE(plain.Create());
  plain.RequestClose();
  testsupport::SpinFor(200ms);
  EXPECT_TRUE(plain.clicks.empty());
}

// A window that watches what a derived window hooks: keys before the focused child sees
// them (it takes F5), double clicks and pointer moves over the window itself.
class HookWnd2 : public TestSkinWnd2 {
 public:
  using TestSkinWnd2::TestSkinWnd2;
  bool PreTranslateKeyDown(const KeyEvent& key) override {
    keys.push_back(key.keyval);
    return key.keyval == GDK_KEY_F5;
  }
  void OnLButtonDblClk(const PointerEvent& press) override { double_clicks.push_back(press.y); }
  void OnMouseMove(const PointerEvent& move) override { moves.push_back({move.x, move.y}); }
  std::vector<unsigned> keys;
  std::vector<int> double_clicks;
  std::vector<PixelPoint> moves;
};

TEST_F(SkinWnd2Test, DerivedWindowsSeeKeysFirstAndDoubleClicksAndMovesOnTheWindowItself) {
  skin_.Install();
  HookWnd2 w("BANDWND");
  ASSERT_TRUE(w.Create());
  GtkWidget* entry = gtk_entry_new();
  std::vector<unsigned> entry_keys;
  g_signal_connect(entry, "key-press-event",
                   G_CALLBACK(+[](GtkWidget*, GdkEvent* e, gpointer keys) {
                     static_cast<std::vector<unsigned>*>(keys)->push_back(e->key.keyval);
                     return FALSE;
                   }),
                   &entry_keys);
  w.PlaceChild(entry, {100, 150, 400, 180});
  ShowAndWait(w);
  gtk_widget_grab_focus(entry);
  ASSERT_TRUE(SpinUntil([&] { return gtk_window_is_active(GTK_WINDOW(w.widget())) != FALSE; }));

  // F5 stops at the window; other keys reach the focused child.
  RunCommand({"xdotool", "key", "F5"});
  RunCommand({"xdotool", "type", "ab"});
  ASSERT_TRUE(SpinUntil([&] { return std::string(gtk_entry_get_text(GTK_ENTRY(entry))) == "ab"; }))
      << gtk_entry_get_text(GTK_ENTRY(entry));
  EXPECT_NE(std::find(w.keys.begin(), w.keys.end(), GDK_KEY_F5), w.keys.end());
  EXPECT_EQ(std::find(entry_keys.begin(), entry_keys.end(), GDK_KEY_F5), entry_keys.end());
  EXPECT_NE(std::find(entry_keys.begin(), entry_keys.end(), GDK_KEY_a), entry_keys.end());
  // Each key once.
  EXPECT_EQ(std::count(w.keys.begin(), w.keys.end(), GDK_KEY_F5), 1);
  EXPECT_EQ(std::count(w.keys.begin(), w.keys.end(), GDK_KEY_a), 1);

  // Pointer moves over the window itself come in client coordinates; those over a
  // button are the button's.
  PointerTo(origin_.x + 300, origin_.y + 250);
  ASSERT_TRUE(SpinUntil([&] { return !w.moves.empty() && w.moves.back() == PixelPoint{300, 250}; }));
  w.moves.clear();
  PointerTo(origin_.x + 130, origin_.y + 70);  // over "home"
  ASSERT_TRUE(SpinUntil([&] { return w.FindButton("home")->hover(); }));
  testsupport::SpinFor(100ms);
  for (const PixelPoint& p : w.moves) {
    EXPECT_FALSE(w.FindButton("home")->rect().Contains(p.x, p.y)) << p.x << "," << p.y;
  }

  // A double click in the band reaches the window although each press there starts the
  // window manager's move.
  const Geometry before = QueryGeometry(XidText(w));
  PointerTo(origin_.x + 300, origin_.y + 40);
  RunCommand({"xdotool", "click", "--repeat", "2", "--delay", "80", "1"});
  ASSERT_TRUE(SpinUntil([&] { return !w.double_clicks.empty(); }));
  testsupport::SpinFor(100ms);
  EXPECT_EQ(w.double_clicks, (std::vector<int>{40}));
  const Geometry after = QueryGeometry(XidText(w));
  EXPECT_EQ(after.x, before.x);
  EXPECT_EQ(after.y, before.y);
}

TEST_F(SkinWnd2Test, WithoutAPublishedSkinTheWindowIsEmpty) {
  SkinDocument::DestroyInstance();
  ASSERT_EQ(SkinDocument::Existing(), nullptr);
  TestSkinWnd2 w("BANDWND");
  ASSERT_TRUE(w.Create());
  EXPECT_EQ(w.width(), 0);
  EXPECT_EQ(w.height(), 0);
  EXPECT_TRUE(w.elements().buttons.empty());
  EXPECT_EQ(w.FindButton("close"), nullptr);
  EXPECT_EQ(SkinDocument::Existing(), nullptr);  // not created by the window
}

}  // namespace
}  // namespace ardentia
