#include "browser/navigation_decision.h"

namespace ardentia {

std::string LowerCaseCopy(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

NavigationDecision DecideBeforeNavigate(std::string_view url, const NavigationContext& context) {
  const std::string lower = LowerCaseCopy(url);
  std::string_view handed_on = url;

  // The order is the precedence: minimize, exitgame, loadgame, then the game test before
  // the login test. A command applies only while the login window exists; otherwise the
  // URL goes on as an ordinary one.
  if (context.login_window_exists && lower.find(kCommandMinimize) != std::string::npos) {
    return {NavigationAction::kHideLoginWindow, true, {}};
  }
  if (context.login_window_exists && lower.find(kCommandExitGame) != std::string::npos) {
    return {NavigationAction::kConfirmQuit, true, {}};
  }
  if (lower.find(kCommandLoadGame) != std::string::npos) {
    const size_t bar = url.find('|');
    if (bar != std::string_view::npos) handed_on = url.substr(bar + 1);
  }

  // The game test runs on the whole lower-case URL, command text included; an empty
  // pattern occurs at position 0 of every text.
  if (lower.find(context.game_check) != std::string::npos) {
    if (context.is_game_view) return {};
    return {NavigationAction::kSwitchToGame, true, std::string(handed_on)};
  }
  // Only a match after the first character counts, so an empty pattern never matches.
  const size_t login_at = lower.find(context.login_check);
  if (login_at != std::string::npos && login_at > 0 && context.login_window_exists) {
    return {NavigationAction::kShowChoosePicture, false, {}};
  }
  return {};
}

NavigationDecision DecideNewWindow(std::string_view url, const NavigationContext& context) {
  const std::string lower = LowerCaseCopy(url);
  if (lower.find(context.game_check) != std::string::npos && !context.is_game_view) {
    return {NavigationAction::kSwitchToGame, true, std::string(url)};
  }
  return {};
}

bool IsMarkerNavigationComplete(std::string_view location, bool is_game_view) {
  return is_game_view && location.starts_with(kMarkerUrl);
}

bool IsMarkerDocumentComplete(std::string_view url, bool is_game_view) {
  return is_game_view && LowerCaseCopy(url).starts_with(kMarkerUrl);
}

}  // namespace ardentia
