// A player's desktop session for the installed client, in the test's own network
// namespace and X server: a fresh home folder, the demo portal on the deployment's port,
// and the client's windows as a person sees them.
#ifndef ARDENTIA_TESTS_INSTALL_DESKTOP_SESSION_H
#define ARDENTIA_TESTS_INSTALL_DESKTOP_SESSION_H

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "support/gui_support.h"

namespace installtest {

// The deployment's portal port: free here, as every test runs in a network namespace of
// its own.
inline constexpr int kPortalPort = 47800;

struct Rect {
  int x = 0, y = 0, width = 0, height = 0;
};

class DesktopSession {
 public:
  DesktopSession();
  ~DesktopSession();

  // HOME and the XDG folders in the session's home folder; no update in progress; the
  // page renderer X screenshots can see (Xvfb has no GPU).
  std::vector<std::string> Environment() const;
  std::string Home() const { return dir_.path() + "/home"; }
  std::string Data() const { return Home() + "/.local/share"; }
  const testsupport::TempDir& dir() const { return dir_; }

  // Runs a program in the session's environment and waits for it.
  testsupport::CommandResult Run(const std::vector<std::string>& argv) const;

  // The demo portal on kPortalPort with `args`; false when it did not come up.
  bool StartPortal(const std::vector<std::string>& args);
  std::string PortalLog() const;
  // A system tray, as a desktop panel has one.
  bool StartTray();

  // The visible windows of process `pid` (of any process for 0) whose title matches `name`
  // (a regular expression), larger than a tray icon.
  static std::vector<std::string> VisibleWindows(int pid, const std::string& name);
  // Windows of `pid` titled `name`, mapped or not.
  static std::vector<std::string> AllWindows(int pid, const std::string& name);
  static std::optional<Rect> Geometry(const std::string& window);
  // The window's WM_CLASS class (its second string).
  static std::string WindowClass(const std::string& window);
  static int WindowPid(const std::string& window);

  // True when process `pid` shows the login window with the portal's login page drawn in
  // its browser area (the page's gold frame line on screen).
  static bool LoginPageShown(int pid);
  static std::optional<Rect> LoginWindow(int pid);
  static void Click(int x, int y);

 private:
  testsupport::TempDir dir_;
  std::unique_ptr<testsupport::Process> portal_;
  std::unique_ptr<testsupport::Process> tray_;
};

}  // namespace installtest

#endif
