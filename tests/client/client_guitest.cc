// The real client end to end, as a player uses it: on a desktop with a window manager
// and a system tray, against the demo portal on loopback, driven with real pointer
// clicks and keys (xdotool) and checked with window queries and screenshots.
#include <csignal>
#include <cerrno>

#include "client_fixture.h"

namespace {

using namespace clienttest;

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

}  // namespace
