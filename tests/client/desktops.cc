// The real client on the desktops a player may have besides the tests' usual one: a screen
// of scale 2 (3840 × 2160 at GDK_SCALE=2), small screens (1024 × 768 and 1366 × 768), and a
// desktop of one colour behind the login window, with and without a compositor. Each case
// runs on the desktop it is registered with (tests/client/CMakeLists.txt), the client at
// the scale ARDENTIA_TEST_CLIENT_SCALE gives (1 without it).
#include <cairo.h>

#include <csignal>
#include <initializer_list>
#include <vector>

#include "client_fixture.h"
#include "skin/image_ex.h"
#include "support/picture_measures.h"

namespace {

using namespace clienttest;
using testsupport::EdgeEnergy;
using testsupport::FineDetail;
using testsupport::HalvedDifference;

int ClientScale() {
  const char* scale = g_getenv("ARDENTIA_TEST_CLIENT_SCALE");
  return scale != nullptr && std::atoi(scale) > 0 ? std::atoi(scale) : 1;
}

// A copy of the part `r` of a screenshot.
Pixbuf Crop(const GdkPixbuf* shot, const Rect& r) {
  GdkPixbuf* part = gdk_pixbuf_new_subpixbuf(const_cast<GdkPixbuf*>(shot), r.x, r.y, r.width,
                                             r.height);
  Pixbuf copy(gdk_pixbuf_copy(part));
  g_object_unref(part);
  return copy;
}

bool Inside(const Rect& r, const Rect& area) {
  return r.x >= area.x && r.y >= area.y && r.x + r.width <= area.x + area.width &&
         r.y + r.height <= area.y + area.height;
}

// The ground of the login page's text fields.
constexpr Rgb kFieldGround{11, 13, 38};

class DesktopGui : public ClientGui {
 protected:
  // The login page's text fields (its account and password fields, in that order), found
  // on screen as runs of their ground in a column right of their placeholder texts.
  std::vector<Rect> TextFields(const Rect& login) const {
    const int s = scale_;
    const Rect column{login.x + (kLoginHole.x + 615) * s, login.y + kLoginHole.y * s, 1,
                      kLoginHole.height * s};
    Pixbuf pb = Screenshot(column);
    std::vector<Rect> fields;
    if (!pb) return fields;
    int first = -1;
    for (int y = 0; y <= column.height; ++y) {
      const bool ground =
          y < column.height && Distance(PixelAt(pb.get(), 0, y), kFieldGround) < 16;
      if (ground && first < 0) first = y;
      if (!ground && first >= 0) {
        if (y - first >= 16 * s) {
          fields.push_back({column.x - 40 * s, column.y + first, 80 * s, y - first});
        }
        first = -1;
      }
    }
    return fields;
  }

  // The pointer off the windows, in the screen's bottom-right corner: no button shows its
  // hover picture.
  static void PointerAway() {
    const Rect screen = ScreenSize();
    RunCommand({"xdotool", "mousemove", std::to_string(screen.width - 1),
                std::to_string(screen.height - 1)});
    SpinFor(500ms);
  }

  // The share of the opaque pixels of the skin picture `id` that the screen does not show
  // at `at` (device pixels of a window at scale 1).
  static double PictureMismatch(const Rect& at, int id) {
    ardentia::CImageEx picture;
    if (!picture.LoadFromResource(id, 1)) return 1;
    Pixbuf shot = Screenshot(at);
    if (!shot) return 1;
    cairo_surface_t* s = picture.surface();
    cairo_surface_flush(s);
    const unsigned char* data = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    int opaque = 0, wrong = 0;
    for (int y = 0; y < picture.GetHeight(); ++y)
      for (int x = 0; x < picture.GetWidth(); ++x) {
        const std::uint32_t p = reinterpret_cast<const std::uint32_t*>(data + y * stride)[x];
        if (p >> 24 != 255) continue;
        ++opaque;
        const Rgb want{int(p >> 16 & 0xFF), int(p >> 8 & 0xFF), int(p & 0xFF)};
        if (Distance(PixelAt(shot.get(), x, y), want) > 24) ++wrong;
      }
    return opaque > 0 ? double(wrong) / opaque : 1;
  }

  // Whether the screen shows the picture at `at` (all but 2 % of its opaque pixels), once
  // the window has repainted what the pointer left.
  static testing::AssertionResult ShowsPicture(const Rect& at, int id) {
    double mismatch = 1;
    if (SpinUntil([&] { return (mismatch = PictureMismatch(at, id)) < 0.02; }, 5s)) {
      return testing::AssertionSuccess();
    }
    return testing::AssertionFailure()
           << "picture " << id << " at " << at << ": " << mismatch * 100 << " % differs";
  }
};

// The login window and the game window's title band at scale 1, then at scale 2 on the same
// screen: at scale 2 each is the same picture, with twice the pixels, and sharp: the skin is
// drawn from its pictures at twice the pixels, not magnified.
TEST_F(DesktopGui, AtScaleTwoBothWindowsLookAsAtScaleOneWithTwiceThePixels) {
  Pixbuf login_shot[3], band_shot[3];
  for (int scale : {1, 2}) {
    SCOPED_TRACE("scale " + std::to_string(scale));
    StartClient("client_e2e_test", {}, {}, scale);
    const Rect login = LoginWindowWithPage();
    ASSERT_EQ(login.width, kLoginWidth * scale);
    ASSERT_EQ(login.height, kLoginHeight * scale);
    PointerAway();
    login_shot[scale] = Screenshot(login);
    ASSERT_TRUE(login_shot[scale]);

    // Restored, the game window has its section's size at either scale.
    const Rect game = LogIn(login);
    ASSERT_GT(game.width, 0);
    Click(kGameMax.cx(game, scale), kGameMax.cy(game, scale));
    std::optional<Rect> restored;
    ASSERT_TRUE(SpinUntil([&] {
      restored = VisibleWindow(kGameName);
      return restored && restored->width == 1250 * scale && restored->height == 690 * scale;
    })) << (restored ? *restored : Rect{});
    Settle();
    PointerAway();
    band_shot[scale] = Screenshot({restored->x, restored->y, 1250 * scale, 32 * scale});
    ASSERT_TRUE(band_shot[scale]);
    client_->Signal(SIGTERM);
    EXPECT_EQ(ExitStatus(), 0);
  }
  KeepShot(login_shot[1].get(), "scale1-login");
  KeepShot(login_shot[2].get(), "scale2-login");
  KeepShot(band_shot[2].get(), "scale2-game-band");

  // Halved, scale 2 is scale 1: the whole window, page included, in its place.
  EXPECT_LT(HalvedDifference(login_shot[1].get(), login_shot[2].get()), 6.0);
  EXPECT_LT(HalvedDifference(band_shot[1].get(), band_shot[2].get()), 6.0);

  // The skin's own parts: the crest with the buttons below it, and the band. Each holds
  // detail finer than a skin pixel, with edges as sharp as a pixel-repeating magnification
  // (a smoothed one has a third of its edge energy).
  const Rect crest{404, 84, 742, 120};
  const Rect band{0, 0, 1250, 32};
  const struct {
    const char* what;
    Pixbuf single, twice;
  } parts[] = {
      {"crest", Crop(login_shot[1].get(), crest),
       Crop(login_shot[2].get(), {crest.x * 2, crest.y * 2, crest.width * 2, crest.height * 2})},
      {"band", Crop(band_shot[1].get(), band), Crop(band_shot[2].get(), {0, 0, 2500, 64})},
  };
  for (const auto& part : parts) {
    SCOPED_TRACE(part.what);
    Pixbuf repeated(gdk_pixbuf_scale_simple(part.single.get(), gdk_pixbuf_get_width(part.twice.get()),
                                            gdk_pixbuf_get_height(part.twice.get()),
                                            GDK_INTERP_NEAREST));
    EXPECT_GT(FineDetail(part.twice.get()), 0.03);
    EXPECT_GT(EdgeEnergy(part.twice.get()), 0.7 * EdgeEnergy(repeated.get()));
  }
}

// A click where the page's account field is seen puts the keyboard there: the typed name
// is what the page's form sends. Without a compositor the window's shape, with one its
// input region, must cover the page at the screen's scale.
TEST_F(DesktopGui, AClickInTheAccountFieldLandsThereAndTheTypedNameReachesThePortal) {
  const int s = ClientScale();
  StartClient("client_e2e_test", {}, {}, s);
  const Rect login = LoginWindowWithPage();
  std::vector<Rect> fields;
  ASSERT_TRUE(SpinUntil([&] { return (fields = TextFields(login)).size() == 2; }))
      << fields.size() << " text fields";
  Click(fields[0].cx(), fields[0].cy());
  SpinFor(300ms);
  // Return in the field sends the form; it comes after the typed keys in the keyboard's
  // queue, so the page has them all by then.
  RunCommand({"xdotool", "type", "--delay", "40", "scaledplayer"});
  RunCommand({"xdotool", "key", "Return"});
  GameWindowMaximised();
  EXPECT_TRUE(SpinUntil(
      [&] { return portal_->Count("/joingame/code?server=1&uid=scaledplayer") == 1; }, 20s))
      << portal_->Log();
  client_->Signal(SIGTERM);
  EXPECT_EQ(ExitStatus(), 0);
}

// On a screen smaller than the login window (1280 × 780), the login window keeps its skin:
// its size, its buttons on their art, its page, all of which stay on the work area; its
// buttons work. The game window fills the work area when maximised, fits it when restored,
// and its buttons work.
TEST_F(DesktopGui, OnASmallScreenTheWindowsKeepTheirSkinAndTheirButtonsWork) {
  const Rect screen = ScreenSize(), work = WorkArea();
  ASSERT_TRUE(work.width < kLoginWidth || work.height < kLoginHeight) << work;
  const std::string size = std::to_string(screen.width) + "x" + std::to_string(screen.height);
  StartClient();
  Rect login = LoginWindowWithPage();
  EXPECT_EQ(login.width, kLoginWidth);
  EXPECT_EQ(login.height, kLoginHeight);
  const Rect hole{login.x + kLoginHole.x, login.y + kLoginHole.y, kLoginHole.width,
                  kLoginHole.height};
  EXPECT_TRUE(Inside(hole, work)) << hole << " on " << work;
  PointerAway();
  for (const Button& b : {kLoginMin, kLoginClose, kLoginHome, kLoginPay, kLoginKf, kLoginBbs}) {
    SCOPED_TRACE("picture " + std::to_string(b.picture));
    EXPECT_TRUE(Inside(b.On(login), work)) << b.On(login) << " on " << work;
    EXPECT_TRUE(ShowsPicture(b.On(login), b.picture));
  }
  KeepShot(Screenshot(screen).get(), "small-" + size + "-login");

  // "close" asks the quit question; Cancel (the default) leaves everything as it was.
  Click(kLoginClose.cx(login), kLoginClose.cy(login));
  std::optional<Rect> dialog;
  ASSERT_TRUE(SpinUntil([&] {
    return (dialog = VisibleWindow(kGameName)).has_value() && dialog->width > 100;
  })) << client_->Stderr();
  RunCommand({"xdotool", "key", "Return"});
  ASSERT_TRUE(SpinUntil([&] { return !VisibleWindow(kGameName).has_value(); }));
  EXPECT_TRUE(client_->Running());

  // "min" hides it into the tray; the tray icon brings it back where it was.
  Click(kLoginMin.cx(login), kLoginMin.cy(login));
  EXPECT_TRUE(SpinUntil([&] { return !Shown(kLoginName); }));
  std::optional<Rect> icon;
  ASSERT_TRUE(SpinUntil([&] { return (icon = TrayIcon()).has_value(); }, 20s));
  Click(icon->cx(), icon->cy());
  login = LoginWindowWithPage();
  EXPECT_TRUE(Inside(kLoginClose.On(login), work)) << login;

  // Maximised, the game window fills the work area, narrower than its section.
  Rect game = LogIn(login);
  ASSERT_EQ(game.width, work.width);
  EXPECT_TRUE(SpinUntil([&] { return GamePageDrawn(game); }, 20s));
  PointerAway();
  KeepShot(Screenshot(screen).get(), "small-" + size + "-game");
  // Maximised, the window shows "restore" where "max" is.
  const Button restore{kGameMax.left, kGameMax.top, 24, 20, true, 327};
  for (const Button& b : {kGameClose, restore, kGameMin, kGamePack, kGameCache, kGamePay}) {
    EXPECT_TRUE(Inside(b.On(game), work)) << "picture " << b.picture << " at " << b.On(game);
    EXPECT_TRUE(ShowsPicture(b.On(game), b.picture));
  }

  // "min" minimises it; the tray brings it back maximised.
  const std::string id = WindowsNamed(client_->pid(), kGameName, false).at(0);
  Click(kGameMin.cx(game), kGameMin.cy(game));
  EXPECT_TRUE(SpinUntil([&] { return WmState(id) == "Iconic"; }));
  Click(icon->cx(), icon->cy());
  EXPECT_TRUE(SpinUntil([&] { return WmState(id) == "Normal" && Shown(kGameName); }));
  game = GameWindowMaximised();

  // Restored, it fits the work area with its buttons; maximised again, it fills it.
  Click(kGameMax.cx(game), kGameMax.cy(game));
  std::optional<Rect> restored;
  ASSERT_TRUE(SpinUntil([&] {
    restored = VisibleWindow(kGameName);
    return restored && !(*restored == game) && restored->height < work.height;
  })) << (restored ? *restored : Rect{});
  Settle();
  restored = VisibleWindow(kGameName);
  ASSERT_TRUE(restored);
  EXPECT_TRUE(Inside(*restored, work)) << *restored << " on " << work;
  EXPECT_EQ(restored->width, std::min(1250, work.width));
  EXPECT_EQ(restored->height, 690);
  Click(kGameMax.cx(*restored), kGameMax.cy(*restored));
  game = GameWindowMaximised();

  // "close" leaves the game for the login window.
  Click(kGameClose.cx(game), kGameClose.cy(game));
  EXPECT_TRUE(SpinUntil([&] { return Shown(kLoginName); }));
  client_->Signal(SIGTERM);
  EXPECT_EQ(ExitStatus(), 0);
}

// On a desktop of one colour, nothing of that colour shows inside the login window's gold
// frame: the skin is opaque up to the page, and the page covers the rest.
TEST_F(DesktopGui, NoDesktopShowsBetweenTheLoginFrameAndThePage) {
  const int s = ClientScale();
  constexpr Rgb kDesktop{0, 255, 128};
  SetDesktopColour(kDesktop);
  const Rect screen = ScreenSize();
  ASSERT_TRUE(SpinUntil([&] { return Distance(ScreenPixel(5, screen.height - 5), kDesktop) < 8; }))
      << ScreenPixel(5, screen.height - 5);
  StartClient("client_e2e_test", {}, {}, s);
  const Rect login = LoginWindowWithPage();
  PointerAway();
  // The desktop shows through the skin's transparent corner: it is there to be seen.
  EXPECT_LT(Distance(ScreenPixel(login.x + 5 * s, login.y + 5 * s), kDesktop), 8);
  // Inside the frame's gold line: the page and the 4 skin pixels round it.
  const Rect frame{login.x + (kLoginHole.x - 4) * s, login.y + (kLoginHole.y - 4) * s,
                   (kLoginHole.width + 8) * s, (kLoginHole.height + 8) * s};
  Pixbuf shot = Screenshot(frame);
  ASSERT_TRUE(shot);
  KeepShot(shot.get(), "seam-scale" + std::to_string(s));
  int seen = 0;
  std::optional<Rect> first;
  for (int y = 0; y < frame.height; ++y)
    for (int x = 0; x < frame.width; ++x) {
      if (Distance(PixelAt(shot.get(), x, y), kDesktop) >= 60) continue;
      ++seen;
      if (!first) first = Rect{x / s + kLoginHole.x - 4, y / s + kLoginHole.y - 4, 1, 1};
    }
  EXPECT_EQ(seen, 0) << "first at window pixel " << (first ? *first : Rect{});
  client_->Signal(SIGTERM);
  EXPECT_EQ(ExitStatus(), 0);
}

}  // namespace
