// The real client end to end, as a player uses it: on a desktop with a window manager and a
// system tray, against the demo portal on loopback, driven with real pointer clicks and keys
// (xdotool) and checked with window queries and screenshots. Shared by the end-to-end tests
// on the default desktop and those on desktops of other sizes and scales.
#ifndef ARDENTIA_TESTS_CLIENT_CLIENT_FIXTURE_H
#define ARDENTIA_TESTS_CLIENT_CLIENT_FIXTURE_H

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "support/gui_support.h"
#include "support/screen_probe.h"
#include "support/test_portal.h"

namespace clienttest {

using namespace std::chrono_literals;
using testsupport::Process;
using testsupport::RunCommand;
using testsupport::SpinFor;
using testsupport::SpinUntil;
using testsupport::TempDir;

constexpr char kProgramClass[] = "Velmora.BrightfoldArdentia.1";
// The window texts: the login window takes its section's title, the game window (and
// the quit question) the client title.
constexpr char kLoginName[] = "^Ardentia$";
constexpr char kClientTitle[] = "BrightfoldArdentia Ver 1.0.0.1";
constexpr char kGameName[] = "^BrightfoldArdentia Ver 1\\.0\\.0\\.1$";

using testsupport::Distance;
using testsupport::Pixbuf;
using testsupport::PixelAt;
using testsupport::Rect;
using testsupport::Rgb;
using testsupport::Screenshot;
using testsupport::ScreenPixel;

// How many distinct colours (coarsely binned) a rectangle of the screen shows: a page or
// a text has many, a blank area one or two.
int ColourCount(const Rect& r);

void Click(int x, int y, int button = 1);
void DoubleClick(int x, int y);
std::vector<std::string> Lines(const std::string& text);

// The X geometry of a window.
std::optional<Rect> Geometry(const std::string& id);
// Windows of the process whose title matches `name`; only mapped ones when asked. The
// tray icon's small window carries the client title too and is left out.
std::vector<std::string> WindowsNamed(int pid, const std::string& name, bool only_visible);
// The window manager's state of a window: "Normal", "Iconic" or "" (withdrawn).
std::string WmState(const std::string& id);
// The primary monitor's work area (the test's own display connection has scale 1, so in
// device pixels).
Rect WorkArea();
Rect ScreenSize();
int MonitorHeight();
std::string ProgramPath(const char* name);
bool TrayManagerPresent();
// Gives the desktop one colour, as a wallpaper setter does: the root window's background
// and the root pixmap a compositing manager paints the desktop with.
void SetDesktopColour(Rgb colour);
// Writes a screenshot to <build>/desktop-shots/<name>.png, for a person to look at.
void KeepShot(const GdkPixbuf* shot, const std::string& name);
// The tray icon of the client, by its window class in trayer's window tree.
std::optional<Rect> TrayIcon();

// Screen positions of the skin buttons, from the default skin (anchor, picture size), for
// a window at `scale` device pixels per skin pixel.
struct Button {
  int left, top, width, height;
  bool top_right;
  int picture;  // its normal picture
  int x(const Rect& w, int scale = 1) const { return On(w, scale).x; }
  Rect On(const Rect& w, int scale = 1) const {
    const int x = top_right ? w.width - (width + left) * scale : left * scale;
    return {w.x + x, w.y + top * scale, width * scale, height * scale};
  }
  int cx(const Rect& w, int scale = 1) const { return On(w, scale).cx(); }
  int cy(const Rect& w, int scale = 1) const { return On(w, scale).cy(); }
};
inline constexpr Button kLoginClose{1077, 165, 48, 41, false, 311};
inline constexpr Button kLoginMin{1049, 155, 42, 35, false, 314};
inline constexpr Button kLoginHome{700, 170, 84, 26, true, 337};
inline constexpr Button kLoginPay{550, 170, 84, 26, true, 343};
inline constexpr Button kLoginKf{400, 170, 84, 26, true, 340};
inline constexpr Button kLoginBbs{250, 170, 84, 26, true, 334};
inline constexpr Button kGameClose{3, 1, 24, 20, true, 318};
inline constexpr Button kGameMax{29, 1, 24, 20, true, 324};
inline constexpr Button kGameMin{57, 2, 24, 20, true, 321};
inline constexpr Button kGamePack{85, 2, 24, 20, true, 330};
inline constexpr Button kGameCache{150, 8, 79, 15, true, 353};
inline constexpr Button kGameRefresh{250, 8, 51, 16, true, 350};
inline constexpr Button kGamePay{650, 2, 84, 26, true, 343};

// The login window's size and browser area in skin pixels.
inline constexpr int kLoginWidth = 1280, kLoginHeight = 780;
inline constexpr Rect kLoginHole{435, 205, 680, 370};
// The login page's gold frame line (its 1-pixel border).
inline constexpr Rgb kPageGold{201, 162, 74};

// The default client against the demo portal the test started (the configuration the
// portal reads for its keys is the default deployment's too).
class ClientGui : public testsupport::PortalTest {
 protected:
  std::vector<std::string> PortalArgs() const override;
  // What the desktop has when the case starts: a system tray, the portal.
  virtual bool WithSystemTray() const { return true; }
  virtual bool WithPortal() const { return true; }

  void SetUp() override;

  // The user's default browser for http: a program that writes the address it is given.
  void InstallFakeBrowser();

  // Starts the portal, on the port the client's configuration names.
  void StartPortal();
  // http://localhost:<port><path> at the test's portal.
  std::string PortalUrl(const std::string& path) const;

  // Starts the client from `name` in the test's folder, with `args` and the environment
  // entries `env`, at `scale` device pixels per logical pixel (GDK_SCALE).
  void StartClient(const std::string& name = "client_e2e_test",
                   const std::vector<std::string>& args = {},
                   const std::vector<std::string>& env = {}, int scale = 1);

  std::optional<Rect> VisibleWindow(const char* name);
  bool Shown(const char* name);

  // Waits for the login window with the portal's page drawn in its hole.
  Rect LoginWindowWithPage();
  // The page's gold "进入游戏" button, found on screen in the panel's column.
  std::optional<Rect> EnterButton(const Rect& login) { return GoldButton(login, 535); }
  // A gold button of at least 20 rows in the page, found down the column `x` of the hole.
  std::optional<Rect> GoldButton(const Rect& login, int x);
  // Logs in on the page with the pointer; the game window comes up maximised.
  Rect LogIn(const Rect& login);
  Rect GameWindowMaximised();
  // The game canvas has drawn in the view below the band: its title in the middle of the
  // view and a sky of scattered stars around it; an empty or unpainted view is a single
  // colour.
  bool GamePageDrawn(const Rect& game);

  // A window that has just changed its size lays out its buttons anew; the next click
  // comes after that, as a person's would.
  static void Settle() { SpinFor(400ms); }

  int ExitStatus();

  TempDir dir_;
  const std::string opened_ = dir_ / "opened.txt";
  int port_ = 0;                    // the portal's, in the client's configuration
  std::string client_environment_;  // gives the client that configuration
  std::unique_ptr<Process> tray_;
  std::unique_ptr<Process> client_;
  int scale_ = 1;  // the running client's
};

}  // namespace clienttest

#endif
