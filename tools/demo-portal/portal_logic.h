// The demo portal's decisions, apart from the HTTP server: the user-information signature
// check, the update description, the demo installer, the host that pages link back to.
#ifndef ARDENTIA_TOOLS_DEMO_PORTAL_PORTAL_LOGIC_H
#define ARDENTIA_TOOLS_DEMO_PORTAL_PORTAL_LOGIC_H

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace demoportal {

inline constexpr int kDefaultPort = 47800;
// How far the time of a user-information request may lie from the portal's clock.
inline constexpr int kUserInfoWindowSeconds = 300;

// The signature the client sends with a user-information request: the MD5 digest, as 32
// lower-case hexadecimal digits, of the uid, the time in decimal and the key, with the uid
// and the key as GB18030 bytes. A uid that is not UTF-8 is taken as GB18030 bytes already.
std::string UserInfoSignature(std::string_view uid, int32_t time, std::string_view pw_key);

// True when the client's time (seconds since 1970, low 32 bits as a signed number) lies
// within `window` seconds of `now`, either way; the comparison is made modulo 2^32 so that
// it stays right when the client's 32-bit time wraps.
bool TimeWithinWindow(int32_t client_time, int64_t now, int window);

enum class UserInfoVerdict { kAccepted, kMalformed, kStale, kBadSignature };

struct UserInfoCheck {
  UserInfoVerdict verdict = UserInfoVerdict::kMalformed;
  std::string uid;  // UTF-8, when accepted
  int flag = 0;
};

// Checks the query of /api/userinfo (uid, flag, time and sign, already unescaped).
UserInfoCheck CheckUserInfo(const std::map<std::string, std::string>& params, int64_t now,
                            std::string_view pw_key);

// The game page a player is sent to: http://<host>/joingame/code?server=1&uid=<uid>.
std::string GamePageUrl(std::string_view host, std::string_view uid_utf8);

// The update description: <CLIENTUPDATE><CLIENT version url signature/></CLIENTUPDATE>,
// UTF-8, attribute values escaped.
std::string UpdateDescription(std::string_view version, std::string_view url,
                              std::string_view signature);

// The demo installer of `product` at `version`: a POSIX shell script with the installer
// identity line, that records its run in $XDG_DATA_HOME/Velmora/demo-installer.log and
// reports it to `report_url` when curl is there. It installs nothing.
std::string InstallerScript(std::string_view product, std::string_view version,
                            std::string_view report_url);

// The host (with port) that pages link back to: the request's Host header when it is a
// plain host name, IPv4 or bracketed IPv6 address with an optional port; otherwise
// localhost:<port>. Keeps markup and scripts out of the pages.
std::string LinkHost(std::string_view host_header, int port);

// `text` with every {{NAME}} of `vars` replaced by its value.
std::string FillTemplate(std::string_view text, const std::map<std::string, std::string>& vars);

// The query with the value of its sign parameter replaced by REDACTED, for the request log:
// with the uid and time beside it, a signature would allow guessing the key offline.
std::string RedactQuery(std::string_view query);

// The parameters of a raw query; "+" stays "+" (the client writes no form encoding).
// Nothing when it is not a valid query.
std::optional<std::map<std::string, std::string>> ParseQuery(std::string_view query);

// Content type by file name extension.
std::string ContentTypeFor(std::string_view path);

}  // namespace demoportal

#endif
