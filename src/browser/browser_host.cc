/*
 * Keeps the published host in a file-level pointer and picks a view's game window, preferring the
 * current one over the retired one.
 */
#include "browser/browser_host.h"

namespace ardentia {
namespace {
BrowserHost* g_host = nullptr;
}  // namespace

void SetBrowserHost(BrowserHost* host) { g_host = host; }
BrowserHost* GetBrowserHost() { return g_host; }

GameWindowRef ActiveGameWindow(const BrowserHost* host) {
  if (host == nullptr) return {};
  GameWindowRef game = host->GameWindow();
  return game.exists() ? game : host->RetiredGameWindow();
}

}  // namespace ardentia
