/*
 * Helpers and ClientGui fixture methods that drive the real client under X. They take screenshots
 * and colour counts, run xdotool, xprop and xwininfo for pointer input and window queries, read
 * GDK monitor geometry, and set up the desktop with a tray, a wallpaper colour and a fake browser.
 * SetUp runs the portal base's setup, keeps the portal's port and writes the client's
 * configuration overlay, may drop the portal and start trayer, then installs the browser;
 * StartClient comes after it. Window waits poll with SpinUntil, and skin-pixel offsets are
 * multiplied by the scale_ that StartClient records.
 */
#include "client_fixture.h"

#include <glib/gstdio.h>

#include <regex>
#include <sstream>
#include <thread>

// Last, for its macros would break the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <gdk/gdkx.h>
#undef None
#undef Bool
#undef Status

namespace clienttest {

// Each channel keeps its top 4 bits, giving 16×16×16 = 4096 bins; rgb(201,162,74) lands in bin
// (12<<8)|(10<<4)|4 = 3236, and the count is the number of distinct bins seen.
int ColourCount(const Rect& r) {
  Pixbuf pb = Screenshot(r);
  // A failed screenshot counts as no colours, so callers' "> 8" checks read it as an undrawn area.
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

// Moves and clicks in one xdotool run; X numbers buttons 1 left, 3 right.
void Click(int x, int y, int button) {
  RunCommand({"xdotool", "mousemove", std::to_string(x), std::to_string(y), "click",
              std::to_string(button)});
}

// Two left clicks 80 ms apart, so they arrive as one double click.
void DoubleClick(int x, int y) {
  RunCommand({"xdotool", "mousemove", std::to_string(x), std::to_string(y), "click",
              "--repeat", "2", "--delay", "80", "1"});
}

// Empty lines are dropped, so the trailing newline of a command's output never yields an empty
// window id.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) lines.push_back(line);
  return lines;
}

std::vector<std::string> WindowsNamed(int pid, const std::string& name, bool only_visible) {
  // `--all` makes xdotool require every condition (pid and name) to match instead of any one.
  std::vector<std::string> argv = {"xdotool", "search", "--all"};
  if (only_visible) argv.push_back("--onlyvisible");
  argv.insert(argv.end(), {"--pid", std::to_string(pid), "--name", name});
  std::vector<std::string> ids;
  for (const std::string& id : Lines(RunCommand(argv).out)) {
    const std::optional<Rect> r = Geometry(id);
    // Each id costs one more xdotool run; windows whose geometry cannot be read, or that are 64
    // pixels or less in either direction, are left out.
    if (r && r->width > 64 && r->height > 64) ids.push_back(id);
  }
  return ids;
}

// Parses the `KEY=value` lines of `--shell` output; a key missing from the output gives no
// rectangle, and a non-numeric value reads as 0 through atoi.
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

std::string WmState(const std::string& id) {
  const std::string out = RunCommand({"xprop", "-id", id, "WM_STATE"}).out;
  // Iconic is tested before Normal; output naming neither, as when the property is absent, gives
  // "".
  if (out.find("Iconic") != std::string::npos) return "Iconic";
  if (out.find("Normal") != std::string::npos) return "Normal";
  return "";
}

namespace {
GdkMonitor* PrimaryMonitor() {
  GdkMonitor* monitor = gdk_display_get_primary_monitor(gdk_display_get_default());
  // The primary monitor can be unset, and then the display's first monitor is used.
  return monitor != nullptr ? monitor : gdk_display_get_monitor(gdk_display_get_default(), 0);
}
}  // namespace

Rect WorkArea() {
  GdkRectangle r;
  // The work area leaves out the strips that docks reserve, such as the tray's panel; SetUp waits
  // for it to drop below MonitorHeight.
  gdk_monitor_get_workarea(PrimaryMonitor(), &r);
  return {r.x, r.y, r.width, r.height};
}

int MonitorHeight() { return ScreenSize().height; }

Rect ScreenSize() {
  GdkRectangle r;
  gdk_monitor_get_geometry(PrimaryMonitor(), &r);
  return {r.x, r.y, r.width, r.height};
}

std::string ProgramPath(const char* name) {
  gchar* found = g_find_program_in_path(name);
  // When the program is not on PATH the bare name is returned; g_free accepts the null result.
  std::string path = found != nullptr ? found : name;
  g_free(found);
  return path;
}

bool TrayManagerPresent() {
  Display* display = GDK_DISPLAY_XDISPLAY(gdk_display_get_default());
  // Non-zero once some client owns the system-tray selection of screen 0.
  return XGetSelectionOwner(display, XInternAtom(display, "_NET_SYSTEM_TRAY_S0", False)) != 0;
}

void SetDesktopColour(Rgb colour) {
  Display* d = GDK_DISPLAY_XDISPLAY(gdk_display_get_default());
  const int screen = DefaultScreen(d);
  const Window root = RootWindow(d, screen);
  // One pixel, tiled; it lives as long as the test's connection.
  const Pixmap tile = XCreatePixmap(d, root, 1, 1, DefaultDepth(d, screen));
  GC gc = XCreateGC(d, tile, 0, nullptr);
  // The pixel value packs the 8-bit channels as 0xRRGGBB, the layout of a 24-bit TrueColor visual.
  XSetForeground(d, gc, static_cast<unsigned long>(colour.r) << 16 |
                            static_cast<unsigned long>(colour.g) << 8 |
                            static_cast<unsigned long>(colour.b));
  XFillRectangle(d, tile, gc, 0, 0, 1, 1);
  XFreeGC(d, gc);
  // Format 32 with one item stores the pixmap's XID, which is why the pixmap is never freed here.
  XChangeProperty(d, root, XInternAtom(d, "_XROOTPMAP_ID", False), XA_PIXMAP, 32,
                  PropModeReplace, reinterpret_cast<const unsigned char*>(&tile), 1);
  XSetWindowBackgroundPixmap(d, root, tile);
  // XClearWindow repaints the root with its new background, and XFlush sends the requests at once
  // because nothing else reads from this connection.
  XClearWindow(d, root);
  XFlush(d);
}

void KeepShot(const GdkPixbuf* shot, const std::string& name) {
  const std::string dir = std::string(ARDENTIA_BINARY_DIR) + "/desktop-shots";
  // Errors from making the folder or saving are not checked; a second shot with the same name
  // replaces the first.
  g_mkdir_with_parents(dir.c_str(), 0755);
  gdk_pixbuf_save(const_cast<GdkPixbuf*>(shot), (dir + "/" + name + ".png").c_str(), "png",
                  nullptr, nullptr);
}

std::optional<Rect> TrayIcon() {
  // Matches an xwininfo tree line's "WxH+x+y  +absX+absY": e.g. "24x24+0+0  +1800+4" gives
  // Rect{1800, 4, 24, 24}, using the absolute position.
  const std::regex geometry(R"((\d+)x(\d+)\+-?\d+\+-?\d+\s+\+(-?\d+)\+(-?\d+))");
  for (const std::string& id :
       Lines(RunCommand({"xdotool", "search", "--classname", "^panel$"}).out)) {
    std::istringstream lines(RunCommand({"xwininfo", "-id", id, "-tree"}).out);
    for (std::string line; std::getline(lines, line);) {
      std::smatch m;
      // xwininfo prints the class pair as ("instance" "Class"), so `"<class>")` matches only the
      // last string of the pair.
      if (line.find(std::string("\"") + kProgramClass + "\")") == std::string::npos) continue;
      if (!std::regex_search(line, m, geometry)) continue;
      Rect r{std::stoi(m[3]), std::stoi(m[4]), std::stoi(m[1]), std::stoi(m[2])};
      // The first matching window larger than 1×1 is returned; 1×1 windows are skipped.
      if (r.width > 1 && r.height > 1) return r;
    }
  }
  return std::nullopt;
}

std::vector<std::string> ClientGui::PortalArgs() const {
  return {"--config", std::string(ARDENTIA_SOURCE_DIR) + "/resources/xml/400.xml"};
}

void ClientGui::SetUp() {
  PortalTest::SetUp();
  // A skipped or fatally failed base setup leaves nothing to build on.
  if (IsSkipped() || HasFatalFailure()) return;
  // The client's configuration names the test's portal; a case without a portal keeps its
  // port and starts the portal there later.
  port_ = portal_->port();
  ASSERT_EQ(g_mkdir_with_parents((dir_ / "config").c_str(), 0700), 0);
  client_environment_ =
      testsupport::ConfigurationOverlay(dir_ / "config", portal_->Configuration());
  // The portal is dropped only after the overlay is written, so the configuration still names its
  // port for a later StartPortal.
  if (!WithPortal()) portal_.reset();
  if (WithSystemTray()) {
    // trayer docks a 120×32 panel at the top right with a partial strut, which is what shrinks the
    // work area.
    tray_ = std::make_unique<Process>(std::vector<std::string>{
        ProgramPath("trayer"), "--edge", "top", "--align", "right", "--SetDockType", "true",
        "--transparent", "false", "--widthtype", "pixel", "--width", "120", "--height", "32",
        "--expand", "false", "--SetPartialStrut", "true"});
    ASSERT_TRUE(SpinUntil(TrayManagerPresent, 10s)) << "no system tray came up";
    // The tray's panel takes its strip off the work area (the window manager says so a
    // moment after the tray is up); the client is started on the settled desktop.
    ASSERT_TRUE(SpinUntil([] { return WorkArea().height < MonitorHeight(); }, 10s))
        << "the work area stays " << WorkArea();
  }
  InstallFakeBrowser();
}

void ClientGui::StartPortal() {
  std::vector<std::string> args = PortalArgs();
  args.insert(args.end(), {"--port", std::to_string(port_)});
  portal_ = std::make_unique<testsupport::TestPortal>(args);
  // ASSERT in a void method ends only this method; callers check HasFatalFailure themselves.
  ASSERT_TRUE(portal_->ok()) << "the portal did not start: " << portal_->Stderr();
}

std::string ClientGui::PortalUrl(const std::string& path) const {
  return "http://localhost:" + std::to_string(port_) + path;
}

void ClientGui::InstallFakeBrowser() {
  const char* data = g_get_user_data_dir();
  const char* config = g_get_user_config_dir();
  const std::string apps = std::string(data) + "/applications";
  RunCommand({"mkdir", "-p", apps, config});
  const std::string script = dir_ / "fake-browser.sh";
  // The script appends each address it is handed as one line to opened_, which the tests read back
  // whole.
  testsupport::WriteFile(script, "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + opened_ + "'\n");
  RunCommand({"chmod", "+x", script});
  testsupport::WriteFile(apps + "/fake-browser.desktop",
                         "[Desktop Entry]\nType=Application\nName=Fake browser\nExec=" + script +
                             " %u\nMimeType=x-scheme-handler/http;x-scheme-handler/https;\n");
  // mimeapps.list makes the desktop entry above the default handler for http and https, and %u
  // passes the address as $1.
  testsupport::WriteFile(std::string(config) + "/mimeapps.list",
                         "[Default Applications]\nx-scheme-handler/http=fake-browser.desktop\n"
                         "x-scheme-handler/https=fake-browser.desktop\n");
}

void ClientGui::StartClient(const std::string& name, const std::vector<std::string>& args,
                            const std::vector<std::string>& env, int scale) {
  const std::string path = dir_ / name;
  // The client runs from a copy named `name`, so the file name it sees as its own is the test's
  // choice.
  ASSERT_EQ(RunCommand({"cp", ARDENTIA_CLIENT_PATH, path}).status, 0);
  std::vector<std::string> argv = {path};
  argv.insert(argv.end(), args.begin(), args.end());
  // Stored before the process starts; every later offset into the client's windows is multiplied
  // by it.
  scale_ = scale;
  // Xvfb has no GPU: WebKit's DMA-BUF renderer would leave the pages blank to X
  // screenshots.
  std::vector<std::string> environment = {"WEBKIT_DISABLE_DMABUF_RENDERER=1",
                                          "GDK_SCALE=" + std::to_string(scale),
                                          client_environment_};
  environment.insert(environment.end(), env.begin(), env.end());
  client_ = std::make_unique<Process>(argv, environment);
}

std::optional<Rect> ClientGui::VisibleWindow(const char* name) {
  auto ids = WindowsNamed(client_->pid(), name, true);
  // No window, or more than one with a matching title, gives nullopt.
  if (ids.size() != 1) return std::nullopt;
  return Geometry(ids[0]);
}

bool ClientGui::Shown(const char* name) {
  return !WindowsNamed(client_->pid(), name, true).empty();
}

Rect ClientGui::LoginWindowWithPage() {
  std::optional<Rect> login;
  EXPECT_TRUE(SpinUntil([&] { return (login = VisibleWindow(kLoginName)).has_value(); }, 30s))
      << client_->Stderr();
  if (!login) return {};
  const int s = scale_;
  // The page's gold border runs along the hole's left and top edges.
  const int left_x = login->x + kLoginHole.x * s, left_y = login->y + (kLoginHole.y + 185) * s;
  const int top_x = login->x + (kLoginHole.x + 340) * s, top_y = login->y + kLoginHole.y * s;
  EXPECT_TRUE(SpinUntil(
      [&] {
        return Distance(ScreenPixel(left_x, left_y), kPageGold) < 60 &&
               Distance(ScreenPixel(top_x, top_y), kPageGold) < 60;
      },
      30s))
      << ScreenPixel(left_x, left_y) << " " << ScreenPixel(top_x, top_y) << "\n"
      << portal_->Log();
  // The login rectangle is returned even when the page check failed, since that check only
  // EXPECTs.
  return *login;
}

std::optional<Rect> ClientGui::GoldButton(const Rect& login, int x) {
  const int s = scale_;
  const Rect column{login.x + (kLoginHole.x + x) * s, login.y + kLoginHole.y * s, 1,
                    kLoginHole.height * s};
  Pixbuf pb = Screenshot(column);
  if (!pb) return std::nullopt;
  // The button's gold, with the gaps its label leaves in the column (a few pixels).
  int first = -1, last = -1;
  for (int y = 0; y < column.height; ++y) {
    Rgb c = PixelAt(pb.get(), 0, y);
    // A reddish-yellow test: strong red and green, little blue, and red well above blue.
    const bool gold = c.r > 150 && c.g > 100 && c.b < 110 && c.r > c.b + 80;
    if (gold) {
      if (first < 0) first = y;
      last = y;
    } else if (first >= 0 && y - last > 6 * s) {
      // The first run of at least 20*s rows wins; shorter runs, such as label strokes, are
      // discarded and the search restarts.
      if (last - first >= 20 * s) break;
      first = last = -1;
    }
  }
  // A run that reaches the column's bottom without a gap is still judged here.
  if (first < 0 || last - first < 20 * s) return std::nullopt;
  // The button is taken as 200*s wide and centred on the column; in the example above it is
  // Rect{column.x − 100, column.y + 40, 200, 31}.
  return Rect{column.x - 100 * s, column.y + first, 200 * s, last - first + 1};
}

Rect ClientGui::LogIn(const Rect& login) {
  std::optional<Rect> enter;
  // Polls because the page may still be drawing; on failure it returns {}, which callers detect by
  // a zero width.
  EXPECT_TRUE(SpinUntil([&] { return (enter = EnterButton(login)).has_value(); }, 20s));
  if (!enter) return {};
  Click(enter->cx(), enter->cy());
  return GameWindowMaximised();
}

Rect ClientGui::GameWindowMaximised() {
  // Read once before the wait; maximised means the game window's size equals this work area
  // exactly.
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

bool ClientGui::GamePageDrawn(const Rect& game) {
  // Two probes, each passing with more than 8 colour bins: a 400×160 box at the window's centre,
  // and a 300×200 box 100 pixels in from the window point (2, 32); neither is scaled by scale_.
  return ColourCount({game.x + game.width / 2 - 200, game.y + game.height / 2 - 80, 400, 160}) >
             8 ||
         ColourCount({game.x + 2 + 100, game.y + 32 + 100, 300, 200}) > 8;
}

int ClientGui::ExitStatus() {
  // Stays −1 when the client has not exited within 20 s.
  int status = -1;
  EXPECT_TRUE(client_->WaitExit(20s, &status)) << "the client did not exit";
  return status;
}

}  // namespace clienttest
