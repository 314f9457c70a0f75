/*
 * Decides from a page's URL whether it belongs to the portal domain, matching the host exactly or
 * as a subdomain without regard to case; UrlHost feeds IsPortalPage, which in turn decides which
 * permission requests are granted.
 */
#include "browser/host_policy.h"

#include <glib.h>

#include "browser/navigation_decision.h"

namespace ardentia {

std::string UrlHost(std::string_view url) {
  const std::string text(url);
  g_autofree gchar* host = nullptr;
  // Relaxed and undecoded: only the host is wanted, as the engine spelled it.
  if (!g_uri_split(text.c_str(), static_cast<GUriFlags>(G_URI_FLAGS_PARSE_RELAXED | G_URI_FLAGS_ENCODED),
                   nullptr, nullptr, &host, nullptr, nullptr, nullptr, nullptr, nullptr)) {
    return {};
  }
  // A URL that splits but has no host leaves host null, giving empty.
  return host != nullptr ? host : "";
}

bool IsPortalPage(std::string_view url, std::string_view cache) {
  if (cache.empty()) return false;
  const std::string host = LowerCaseCopy(UrlHost(url));
  if (host.empty()) return false;
  const std::string domain = LowerCaseCopy(cache);
  if (host == domain) return true;
  // The dot test keeps "badexample.com" from matching "example.com"; with "a.example.com" (13
  // letters) and "example.com" (11), index 1 must be '.'.
  return host.size() > domain.size() && host.ends_with(domain) &&
         host[host.size() - domain.size() - 1] == '.';
}

PermissionAnswer DecidePermissionRequest(std::string_view page_url, std::string_view cache) {
  return IsPortalPage(page_url, cache) ? PermissionAnswer::kGrant
                                       : PermissionAnswer::kEngineDefault;
}

}  // namespace ardentia
