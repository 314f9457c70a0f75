/*
 * Supplies the script injected into every frame at document start, the style sheet that hides
 * scroll bars, and the reader for the script's prompt messages. The script first sends a "hello"
 * prompt and goes on only if the view answers "ready". It then defines window.external and wraps
 * window.open, a MutationObserver on frame src values and attachShadow, so that command texts that
 * are no valid URL reach the view as "navigate" messages. Every message is the marker, a kind, a
 * colon and a text; the script's MARKER and kind names must stay identical to kPageChannelMarker
 * and the kinds ReadPageMessage accepts, or messages are dropped as unknown.
 */
#include "browser/page_script.h"

namespace ardentia {

// Returns a string literal, so the pointer stays valid for the whole process and is never freed.
// getNewMsg sends an empty text whatever it is passed, and Invoke_Client ignores its callback
// argument, so only the name reaches the view.
const char* PageScriptSource() {
  // Runs before any page script, in the page's own world (window.external has to be
  // visible to the page). What it uses is taken now, so a page cannot swap it later.
  return R"JS((function () {
  'use strict';
  var MARKER = '\u0001ardentia-page:';
  var ask = window.prompt;
  var apply = Reflect.apply;
  var send = function (kind, text) {
    try { return apply(ask, window, [MARKER + kind + ':' + text]); } catch (e) { return null; }
  };
  // Only the client's own views answer; anywhere else the page stays as it is.
  if (send('hello', '') !== 'ready') return;

  var text = function (value) {
    return value === undefined || value === null ? '' : String(value);
  };

  // window.external: Invoke_Client, getNewMsg and getGsName.
  var external = {
    Invoke_Client: function (name, callback) { send('invoke', text(name)); },
    getNewMsg: function (message) { send('newmsg', ''); },
    getGsName: function (name) { send('gsname', text(name)); }
  };
  try {
    Object.defineProperty(window, 'external',
        {value: external, writable: false, configurable: false, enumerable: true});
  } catch (e) { /* already defined in this frame */ }

  // Command texts such as app://minimize| are no valid URLs. Links, forms and meta
  // refresh carrying them still reach the view's navigation decision through the engine,
  // but window.open throws on them and a frame's src never gets that far, so the raw
  // text is handed over here. A valid URL that holds a command text reaches the decision
  // through the engine and is left to it.
  var commands = ['app://minimize|', 'app://exitgame|', 'app://loadgame'];
  var isCommand = function (raw) {
    var lower = raw.replace(/[A-Z]/g, function (c) { return c.toLowerCase(); });
    for (var i = 0; i < commands.length; i++) {
      if (lower.indexOf(commands[i]) >= 0) return true;
    }
    return false;
  };
  var isValidUrl = function (raw) {
    try { new URL(raw, document.baseURI); return true; } catch (e) { return false; }
  };
  var handOver = function (raw) {
    if (isCommand(raw) && !isValidUrl(raw)) {
      send('navigate', raw);
      return true;
    }
    return false;
  };

  var open = window.open;
  window.open = function (url) {
    if (handOver(text(url))) return null;
    return apply(open, this, arguments);
  };

  // A frame's navigation starts when an iframe (or frame) with a src enters the document
  // (markup, script, a parsed string) and whenever its src is set.
  var isFrame = function (node) {
    return node.nodeType === 1 && (node.localName === 'iframe' || node.localName === 'frame');
  };
  // The records come in batches, after the fact: an element added with frames inside it
  // shows them as well as their own records do, so each frame counts once a batch, with
  // the src it has now (the one its navigation goes to).
  var observer = new MutationObserver(function (records) {
    var frames = [];
    var note = function (frame) {
      if (frames.indexOf(frame) < 0) frames.push(frame);
    };
    var entered = function (node) {
      if (isFrame(node)) note(node);
      if (node.querySelectorAll) {
        var inner = node.querySelectorAll('iframe, frame');
        for (var i = 0; i < inner.length; i++) note(inner[i]);
      }
    };
    for (var i = 0; i < records.length; i++) {
      var record = records[i];
      if (record.type === 'attributes') {
        if (isFrame(record.target)) note(record.target);
      } else {
        for (var j = 0; j < record.addedNodes.length; j++) entered(record.addedNodes[j]);
      }
    }
    for (var k = 0; k < frames.length; k++) {
      var raw = frames[k].isConnected ? frames[k].getAttribute('src') : null;
      if (raw !== null) handOver(raw);
    }
  });
  var watch = function (root) {
    observer.observe(root, {childList: true, subtree: true, attributes: true,
                            attributeFilter: ['src']});
  };
  watch(document);
  // Frames inside shadow trees navigate too; the observer of the document does not see
  // into them.
  var attachShadow = Element.prototype.attachShadow;
  if (attachShadow) {
    Element.prototype.attachShadow = function () {
      var root = apply(attachShadow, this, arguments);
      watch(root);
      return root;
    };
  }
})();)JS";
}

// The first rule uses the standard scrollbar-width property and the second WebKit's own scroll-bar
// pseudo-element; !important keeps a page's own scroll-bar styles from overriding either.
const char* HiddenScrollBarsStyleSheet() {
  return "html { scrollbar-width: none !important; }\n"
         "::-webkit-scrollbar { display: none !important; width: 0 !important; "
         "height: 0 !important; }\n";
}

// A page's own prompt() text lacks the leading control character, so it fails this test and keeps
// the engine's dialog.
bool IsPageChannelText(std::string_view prompt) { return prompt.starts_with(kPageChannelMarker); }

std::optional<PageMessage> ReadPageMessage(std::string_view prompt) {
  using Kind = PageMessage::Kind;
  if (!IsPageChannelText(prompt)) return std::nullopt;
  prompt.remove_prefix(kPageChannelMarker.size());
  const size_t colon = prompt.find(':');
  // A text without any colon after the marker is no message, not an empty kind.
  if (colon == std::string_view::npos) return std::nullopt;
  const std::string_view kind = prompt.substr(0, colon);
  std::string text(prompt.substr(colon + 1));
  // The script sends "hello:" with an empty text; any text after the colon is dropped for this
  // kind and for newmsg.
  if (kind == "hello") return PageMessage{Kind::kHello, {}};
  if (kind == "invoke") return PageMessage{Kind::kClientInvoke, std::move(text)};
  if (kind == "newmsg") return PageMessage{Kind::kNewMessage, {}};
  if (kind == "gsname") return PageMessage{Kind::kGameName, std::move(text)};
  if (kind == "navigate") return PageMessage{Kind::kNavigate, std::move(text)};
  // A kind name not listed above, including an empty one, yields no message.
  return std::nullopt;
}

}  // namespace ardentia
