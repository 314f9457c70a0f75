// The configuration document: any bytes as the embedded document. Every attribute the
// client reads decodes to valid UTF-8, the same however often it is read, the text after
// a zero byte is never read, and switches read their number as strtol does.
#include <cerrno>
#include <cstdlib>
#include <string>

#include "config/client_config.h"
#include "fuzz_support.h"

namespace {

using ardentia::ClientConfig;

constexpr const char* kAttributes[] = {
    "userClientAbout", "homeUrl", "gwUrl",   "gameCheck",  "bbsUrl",      "paymentUrl",
    "kfUrl",           "configParam", "loginCheck", "quitTip", "cache",   "gwLink",
    "userInfoUrl",     "pwKey",   "runPlugin", "imClass",  "updateKey",   "noRename",
    "noLink",          "noGWLink", "",       "CONFIG"};

// The C library's reading of a decimal long, which the switches follow.
long StrtolReading(const std::string& text) {
  errno = 0;
  return std::strtol(text.c_str(), nullptr, 10);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes = ardentia::fuzz::AsText(data, size);
  ClientConfig config;
  config.LoadDocument(bytes);
  // Only the text before the first zero byte is the document.
  ClientConfig cut;
  cut.LoadDocument(std::string(bytes.substr(0, bytes.find('\0'))));

  for (const char* name : kAttributes) {
    const std::string value = config.GetAttribute(name);
    FUZZ_CHECK(ardentia::fuzz::IsUtf8(value));
    FUZZ_CHECK(value.find('\0') == std::string::npos);
    FUZZ_CHECK(value == config.GetAttribute(name));
    FUZZ_CHECK(value == cut.GetAttribute(name));
    FUZZ_CHECK(ardentia::ParseLongPrefix(value) == StrtolReading(value));
    FUZZ_CHECK(config.GetSwitch(name) == (StrtolReading(value) != 0));
  }
  FUZZ_CHECK(config.ClientTitle() == config.UserClientAbout() + " Ver " + ardentia::kClientVersion);

  // A document replaced by an empty one reads as empty.
  config.LoadDocument({});
  FUZZ_CHECK(config.HomeUrl().empty());
  return 0;
}
