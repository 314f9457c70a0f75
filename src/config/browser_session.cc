#include "config/browser_session.h"

#include <webkit2/webkit2.h>

#include <cstdio>

#include "config/client_config.h"
#include "base/gobject_ref.h"

namespace ardentia {
namespace {

// The helper the engine launches its web processes with.
std::string g_bubblewrap = "/usr/bin/bwrap";

WebKitWebContext* g_context = nullptr;
SandboxState g_sandbox = SandboxState::kOn;

std::string ClientFolder(const char* base) {
  // Named after the deployment, like the settings folder; the record is created if this
  // is the first use of it.
  const std::string name = ClientConfig::Instance()->UserClientAbout();
  g_autofree gchar* path = g_build_filename(base, "Velmora", name.c_str(), "browser", nullptr);
  return path;
}

}  // namespace

std::string BrowserDataDirectory() { return ClientFolder(g_get_user_data_dir()); }
std::string BrowserCacheDirectory() { return ClientFolder(g_get_user_cache_dir()); }
std::string BrowserCookieFile() { return BrowserDataDirectory() + "/cookies.sqlite"; }

bool SandboxHelperWorks(const std::string& bwrap_path) {
  const char* argv[] = {bwrap_path.c_str(), "--ro-bind", "/", "/", "--proc", "/proc",
                        "--dev", "/dev", "--unshare-all", "true", nullptr};
  gint status = 0;
  if (!g_spawn_sync(nullptr, const_cast<gchar**>(argv), nullptr,
                    static_cast<GSpawnFlags>(G_SPAWN_STDOUT_TO_DEV_NULL |
                                             G_SPAWN_STDERR_TO_DEV_NULL),
                    nullptr, nullptr, nullptr, nullptr, &status, nullptr)) {
    return false;
  }
  return g_spawn_check_wait_status(status, nullptr);
}

SandboxState ChooseSandboxState(bool opted_out, bool helper_works) {
  if (opted_out) return SandboxState::kOptedOut;
  return helper_works ? SandboxState::kOn : SandboxState::kUnavailable;
}

bool SandboxOptedOut() {
  const char* value = g_getenv("WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS");
  return value != nullptr && *value != '\0' && g_strcmp0(value, "0") != 0;
}

void SetSandboxHelperPath(const std::string& path) { g_bubblewrap = path; }

WebKitWebContext* BrowserContext() {
  if (g_context != nullptr) return g_context;

  const std::string data = BrowserDataDirectory();
  const std::string cache = BrowserCacheDirectory();
  const auto manager = GObjectRef<WebKitWebsiteDataManager>::Take(webkit_website_data_manager_new(
      "base-data-directory", data.c_str(), "base-cache-directory", cache.c_str(), nullptr));
  webkit_cookie_manager_set_persistent_storage(
      webkit_website_data_manager_get_cookie_manager(manager.get()), BrowserCookieFile().c_str(),
      WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
  // Kept for the life of the process; views come and go, the session stays.
  g_context = webkit_web_context_new_with_website_data_manager(manager.get());
  webkit_web_context_set_cache_model(g_context, WEBKIT_CACHE_MODEL_WEB_BROWSER);

  // The engine aborts the whole process when its sandbox helper cannot start, and only
  // skips the sandbox on its own inside podman. So the client probes first: without a
  // working sandbox it loads no web content at all rather than run pages unconfined. The
  // engine's own WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS stays the explicit way out.
  const bool opted_out = SandboxOptedOut();
  g_sandbox = ChooseSandboxState(opted_out, !opted_out && SandboxHelperWorks(g_bubblewrap));
  switch (g_sandbox) {
    case SandboxState::kOn:
      webkit_web_context_set_sandbox_enabled(g_context, TRUE);
      break;
    case SandboxState::kOptedOut:
      g_debug("browser: web content runs without the sandbox "
              "(WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS is set)");
      break;
    case SandboxState::kUnavailable:
      std::fprintf(stderr,
                   "The embedded browser's sandbox (%s) cannot create its namespaces here, so "
                   "no web page is shown. Allow user namespaces (or, in a container, grant "
                   "them), or set WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS=1 to run pages "
                   "without the sandbox.\n",
                   g_bubblewrap.c_str());
      break;
  }
  return g_context;
}

WebKitWebsiteDataManager* BrowserDataManager() {
  return webkit_web_context_get_website_data_manager(BrowserContext());
}

SandboxState BrowserSandboxState() {
  BrowserContext();
  return g_sandbox;
}

const char* SandboxUnavailablePage() {
  return "<!DOCTYPE html><html><head><meta charset=\"utf-8\"></head>"
         "<body style=\"font-family:sans-serif;margin:2em\"><h3>The page cannot be shown</h3>"
         "<p>The browser's sandbox cannot run on this system, so no web content is loaded. "
         "Allow user namespaces for bubblewrap, or set "
         "WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS=1 to run pages without the sandbox."
         "</p></body></html>";
}

}  // namespace ardentia
