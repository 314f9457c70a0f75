// The main frame's switching between the login and the game window, on the real windows
// in this process: which window shows, which game window is current or retired, and when
// a retired one is deleted.
#include "app/main_frame.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include "app/app_message.h"
#include "config/client_config.h"
#include "support/gui_support.h"
#include "support/test_portal.h"
#include "windows/game_wnd.h"
#include "windows/html_wnd.h"

namespace {

using namespace std::chrono_literals;
using ardentia::CMainFrame;
using testsupport::SpinFor;
using testsupport::SpinUntil;

// Watches a widget: the pointer turns null when the widget is finalised.
class Watch {
 public:
  explicit Watch(GtkWidget* widget) : widget_(widget) {
    if (widget_ != nullptr) g_object_add_weak_pointer(G_OBJECT(widget_), Slot());
  }
  ~Watch() {
    if (widget_ != nullptr) g_object_remove_weak_pointer(G_OBJECT(widget_), Slot());
  }
  bool gone() const { return widget_ == nullptr; }

 private:
  gpointer* Slot() { return reinterpret_cast<gpointer*>(&widget_); }
  GtkWidget* widget_;
};

bool Visible(GtkWidget* w) { return w != nullptr && gtk_widget_get_visible(w); }

class MainFrameGui : public testsupport::PortalTest {
 protected:
  void SetUp() override {
    PortalTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    // The frame's update check and login page go to the test's own portal.
    portal().ConfigureThisProcess();
    frame_ = std::make_unique<CMainFrame>();
    ASSERT_TRUE(frame_->Create());
    ASSERT_NE(frame_->login_window(), nullptr);
    ASSERT_NE(frame_->game_window(), nullptr);
  }
  void TearDown() override {
    frame_.reset();
    ardentia::ClientConfig::DestroyInstance();
  }

  std::unique_ptr<CMainFrame> frame_;
};

TEST_F(MainFrameGui, StartsOnTheLoginWindowWithTheGameWindowHidden) {
  EXPECT_TRUE(Visible(frame_->login_window()->widget()));
  EXPECT_FALSE(Visible(frame_->game_window()->widget()));
  EXPECT_FALSE(frame_->game_mode());
  EXPECT_EQ(ardentia::GetBrowserHost(), frame_.get());
  EXPECT_TRUE(frame_->LoginWindowExists());
  EXPECT_EQ(frame_->GameWindow().window, frame_->game_window()->widget());
  EXPECT_FALSE(frame_->RetiredGameWindow().exists());
  // The update check and the login page went to the test's portal.
  EXPECT_TRUE(SpinUntil(
      [&] { return portal().Count("/client/update.xml") == 1 && portal().Count("/client/login") >= 1; },
      20s))
      << portal().Log();
}

// The game window's browser is made when the window is first used, not at the start: in
// its place below the band, at "about:blank", the game view of the window it lies in.
TEST_F(MainFrameGui, GameViewIsMadeOnFirstUseInItsPlace) {
  ardentia::CGameWnd* game = frame_->game_window();
  EXPECT_FALSE(game->view_created());
  for (const bool maximised : {false, true}) {
    SCOPED_TRACE(maximised ? "game at an address" : "game without an address");
    if (maximised) {
      frame_->ReturnToLogin();
      // A page of the process's own making: no server needed for the view to go there.
      frame_->SwitchToGame("about:blank");
      game = frame_->game_window();
    } else {
      frame_->SwitchToGame("");
    }
    ASSERT_TRUE(game->view_created());
    GtkWidget* view = game->view().widget();
    EXPECT_TRUE(gtk_widget_is_ancestor(view, game->widget()));
    EXPECT_TRUE(game->view().IsGameView());
    EXPECT_TRUE(SpinUntil([&] { return game->view().LocationUrl() == "about:blank"; }));
    // 2 pixels in from the sides and bottom, 32 below the top, at the window's size.
    ardentia::PixelRect placed;
    EXPECT_TRUE(SpinUntil([&] {
      return game->ChildRect(view, placed) &&
             placed == (ardentia::PixelRect{2, 32, game->width() - 2, game->height() - 2});
    })) << placed.left << "," << placed.top << "," << placed.right << "," << placed.bottom
        << " in " << game->width() << "x" << game->height();
    EXPECT_EQ(game->maximized, maximised);
  }
}

TEST_F(MainFrameGui, LeftGamesAreRetiredAndDeletedOnceWithoutLeaks) {
  // A game without an address: shown centred, not maximised, page untouched.
  frame_->SwitchToGame("");
  ardentia::CGameWnd* first = frame_->game_window();
  EXPECT_TRUE(frame_->game_mode());
  EXPECT_FALSE(Visible(frame_->login_window()->widget()));
  EXPECT_TRUE(Visible(first->widget()));
  EXPECT_FALSE(first->maximized);
  Watch first_watch(first->widget());

  frame_->ReturnToLogin();
  EXPECT_FALSE(frame_->game_mode());
  EXPECT_EQ(frame_->game_window(), nullptr);
  EXPECT_EQ(frame_->retired_game_window(), first);
  EXPECT_EQ(frame_->RetiredGameWindow().window, first->widget());
  EXPECT_TRUE(Visible(frame_->login_window()->widget()));
  // A second completion of the marker changes nothing.
  frame_->ReturnToLogin();
  EXPECT_EQ(frame_->retired_game_window(), first);

  // The next game gets a fresh window; leaving it before the first was released deletes
  // the first at once.
  frame_->SwitchToGame("");
  ardentia::CGameWnd* second = frame_->game_window();
  ASSERT_NE(second, nullptr);
  EXPECT_NE(second, first);
  Watch second_watch(second->widget());
  frame_->ReturnToLogin();
  EXPECT_EQ(frame_->retired_game_window(), second);
  EXPECT_TRUE(SpinUntil([&] { return first_watch.gone(); }));

  // WM_USER+108 deletes the retired window; a second one finds nothing to delete.
  ASSERT_TRUE(ardentia::PostAppMessage(frame_->handle(), ardentia::kMsgGameReleased));
  ASSERT_TRUE(ardentia::PostAppMessage(frame_->handle(), ardentia::kMsgGameReleased));
  EXPECT_TRUE(SpinUntil([&] { return frame_->retired_game_window() == nullptr; }));
  EXPECT_TRUE(SpinUntil([&] { return second_watch.gone(); }));
  SpinFor(100ms);
  EXPECT_TRUE(Visible(frame_->login_window()->widget()));
}

TEST_F(MainFrameGui, TrayShowsTheCurrentWindow) {
  frame_->SwitchToGame("");
  frame_->game_window()->ShowSkinWindow(false);  // "pack"
  frame_->ShowCurrentWindow();
  EXPECT_TRUE(Visible(frame_->game_window()->widget()));
  EXPECT_FALSE(Visible(frame_->login_window()->widget()));
  frame_->ReturnToLogin();
  frame_->login_window()->ShowSkinWindow(false);  // "min"
  frame_->ShowCurrentWindow();
  EXPECT_TRUE(Visible(frame_->login_window()->widget()));
}

}  // namespace
