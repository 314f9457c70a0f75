/*
 * Builds and sends the user-information request. FormatValues fills the configured format, and
 * UserInfoSignature supplies its last value. UserInfoRequestUrl then turns '+' into '&' and
 * percent-encodes the result, and GetUserInfo ties these to the clock and FetchUrlText. When a
 * step rejects its input, the result is an empty text and no request is made.
 */
#include "net/user_info.h"

#include <glib.h>

#include <ctime>

#include "config/text_codec.h"
#include "net/http_transfer.h"

namespace ardentia {
namespace {

// Percent-encodes the bytes that cannot stand in a URL as they are.
std::string EscapeUrlBytes(std::string_view bytes) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (char ch : bytes) {
    const auto c = static_cast<unsigned char>(ch);
    // Blanks, control bytes, DEL and each byte of a non-ASCII character are escaped, so byte 0xC4
    // becomes "%C4"; every other byte is copied unchanged.
    if (c <= 0x20 || c >= 0x7F) {
      out.push_back('%');
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 0xF]);
    } else {
      out.push_back(ch);
    }
  }
  return out;
}

}  // namespace

std::optional<std::string> FormatValues(std::string_view format,
                                        const std::vector<FormatValue>& values) {
  std::string out;
  size_t next = 0;
  for (size_t i = 0; i < format.size(); ++i) {
    if (format[i] != '%') {
      out.push_back(format[i]);
      continue;
    }
    // A '%' that ends the format has no conversion letter after it, so the format is refused.
    if (++i >= format.size()) return std::nullopt;
    const char conversion = format[i];
    if (conversion == '%') {
      out.push_back('%');
      continue;
    }
    // Values are used left to right: more conversions than values fails here, and fewer is caught
    // after the loop.
    if (next >= values.size()) return std::nullopt;
    const FormatValue& value = values[next++];
    // For example, "%s?t=%d" with {"a", 7} gives "a?t=7", while "%d" given a string, or "%5d",
    // gives nothing.
    if (conversion == 's' && std::holds_alternative<std::string>(value)) {
      out.append(std::get<std::string>(value));
    } else if (conversion == 'd' && std::holds_alternative<std::int64_t>(value)) {
      out.append(std::to_string(std::get<std::int64_t>(value)));
    } else {
      return std::nullopt;
    }
  }
  if (next != values.size()) return std::nullopt;
  return out;
}

std::int32_t LowTime32(std::int64_t seconds) {
  // Only the low 32 bits survive, so 2^32 + 7 seconds gives 7.
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(seconds & 0xFFFFFFFF));
}

std::string UserInfoSignature(std::string_view start_parameter, std::int32_t time,
                              std::string_view pw_key) {
  const std::string text =
      std::string(start_parameter) + std::to_string(time) + std::string(pw_key);
  const std::string bytes = EncodeAnsi(text);
  // The returned digest string is copied into the std::string result before g_autofree frees it.
  g_autofree gchar* digest = g_compute_checksum_for_data(
      G_CHECKSUM_MD5, reinterpret_cast<const guchar*>(bytes.data()), bytes.size());
  return digest;
}

std::string UserInfoRequestUrl(std::string_view format, std::string_view start_parameter,
                               std::int32_t flag, std::int32_t time, std::string_view pw_key) {
  std::optional<std::string> url = FormatValues(
      format, {std::string(start_parameter), std::int64_t{flag}, std::int64_t{time},
               UserInfoSignature(start_parameter, time, pw_key)});
  if (!url) return {};
  // This runs over the whole filled URL, so a '+' inside the start parameter becomes '&' as well.
  for (char& c : *url) {
    if (c == '+') c = '&';
  }
  return EscapeUrlBytes(EncodeAnsi(*url));
}

std::string FetchUrlText(std::string_view url, std::chrono::milliseconds deadline) {
  // The body is converted as a whole: a character split across two reads stays whole.
  return DecodeAnsi(HttpGetBody(std::string(url), deadline, kUserInfoReplyLimit));
}

std::string GetUserInfo(const UserInfoRequest& request, std::int32_t flag) {
  if (request.start_parameter.empty()) return request.launch_argument;
  const std::int64_t now =
      request.clock ? request.clock() : static_cast<std::int64_t>(std::time(nullptr));
  const std::string url = UserInfoRequestUrl(request.user_info_url, request.start_parameter,
                                             flag, LowTime32(now), request.pw_key);
  // An empty URL means the format was refused, and no network call is made.
  if (url.empty()) return {};
  return FetchUrlText(url, request.deadline);
}

}  // namespace ardentia
