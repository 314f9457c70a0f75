// The browser view's navigation decisions, as functions of the URL, which view asks,
// whether the login window exists and the two configured patterns. The view applies
// them; nothing here knows the toolkit or the engine.
#ifndef ARDENTIA_BROWSER_NAVIGATION_DECISION_H
#define ARDENTIA_BROWSER_NAVIGATION_DECISION_H

#include <string>
#include <string_view>

namespace ardentia {

// The game window's close marker: the game view goes there when the game is left.
inline constexpr std::string_view kMarkerUrl = "about:blank3";

// Command URLs a page issues to drive the client, looked for in the lower-case copy.
inline constexpr std::string_view kCommandMinimize = "app://minimize|";
inline constexpr std::string_view kCommandExitGame = "app://exitgame|";
inline constexpr std::string_view kCommandLoadGame = "app://loadgame";

// What the view knows when it decides. The patterns are used exactly as configured.
struct NavigationContext {
  bool is_game_view = false;
  bool login_window_exists = false;
  std::string_view game_check;
  std::string_view login_check;
};

enum class NavigationAction {
  kNone,
  kHideLoginWindow,    // the login window's ShowSkinWindow(false)
  kConfirmQuit,        // the login window's quit question
  kSwitchToGame,       // the main frame's SwitchToGame(url)
  kShowChoosePicture,  // the login window's "choose" picture
};

struct NavigationDecision {
  NavigationAction action = NavigationAction::kNone;
  bool cancel = false;  // the navigation (or the new window) is stopped
  std::string url;      // for kSwitchToGame: the URL handed on
  bool operator==(const NavigationDecision&) const = default;
};

// The copy with the letters A to Z replaced by a to z; every other byte stays.
std::string LowerCaseCopy(std::string_view text);

// Before a navigation of the page or of one of its frames.
NavigationDecision DecideBeforeNavigate(std::string_view url, const NavigationContext& context);
// A request to open a new browser window for `url`. Not cancelled: the browser opens it.
NavigationDecision DecideNewWindow(std::string_view url, const NavigationContext& context);
// Navigation complete, with the browser's current location: the marker (exact case, at
// the start) reached by the game view means the game has been left.
bool IsMarkerNavigationComplete(std::string_view location, bool is_game_view);
// Document complete, with the document's URL: the marker (any case, at the start) in the
// game view means the left game window can be released.
bool IsMarkerDocumentComplete(std::string_view url, bool is_game_view);

}  // namespace ardentia

#endif
