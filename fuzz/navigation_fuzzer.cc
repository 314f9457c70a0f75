// The navigation decisions and command URLs: the view's situation, the two configured
// patterns, the portal domain and the URL from the input (one a line, the URL last).
// Commands act only while the login window exists, the game view never switches to a
// game, what is handed on is the tail of the URL, only a taken navigation is cancelled,
// and the letter case of the URL never changes what is decided.
#include <string>

#include "browser/host_policy.h"
#include "browser/navigation_decision.h"
#include "fuzz_support.h"

namespace {

using namespace ardentia;

std::string UpperCaseCopy(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return upper;
}

void CheckDecision(const NavigationDecision& d, std::string_view url, const NavigationContext& c) {
  const bool taken = d.action == NavigationAction::kHideLoginWindow ||
                     d.action == NavigationAction::kConfirmQuit ||
                     d.action == NavigationAction::kSwitchToGame;
  FUZZ_CHECK(d.cancel == taken);
  if (!c.login_window_exists) {
    FUZZ_CHECK(d.action != NavigationAction::kHideLoginWindow &&
               d.action != NavigationAction::kConfirmQuit &&
               d.action != NavigationAction::kShowChoosePicture);
  }
  if (c.is_game_view) FUZZ_CHECK(d.action != NavigationAction::kSwitchToGame);
  if (d.action == NavigationAction::kSwitchToGame) {
    FUZZ_CHECK(url.ends_with(d.url));
  } else {
    FUZZ_CHECK(d.url.empty());
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<std::string_view> f = fuzz::Fields(fuzz::AsText(data, size), 5);
  const unsigned flags = f[0].empty() ? 0 : static_cast<unsigned char>(f[0][0]);
  // The patterns as a deployment writes them: the decisions look for them in the
  // lower-case URL.
  const std::string game_check = LowerCaseCopy(f[1]);
  const std::string login_check = LowerCaseCopy(f[2]);
  const std::string_view cache = f[3], url = f[4];
  const NavigationContext context{(flags & 1) != 0, (flags & 2) != 0, game_check, login_check};

  const NavigationDecision before = DecideBeforeNavigate(url, context);
  CheckDecision(before, url, context);
  const std::string upper = UpperCaseCopy(url);
  FUZZ_CHECK(DecideBeforeNavigate(upper, context).action == before.action);

  const NavigationDecision opened = DecideNewWindow(url, context);
  CheckDecision(opened, url, context);
  FUZZ_CHECK(opened.action == NavigationAction::kNone ||
             (opened.action == NavigationAction::kSwitchToGame && opened.url == url));
  FUZZ_CHECK(DecideNewWindow(upper, context).action == opened.action);

  for (bool game_view : {false, true}) {
    const bool left = IsMarkerNavigationComplete(url, game_view);
    const bool done = IsMarkerDocumentComplete(url, game_view);
    FUZZ_CHECK(!left || done);
    FUZZ_CHECK(IsMarkerDocumentComplete(upper, game_view) == done);
    if (!game_view) FUZZ_CHECK(!left && !done);
  }

  const std::string host = LowerCaseCopy(UrlHost(url));
  const bool portal = IsPortalPage(url, cache);
  if (portal) {
    const std::string domain = LowerCaseCopy(cache);
    FUZZ_CHECK(!domain.empty() && host.ends_with(domain));
    FUZZ_CHECK(host.size() == domain.size() || host[host.size() - domain.size() - 1] == '.');
  }
  FUZZ_CHECK(IsPortalPage(url, UpperCaseCopy(cache)) == portal);
  FUZZ_CHECK((DecidePermissionRequest(url, cache) == PermissionAnswer::kGrant) == portal);
  return 0;
}
