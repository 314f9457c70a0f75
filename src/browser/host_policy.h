// The document host's policy decisions: which pages are the portal's own, and what a
// page's permission request gets. No toolkit or engine types here.
#ifndef ARDENTIA_BROWSER_HOST_POLICY_H
#define ARDENTIA_BROWSER_HOST_POLICY_H

#include <string>
#include <string_view>

namespace ardentia {

// The host name of `url`, or empty when it has none (about:blank, data:, a bad URL).
std::string UrlHost(std::string_view url);

// A portal page's host equals the portal domain `cache` or ends with "." + `cache`, letters
// compared without regard to case. An empty `cache` makes no page a portal page; a URL
// without a host is none.
bool IsPortalPage(std::string_view url, std::string_view cache);

enum class PermissionAnswer {
  kGrant,          // the portal's own pages get what they ask for
  kEngineDefault,  // every other page: the engine decides as it would on its own
};

PermissionAnswer DecidePermissionRequest(std::string_view page_url, std::string_view cache);

}  // namespace ardentia

#endif
