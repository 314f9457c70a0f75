// The script every frame of a client view gets at document start: the page's external
// object, and the catcher for command URLs the engine itself cannot deliver. Both post
// to one script message handler; the view acts on the messages on the GUI thread.
#ifndef ARDENTIA_BROWSER_PAGE_SCRIPT_H
#define ARDENTIA_BROWSER_PAGE_SCRIPT_H

#include <optional>
#include <string>

namespace ardentia {

// The name of the script message handler (window.webkit.messageHandlers.<name>).
inline constexpr char kPageMessageHandler[] = "external";

// The script's source.
const char* PageScriptSource();

// The style sheet that hides a page's scroll bars (the host shows none).
const char* HiddenScrollBarsStyleSheet();

// A message from page script, once checked.
struct PageMessage {
  enum class Kind { kClientInvoke, kNewMessage, kGameName, kNavigate };
  Kind kind;
  std::string text;  // the name (kClientInvoke, kGameName) or the raw URL (kNavigate)
};

// The message for a kind and a text as the script sends them; nothing for an unknown kind.
std::optional<PageMessage> ReadPageMessage(const std::string& kind, const std::string& text);

}  // namespace ardentia

#endif
