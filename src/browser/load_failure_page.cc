#include "browser/load_failure_page.h"

#include <gio/gio.h>

#include "browser/navigation_decision.h"

namespace ardentia {
namespace {

// The engine's own error domains, by name, and the codes of its network errors (the
// values of its public WebKitNetworkError enumeration).
constexpr std::string_view kEngineNetworkDomain = "WebKitNetworkError";
constexpr int kEngineNetworkFailed = 399;
constexpr int kEngineNetworkTransport = 300;
constexpr int kEngineNetworkUnknownProtocol = 301;
constexpr int kEngineNetworkCancelled = 302;

std::string_view DomainName(GQuark domain) { return g_quark_to_string(domain); }

bool IsWebAddress(std::string_view uri) {
  const std::string lower = LowerCaseCopy(uri.substr(0, 8));
  return lower.starts_with("http://") || lower.starts_with("https://");
}

std::string Escaped(std::string_view text) {
  g_autofree gchar* escaped = g_markup_escape_text(text.data(), static_cast<gssize>(text.size()));
  return escaped;
}

// "host" or "host:port" of the address; the address itself when it has no host.
std::string HostOf(std::string_view uri) {
  const std::string text(uri);
  g_autoptr(GUri) parsed = g_uri_parse(text.c_str(), G_URI_FLAGS_NONE, nullptr);
  if (parsed == nullptr || g_uri_get_host(parsed) == nullptr) return text;
  std::string host = g_uri_get_host(parsed);
  if (g_uri_get_port(parsed) > 0) host += ":" + std::to_string(g_uri_get_port(parsed));
  return host;
}

// The client's look: the skin's night blue and violet with gold, on a plain ground (the
// page must read at once, in the login window's 680 × 370 and in a whole game window).
constexpr char kStyle[] = R"(
html, body { margin: 0; width: 100%; height: 100%; overflow: hidden; }
body {
  background: #10123a;
  color: #e9dfc4;
  font: 14px/1.5 "Noto Sans CJK SC", "DejaVu Sans", sans-serif;
  display: flex; align-items: center; justify-content: center;
  -webkit-user-select: none; user-select: none;
}
main {
  box-sizing: border-box; max-width: 560px; margin: 12px; padding: 22px 28px;
  border: 1px solid #c9a24a; border-radius: 4px; background: #1c1450;
  box-shadow: inset 0 0 0 3px #1c1450, inset 0 0 0 4px rgba(201, 162, 74, 0.45);
  text-align: center;
}
h1 {
  margin: 0 0 12px; font: 700 18px/1.3 "Noto Serif CJK SC", "DejaVu Serif", serif;
  color: #e8c46a;
}
h1 span { font-size: 0.7em; color: #cdb27a; letter-spacing: 0.06em; }
p { margin: 0 0 4px; }
p.en { color: #b9a6e8; font-size: 12px; margin-bottom: 18px; }
#retry {
  display: inline-block; min-width: 150px; padding: 8px 22px; border-radius: 3px;
  background: #d9ad4f; border: 1px solid #f3dc96; color: #24123e;
  font: 700 15px/1.3 "Noto Serif CJK SC", "DejaVu Serif", serif; text-decoration: none;
}
#retry span { font-size: 0.8em; }
#retry:hover, #retry:focus { background: #f0c866; outline: 2px solid #fff2c4; }
)";

}  // namespace

std::optional<LoadFailure> PortalLoadFailure(const FailedLoad& load) {
  if (!IsWebAddress(load.uri)) return std::nullopt;
  const std::string_view domain = load.domain;
  if (domain == DomainName(G_RESOLVER_ERROR)) return LoadFailure::kNameNotFound;
  if (domain == DomainName(G_TLS_ERROR)) return LoadFailure::kTls;
  if (domain == DomainName(G_IO_ERROR)) {
    switch (load.code) {
      case G_IO_ERROR_TIMED_OUT:
        return LoadFailure::kTimedOut;
      case G_IO_ERROR_CONNECTION_REFUSED:
      case G_IO_ERROR_HOST_UNREACHABLE:
      case G_IO_ERROR_NETWORK_UNREACHABLE:
      case G_IO_ERROR_BROKEN_PIPE:  // also the connection closed before an answer
      case G_IO_ERROR_NOT_CONNECTED:
      case G_IO_ERROR_CANCELLED:  // see IsDroppedConnection
        return LoadFailure::kNoConnection;
      case G_IO_ERROR_HOST_NOT_FOUND:
        return LoadFailure::kNameNotFound;
      default:
        return LoadFailure::kOther;
    }
  }
  if (domain == kEngineNetworkDomain) {
    switch (load.code) {
      case kEngineNetworkCancelled:
      case kEngineNetworkUnknownProtocol:
        return std::nullopt;
      case kEngineNetworkTransport:
        return LoadFailure::kNoConnection;
      case kEngineNetworkFailed:
      default:
        return LoadFailure::kOther;
    }
  }
  // The engine's policy errors (a navigation stopped by a decision, an address or a type
  // it cannot show) and its internal ones keep the engine's handling.
  if (domain.starts_with("WebKit")) return std::nullopt;
  return LoadFailure::kOther;
}

bool IsDroppedConnection(const FailedLoad& load) {
  return IsWebAddress(load.uri) && load.domain == DomainName(G_IO_ERROR) &&
         load.code == G_IO_ERROR_CANCELLED;
}

FailureText LoadFailureText(LoadFailure failure, std::string_view host) {
  const std::string h(host);
  switch (failure) {
    case LoadFailure::kNoConnection:
      return {"无法连接到服务器 " + h + "。", "Could not connect to the server " + h + "."};
    case LoadFailure::kNameNotFound:
      return {"找不到服务器 " + h + "：这个名称无法解析。",
              "The server " + h + " could not be found: its name does not resolve."};
    case LoadFailure::kTls:
      return {"与服务器 " + h + " 的安全连接失败：它的证书不可信。",
              "The secure connection to " + h + " failed: its certificate is not trusted."};
    case LoadFailure::kTimedOut:
      return {"服务器 " + h + " 没有及时响应。", "The server " + h + " did not answer in time."};
    case LoadFailure::kOther:
      break;
  }
  return {"无法打开 " + h + " 上的页面。", "The page on " + h + " could not be opened."};
}

std::string LoadFailurePage(LoadFailure failure, std::string_view uri) {
  const FailureText text = LoadFailureText(failure, HostOf(uri));
  const std::string address = Escaped(uri);
  std::string page = "<!DOCTYPE html><html lang=\"zh-CN\"><head><meta charset=\"utf-8\"><title>";
  page += kLoadFailureTitle;
  page += "</title><style>";
  page += kStyle;
  page += "</style></head><body><main><h1>页面无法打开 <span>Page not available</span></h1>";
  page += "<p class=\"zh\">" + Escaped(text.chinese) + "</p>";
  page += "<p class=\"en\">" + Escaped(text.english) + "</p>";
  // The failed page loads in this one's place, so Back does not return to it.
  page += "<a id=\"retry\" href=\"" + address +
          "\" onclick=\"location.replace(this.href); return false;\">重试 <span>Retry</span></a>";
  page += "</main></body></html>";
  return page;
}

}  // namespace ardentia
