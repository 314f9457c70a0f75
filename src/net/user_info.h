// The user-information request: for a client tied to a player (the start parameter), the
// portal's service answers with the game page to open. The request URL is filled from the
// configured format `userInfoUrl` with the start parameter, a flag, the time and an MD5
// signature over the start parameter, the time and `pwKey`.
#ifndef ARDENTIA_NET_USER_INFO_H
#define ARDENTIA_NET_USER_INFO_H

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace ardentia {

// One value for FormatValues: text for %s, an integer for %d.
using FormatValue = std::variant<std::string, std::int64_t>;

// Fills a printf-style format that may hold only "%s" (text), "%d" (integer) and "%%". Its
// conversions must match `values` exactly, in number, order and kind; any other format
// (another conversion, flags, a width, a lone '%' at the end, one conversion too many or
// too few) gives nothing.
std::optional<std::string> FormatValues(std::string_view format,
                                        const std::vector<FormatValue>& values);

// Seconds since 1970 cut to their low 32 bits, read as a signed number.
std::int32_t LowTime32(std::int64_t seconds);

// The signature: MD5, as 32 lower-case hex digits, of the GB18030 bytes of the start
// parameter, the time in decimal and the key, with nothing between them.
std::string UserInfoSignature(std::string_view start_parameter, std::int32_t time,
                              std::string_view pw_key);

// The request URL: `format` filled with the start parameter, the flag, the time and the
// signature, then every '+' turned into '&'. Characters that cannot stand in a URL
// (blanks, controls, non-ASCII) are sent percent-encoded, non-ASCII ones as their GB18030
// bytes (the bytes that were signed). Empty when the format is not of the accepted form.
std::string UserInfoRequestUrl(std::string_view format, std::string_view start_parameter,
                               std::int32_t flag, std::int32_t time, std::string_view pw_key);

// A request that never answers is cut off after this long.
inline constexpr std::chrono::seconds kFetchDeadline{30};

// GET `url` (http or https; anything else gives an empty text without network access),
// without caches, with the user agent "session"; the whole body whatever the status,
// decoded from GB18030 as a whole. Empty on failure and for a reply over
// kUserInfoReplyLimit (it is one address). Blocks the calling thread for at most
// `deadline`.
std::string FetchUrlText(std::string_view url,
                         std::chrono::milliseconds deadline = kFetchDeadline);

// Everything GetUserInfo reads.
struct UserInfoRequest {
  std::string start_parameter;
  std::string launch_argument;
  std::string user_info_url;  // ClientConfig's userInfoUrl
  std::string pw_key;         // ClientConfig's pwKey
  // Seconds since 1970; the system clock when empty.
  std::function<std::int64_t()> clock;
  std::chrono::milliseconds deadline = kFetchDeadline;
};

// The game page for the start parameter (flag 0 at start-up, 1 for a refresh), possibly
// empty. Without a start parameter, the launch argument, and no request is made.
std::string GetUserInfo(const UserInfoRequest& request, std::int32_t flag);

}  // namespace ardentia

#endif
