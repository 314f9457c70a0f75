// The version comparison: any bytes as an offered version. Dots never count, a letter
// after the digits changes nothing, the number is the one strtol reads from the digits,
// and "newer" means a greater number than the client's own.
#include <cerrno>
#include <cstdlib>
#include <string>

#include "config/client_config.h"
#include "config/text_codec.h"
#include "fuzz_support.h"
#include "net/update_check.h"

using namespace ardentia;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view offered = fuzz::AsText(data, size);
  const long number = VersionNumber(offered);
  FUZZ_CHECK(VersionNumber(kClientVersion) == 1001);
  FUZZ_CHECK(IsNewerVersion(offered) == (number > 1001));

  std::string no_dots;
  for (char c : offered) {
    if (c != '.') no_dots.push_back(c);
  }
  FUZZ_CHECK(VersionNumber(no_dots) == number);
  FUZZ_CHECK(VersionNumber(std::string(offered) + ".") == number);
  FUZZ_CHECK(VersionNumber(std::string(offered) + "x9") == number);

  // The digits of the client's reading are the ones the C library reads from the same
  // text (encoded as the client encodes it; the dots are gone, so no zero byte is cut).
  const std::string encoded = EncodeAnsi(no_dots);
  if (encoded.find('\0') == std::string::npos) {
    errno = 0;
    FUZZ_CHECK(std::strtol(encoded.c_str(), nullptr, 10) == number);
  }
  return 0;
}
