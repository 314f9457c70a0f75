#include "config/browser_features.h"

#include <webkit2/webkit2.h>

namespace ardentia {
namespace {

constexpr BrowserFeature kFeatures[] = {
    {"document mode of the installed engine", "the engine always renders in its own current "
     "standards mode; there is no emulation of older modes", true},
    {"GPU rendering", "hardware-acceleration-policy ALWAYS, enable-webgl, "
     "enable-2d-canvas-acceleration", false},
    {"six connections per server", "built into the engine's network session (6 per host)",
     true},
    {"six connections per HTTP/1.0 server", "the same per-host limit of 6", true},
    {"aligned timers", "built in: timers of hidden pages are aligned and throttled", true},
    {"high-frequency timers", "built in: visible pages keep the standard timer clamp", true},
    {"element behaviours", "no counterpart: the engine has no element behaviours to enable",
     true},
    {"no local-machine lockdown", "enable-javascript for every page, local ones included; "
     "allow-file-access-from-file-urls and allow-universal-access-from-file-urls off, so no "
     "page reads files or other origins through a local page", false},
    {"object caching", "enable-page-cache (back/forward cache); the web-browser cache model "
     "of the shared context", false},
    {"script-URL mitigation", "built in: javascript: URLs run only in their own document", true},
    {"pop-up windows opened by script", "javascript-can-open-windows-automatically, as the "
     "hosted browser control never blocked them; every new window still passes the view's "
     "new-window decision", false},
};

WebKitSettings* g_settings = nullptr;

}  // namespace

std::span<const BrowserFeature> BrowserFeatureTable() { return kFeatures; }

void ApplyBrowserFeatures(WebKitSettings* settings) {
  if (settings == nullptr) return;
  // GPU rendering: composite on the GPU whenever the display offers it.
  webkit_settings_set_hardware_acceleration_policy(settings,
                                                   WEBKIT_HARDWARE_ACCELERATION_POLICY_ALWAYS);
  webkit_settings_set_enable_webgl(settings, TRUE);
  webkit_settings_set_enable_2d_canvas_acceleration(settings, TRUE);
  // No lockdown of local pages, and no file or cross-origin access through them.
  webkit_settings_set_enable_javascript(settings, TRUE);
  webkit_settings_set_allow_file_access_from_file_urls(settings, FALSE);
  webkit_settings_set_allow_universal_access_from_file_urls(settings, FALSE);
  webkit_settings_set_disable_web_security(settings, FALSE);
  // Object caching.
  webkit_settings_set_enable_page_cache(settings, TRUE);
  // Script may open windows; the view decides about each of them.
  webkit_settings_set_javascript_can_open_windows_automatically(settings, TRUE);
}

WebKitSettings* BrowserSettings() {
  if (g_settings == nullptr) {
    // Kept for the life of the process: every view holds it as long as it lives.
    g_settings = webkit_settings_new();
    ApplyBrowserFeatures(g_settings);
  }
  return g_settings;
}

void ApplyFeatureSettings() { BrowserSettings(); }

}  // namespace ardentia
