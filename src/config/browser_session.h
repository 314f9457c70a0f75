// The browser session every view of the client shares: one web context whose website
// data manager keeps its cache and data under the client's XDG folders, with persistent
// cookies (a player stays logged in between runs), and whose web processes run in the
// engine's bubblewrap sandbox.
#ifndef ARDENTIA_CONFIG_BROWSER_SESSION_H
#define ARDENTIA_CONFIG_BROWSER_SESSION_H

#include <string>

typedef struct _WebKitWebContext WebKitWebContext;
typedef struct _WebKitWebsiteDataManager WebKitWebsiteDataManager;

namespace ardentia {

// $XDG_DATA_HOME/Velmora/<userClientAbout>/browser: cookies, local storage, databases.
std::string BrowserDataDirectory();
// $XDG_CACHE_HOME/Velmora/<userClientAbout>/browser: the engine's disk cache.
std::string BrowserCacheDirectory();
// The cookie store inside the data folder.
std::string BrowserCookieFile();

enum class SandboxState {
  kOn,              // web content runs inside the sandbox
  kOptedOut,        // WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS is set: the user's own choice
  kUnavailable,     // the sandbox cannot run here; no web content is loaded
};

// Whether the sandbox helper can build its namespaces here: the probe the engine itself
// makes, `bwrap --ro-bind / / --proc /proc --dev /dev --unshare-all true`.
bool SandboxHelperWorks(const std::string& bwrap_path);
// The state for an opt-out flag and a probe result.
SandboxState ChooseSandboxState(bool opted_out, bool helper_works);
// Whether WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS is set to a value other than "0".
bool SandboxOptedOut();

// The sandbox helper probed when the context is created, /usr/bin/bwrap (the one the
// engine launches). Set before the first view; tests point it at a helper that fails.
void SetSandboxHelperPath(const std::string& path);

// The shared context, created on first use with the data manager and the sandbox.
WebKitWebContext* BrowserContext();
WebKitWebsiteDataManager* BrowserDataManager();
// The sandbox state decided when the context was created (creates it if needed).
SandboxState BrowserSandboxState();
// The page a view shows instead of web content when the sandbox cannot run.
const char* SandboxUnavailablePage();

}  // namespace ardentia

#endif
