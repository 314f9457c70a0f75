// The real client end to end, as a player uses it: on a desktop with a window manager
// and a system tray, against the demo portal on loopback, driven with real pointer
// clicks and keys (xdotool) and checked with window queries and screenshots. Also on the
// desktops players have beside that one: no tray at all, a panel that hosts
// StatusNotifierItems, a screen reader (AT-SPI), the keyboard alone, a portal that is down.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <regex>
#include <sstream>
#include <thread>

#include "app/status_notifier_item.h"
#include "client_fixture.h"
#include "support/status_notifier_host.h"

namespace {

using namespace clienttest;

// The engine's web processes below `pid` (its sandbox puts helpers in between), from the
// parent links in /proc.
int WebProcessesBelow(int pid) {
  std::map<int, int> parent;
  std::map<int, std::string> name;
  GDir* proc = g_dir_open("/proc", 0, nullptr);
  if (proc == nullptr) return -1;
  for (const char* entry; (entry = g_dir_read_name(proc)) != nullptr;) {
    const int p = std::atoi(entry);
    if (p <= 0) continue;
    const std::string stat = testsupport::ReadFile("/proc/" + std::string(entry) + "/stat");
    const size_t open = stat.find('('), close = stat.rfind(')');
    if (open == std::string::npos || close == std::string::npos) continue;
    name[p] = stat.substr(open + 1, close - open - 1);
    // After the name: the state, then the parent.
    parent[p] = std::atoi(stat.c_str() + close + 4);
  }
  g_dir_close(proc);
  int count = 0;
  for (const auto& [p, n] : name) {
    if (n.rfind("WebKitWebProces", 0) != 0) continue;
    for (int up = parent[p]; up > 1; up = parent.count(up) ? parent[up] : 0) {
      if (up == pid) {
        ++count;
        break;
      }
    }
  }
  return count;
}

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
    return testsupport::ReadFile(opened_) == PortalUrl("/\n");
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
  const int web_processes = WebProcessesBelow(client_->pid());
  EXPECT_GE(web_processes, 1);
  Rect game = LogIn(login);
  ASSERT_GT(game.width, 0);
  EXPECT_FALSE(Shown(kLoginName));
  // The game page is shown by the login page's web process: entering starts none.
  EXPECT_EQ(WebProcessesBelow(client_->pid()), web_processes);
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
    return testsupport::ReadFile(opened_) == PortalUrl("/pay\n");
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
  StartClient("client_e2e_test", {PortalUrl("/joingame/code?server=2")});
  const Rect game = GameWindowMaximised();
  EXPECT_TRUE(SpinUntil([&] { return portal_->Count("/joingame/code?server=2") == 1; }));
  EXPECT_TRUE(SpinUntil([&] { return GamePageDrawn(game); }, 20s));
  EXPECT_FALSE(Shown(kLoginName));
  Click(kGameClose.cx(game), kGameClose.cy(game));
  EXPECT_EQ(ExitStatus(), 0) << client_->Stderr();
}

TEST_F(ClientGui, StartParameterOpensTheGamePageTheUserInformationServiceAnswers) {
  StartClient("Ardentia_u82731.run");
  const Rect game = GameWindowMaximised();
  EXPECT_TRUE(SpinUntil([&] { return portal_->Count("/api/userinfo") == 1; }));
  EXPECT_TRUE(SpinUntil(
      [&] { return portal_->Count("/joingame/code?server=1&uid=u82731") == 1; }))
      << portal_->Log();
  EXPECT_FALSE(Shown(kLoginName));
  EXPECT_TRUE(SpinUntil([&] { return GamePageDrawn(game); }, 20s));

  // Leaving the game shows the login window with its page, asked for again; the game
  // entered from there opens in a fresh window with its page drawn.
  const int logins = portal_->Count("/client/login");
  Click(kGameClose.cx(game), kGameClose.cy(game));
  const Rect login = LoginWindowWithPage();
  EXPECT_TRUE(SpinUntil([&] { return portal_->Count("/client/login") > logins; }))
      << portal_->Log();
  EXPECT_TRUE(SpinUntil([&] { return WindowsNamed(client_->pid(), kGameName, false).empty(); }));
  const Rect again = LogIn(login);
  ASSERT_GT(again.width, 0);
  EXPECT_TRUE(SpinUntil([&] { return portal_->Count("/joingame/code") == 2; })) << portal_->Log();
  EXPECT_TRUE(SpinUntil([&] { return GamePageDrawn(again); }, 20s));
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
  // The address after the option names the test's portal, which would see it asked for.
  std::vector<std::string> args = GetParam().args;
  for (std::string& arg : args) {
    if (arg.rfind("PORTAL/", 0) == 0) arg = PortalUrl(arg.substr(6));
  }
  StartClient("client_e2e_test", args);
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
        CommandLineCase{"class", {"--class=Zzz", "PORTAL/joingame/code?server=2"}},
        CommandLineCase{"name", {"--name", "Zzz", "PORTAL/joingame/code?server=2"}},
        CommandLineCase{"display",
                        {"--display=:77", "PORTAL/joingame/code?server=2"}}),
    [](const testing::TestParamInfo<CommandLineCase>& info) {
      return std::string(info.param.what);
    });

// ---- Desktops without a system tray ----

// Whether the window manager lists the window (decimal id, as xdotool gives it) among the
// windows it manages: a task bar shows those.
bool InClientList(const std::string& id) {
  char hex[32];
  std::snprintf(hex, sizeof hex, "0x%lx", std::stoul(id));
  const std::string list = RunCommand({"xprop", "-root", "_NET_CLIENT_LIST"}).out;
  std::regex word(std::string(hex) + "\\b");
  return std::regex_search(list, word);
}

class ClientWithoutTray : public ClientGui {
 protected:
  bool WithSystemTray() const override { return false; }
};

// With no tray to bring a window back from, "min" and "pack" leave the windows where the
// task bar finds them: minimised, listed by the window manager, and brought back by it.
TEST_F(ClientWithoutTray, MinAndPackMinimiseAndTheWindowManagerBringsTheWindowsBack) {
  StartClient();
  const Rect login = LoginWindowWithPage();
  const std::string id = WindowsNamed(client_->pid(), kLoginName, false).at(0);
  Click(kLoginMin.cx(login), kLoginMin.cy(login));
  EXPECT_TRUE(SpinUntil([&] { return WmState(id) == "Iconic"; })) << WmState(id);
  EXPECT_TRUE(InClientList(id));
  RunCommand({"xdotool", "windowactivate", id});
  EXPECT_TRUE(SpinUntil([&] { return WmState(id) == "Normal" && Shown(kLoginName); }));
  const Rect back = LoginWindowWithPage();
  EXPECT_EQ(back, login);

  // The client goes on as before: the buttons act, the game opens.
  Settle();
  Click(kLoginHome.cx(back), kLoginHome.cy(back));
  EXPECT_TRUE(SpinUntil([&] { return testsupport::ReadFile(opened_) == PortalUrl("/\n"); }))
      << testsupport::ReadFile(opened_);
  Rect game = LogIn(back);
  ASSERT_GT(game.width, 0);
  const std::string game_id = WindowsNamed(client_->pid(), kGameName, false).at(0);
  Click(kGamePack.cx(game), kGamePack.cy(game));
  EXPECT_TRUE(SpinUntil([&] { return WmState(game_id) == "Iconic"; })) << WmState(game_id);
  EXPECT_TRUE(InClientList(game_id));
  RunCommand({"xdotool", "windowactivate", game_id});
  game = GameWindowMaximised();
  EXPECT_TRUE(SpinUntil([&] { return GamePageDrawn(game); }, 20s));
  client_->Signal(SIGTERM);
  EXPECT_EQ(ExitStatus(), 0);
}

// ---- A panel that hosts StatusNotifierItems ----

using testsupport::StatusNotifierHost;

class ClientOnStatusNotifierPanel : public ClientGui {
 protected:
  bool WithSystemTray() const override { return false; }

  void Call(const char* path, const char* interface, const char* method, GVariant* args) {
    std::string error;
    GVariant* reply = host_.Call(item_, path, interface, method, args, &error);
    EXPECT_NE(reply, nullptr) << method << ": " << error;
    if (reply != nullptr) g_variant_unref(reply);
  }
  void ClickEntry(int id) {
    Call(ardentia::kMenuPath, ardentia::kMenuInterface, "Event",
         g_variant_new("(isvu)", id, "clicked", g_variant_new_int32(0), 0u));
  }

  StatusNotifierHost host_;
  std::string item_;
};

// The panel shows the client's item; "min" hides the window into it, and the panel's
// click and the menu's "显示主界面" bring it back; "退出" ends the client.
TEST_F(ClientOnStatusNotifierPanel, MinHidesIntoThePanelWhichBringsTheWindowBack) {
  ASSERT_TRUE(host_.ready()) << "the watcher's name is taken";
  StartClient();
  const Rect login = LoginWindowWithPage();
  ASSERT_TRUE(SpinUntil([&] { return host_.items().size() == 1; }, 20s)) << client_->Stderr();
  item_ = host_.items()[0];
  GVariant* tip = host_.Property(item_, ardentia::kItemPath, ardentia::kItemInterface, "ToolTip");
  ASSERT_NE(tip, nullptr);
  const char* tip_title = nullptr;
  g_variant_get_child(tip, 2, "&s", &tip_title);
  EXPECT_STREQ(tip_title, kClientTitle);
  g_variant_unref(tip);

  const std::string id = WindowsNamed(client_->pid(), kLoginName, false).at(0);
  Click(kLoginMin.cx(login), kLoginMin.cy(login));
  EXPECT_TRUE(SpinUntil([&] { return !Shown(kLoginName) && WmState(id).empty(); }))
      << WmState(id);
  Call(ardentia::kItemPath, ardentia::kItemInterface, "Activate", g_variant_new("(ii)", 0, 0));
  EXPECT_EQ(LoginWindowWithPage(), login);

  Settle();
  Click(kLoginMin.cx(login), kLoginMin.cy(login));
  EXPECT_TRUE(SpinUntil([&] { return !Shown(kLoginName); }));
  ClickEntry(1);  // "显示主界面"
  EXPECT_EQ(LoginWindowWithPage(), login);
  ClickEntry(3);  // "退出", at once, without the question
  EXPECT_EQ(ExitStatus(), 0) << client_->Stderr();
}

// ---- A portal that is down ----

// The portal's port taken and refusing: bound on the loopback addresses but not listening,
// so a connection is refused and no other program (another case's portal) takes the port.
class RefusingPort {
 public:
  explicit RefusingPort(int port) {
    const auto deadline = std::chrono::steady_clock::now() + 180s;
    while (!Bind(port) && std::chrono::steady_clock::now() < deadline) {
      Release();
      std::this_thread::sleep_for(500ms);
    }
  }
  ~RefusingPort() { Release(); }
  bool held() const { return v4_ >= 0; }
  void Release() {
    for (int* fd : {&v4_, &v6_}) {
      if (*fd >= 0) close(*fd);
      *fd = -1;
    }
  }

 private:
  bool Bind(int port) {
    v4_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (bind(v4_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) return false;
    v6_ = socket(AF_INET6, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int only = 1;
    setsockopt(v6_, IPPROTO_IPV6, IPV6_V6ONLY, &only, sizeof only);
    sockaddr_in6 b{};
    b.sin6_family = AF_INET6;
    b.sin6_port = htons(static_cast<uint16_t>(port));
    b.sin6_addr = in6addr_loopback;
    // A machine without IPv6 loopback refuses there anyway.
    if (bind(v6_, reinterpret_cast<sockaddr*>(&b), sizeof b) != 0 && errno == EADDRINUSE) return false;
    return true;
  }
  int v4_ = -1;
  int v6_ = -1;
};

class PortalDown : public ClientGui {
 protected:
  bool WithPortal() const override { return false; }
};

// The ground and the frame of the client's own page for a failed load.
constexpr Rgb kFailureGround{0x10, 0x12, 0x3a};
constexpr Rgb kFailureBox{0x1c, 0x14, 0x50};

// With the portal down, the login window shows the client's page (its plain ground, its
// panel with the sentence, its gold "重试 Retry"), not the engine's text; once the portal
// is up, "重试" loads the login page.
TEST_F(PortalDown, TheClientsPageSaysSoAndRetryLoadsTheLoginPage) {
  RefusingPort refusing(port_);
  ASSERT_TRUE(refusing.held()) << "port " << port_ << " stays taken";
  StartClient();
  std::optional<Rect> login;
  ASSERT_TRUE(SpinUntil([&] { return (login = VisibleWindow(kLoginName)).has_value(); }, 30s));
  const int hx = login->x + kLoginHole.x, hy = login->y + kLoginHole.y;
  std::optional<Rect> retry;
  ASSERT_TRUE(SpinUntil(
      [&] {
        return Distance(ScreenPixel(hx + 6, hy + 6), kFailureGround) < 12 &&
               Distance(ScreenPixel(hx + kLoginHole.width - 6, hy + kLoginHole.height - 6),
                        kFailureGround) < 12 &&
               (retry = GoldButton(*login, kLoginHole.width / 2)).has_value();
      },
      40s))
      << ScreenPixel(hx + 6, hy + 6);
  // The sentence is drawn in the panel above the button: many shades there, on its ground.
  const Rect text{hx + 140, retry->y - 80, 400, 60};
  EXPECT_GT(ColourCount(text), 6);
  EXPECT_LT(Distance(ScreenPixel(hx + kLoginHole.width / 2, retry->y - 90), kFailureBox), 20)
      << ScreenPixel(hx + kLoginHole.width / 2, retry->y - 90);
  // Not the portal's page: its gold frame line is not at the hole's edge.
  EXPECT_GT(Distance(ScreenPixel(hx, hy + 185), kPageGold), 60);
  if (const char* shots = std::getenv("ARDENTIA_SHOT_DIR")) {
    Pixbuf shot = Screenshot(*login);
    gdk_pixbuf_save(shot.get(), (std::string(shots) + "/portal-down.png").c_str(), "png",
                    nullptr, nullptr);
  }

  refusing.Release();
  StartPortal();
  Click(retry->cx(), retry->cy());
  EXPECT_EQ(LoginWindowWithPage(), *login);
  EXPECT_GE(portal_->Count("/client/login"), 1);
  client_->Signal(SIGTERM);
  EXPECT_EQ(ExitStatus(), 0);
}

// ---- A screen reader and the keyboard ----

// What a screen reader sees of the client, one line per frame and push button:
// role, name, states, actions (tests/client/atspi_probe.py).
struct Accessible {
  std::string role, name, states, actions;
  bool Has(const std::string& state) const {
    return ("," + states + ",").find("," + state + ",") != std::string::npos;
  }
};

std::string ProbePath() { return std::string(ARDENTIA_SOURCE_DIR) + "/tests/client/atspi_probe.py"; }

std::vector<Accessible> AccessibleTree(int pid) {
  std::vector<Accessible> nodes;
  const testsupport::CommandResult r =
      RunCommand({"/usr/bin/python3", ProbePath(), "tree", std::to_string(pid)});
  for (const std::string& line : Lines(r.out)) {
    std::vector<std::string> f;
    std::istringstream fields(line);
    for (std::string field; std::getline(fields, field, '\t');) f.push_back(field);
    f.resize(4);
    nodes.push_back({f[0], f[1], f[2], f[3]});
  }
  return nodes;
}

// The frame named `frame` and the push buttons that follow it, as the reader lists them.
std::vector<Accessible> ButtonsOf(const std::vector<Accessible>& tree, const std::string& frame) {
  std::vector<Accessible> buttons;
  bool in = false;
  for (const Accessible& a : tree) {
    if (a.role != "push button") in = a.role == "frame" && a.name == frame && a.Has("showing");
    else if (in) buttons.push_back(a);
  }
  return buttons;
}

std::vector<std::string> Names(const std::vector<Accessible>& nodes, const char* state = nullptr) {
  std::vector<std::string> names;
  for (const Accessible& a : nodes)
    if (state == nullptr || a.Has(state)) names.push_back(a.name);
  return names;
}

// The client with its accessibility bridge on (the test desktop switches it off for every
// other program), on the test's own session bus, where the accessibility bus starts.
class ClientAccessible : public ClientGui {
 protected:
  void StartAccessibleClient() { StartClient("client_e2e_test", {}, {"-NO_AT_BRIDGE", "-GTK_A11Y"}); }
  bool Probe(const char* command, const std::string& name) {
    return RunCommand({"/usr/bin/python3", ProbePath(), command, std::to_string(client_->pid()), name})
               .status == 0;
  }
};

// Both windows are frames carrying their titles; every skin button is a push button named
// by its tip, which the keyboard can reach and whose "click" clicks it.
TEST_F(ClientAccessible, ButtonsArePushButtonsNamedByTheirTipsAndTheirActionClicks) {
  StartAccessibleClient();
  const Rect login = LoginWindowWithPage();
  std::vector<Accessible> buttons;
  ASSERT_TRUE(SpinUntil([&] {
    buttons = ButtonsOf(AccessibleTree(client_->pid()), "Ardentia");
    return buttons.size() == 6;
  }, 30s)) << buttons.size() << " buttons\n" << client_->Stderr();
  EXPECT_EQ(Names(buttons), (std::vector<std::string>{"最小化", "关闭", "官网", "充值", "客服", "论坛"}));
  for (const Accessible& b : buttons) {
    EXPECT_EQ(b.actions, "click") << b.name;
    EXPECT_TRUE(b.Has("focusable") && b.Has("showing") && b.Has("enabled")) << b.name << ": " << b.states;
  }

  ASSERT_TRUE(Probe("click", "官网"));
  EXPECT_TRUE(SpinUntil([&] { return testsupport::ReadFile(opened_) == PortalUrl("/\n"); }))
      << testsupport::ReadFile(opened_);

  // The game window: its title, its eleven buttons, of which "最大化" is hidden while it is
  // maximised; "还原" restores it.
  Rect game = LogIn(login);
  ASSERT_GT(game.width, 0);
  ASSERT_TRUE(SpinUntil([&] {
    buttons = ButtonsOf(AccessibleTree(client_->pid()), kClientTitle);
    return buttons.size() == 11;
  }, 30s)) << buttons.size() << " buttons";
  EXPECT_EQ(Names(buttons), (std::vector<std::string>{"充值", "官网", "论坛", "客服", "刷新", "清理缓存",
                                                     "收起", "最小化", "最大化", "还原", "关闭"}));
  EXPECT_EQ(Names(buttons, "showing"), (std::vector<std::string>{"充值", "官网", "论坛", "客服", "刷新",
                                                                "清理缓存", "收起", "最小化", "还原", "关闭"}));
  ASSERT_TRUE(Probe("click", "还原"));
  EXPECT_TRUE(SpinUntil([&] {
    std::optional<Rect> restored = VisibleWindow(kGameName);
    return restored && restored->width == 1250 && restored->height == 690;
  }));
  client_->Signal(SIGTERM);
  EXPECT_EQ(ExitStatus(), 0);
}

// The light and dark lines of the focus ring the window draws around the focused button.
constexpr Rgb kRingLight{255, 230, 140};
constexpr Rgb kRingDark{26, 18, 51};

constexpr std::pair<const char*, Button> kLoginButtons[] = {
    {"官网", kLoginHome}, {"充值", kLoginPay}, {"客服", kLoginKf},
    {"论坛", kLoginBbs},  {"最小化", kLoginMin}, {"关闭", kLoginClose}};

// The buttons that show the focus ring now (their left edge, half-way down).
std::vector<std::string> Ringed(const Rect& login) {
  std::vector<std::string> ringed;
  for (const auto& [name, b] : kLoginButtons) {
    const int x = b.x(login), y = b.cy(login);
    if (Distance(ScreenPixel(x, y), kRingLight) < 12 && Distance(ScreenPixel(x + 1, y), kRingDark) < 12)
      ringed.push_back(name);
  }
  return ringed;
}

// Tab and Shift+Tab move a visible focus along the buttons, left to right, and on into the
// page and back; Enter and Space click the focused button.
TEST_F(ClientAccessible, TabMovesAVisibleFocusThroughTheButtonsAndEnterAndSpaceClick) {
  StartAccessibleClient();
  const Rect login = LoginWindowWithPage();
  EXPECT_TRUE(Ringed(login).empty());
  // A screen reader puts the focus on "官网"; the keyboard takes it from there.
  ASSERT_TRUE(SpinUntil([&] { return Probe("focus", "官网"); }, 30s));
  auto key = [&](const char* k, std::vector<std::string> ringed) {
    RunCommand({"xdotool", "key", k});
    EXPECT_TRUE(SpinUntil([&] { return Ringed(login) == ringed; }))
        << k << ": " << (Ringed(login).empty() ? "no ring" : Ringed(login)[0]);
  };
  key("Tab", {"充值"});
  key("Tab", {"客服"});
  key("shift+Tab", {"充值"});
  key("shift+Tab", {"官网"});
  RunCommand({"xdotool", "key", "Return"});
  EXPECT_TRUE(SpinUntil([&] { return testsupport::ReadFile(opened_) == PortalUrl("/\n"); }))
      << testsupport::ReadFile(opened_);
  key("Tab", {"充值"});
  key("Tab", {"客服"});
  RunCommand({"xdotool", "key", "space"});
  EXPECT_TRUE(SpinUntil([&] {
    return testsupport::ReadFile(opened_) == PortalUrl("/\n") + PortalUrl("/kf\n");
  })) << testsupport::ReadFile(opened_);
  key("Tab", {"论坛"});
  key("Tab", {"最小化"});
  key("Tab", {"关闭"});
  // On into the page: no button keeps the focus.
  key("Tab", {});
  for (const Accessible& b : ButtonsOf(AccessibleTree(client_->pid()), "Ardentia")) {
    EXPECT_FALSE(b.Has("focused")) << b.name;
  }
  // The page hands the focus back when it reaches its end, however many places it has
  // (and however many presses it takes the page to answer: the ring is followed from
  // wherever it shows first, once it stands still).
  std::vector<std::string> ringed;
  for (int i = 0; i < 20 && ringed.empty(); ++i) {
    RunCommand({"xdotool", "key", "Tab"});
    SpinUntil([&] { return !Ringed(login).empty(); }, 1500ms);
    for (std::vector<std::string> seen = Ringed(login); !seen.empty(); seen = Ringed(login)) {
      SpinFor(300ms);
      if (Ringed(login) == seen) {
        ringed = seen;
        break;
      }
    }
  }
  ASSERT_EQ(ringed.size(), 1u) << "the focus stays in the page";
  // From there along the buttons to "最小化"; Enter hides the window into the tray.
  auto at = [](const std::string& name) {
    int i = 0;
    while (kLoginButtons[i].first != name) ++i;
    return i;
  };
  for (int i = at(ringed[0]); i != at("最小化"); i = (i + 1) % 6) {
    key("Tab", {kLoginButtons[(i + 1) % 6].first});
  }
  RunCommand({"xdotool", "key", "Return"});
  EXPECT_TRUE(SpinUntil([&] { return !Shown(kLoginName); }));
  client_->Signal(SIGTERM);
  EXPECT_EQ(ExitStatus(), 0);
}

}  // namespace
