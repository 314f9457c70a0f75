// The real client end to end, as a player uses it: on a desktop with a window manager
// and a system tray, against the demo portal on loopback, driven with real pointer
// clicks and keys (xdotool) and checked with window queries and screenshots.
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <memory>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/gui_support.h"

// Last, for its macros would break the headers above.
#include <X11/Xlib.h>
#include <gdk/gdkx.h>
#undef None
#undef Bool
#undef Status

namespace {

using namespace std::chrono_literals;
using testsupport::Process;
using testsupport::RunCommand;
using testsupport::SpinFor;
using testsupport::SpinUntil;
using testsupport::TempDir;

// The test deployment's portal port (tests/client/CMakeLists.txt).
constexpr int kPortalPort = 47870;
constexpr char kProgramClass[] = "Velmora.BrightfoldArdentia.1";
// The window texts: the login window takes its section's title, the game window (and
// the quit question) the client title.
constexpr char kLoginName[] = "^Ardentia$";
constexpr char kClientTitle[] = "BrightfoldArdentia Ver 1.0.0.1";
constexpr char kGameName[] = "^BrightfoldArdentia Ver 1\\.0\\.0\\.1$";

struct PixbufRelease {
  void operator()(GdkPixbuf* p) const { g_object_unref(p); }
};
using Pixbuf = std::unique_ptr<GdkPixbuf, PixbufRelease>;

struct Rect {
  int x = 0, y = 0, width = 0, height = 0;
  int cx() const { return x + width / 2; }
  int cy() const { return y + height / 2; }
  bool operator==(const Rect&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Rect& r) {
  return os << r.width << "x" << r.height << "+" << r.x << "+" << r.y;
}

struct Rgb {
  int r = 0, g = 0, b = 0;
};
std::ostream& operator<<(std::ostream& os, const Rgb& c) {
  return os << "rgb(" << c.r << "," << c.g << "," << c.b << ")";
}
int Distance(Rgb a, Rgb b) { return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b); }

Pixbuf Screenshot(const Rect& r) {
  return Pixbuf(gdk_pixbuf_get_from_window(gdk_get_default_root_window(), r.x, r.y, r.width,
                                           r.height));
}

Rgb PixelAt(const GdkPixbuf* pb, int x, int y) {
  const guchar* p = gdk_pixbuf_read_pixels(pb) + y * gdk_pixbuf_get_rowstride(pb) +
                    x * gdk_pixbuf_get_n_channels(pb);
  return {p[0], p[1], p[2]};
}

Rgb ScreenPixel(int x, int y) {
  Pixbuf one = Screenshot({x, y, 1, 1});
  return one ? PixelAt(one.get(), 0, 0) : Rgb{};
}

// How many distinct colours (coarsely binned) a rectangle of the screen shows: a page or
// a text has many, a blank area one or two.
int ColourCount(const Rect& r) {
  Pixbuf pb = Screenshot(r);
  if (!pb) return 0;
  std::vector<bool> seen(4096);
  int count = 0;
  for (int y = 0; y < r.height; ++y)
    for (int x = 0; x < r.width; ++x) {
      Rgb c = PixelAt(pb.get(), x, y);
      const int bin = (c.r >> 4) << 8 | (c.g >> 4) << 4 | (c.b >> 4);
      if (!seen[bin]) {
        seen[bin] = true;
        ++count;
      }
    }
  return count;
}

void Click(int x, int y, int button = 1) {
  RunCommand({"xdotool", "mousemove", std::to_string(x), std::to_string(y), "click",
              std::to_string(button)});
}
void DoubleClick(int x, int y) {
  RunCommand({"xdotool", "mousemove", std::to_string(x), std::to_string(y), "click",
              "--repeat", "2", "--delay", "80", "1"});
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) lines.push_back(line);
  return lines;
}

std::optional<Rect> Geometry(const std::string& id);

// Windows of the process whose title matches `name`; only mapped ones when asked. The
// tray icon's small window carries the client title too and is left out.
std::vector<std::string> WindowsNamed(int pid, const std::string& name, bool only_visible) {
  std::vector<std::string> argv = {"xdotool", "search", "--all"};
  if (only_visible) argv.push_back("--onlyvisible");
  argv.insert(argv.end(), {"--pid", std::to_string(pid), "--name", name});
  std::vector<std::string> ids;
  for (const std::string& id : Lines(RunCommand(argv).out)) {
    const std::optional<Rect> r = Geometry(id);
    if (r && r->width > 64 && r->height > 64) ids.push_back(id);
  }
  return ids;
}

std::optional<Rect> Geometry(const std::string& id) {
  const std::string out = RunCommand({"xdotool", "getwindowgeometry", "--shell", id}).out;
  auto field = [&](const std::string& key) -> std::optional<int> {
    const size_t at = out.find(key + "=");
    if (at == std::string::npos) return std::nullopt;
    return std::atoi(out.c_str() + at + key.size() + 1);
  };
  auto x = field("X"), y = field("Y"), w = field("WIDTH"), h = field("HEIGHT");
  if (!x || !y || !w || !h) return std::nullopt;
  return Rect{*x, *y, *w, *h};
}

// The window manager's state of a window: "Normal", "Iconic" or "" (withdrawn).
std::string WmState(const std::string& id) {
  const std::string out = RunCommand({"xprop", "-id", id, "WM_STATE"}).out;
  if (out.find("Iconic") != std::string::npos) return "Iconic";
  if (out.find("Normal") != std::string::npos) return "Normal";
  return "";
}

Rect WorkArea() {
  GdkMonitor* monitor = gdk_display_get_primary_monitor(gdk_display_get_default());
  if (monitor == nullptr) monitor = gdk_display_get_monitor(gdk_display_get_default(), 0);
  GdkRectangle r;
  gdk_monitor_get_workarea(monitor, &r);
  return {r.x, r.y, r.width, r.height};
}

std::string ProgramPath(const char* name) {
  gchar* found = g_find_program_in_path(name);
  std::string path = found != nullptr ? found : name;
  g_free(found);
  return path;
}

bool TrayManagerPresent() {
  Display* display = GDK_DISPLAY_XDISPLAY(gdk_display_get_default());
  return XGetSelectionOwner(display, XInternAtom(display, "_NET_SYSTEM_TRAY_S0", False)) != 0;
}

// The tray icon of the client, by its window class in trayer's window tree.
std::optional<Rect> TrayIcon() {
  const std::regex geometry(R"((\d+)x(\d+)\+-?\d+\+-?\d+\s+\+(-?\d+)\+(-?\d+))");
  for (const std::string& id :
       Lines(RunCommand({"xdotool", "search", "--classname", "^panel$"}).out)) {
    std::istringstream lines(RunCommand({"xwininfo", "-id", id, "-tree"}).out);
    for (std::string line; std::getline(lines, line);) {
      std::smatch m;
      if (line.find(std::string("\"") + kProgramClass + "\")") == std::string::npos) continue;
      if (!std::regex_search(line, m, geometry)) continue;
      Rect r{std::stoi(m[3]), std::stoi(m[4]), std::stoi(m[1]), std::stoi(m[2])};
      if (r.width > 1 && r.height > 1) return r;
    }
  }
  return std::nullopt;
}

// The e2e portal: a real demo portal on the deployment's port, with its request log.
class Portal {
 public:
  explicit Portal(const TempDir& dir) : log_(dir / "portal.log"), ready_(dir / "portal.ready") {
    const std::string portal = std::string(ARDENTIA_BINARY_DIR) + "/tools/demo-portal/demo-portal";
    const std::string config = std::string(ARDENTIA_SOURCE_DIR) + "/resources/xml/400.xml";
    // The port is fixed in the deployment: cases that run side by side take turns.
    const auto deadline = std::chrono::steady_clock::now() + 180s;
    while (std::chrono::steady_clock::now() < deadline) {
      process_ = std::make_unique<Process>(std::vector<std::string>{
          portal, "--port", std::to_string(kPortalPort), "--log", log_, "--ready-file", ready_,
          "--config", config});
      if (SpinUntil([&] { return access(ready_.c_str(), F_OK) == 0 || !process_->Running(); },
                    10s) &&
          process_->Running()) {
        return;
      }
      process_.reset();
      std::this_thread::sleep_for(500ms);
    }
  }
  bool ready() const { return process_ != nullptr; }

  // Requests whose path starts with `prefix`.
  int Count(const std::string& prefix) const {
    int n = 0;
    for (const std::string& line : Lines(testsupport::ReadFile(log_)))
      if (line.find("\"path\":\"" + prefix) != std::string::npos) ++n;
    return n;
  }
  std::string Log() const { return testsupport::ReadFile(log_); }

 private:
  std::string log_, ready_;
  std::unique_ptr<Process> process_;
};

// Screen positions of the skin buttons, from the default skin (anchor, picture size).
struct Button {
  int left, top, width, height;
  bool top_right;
  int cx(const Rect& w) const {
    return w.x + (top_right ? w.width - width - left : left) + width / 2;
  }
  int cy(const Rect& w) const { return w.y + top + height / 2; }
};
constexpr Button kLoginClose{1077, 165, 48, 41, false};
constexpr Button kLoginMin{1049, 155, 42, 35, false};
constexpr Button kLoginHome{700, 170, 84, 26, true};
constexpr Button kGameClose{3, 1, 24, 20, true};
constexpr Button kGameMax{29, 1, 24, 20, true};
constexpr Button kGameMin{57, 2, 24, 20, true};
constexpr Button kGamePack{85, 2, 24, 20, true};
constexpr Button kGameCache{150, 8, 79, 15, true};
constexpr Button kGameRefresh{250, 8, 51, 16, true};
constexpr Button kGamePay{650, 2, 84, 26, true};

// The login window's browser area in client coordinates.
constexpr Rect kLoginHole{435, 205, 680, 370};
// The login page's gold frame line (its 1-pixel border).
constexpr Rgb kPageGold{201, 162, 74};

class ClientGui : public testing::Test {
 protected:
  void SetUp() override {
    tray_ = std::make_unique<Process>(std::vector<std::string>{
        ProgramPath("trayer"), "--edge", "top", "--align", "right", "--SetDockType", "true",
        "--transparent", "false", "--widthtype", "pixel", "--width", "120", "--height", "32",
        "--expand", "false", "--SetPartialStrut", "true"});
    ASSERT_TRUE(SpinUntil(TrayManagerPresent, 10s)) << "no system tray came up";
    InstallFakeBrowser();
    portal_ = std::make_unique<Portal>(dir_);
    ASSERT_TRUE(portal_->ready()) << "port " << kPortalPort << " stays taken";
  }

  // The user's default browser for http: a program that writes the address it is given.
  void InstallFakeBrowser() {
    const char* data = g_get_user_data_dir();
    const char* config = g_get_user_config_dir();
    const std::string apps = std::string(data) + "/applications";
    RunCommand({"mkdir", "-p", apps, config});
    const std::string script = dir_ / "fake-browser.sh";
    testsupport::WriteFile(script, "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + opened_ + "'\n");
    RunCommand({"chmod", "+x", script});
    testsupport::WriteFile(apps + "/fake-browser.desktop",
                           "[Desktop Entry]\nType=Application\nName=Fake browser\nExec=" + script +
                               " %u\nMimeType=x-scheme-handler/http;x-scheme-handler/https;\n");
    testsupport::WriteFile(std::string(config) + "/mimeapps.list",
                           "[Default Applications]\nx-scheme-handler/http=fake-browser.desktop\n"
                           "x-scheme-handler/https=fake-browser.desktop\n");
  }

  // Starts the client from `name` in the test's folder, with `args`.
  void StartClient(const std::string& name = "client_e2e_test",
                   const std::vector<std::string>& args = {}) {
    const std::string path = dir_ / name;
    ASSERT_EQ(RunCommand({"cp", std::string(ARDENTIA_BINARY_DIR) + "/tests/client/client_e2e_test",
                          path})
                  .status,
              0);
    std::vector<std::string> argv = {path};
    argv.insert(argv.end(), args.begin(), args.end());
    // Xvfb has no GPU: WebKit's DMA-BUF renderer would leave the pages blank to X
    // screenshots.
    client_ = std::make_unique<Process>(argv,
                                        std::vector<std::string>{"WEBKIT_DISABLE_DMABUF_RENDERER=1"});
  }

  std::optional<Rect> VisibleWindow(const char* name) {
    auto ids = WindowsNamed(client_->pid(), name, true);
    if (ids.size() != 1) return std::nullopt;
    return Geometry(ids[0]);
  }
  bool Shown(const char* name) { return !WindowsNamed(client_->pid(), name, true).empty(); }

  // Waits for the login window with the portal's page drawn in its hole.
  Rect LoginWindowWithPage() {
    std::optional<Rect> login;
    EXPECT_TRUE(SpinUntil([&] { return (login = VisibleWindow(kLoginName)).has_value(); }, 30s))
        << client_->Stderr();
    if (!login) return {};
    // The page's gold border runs along the hole's left and top edges.
    EXPECT_TRUE(SpinUntil(
        [&] {
          return Distance(ScreenPixel(login->x + kLoginHole.x, login->y + kLoginHole.y + 185),
                          kPageGold) < 60 &&
                 Distance(ScreenPixel(login->x + kLoginHole.x + 340, login->y + kLoginHole.y),
                          kPageGold) < 60;
        },
        30s))
        << ScreenPixel(login->x + kLoginHole.x, login->y + kLoginHole.y + 185) << " "
        << ScreenPixel(login->x + kLoginHole.x + 340, login->y + kLoginHole.y) << "\n"
        << portal_->Log();
    return *login;
  }

  // The page's gold "进入游戏" button, found on screen in the panel's column.
  std::optional<Rect> EnterButton(const Rect& login) {
    const Rect column{login.x + kLoginHole.x + 535, login.y + kLoginHole.y, 1, kLoginHole.height};
    Pixbuf pb = Screenshot(column);
    if (!pb) return std::nullopt;
    int first = -1, last = -1;
    for (int y = 0; y < column.height; ++y) {
      Rgb c = PixelAt(pb.get(), 0, y);
      const bool gold = c.r > 150 && c.g > 100 && c.b < 110 && c.r > c.b + 80;
      if (gold && first < 0) first = y;
      if (gold) last = y;
      if (!gold && first >= 0 && last - first >= 20) break;
      if (!gold && first >= 0 && last - first < 20) first = last = -1;
    }
    if (first < 0 || last - first < 20) return std::nullopt;
    return Rect{column.x - 100, column.y + first, 200, last - first + 1};
  }

  // Logs in on the page with the pointer; the game window comes up maximised.
  Rect LogIn(const Rect& login) {
    std::optional<Rect> enter;
    EXPECT_TRUE(SpinUntil([&] { return (enter = EnterButton(login)).has_value(); }, 20s));
    if (!enter) return {};
    Click(enter->cx(), enter->cy());
    return GameWindowMaximised();
  }

  Rect GameWindowMaximised() {
    const Rect work = WorkArea();
    std::optional<Rect> game;
    EXPECT_TRUE(SpinUntil(
        [&] {
          game = VisibleWindow(kGameName);
          return game && game->width == work.width && game->height == work.height;
        },
        30s))
        << (game ? *game : Rect{}) << " work area " << work << "\n"
        << client_->Stderr();
    Settle();
    return game ? *game : Rect{};
  }

  // The game canvas has drawn in the view below the band.
  // The game's canvas shows its title in the middle of the view and a sky of scattered
  // stars around it; an empty or unpainted view is a single colour.
  bool GamePageDrawn(const Rect& game) {
    return ColourCount({game.x + game.width / 2 - 200, game.y + game.height / 2 - 80, 400, 160}) > 8 ||
           ColourCount({game.x + 2 + 100, game.y + 32 + 100, 300, 200}) > 8;
  }

  // A window that has just changed its size lays out its buttons anew; the next click
  // comes after that, as a person's would.
  static void Settle() { SpinFor(400ms); }

  int ExitStatus() {
    int status = -1;
    EXPECT_TRUE(client_->WaitExit(20s, &status)) << "the client did not exit";
    return status;
  }

  TempDir dir_;
  const std::string opened_ = dir_ / "opened.txt";
  std::unique_ptr<Process> tray_;
  std::unique_ptr<Portal> portal_;
  std::unique_ptr<Process> client_;
};

TEST_F(ClientGui, LoginWindowStartsCentredWithThePortalPageAndTheTrayIcon) {
  StartClient();
  const Rect login = LoginWindowWithPage();
  const Rect work = WorkArea();
  EXPECT_EQ(login.width, 1280);
  EXPECT_EQ(login.height, 780);
  EXPECT_EQ(login.x, work.x + (work.width - 1280) / 2);
  EXPECT_EQ(login.y, work.y + (work.height - 780) / 2);
  EXPECT_GE(portal_->Count("/client/login"), 1);
  // The game window exists from the start, hidden.
  EXPECT_EQ(WindowsNamed(client_->pid(), kGameName, false).size(), 1u);
  EXPECT_FALSE(Shown(kGameName));
  std::optional<Rect> icon;
  EXPECT_TRUE(SpinUntil([&] { return (icon = TrayIcon()).has_value(); }, 20s));

  // Dragging the window by its skin takes the page along over the hole.
  RunCommand({"xdotool", "mousemove", std::to_string(login.x + 700), std::to_string(login.y + 590),
              "mousedown", "1", "mousemove_relative", "--", "-40", "-30", "sleep", "0.2",
              "mousemove_relative", "--", "-40", "-30", "sleep", "0.2", "mouseup", "1"});
  std::optional<Rect> moved;
  ASSERT_TRUE(SpinUntil([&] {
    moved = VisibleWindow(kLoginName);
    return moved && moved->x != login.x;
  }));
  EXPECT_TRUE(SpinUntil([&] {
    return Distance(ScreenPixel(moved->x + kLoginHole.x, moved->y + kLoginHole.y + 185),
                    kPageGold) < 60;
  }));

  // "home" opens the portal's site in the default browser.
  Click(kLoginHome.cx(*moved), kLoginHome.cy(*moved));
  EXPECT_TRUE(SpinUntil([&] {
    return testsupport::ReadFile(opened_) == "http://localhost:47870/\n";
  })) << testsupport::ReadFile(opened_);

  // "min" hides the window and its page; the tray icon brings both back.
  Click(kLoginMin.cx(*moved), kLoginMin.cy(*moved));
  EXPECT_TRUE(SpinUntil([&] { return !Shown(kLoginName); }));
  Click(icon->cx(), icon->cy());
  EXPECT_TRUE(SpinUntil([&] { return Shown(kLoginName); }));
  EXPECT_TRUE(SpinUntil([&] {
    return Distance(ScreenPixel(moved->x + kLoginHole.x, moved->y + kLoginHole.y + 185),
                    kPageGold) < 60;
  }));
  client_->Signal(SIGTERM);
  EXPECT_EQ(ExitStatus(), 0);
}

TEST_F(ClientGui, TheGameFromThePageAndItsTitleBand) {
  StartClient();
  const Rect login = LoginWindowWithPage();
  Rect game = LogIn(login);
  ASSERT_GT(game.width, 0);
  EXPECT_FALSE(Shown(kLoginName));
  EXPECT_TRUE(SpinUntil([&] { return portal_->Count("/joingame/code") == 1; }));
  EXPECT_TRUE(SpinUntil([&] { return GamePageDrawn(game); }, 20s));
  // The view fills the window below the band, 2 pixels in from the sides and bottom: the
  // window's own black margin is at x = 1, the game's picture from x = 2 on.
  EXPECT_LT(Distance(ScreenPixel(game.x + 1, game.y + game.height / 2), {0, 0, 0}), 10);
  EXPECT_LT(Distance(ScreenPixel(game.x + game.width / 2, game.y + game.height - 1), {0, 0, 0}),
            10);

  // Restore, then maximise again: the button at that place swaps.
  Click(kGameMax.cx(game), kGameMax.cy(game));
  std::optional<Rect> restored;
  ASSERT_TRUE(SpinUntil([&] {
    restored = VisibleWindow(kGameName);
    return restored && restored->width == 1250 && restored->height == 690;
  })) << (restored ? *restored : Rect{});
  Settle();

  // The right edge sizes the window through the window manager; the view grows with it.
  const int edge_x = restored->x + restored->width - 1, edge_y = restored->y + 300;
  RunCommand({"xdotool", "mousemove", std::to_string(edge_x), std::to_string(edge_y), "sleep",
              "0.2", "mousedown", "1", "mousemove", std::to_string(edge_x + 60),
              std::to_string(edge_y), "sleep", "0.2", "mousemove", std::to_string(edge_x + 150),
              std::to_string(edge_y), "sleep", "0.2", "mouseup", "1"});
  ASSERT_TRUE(SpinUntil([&] {
    restored = VisibleWindow(kGameName);
    return restored && restored->width == 1400 && restored->height == 690;
  })) << (restored ? *restored : Rect{});
  Settle();
  // The 2-pixel margin follows the new right edge: black there, the page just inside.
  EXPECT_TRUE(SpinUntil([&] {
    return Distance(ScreenPixel(restored->x + 1398, restored->y + 300), {0, 0, 0}) < 10 &&
           Distance(ScreenPixel(restored->x + 1396, restored->y + 300), {0, 0, 0}) > 10;
  })) << ScreenPixel(restored->x + 1398, restored->y + 300) << " "
      << ScreenPixel(restored->x + 1396, restored->y + 300);
  Click(kGameMax.cx(*restored), kGameMax.cy(*restored));
  game = GameWindowMaximised();

  // A double click on the band toggles too.
  DoubleClick(game.x + 300, game.y + 20);
  ASSERT_TRUE(SpinUntil([&] {
    restored = VisibleWindow(kGameName);
    return restored && restored->width == 1400;  // the size it was restored to
  })) << (restored ? *restored : Rect{});
  // Past the double-click time, or the next two clicks would count as a third and fourth.
  SpinFor(1000ms);
  DoubleClick(restored->x + 300, restored->y + 20);
  game = GameWindowMaximised();

  // Minimise; the tray brings the window back.
  const std::string id = WindowsNamed(client_->pid(), kGameName, false).at(0);
  Click(kGameMin.cx(game), kGameMin.cy(game));
  EXPECT_TRUE(SpinUntil([&] { return WmState(id) == "Iconic"; }));
  std::optional<Rect> icon;
  ASSERT_TRUE(SpinUntil([&] { return (icon = TrayIcon()).has_value(); }, 20s));
  Click(icon->cx(), icon->cy());
  EXPECT_TRUE(SpinUntil([&] { return WmState(id) == "Normal" && Shown(kGameName); }));
  game = GameWindowMaximised();

  // Pack hides it; the tray brings it back.
  Click(kGamePack.cx(game), kGamePack.cy(game));
  EXPECT_TRUE(SpinUntil([&] { return !Shown(kGameName); }));
  Click(icon->cx(), icon->cy());
  game = GameWindowMaximised();
  EXPECT_FALSE(Shown(kLoginName));

  // Refresh reloads the game page; F5 too.
  Click(kGameRefresh.cx(game), kGameRefresh.cy(game));
  EXPECT_TRUE(SpinUntil([&] { return portal_->Count("/joingame/code") == 2; }))
      << portal_->Log();
  Click(game.x + 400, game.y + 300);
  RunCommand({"xdotool", "key", "F5"});
  EXPECT_TRUE(SpinUntil([&] { return portal_->Count("/joingame/code") == 3; }))
      << portal_->Log();

  // Cache: the portal's cached asset is fetched again, then the page reloads.
  const int assets = portal_->Count("/assets/game.js");
  Click(kGameCache.cx(game), kGameCache.cy(game));
  EXPECT_TRUE(SpinUntil([&] { return portal_->Count("/joingame/code") == 4; }, 20s))
      << portal_->Log();
  EXPECT_TRUE(SpinUntil([&] { return portal_->Count("/assets/game.js") > assets; }, 20s))
      << portal_->Log();

  // "pay" opens the payment page in the default browser.
  Click(kGamePay.cx(game), kGamePay.cy(game));
  EXPECT_TRUE(SpinUntil([&] {
    return testsupport::ReadFile(opened_) == "http://localhost:47870/pay\n";
  })) << testsupport::ReadFile(opened_);

  // Close: back to the refreshed login window; the game window is gone.
  const int logins = portal_->Count("/client/login");
  Click(kGameClose.cx(game), kGameClose.cy(game));
  EXPECT_TRUE(SpinUntil([&] { return Shown(kLoginName); }));
  EXPECT_TRUE(SpinUntil([&] { return WindowsNamed(client_->pid(), kGameName, false).empty(); }));
  EXPECT_TRUE(SpinUntil([&] { return portal_->Count("/client/login") > logins; }));

  // A second game opens in a fresh window.
  const Rect again = LogIn(LoginWindowWithPage());
  EXPECT_GT(again.width, 0);
  EXPECT_EQ(WindowsNamed(client_->pid(), kGameName, false).size(), 1u);
  client_->Signal(SIGTERM);
  EXPECT_EQ(ExitStatus(), 0);
}

TEST_F(ClientGui, QuitQuestionCancelKeepsTheClientAndOkEndsItWithTheSettingsWritten) {
  StartClient();
  const Rect login = LoginWindowWithPage();
  const std::string settings =
      std::string(g_get_user_config_dir()) + "/Velmora/BrightfoldArdentia/settings.ini";

  // Whatever the start wrote, the file comes back only with the exit.
  ASSERT_TRUE(SpinUntil([&] { return unlink(settings.c_str()) == 0 || errno == ENOENT; }));
  for (const bool ok : {false, true}) {
    Click(kLoginClose.cx(login), kLoginClose.cy(login));
    std::optional<Rect> dialog;
    ASSERT_TRUE(SpinUntil([&] {
      return (dialog = VisibleWindow(kGameName)).has_value() && dialog->width > 100;
    })) << client_->Stderr();
    // The question's text is drawn: its upper part holds many shades, not a blank face.
    EXPECT_TRUE(SpinUntil([&] {
      return ColourCount({dialog->x, dialog->y, dialog->width, dialog->height * 2 / 3}) > 6;
    }));
    // OK and Cancel sit at the bottom right, Cancel left of OK; Cancel is the default:
    // Return answers Cancel.
    if (ok) {
      Click(dialog->x + dialog->width - 40, dialog->y + dialog->height - 22);
    } else {
      RunCommand({"xdotool", "key", "Return"});
    }
    EXPECT_TRUE(SpinUntil([&] { return !VisibleWindow(kGameName).has_value(); }));
    if (!ok) {
      SpinFor(500ms);
      EXPECT_TRUE(client_->Running());
      EXPECT_TRUE(Shown(kLoginName));
      EXPECT_NE(access(settings.c_str(), F_OK), 0) << "settings are written at exit only";
    }
  }
  EXPECT_EQ(ExitStatus(), 0) << client_->Stderr();
  EXPECT_EQ(access(settings.c_str(), F_OK), 0);
  EXPECT_NE(testsupport::ReadFile(settings).find("[Settings]"), std::string::npos);
}

TEST_F(ClientGui, LaunchArgumentOpensThatGameAloneAndLeavingItEndsTheClient) {
  StartClient("client_e2e_test", {"http://localhost:47870/joingame/code?server=2"});
  const Rect game = GameWindowMaximised();
  EXPECT_TRUE(SpinUntil([&] { return portal_->Count("/joingame/code?server=2") == 1; }));
  EXPECT_TRUE(SpinUntil([&] { return GamePageDrawn(game); }, 20s));
  EXPECT_FALSE(Shown(kLoginName));
  Click(kGameClose.cx(game), kGameClose.cy(game));
  EXPECT_EQ(ExitStatus(), 0) << client_->Stderr();
}

TEST_F(ClientGui, StartParameterOpensTheGamePageTheUserInformationServiceAnswers) {
  StartClient("Ardentia_u82731.run");
  GameWindowMaximised();
  EXPECT_TRUE(SpinUntil([&] { return portal_->Count("/api/userinfo") == 1; }));
  EXPECT_TRUE(SpinUntil(
      [&] { return portal_->Count("/joingame/code?server=1&uid=u82731") == 1; }))
      << portal_->Log();
  EXPECT_FALSE(Shown(kLoginName));
  client_->Signal(SIGTERM);
  EXPECT_EQ(ExitStatus(), 0);
}

// An exit request that comes while the quit question is open ends the question and the
// client at once, with the settings written; nobody answers the question.
enum class ExitRequest { kTerminate, kInterrupt, kTrayExit };
void PrintTo(ExitRequest r, std::ostream* os) {
  *os << (r == ExitRequest::kTerminate ? "SIGTERM" : r == ExitRequest::kInterrupt ? "SIGINT"
                                                                                   : "tray exit");
}

class ExitDuringQuitQuestion : public ClientGui,
                               public testing::WithParamInterface<ExitRequest> {
 protected:
  // A pop-up menu of the client is on screen.
  bool MenuShown() {
    for (const std::string& id : Lines(RunCommand({"xdotool", "search", "--onlyvisible", "--pid",
                                                   std::to_string(client_->pid())})
                                           .out)) {
      if (RunCommand({"xprop", "-id", id, "_NET_WM_WINDOW_TYPE"}).out.find("POPUP_MENU") !=
          std::string::npos)
        return true;
    }
    return false;
  }
};

TEST_P(ExitDuringQuitQuestion, EndsTheQuestionAndTheClientAtOnce) {
  StartClient();
  const Rect login = LoginWindowWithPage();
  const std::string settings =
      std::string(g_get_user_config_dir()) + "/Velmora/BrightfoldArdentia/settings.ini";
  ASSERT_TRUE(SpinUntil([&] { return unlink(settings.c_str()) == 0 || errno == ENOENT; }));

  Click(kLoginClose.cx(login), kLoginClose.cy(login));
  ASSERT_TRUE(SpinUntil([&] {
    const std::optional<Rect> dialog = VisibleWindow(kGameName);
    return dialog && dialog->width > 100;
  })) << client_->Stderr();
  switch (GetParam()) {
    case ExitRequest::kTerminate:
      client_->Signal(SIGTERM);
      break;
    case ExitRequest::kInterrupt:
      client_->Signal(SIGINT);
      break;
    case ExitRequest::kTrayExit: {
      // The tray's menu opens beside the question; its last item is "退出".
      std::optional<Rect> icon;
      ASSERT_TRUE(SpinUntil([&] { return (icon = TrayIcon()).has_value(); }, 20s));
      Click(icon->cx(), icon->cy(), 3);
      ASSERT_TRUE(SpinUntil([&] { return MenuShown(); })) << client_->Stderr();
      RunCommand({"xdotool", "key", "Up", "Return"});
      break;
    }
  }
  int status = -1;
  ASSERT_TRUE(client_->WaitExit(10s, &status)) << "the question held the exit back";
  EXPECT_EQ(status, 0) << client_->Stderr();
  EXPECT_NE(testsupport::ReadFile(settings).find("[Settings]"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Requests, ExitDuringQuitQuestion,
                         testing::Values(ExitRequest::kTerminate, ExitRequest::kInterrupt,
                                         ExitRequest::kTrayExit),
                         [](const testing::TestParamInfo<ExitRequest>& info) {
                           switch (info.param) {
                             case ExitRequest::kTerminate:
                               return "Sigterm";
                             case ExitRequest::kInterrupt:
                               return "Sigint";
                             default:
                               return "TrayExit";
                           }
                         });

// Options GTK knows stand on the command line like any other token: the second one is the
// launch argument, whole, and GTK neither acts on them nor renames the windows' class.
struct CommandLineCase {
  const char* what;
  std::vector<std::string> args;
};
void PrintTo(const CommandLineCase& c, std::ostream* os) { *os << c.what; }

class ToolkitOptionsOnTheCommandLine : public ClientGui,
                                       public testing::WithParamInterface<CommandLineCase> {};

TEST_P(ToolkitOptionsOnTheCommandLine, AreTheLaunchArgumentAsGiven) {
  StartClient("client_e2e_test", GetParam().args);
  // The option is the launch argument: the game window opens for it, and the address
  // after it is never asked for.
  const Rect game = GameWindowMaximised();
  ASSERT_GT(game.width, 0);
  EXPECT_FALSE(Shown(kLoginName));
  SpinFor(1s);
  EXPECT_EQ(portal_->Count("/joingame/code"), 0) << portal_->Log();
  for (const std::string& id : WindowsNamed(client_->pid(), kGameName, false)) {
    const std::string wm_class = RunCommand({"xprop", "-id", id, "WM_CLASS"}).out;
    EXPECT_NE(wm_class.find(std::string("\"") + kProgramClass + "\""), std::string::npos)
        << wm_class;
    EXPECT_EQ(wm_class.find("Zzz"), std::string::npos) << wm_class;
  }
  client_->Signal(SIGTERM);
  EXPECT_EQ(ExitStatus(), 0) << client_->Stderr();
}

INSTANTIATE_TEST_SUITE_P(
    Options, ToolkitOptionsOnTheCommandLine,
    testing::Values(
        CommandLineCase{"class", {"--class=Zzz", "http://localhost:47870/joingame/code?server=2"}},
        CommandLineCase{"name", {"--name", "Zzz", "http://localhost:47870/joingame/code?server=2"}},
        CommandLineCase{"display",
                        {"--display=:77", "http://localhost:47870/joingame/code?server=2"}}),
    [](const testing::TestParamInfo<CommandLineCase>& info) {
      return std::string(info.param.what);
    });

}  // namespace
