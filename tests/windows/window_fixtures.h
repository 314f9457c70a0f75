// Helpers for the skinned windows' GUI tests: the test skin's pictures, the screen read
// back from the X server, the real pointer (xdotool), window queries (xwininfo, xprop,
// the X shape), a backdrop window behind the skin, a dock that takes part of the screen
// from the work area, and the compositor.
#ifndef ARDENTIA_TESTS_WINDOWS_WINDOW_FIXTURES_H
#define ARDENTIA_TESTS_WINDOWS_WINDOW_FIXTURES_H

#include <gtk/gtk.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "skin/skin_fixtures.h"  // also the GUI support helpers
#include "skin/skin_document.h"
#include "windows/skin_window_shell.h"
#include "windows/skin_wnd.h"
#include "windows/skin_wnd2.h"

namespace windowtest {

using namespace std::chrono_literals;
using skintest::Rgba;
using testsupport::RunCommand;
using testsupport::SpinUntil;

// The window's X id (as text for the X tools).
unsigned long Xid(const ardentia::SkinWindowShell& w);
inline std::string XidText(const ardentia::SkinWindowShell& w) { return std::to_string(Xid(w)); }

// The colour the screen shows at (x, y), read from the root window as a screenshot is.
inline Rgba ScreenAt(int x, int y) {
  GdkPixbuf* pb = gdk_pixbuf_get_from_window(gdk_get_default_root_window(), x, y, 1, 1);
  if (pb == nullptr) return {0, 0, 0, 0};
  const guchar* p = gdk_pixbuf_read_pixels(pb);
  Rgba c{p[0], p[1], p[2], 255};
  g_object_unref(pb);
  return c;
}

inline bool Near(Rgba a, Rgba b, int tolerance) {
  for (int i = 0; i < 3; ++i) {
    if (std::abs(static_cast<int>(a[i]) - static_cast<int>(b[i])) > tolerance) return false;
  }
  return true;
}

// Waits until the screen shows `colour` at (x, y) (within `tolerance` per channel).
inline bool ScreenShows(int x, int y, Rgba colour, int tolerance = 0,
                        std::chrono::milliseconds deadline = 10s) {
  return SpinUntil([&] { return Near(ScreenAt(x, y), colour, tolerance); }, deadline);
}

inline std::string Describe(Rgba c) {
  return std::to_string(c[0]) + "," + std::to_string(c[1]) + "," + std::to_string(c[2]);
}

// The real pointer.
inline void PointerTo(int x, int y) {
  RunCommand({"xdotool", "mousemove", std::to_string(x), std::to_string(y)});
}
inline void PointerDown() { RunCommand({"xdotool", "mousedown", "1"}); }
inline void PointerUp() { RunCommand({"xdotool", "mouseup", "1"}); }

// The window's place and size as the X server reports them (xwininfo).
struct Geometry {
  int x = 0, y = 0, width = 0, height = 0;
  bool viewable = false;
};
inline Geometry QueryGeometry(const std::string& xid) {
  Geometry g;
  const testsupport::CommandResult r = RunCommand({"xwininfo", "-id", xid});
  std::smatch m;
  auto field = [&](const char* name) {
    const std::regex re(std::string(name) + R"(:\s+(-?\d+))");
    return std::regex_search(r.out, m, re) ? std::atoi(m[1].str().c_str()) : -99999;
  };
  g.x = field("Absolute upper-left X");
  g.y = field("Absolute upper-left Y");
  g.width = field("Width");
  g.height = field("Height");
  g.viewable = r.out.find("Map State: IsViewable") != std::string::npos;
  return g;
}

// A window property as xprop prints it.
inline std::string Property(const std::string& xid, const std::string& name) {
  return RunCommand({"xprop", "-id", xid, name}).out;
}

// Whether the window's bounding shape (as the X server has it) contains client point
// (x, y); a window without a shape contains its whole rectangle.
bool ShapeContains(unsigned long xid, int x, int y);
// The same for the region where the window takes the pointer.
bool InputShapeContains(unsigned long xid, int x, int y);
// Whether the window has a bounding shape of its own.
bool IsShaped(unsigned long xid);
// The window manager's close request (_NET_CLOSE_WINDOW), as a task bar sends it; the
// window manager then asks the window to close.
void RequestCloseFromWindowManager(unsigned long xid);
// Whether a compositing manager holds the screen's compositor selection.
bool CompositorRuns();

// A plain window of one colour below everything else, as a desktop is: what lies behind
// the skin. A click on it never raises it above the windows.
class Backdrop {
 public:
  Backdrop(int x, int y, int w, int h, Rgba colour) : colour_(colour) {
    window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_decorated(GTK_WINDOW(window_), FALSE);
    gtk_window_set_type_hint(GTK_WINDOW(window_), GDK_WINDOW_TYPE_HINT_DESKTOP);
    gtk_window_set_keep_below(GTK_WINDOW(window_), TRUE);
    gtk_window_move(GTK_WINDOW(window_), x, y);
    gtk_window_set_default_size(GTK_WINDOW(window_), w, h);
    gtk_widget_set_app_paintable(window_, TRUE);
    g_signal_connect(window_, "draw", G_CALLBACK(+[](GtkWidget*, cairo_t* cr, gpointer self) {
                       const Rgba& c = static_cast<Backdrop*>(self)->colour_;
                       cairo_set_source_rgb(cr, c[0] / 255.0, c[1] / 255.0, c[2] / 255.0);
                       cairo_paint(cr);
                       return TRUE;
                     }),
                     this);
    gtk_widget_show(window_);
  }
  ~Backdrop() { gtk_widget_destroy(window_); }
  Backdrop(const Backdrop&) = delete;
  Backdrop& operator=(const Backdrop&) = delete;

 private:
  Rgba colour_;
  GtkWidget* window_;
};

// A dock along the bottom of the screen that reserves `height` pixels (a strut), as a
// panel does: the work area ends above it.
class BottomDock {
 public:
  BottomDock(int screen_w, int screen_h, int height) {
    window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_type_hint(GTK_WINDOW(window_), GDK_WINDOW_TYPE_HINT_DOCK);
    gtk_window_set_decorated(GTK_WINDOW(window_), FALSE);
    gtk_window_move(GTK_WINDOW(window_), 0, screen_h - height);
    gtk_window_set_default_size(GTK_WINDOW(window_), screen_w, height);
    gtk_widget_realize(window_);
    GdkWindow* gw = gtk_widget_get_window(window_);
    long strut[12] = {0, 0, 0, height, 0, 0, 0, 0, 0, 0, 0, screen_w - 1};
    gdk_property_change(gw, gdk_atom_intern("_NET_WM_STRUT_PARTIAL", FALSE),
                        gdk_atom_intern("CARDINAL", FALSE), 32, GDK_PROP_MODE_REPLACE,
                        reinterpret_cast<guchar*>(strut), 12);
    gdk_property_change(gw, gdk_atom_intern("_NET_WM_STRUT", FALSE),
                        gdk_atom_intern("CARDINAL", FALSE), 32, GDK_PROP_MODE_REPLACE,
                        reinterpret_cast<guchar*>(strut), 4);
    gtk_widget_show(window_);
  }
  ~BottomDock() { gtk_widget_destroy(window_); }
  BottomDock(const BottomDock&) = delete;
  BottomDock& operator=(const BottomDock&) = delete;

 private:
  GtkWidget* window_;
};

// Starts xcompmgr on the test's display and waits until it owns the compositor
// selection and GTK sees the screen as composited.
inline std::unique_ptr<testsupport::Process> StartCompositor() {
  gchar* path = g_find_program_in_path("xcompmgr");
  if (path == nullptr) return nullptr;
  auto p = std::make_unique<testsupport::Process>(std::vector<std::string>{path});
  g_free(path);
  if (!p->started()) return nullptr;
  GdkScreen* screen = gdk_screen_get_default();
  if (!SpinUntil([&] { return CompositorRuns() && gdk_screen_is_composited(screen); })) {
    return nullptr;
  }
  return p;
}

// Drags the real pointer from screen point (x, y) by (dx, dy) with the left button held
// until `done` holds (the window manager takes the pointer a moment after the press, so
// the motion is repeated), then releases it. False when `done` never held.
inline bool DragUntil(int x, int y, int dx, int dy, const std::function<bool()>& done) {
  PointerTo(x, y);
  PointerDown();
  int nudge = 0;
  const bool reached = SpinUntil(
      [&] {
        // Each step is a real motion, so the window manager's move loop sees it.
        nudge = 1 - nudge;
        PointerTo(x + dx + nudge, y + dy + nudge);
        PointerTo(x + dx, y + dy);
        return done();
      },
      10s);
  PointerUp();
  return reached;
}

inline bool DragMovesWindow(int x, int y, int dx, int dy, const std::string& xid,
                            int expected_x, int expected_y) {
  return DragUntil(x, y, dx, dy, [&] {
    const Geometry g = QueryGeometry(xid);
    return g.x == expected_x && g.y == expected_y;
  });
}

// Presses and drags as DragUntil does, then waits a moment for anything the press
// started; the window must not have moved.
inline bool DragLeavesWindow(int x, int y, int dx, int dy, const std::string& xid) {
  const Geometry before = QueryGeometry(xid);
  PointerTo(x, y);
  PointerDown();
  for (int i = 1; i <= 5; ++i) {
    PointerTo(x + dx * i / 5, y + dy * i / 5);
    testsupport::SpinFor(40ms);
  }
  PointerUp();
  testsupport::SpinFor(300ms);
  const Geometry after = QueryGeometry(xid);
  return after.x == before.x && after.y == before.y;
}

// The test skin's colours.
inline const Rgba kSkinBlue{0, 0, 160, 255};
inline const Rgba kMagenta{255, 0, 255, 255};
inline const Rgba kGreen{0, 200, 0, 255};
inline const Rgba kRed{255, 0, 0, 255}, kLime{0, 255, 0, 255}, kBlue{0, 0, 255, 255};
inline const Rgba kYellow{255, 255, 0, 255}, kCyan{0, 255, 255, 255}, kWhiteRgb{255, 255, 255, 255};
inline const Rgba kBandRed{120, 0, 0, 255};
inline const Rgba kGround{40, 40, 40, 255};
inline const Rgba kLogoGreen{0, 200, 0, 255};

// The test skin: TESTWND (1280 x 780, translucent background with a transparent corner,
// a transparent hole over the "ie" rectangle and a faint patch; "close" right-anchored,
// "home" left-anchored, "pay" right-anchored), NOCLOSE (no close button), and the
// title-bar sections BANDWND (logo 1) and NOLOGO (logo 0), 600 x 400 with a 50-pixel band,
// and HUGEWND, a title-bar section of 2400 x 900 (wider than the screen).
// Its pictures are served under PNG ids the client's own bundle does not use.
class TestSkin {
 public:
  // Bring the skin in; `logo_path` is the file the root IMG "logo" names.
  void Install(const std::string& logo_path = "") {
    using skintest::MakePng;
    using skintest::SolidPng;
    bundle_.Png(9701, MakePng(1280, 780, true, [](int x, int y) -> Rgba {
      if (x < 20 && y < 20) return {0, 0, 160, 0};                       // corner
      if (x >= 600 && x < 700 && y >= 300 && y < 400) return {0, 0, 0, 0};  // "ie" hole
      if (x >= 1000 && x < 1040 && y >= 600 && y < 640) return {0, 0, 160, 64};  // faint
      return {0, 0, 160, 255};
    }));
    bundle_.Png(9702, SolidPng(300, 200, kSkinBlue));
    bundle_.Png(9710, SolidPng(30, 20, kRed))
        .Png(9711, SolidPng(30, 20, kLime))
        .Png(9712, SolidPng(30, 20, kBlue));
    bundle_.Png(9720, SolidPng(60, 24, kYellow))
        .Png(9721, SolidPng(60, 24, kCyan))
        .Png(9722, SolidPng(60, 24, kWhiteRgb));
    bundle_.Png(9730, SolidPng(100, 32, kBandRed, /*alpha=*/false));
    bundle_.Register();
    const std::string band_attributes =
        R"(titleHeight="50" title="Band Caption" color="255,255,255" font="caption" )"
        R"(width="600" height="400" bgcolor="40,40,40" border="2")";
    const std::string band_elements =
        R"(<IMG name="top" left="0" top="0" stand="9730" strech="1"/>)"
        R"(<BTN name="close" left="3" top="1" stand="9710" align="TopRight"/>)"
        R"(<BTN name="home" left="100" top="60" stand="9720"/>)"
        R"(<BTN name="pay" left="200" top="60" stand="9720" align="TopRight"/>)";
    const std::string xml =
        R"(<CLIENTSKIN><IMG name="logo" stand=")" + logo_path + R"("/>)"
        R"(<FONT name="caption" size="20" family="DejaVu Sans" style="1"/>)"
        R"(<TESTWND title="Test Window" width="1280" height="780">)"
        R"(<IMG name="bg" left="0" top="0" width="1280" height="780" stand="9701"/>)"
        R"(<RECT name="ie" left="600" top="300" width="100" height="100"/>)"
        R"(<BTN name="close" left="10" top="10" stand="9710" align="TopRight"/>)"
        R"(<BTN name="home" left="100" top="100" stand="9720" tip="Home"/>)"
        R"(<BTN name="pay" left="200" top="100" stand="9720" align="TopRight"/>)"
        R"(</TESTWND>)"
        R"(<NOCLOSE title="No Close" width="300" height="200">)"
        R"(<IMG name="bg" left="0" top="0" stand="9702"/>)"
        R"(<BTN name="home" left="20" top="20" stand="9720"/>)"
        R"(</NOCLOSE>)"
        R"(<BANDWND logo="1" )" + band_attributes + ">" + band_elements + "</BANDWND>"
        R"(<NOLOGO logo="0" )" + band_attributes + ">" + band_elements + "</NOLOGO>"
        R"(<HUGEWND logo="0" titleHeight="50" width="2400" height="900" bgcolor="40,40,40">)" +
        band_elements + "</HUGEWND>"
        R"(</CLIENTSKIN>)";
    ardentia::SkinDocument* document = ardentia::SkinDocument::Instance();
    document->SetImageFailureHandler([](int stand) { ADD_FAILURE() << "picture " << stand; });
    document->LoadDocument(xml);
  }

 private:
  skintest::FixtureBundle bundle_;
};

// Test windows of both bases that note every button click by name.
class TestSkinWnd : public ardentia::CSkinWnd {
 public:
  using CSkinWnd::CSkinWnd;
  // A size change as a window manager that ignores the window's limits would report it.
  using CSkinWnd::OnSize;
  void OnSkinButton(ardentia::SkinButtonSpec spec) override { clicks.push_back(spec.name); }
  void RequestClose() override {}
  std::vector<std::string> clicks;
};

class TestSkinWnd2 : public ardentia::CSkinWnd2 {
 public:
  using CSkinWnd2::CSkinWnd2;
  void OnSkinButton(ardentia::SkinButtonSpec spec) override { clicks.push_back(spec.name); }
  // Records the captions the title band draws.
  void DrawSkinText(cairo_t* cr, std::string_view text, ardentia::SkinColour colour,
                    const ardentia::SkinFont& font, const ardentia::LayoutRect& rect) override {
    texts.emplace_back(std::string(text), rect);
    CSkinWnd2::DrawSkinText(cr, text, colour, font, rect);
  }
  // As a resizable window does: a press in an edge zone sizes the window through the
  // window manager, any other goes to the base. The press then asks for a move as well,
  // as a press that is also in the title band does; the size drag must stay.
  void OnLButtonDown(const ardentia::PointerEvent& press) override {
    const ardentia::HitZone zone =
        ardentia::ResizeZoneAt({0, 0, width(), height()}, spec().border, press.x, press.y);
    if (resizable && zone != ardentia::kHitNone) {
      drags_started += BeginResizeDrag(zone, press) ? 1 : 0;
      drags_started += BeginMoveDrag(press) ? 1 : 0;
      return;
    }
    CSkinWnd2::OnLButtonDown(press);
  }
  int drags_started = 0;
  using CSkinWnd2::BeginResizeDrag;
  std::vector<std::string> clicks;
  std::vector<std::pair<std::string, ardentia::LayoutRect>> texts;
  bool resizable = false;
};

}  // namespace windowtest

#endif
