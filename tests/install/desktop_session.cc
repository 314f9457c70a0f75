/*
 * Drives a test desktop with outside tools: the session's environment reaches child programs
 * through env, the demo portal and a tray run as child processes the session owns for its
 * lifetime, and windows are found and measured with xdotool and xprop while single screen pixels
 * are read through GDK. LoginPageShown chains LoginWindow, VisibleWindows, Geometry and two pixel
 * samples, so it is true only once exactly one matching window is mapped, larger than 64 pixels
 * each way, and painted.
 */
#include "install/desktop_session.h"

#include <gtk/gtk.h>
#include <unistd.h>

#include <sstream>

#include "net/update_check.h"

namespace installtest {
namespace {

using namespace std::chrono_literals;
using testsupport::RunCommand;

// Empty lines are dropped, so a command that prints nothing gives an empty list rather than one
// empty window id.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty()) lines.push_back(line);
  }
  return lines;
}

// Falls back to the bare name when PATH has no such program, leaving the lookup to the process
// start.
std::string ProgramPath(const char* name) {
  g_autofree gchar* found = g_find_program_in_path(name);
  return found != nullptr ? found : name;
}

struct Rgb {
  int r = 0, g = 0, b = 0;
};

// A pixbuf that cannot be taken, such as a point off the screen, yields black, which IsGold
// rejects.
Rgb ScreenPixel(int x, int y) {
  g_autoptr(GdkPixbuf) one = gdk_pixbuf_get_from_window(gdk_get_default_root_window(), x, y, 1, 1);
  if (one == nullptr) return {};
  const guchar* p = gdk_pixbuf_read_pixels(one);
  return {p[0], p[1], p[2]};
}

// The login page's 1-pixel gold frame, and where the login window's browser area sits in
// the default skin.
constexpr Rgb kPageGold{201, 162, 74};
constexpr int kHoleX = 435, kHoleY = 205;

// Tolerates rendering drift by summing channel differences: (210,170,60) differs by 9+8+14=31,
// under 60, so it counts as gold.
bool IsGold(Rgb c) {
  return std::abs(c.r - kPageGold.r) + std::abs(c.g - kPageGold.g) + std::abs(c.b - kPageGold.b) <
         60;
}

}  // namespace

DesktopSession::DesktopSession() { RunCommand({"mkdir", "-p", Home()}); }

DesktopSession::~DesktopSession() = default;

// An entry starting with "-" names a variable to unset rather than an assignment; Run and Process
// callers must treat it so.
std::vector<std::string> DesktopSession::Environment() const {
  return {"HOME=" + Home(),
          "XDG_DATA_HOME=" + Data(),
          "XDG_CONFIG_HOME=" + Home() + "/.config",
          "XDG_CACHE_HOME=" + Home() + "/.cache",
          "WEBKIT_DISABLE_DMABUF_RENDERER=1",
          "-" + std::string(ardentia::kUpdaterPidVariable)};
}

// Builds "env -u NAME ... NAME=value ... program": all removals are placed before all assignments.
testsupport::CommandResult DesktopSession::Run(const std::vector<std::string>& argv) const {
  std::vector<std::string> command = {"env"};
  for (const std::string& e : Environment()) {
    if (e[0] == '-') command.insert(command.end(), {"-u", e.substr(1)});
  }
  for (const std::string& e : Environment()) {
    if (e[0] != '-') command.push_back(e);
  }
  command.insert(command.end(), argv.begin(), argv.end());
  return RunCommand(command);
}

// Waits up to 20 s for the ready file or for the portal to exit; the final Running() check makes
// an early exit report false even if the ready file appeared. Each call replaces any earlier
// portal.
bool DesktopSession::StartPortal(const std::vector<std::string>& args) {
  const std::string ready = dir_ / "portal.ready";
  std::vector<std::string> argv = {ARDENTIA_DEMO_PORTAL_PATH, "--port", std::to_string(kPortalPort),
                                   "--ready-file", ready, "--log", dir_ / "portal.log"};
  argv.insert(argv.end(), args.begin(), args.end());
  portal_ = std::make_unique<testsupport::Process>(argv);
  return testsupport::SpinUntil(
             [&] { return access(ready.c_str(), F_OK) == 0 || !portal_->Running(); }, 20s) &&
         portal_->Running();
}

std::string DesktopSession::PortalLog() const { return testsupport::ReadFile(dir_ / "portal.log"); }

// Ready when either the root window names a system tray selection owner or a trayer window exists,
// within 10 s.
bool DesktopSession::StartTray() {
  tray_ = std::make_unique<testsupport::Process>(std::vector<std::string>{
      ProgramPath("trayer"), "--edge", "top", "--align", "right", "--SetDockType", "true",
      "--transparent", "false", "--widthtype", "pixel", "--width", "120", "--height", "32",
      "--expand", "false", "--SetPartialStrut", "true"});
  return testsupport::SpinUntil(
      [] {
        return RunCommand({"sh", "-c", "xprop -root | grep -q _NET_SYSTEM_TRAY_S0 || "
                                       "xdotool search --class trayer"})
                   .status == 0;
      },
      10s);
}

std::vector<std::string> DesktopSession::AllWindows(int pid, const std::string& name) {
  return Lines(RunCommand({"xdotool", "search", "--all", "--pid", std::to_string(pid), "--name",
                           name})
                   .out);
}

// The 64-pixel filter leaves out tray-icon-sized windows; ids whose geometry cannot be read are
// dropped as well.
std::vector<std::string> DesktopSession::VisibleWindows(int pid, const std::string& name) {
  std::vector<std::string> argv = {"xdotool", "search", "--all", "--onlyvisible"};
  if (pid > 0) argv.insert(argv.end(), {"--pid", std::to_string(pid)});
  argv.insert(argv.end(), {"--name", name});
  std::vector<std::string> ids;
  for (const std::string& id : Lines(RunCommand(argv).out)) {
    const std::optional<Rect> r = Geometry(id);
    if (r && r->width > 64 && r->height > 64) ids.push_back(id);
  }
  return ids;
}

// Each line matches at most one of the four keys, so found counts keys seen; anything short of all
// four gives nullopt.
std::optional<Rect> DesktopSession::Geometry(const std::string& window) {
  const std::string out = RunCommand({"xdotool", "getwindowgeometry", "--shell", window}).out;
  Rect r;
  int found = 0;
  for (const std::string& line : Lines(out)) {
    found += std::sscanf(line.c_str(), "X=%d", &r.x) + std::sscanf(line.c_str(), "Y=%d", &r.y) +
             std::sscanf(line.c_str(), "WIDTH=%d", &r.width) +
             std::sscanf(line.c_str(), "HEIGHT=%d", &r.height);
  }
  if (found != 4) return std::nullopt;
  return r;
}

// For out = WM_CLASS(STRING) = "inst", "Cls" the separator starts at the quote after inst, comma+4
// lands on C, and the last quote ends it, giving "Cls"; no property gives an empty string.
std::string DesktopSession::WindowClass(const std::string& window) {
  // WM_CLASS(STRING) = "instance", "class"
  const std::string out = RunCommand({"xprop", "-id", window, "WM_CLASS"}).out;
  const size_t comma = out.find("\", \"");
  if (comma == std::string::npos) return {};
  const size_t end = out.rfind('"');
  return out.substr(comma + 4, end - comma - 4);
}

// atoi turns empty or failed output into 0.
int DesktopSession::WindowPid(const std::string& window) {
  return std::atoi(RunCommand({"xdotool", "getwindowpid", window}).out.c_str());
}

// Zero or several matching windows both give nullopt, so callers never pick one of two at random.
std::optional<Rect> DesktopSession::LoginWindow(int pid) {
  const auto ids = VisibleWindows(pid, "^Ardentia$");
  if (ids.size() != 1) return std::nullopt;
  return Geometry(ids[0]);
}

// Samples the left edge 185 pixels below the browser area's corner and the top edge 340 pixels to
// its right; both must be gold.
bool DesktopSession::LoginPageShown(int pid) {
  const std::optional<Rect> login = LoginWindow(pid);
  if (!login) return false;
  // The page's gold border runs along the browser area's left and top edges.
  return IsGold(ScreenPixel(login->x + kHoleX, login->y + kHoleY + 185)) &&
         IsGold(ScreenPixel(login->x + kHoleX + 340, login->y + kHoleY));
}

// Screen coordinates, left button.
void DesktopSession::Click(int x, int y) {
  RunCommand({"xdotool", "mousemove", std::to_string(x), std::to_string(y), "click", "1"});
}

}  // namespace installtest
