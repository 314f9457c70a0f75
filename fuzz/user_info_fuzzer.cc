// The user-information request: the configured format, the start parameter, the key and
// the numbers from the input (one text a line). A format is taken only when its
// conversions are exactly "%s", "%d", "%d", "%s" besides "%%"; the request URL then
// holds the signature and the time, and only bytes that may stand in a URL.
#include <cstdlib>
#include <string>

#include "fuzz_support.h"
#include "net/user_info.h"

namespace {

using namespace ardentia;

// The conversions of a printf format in order ('s', 'd', ...), "%%" left out; nothing
// when a '%' ends the text.
std::optional<std::string> Conversions(std::string_view format) {
  std::string kinds;
  for (size_t i = 0; i < format.size(); ++i) {
    if (format[i] != '%') continue;
    if (++i == format.size()) return std::nullopt;
    if (format[i] != '%') kinds.push_back(format[i]);
  }
  return kinds;
}

std::int32_t Number(std::string_view text) {
  return static_cast<std::int32_t>(std::strtoll(std::string(text).c_str(), nullptr, 10));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<std::string_view> f = fuzz::Fields(fuzz::AsText(data, size), 5);
  const std::string_view format = f[0], start_parameter = f[1], pw_key = f[2];
  const std::int32_t flag = Number(f[3]);
  const std::int32_t time = Number(f[4]);

  const std::string signature = UserInfoSignature(start_parameter, time, pw_key);
  FUZZ_CHECK(signature.size() == 32 &&
             signature.find_first_not_of("0123456789abcdef") == std::string::npos);

  const std::string url = UserInfoRequestUrl(format, start_parameter, flag, time, pw_key);
  const std::optional<std::string> kinds = Conversions(format);
  const bool accepted = kinds && *kinds == "sdds";
  const std::optional<std::string> filled =
      FormatValues(format, {std::string(start_parameter), std::int64_t{flag}, std::int64_t{time},
                            signature});
  FUZZ_CHECK(filled.has_value() == accepted);
  // Without values only a format without conversions is taken.
  const std::optional<std::string> plain = FormatValues(format, {});
  FUZZ_CHECK(plain.has_value() == (kinds == std::string()));
  if (plain) FUZZ_CHECK(plain->size() <= format.size());
  // A format whose filling is empty gives an empty URL as well.
  if (!accepted || filled->empty()) {
    FUZZ_CHECK(url.empty());
    return 0;
  }
  FUZZ_CHECK(!url.empty());
  for (char c : url) FUZZ_CHECK(c > 0x20 && c < 0x7F && c != '+');
  FUZZ_CHECK(url.find(signature) != std::string::npos);
  FUZZ_CHECK(url.find(std::to_string(time)) != std::string::npos);
  return 0;
}
