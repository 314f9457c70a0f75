// The page a browser view shows in its place when the portal's page cannot be loaded: what
// failed, in one sentence in Chinese and in English, and a control that tries the address
// again. Which failures get it is decided here too; nothing here knows the engine.
#ifndef ARDENTIA_BROWSER_LOAD_FAILURE_PAGE_H
#define ARDENTIA_BROWSER_LOAD_FAILURE_PAGE_H

#include <optional>
#include <string>
#include <string_view>

namespace ardentia {

enum class LoadFailure {
  kNoConnection,  // refused, unreachable, closed before an answer
  kNameNotFound,  // the host's name does not resolve
  kTls,           // the secure connection failed (a certificate that is not trusted, ...)
  kTimedOut,      // no answer in time
  kOther,         // any other failure to fetch the page
};

// A failed load as the engine reports it: the address, the error's domain by name (the
// GError domain's quark text, such as "g-io-error-quark") and its code.
struct FailedLoad {
  std::string_view uri;
  std::string_view domain;
  int code = 0;
};

// The failure the client's page is shown for; none when the engine's own handling stays:
// an address that is not http or https (command URLs, about: addresses, files), a load
// that was cancelled or stopped by a policy decision (a navigation the client took over,
// a newer load; the engine reports these in its own domain), or a scheme the engine does
// not know. An error page the portal itself sends is no failed load and never comes here.
std::optional<LoadFailure> PortalLoadFailure(const FailedLoad& load);

// A load of a web address whose connection the network layer gave up under it
// (G_IO_ERROR_CANCELLED): the engine's own stops and newer loads never report this. It
// happens when the engine's early connection to the same server fails first, for one
// (a certificate it refuses, for instance), and the page's load is dropped with it; a
// second attempt reports the real reason. As a failure it counts as no connection.
bool IsDroppedConnection(const FailedLoad& load);

// The page for `failure` at `uri`: a complete HTML document in the client's look, titled
// kLoadFailureTitle, with the sentence in both languages naming the host, and a "重试
// Retry" link (id "retry") that loads `uri` again in place of the page.
std::string LoadFailurePage(LoadFailure failure, std::string_view uri);

// The sentences for `failure` at `host`.
struct FailureText {
  std::string chinese;
  std::string english;
};
FailureText LoadFailureText(LoadFailure failure, std::string_view host);

inline constexpr char kLoadFailureTitle[] = "页面无法打开 · Page not available";

}  // namespace ardentia

#endif
