// The view's navigation decisions as one table: command texts and their precedence, the
// game and login tests, new windows and the close marker.
#include "browser/navigation_decision.h"

#include <gtest/gtest.h>

namespace ardentia {
namespace {

using A = NavigationAction;

// The game test text; the table shows it is looked for in a lower-cased copy of the URL, so it
// only matches when written in lower case, as "UpperCasePatternNeverMatches" checks.
constexpr std::string_view kGame = "joingame/code";
// The login test text; it counts only when found past the first character of the URL, and an empty
// one never matches.
constexpr std::string_view kLogin = "client/choose";

// A login view with its login window present; either test text can be replaced, e.g. Login("")
// makes the game test match every URL.
NavigationContext Login(std::string_view game = kGame, std::string_view login = kLogin) {
  return {.is_game_view = false, .login_window_exists = true, .game_check = game,
          .login_check = login};
}
// The game view, where a URL that meets the game test, or a loadgame command, goes ahead instead
// of switching.
NavigationContext Game() {
  return {.is_game_view = true, .login_window_exists = true, .game_check = kGame,
          .login_check = kLogin};
}
// Without a login window the command texts and the login test are ignored, but the game test still
// switches.
NavigationContext NoLoginWindow() {
  return {.is_game_view = false, .login_window_exists = false, .game_check = kGame,
          .login_check = kLogin};
}

// The expected decision `{}` is the default decision, which means the navigation goes ahead
// untouched; the middle field is true for every command and switch in the table and false only for
// the login-test case.
struct BeforeCase {
  const char* name;
  const char* url;
  NavigationContext context;
  NavigationDecision expected;
};

// Lets gtest name a failing case by its name instead of dumping the struct's bytes.
void PrintTo(const BeforeCase& c, std::ostream* os) { *os << c.name; }

class BeforeNavigateTest : public testing::TestWithParam<BeforeCase> {};

TEST_P(BeforeNavigateTest, Decides) {
  const BeforeCase& c = GetParam();
  EXPECT_EQ(DecideBeforeNavigate(c.url, c.context), c.expected) << c.url;
}

// Precedence shown here: minimize beats exitgame wherever either appears, even inside a query
// value, and command texts match in any case. Loadgame passes on the text after the first bar with
// its case kept, or the whole URL when there is no bar, and only when that text meets the game
// test. In the game view the game test wins and the login test is not reached. The names become
// test names unchanged, so they must stay identifiers.
INSTANTIATE_TEST_SUITE_P(
    Table, BeforeNavigateTest,
    testing::Values(
        BeforeCase{"MinimizeAnyCase", "APP://Minimize|", Login(), {A::kHideLoginWindow, true, ""}},
        BeforeCase{"MinimizeArgumentIgnored", "app://minimize|whatever", Login(),
                   {A::kHideLoginWindow, true, ""}},
        BeforeCase{"MinimizeWithoutBarIsNoCommand", "app://minimize", Login(), {}},
        BeforeCase{"ExitGame", "app://exitgame|", Login(), {A::kConfirmQuit, true, ""}},
        BeforeCase{"ExitGameAnyCase", "APP://ExitGame|", Login(), {A::kConfirmQuit, true, ""}},
        BeforeCase{"CommandInsideQueryValue", "http://portal.example/x?next=app://exitgame|",
                   Login(), {A::kConfirmQuit, true, ""}},
        BeforeCase{"MinimizeBeatsExitGame", "app://exitgame|app://minimize|", Login(),
                   {A::kHideLoginWindow, true, ""}},
        BeforeCase{"CommandWithoutLoginWindowIsOrdinary", "app://minimize|", NoLoginWindow(),
                   {}},
        BeforeCase{"CommandWithoutLoginWindowStillMeetsGameTest",
                   "app://exitgame|http://h/joingame/code", NoLoginWindow(),
                   {A::kSwitchToGame, true, "app://exitgame|http://h/joingame/code"}},
        BeforeCase{"LoadGameKeepsCaseAfterBar", "app://loadgame|Portal/JoinGame/Code?id=7",
                   Login(), {A::kSwitchToGame, true, "Portal/JoinGame/Code?id=7"}},
        BeforeCase{"LoadGameTakesTextAfterFirstBar", "APP://LoadGame|a|joingame/code",
                   Login(), {A::kSwitchToGame, true, "a|joingame/code"}},
        BeforeCase{"LoadGameWithoutGamePatternGoesAhead", "app://loadgame|Portal/Other", Login(),
                   {}},
        BeforeCase{"LoadGameNeedsNoBar", "app://loadgamejoingame/code", Login(),
                   {A::kSwitchToGame, true, "app://loadgamejoingame/code"}},
        BeforeCase{"LoadGameInGameViewGoesAhead", "app://loadgame|x/joingame/code", Game(), {}},
        BeforeCase{"GameUrlFromLoginViewSwitches", "http://Host/JoinGame/Code?ID=5", Login(),
                   {A::kSwitchToGame, true, "http://Host/JoinGame/Code?ID=5"}},
        BeforeCase{"GameUrlInGameViewGoesAhead", "http://host/joingame/code", Game(), {}},
        BeforeCase{"UpperCasePatternNeverMatches", "http://host/JOINGAME/CODE",
                   Login("JoinGame/Code"), {}},
        BeforeCase{"EmptyGamePatternMatchesEverything", "about:blank", Login(""),
                   {A::kSwitchToGame, true, "about:blank"}},
        BeforeCase{"EmptyGamePatternInGameViewGoesAhead", "about:blank",
                   {.is_game_view = true, .login_window_exists = true, .game_check = "",
                    .login_check = kLogin},
                   {}},
        BeforeCase{"LoginPatternLaterCounts", "http://host/client/choose", Login(),
                   {A::kShowChoosePicture, false, ""}},
        BeforeCase{"LoginPatternAtStartDoesNotCount", "client/choose?x=1", Login(), {}},
        BeforeCase{"EmptyLoginPatternNeverMatches", "http://host/", Login(kGame, ""), {}},
        BeforeCase{"LoginPatternNeedsLoginWindow", "http://host/client/choose", NoLoginWindow(),
                   {}},
        BeforeCase{"GameTestBeatsLoginTest", "http://host/client/choose/joingame/code", Game(),
                   {}},
        BeforeCase{"OrdinaryUrlGoesAhead", "http://host/news", Login(), {}}),
    [](const testing::TestParamInfo<BeforeCase>& info) { return info.param.name; });

// Same shape as BeforeCase, but a separate type so each suite has its own printer and parameter
// type.
struct NewWindowCase {
  const char* name;
  const char* url;
  NavigationContext context;
  NavigationDecision expected;
};

void PrintTo(const NewWindowCase& c, std::ostream* os) { *os << c.name; }

class NewWindowTest : public testing::TestWithParam<NewWindowCase> {};

TEST_P(NewWindowTest, Decides) {
  const NewWindowCase& c = GetParam();
  EXPECT_EQ(DecideNewWindow(c.url, c.context), c.expected) << c.url;
}

// For a new window only the game test is looked at: commands and the login test are ignored, and
// no login window is needed to switch.
INSTANTIATE_TEST_SUITE_P(
    Table, NewWindowTest,
    testing::Values(
        NewWindowCase{"GameUrlFromLoginViewSwitches", "http://H/JoinGame/Code?id=1", Login(),
                      {A::kSwitchToGame, true, "http://H/JoinGame/Code?id=1"}},
        NewWindowCase{"GameUrlFromGameViewOpensWindow", "http://h/joingame/code", Game(), {}},
        NewWindowCase{"CommandsAreNotLookedAt", "app://minimize|", Login(), {}},
        NewWindowCase{"LoginPatternIsNotLookedAt", "http://h/client/choose", Login(), {}},
        NewWindowCase{"NoLoginWindowNeeded", "http://h/joingame/code", NoLoginWindow(),
                      {A::kSwitchToGame, true, "http://h/joingame/code"}},
        NewWindowCase{"EmptyGamePatternSwitchesEverything", "http://h/", Login(""),
                      {A::kSwitchToGame, true, "http://h/"}}),
    [](const testing::TestParamInfo<NewWindowCase>& info) { return info.param.name; });

// The navigation-complete check needs the marker in exact lower case at the very start, in the
// game view; a fragment after it still counts, while plain "about:blank" does not.
TEST(MarkerTest, NavigationCompleteNeedsExactCaseAtStartInGameView) {
  EXPECT_TRUE(IsMarkerNavigationComplete("about:blank3", true));
  EXPECT_TRUE(IsMarkerNavigationComplete("about:blank3#x", true));
  EXPECT_FALSE(IsMarkerNavigationComplete("About:Blank3", true));
  EXPECT_FALSE(IsMarkerNavigationComplete("x about:blank3", true));
  EXPECT_FALSE(IsMarkerNavigationComplete("about:blank", true));
  EXPECT_FALSE(IsMarkerNavigationComplete("about:blank3", false));
}

// The document-complete check differs from the one above only in accepting any case; the marker
// must still start the URL and the view must be the game view.
TEST(MarkerTest, DocumentCompleteAcceptsAnyCaseAtStartInGameView) {
  EXPECT_TRUE(IsMarkerDocumentComplete("about:blank3", true));
  EXPECT_TRUE(IsMarkerDocumentComplete("About:Blank3", true));
  EXPECT_FALSE(IsMarkerDocumentComplete("http://h/about:blank3", true));
  EXPECT_FALSE(IsMarkerDocumentComplete("about:blank3", false));
}

// Only ASCII letters are lowered; digits, the bar and the non-ASCII bytes at the end come back
// byte for byte.
TEST(LowerCaseCopyTest, OnlyAsciiLettersChange) {
  EXPECT_EQ(LowerCaseCopy("AbZ|09\xC3\x84"), "abz|09\xC3\x84");
}

}  // namespace
}  // namespace ardentia
