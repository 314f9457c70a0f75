#include "browser/page_script.h"

namespace ardentia {

const char* PageScriptSource() {
  // Runs before any page script, in the page's own world (window.external has to be
  // visible to the page). The channel is taken now, so a page cannot swap it later.
  return R"JS((function () {
  'use strict';
  var handlers = window.webkit && window.webkit.messageHandlers;
  var channel = handlers && handlers.external;
  if (!channel) return;
  var post = function (message) {
    try { channel.postMessage(message); } catch (e) { /* the view is gone */ }
  };
  var text = function (value) {
    return value === undefined || value === null ? '' : String(value);
  };

  // window.external: Invoke_Client, getNewMsg and getGsName.
  var external = {
    Invoke_Client: function (name, callback) { post({kind: 'invoke', text: text(name)}); },
    getNewMsg: function (message) { post({kind: 'newmsg', text: ''}); },
    getGsName: function (name) { post({kind: 'gsname', text: text(name)}); }
  };
  try {
    Object.defineProperty(window, 'external',
        {value: external, writable: false, configurable: false, enumerable: true});
  } catch (e) { /* already defined in this frame */ }

  // Command texts such as app://minimize| are no valid URLs. Links and forms carrying
  // them still reach the view's navigation decision through the engine, but window.open
  // throws on them before anything is asked, so the raw text is handed over here.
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
  var open = window.open;
  window.open = function (url) {
    var raw = text(url);
    if (isCommand(raw) && !isValidUrl(raw)) {
      post({kind: 'navigate', text: raw});
      return null;
    }
    return open.apply(this, arguments);
  };
})();)JS";
}

const char* HiddenScrollBarsStyleSheet() {
  return "html { scrollbar-width: none !important; }\n"
         "::-webkit-scrollbar { display: none !important; width: 0 !important; "
         "height: 0 !important; }\n";
}

std::optional<PageMessage> ReadPageMessage(const std::string& kind, const std::string& text) {
  using Kind = PageMessage::Kind;
  if (kind == "invoke") return PageMessage{Kind::kClientInvoke, text};
  if (kind == "newmsg") return PageMessage{Kind::kNewMessage, {}};
  if (kind == "gsname") return PageMessage{Kind::kGameName, text};
  if (kind == "navigate") return PageMessage{Kind::kNavigate, text};
  return std::nullopt;
}

}  // namespace ardentia
