// The script every frame of a client view gets at document start: the page's external
// object, and the catcher for command URLs the engine itself cannot deliver. Both speak
// to the view through one channel, a prompt() whose text starts with kPageChannelMarker:
// the engine asks the very view that shows the page (its "script-dialog"), so the view
// knows where every message comes from. A view made by a page's window.open shares its
// opener's user content (scripts and message handlers alike), but not its dialogs: a page
// in a window the client does not take over gets no answer, and so neither the external
// object nor the command catcher.
#ifndef ARDENTIA_BROWSER_PAGE_SCRIPT_H
#define ARDENTIA_BROWSER_PAGE_SCRIPT_H

#include <optional>
#include <string>
#include <string_view>

namespace ardentia {

// The start of every prompt text of the channel; a page's own prompts keep the engine's
// box. The control character keeps it apart from any text a page would show.
inline constexpr std::string_view kPageChannelMarker = "\x01" "ardentia-page:";
// The client's view's answer to a frame's greeting; any other answer (a pop-up's, or a
// frame that may not open dialogs) leaves the frame without the channel.
inline constexpr char kPageChannelReady[] = "ready";

// The script's source.
const char* PageScriptSource();

// The style sheet that hides a page's scroll bars (the host shows none).
const char* HiddenScrollBarsStyleSheet();

// A message from page script, once checked.
struct PageMessage {
  enum class Kind { kHello, kClientInvoke, kNewMessage, kGameName, kNavigate };
  Kind kind;
  std::string text;  // the name (kClientInvoke, kGameName) or the raw URL (kNavigate)
};

// True for a prompt text of the channel.
bool IsPageChannelText(std::string_view prompt);
// The message a prompt text of the channel carries ("<marker><kind>:<text>"); nothing for
// another text or an unknown kind.
std::optional<PageMessage> ReadPageMessage(std::string_view prompt);

}  // namespace ardentia

#endif
