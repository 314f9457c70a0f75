// The plug-in registration file: any bytes as its text. The path read is valid UTF-8 that
// fits the registration's 1024 UTF-16 units with its terminator, and a registration that
// holds exactly that path reads back the same path.
#include <string>

#include "config/client_config.h"
#include "fuzz_support.h"

using ardentia::PluginPathFromRegistration;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = ardentia::fuzz::AsText(data, size);
  const std::string path = PluginPathFromRegistration(text);
  FUZZ_CHECK(PluginPathFromRegistration(std::string(text)) == path);
  if (path.empty()) return 0;
  FUZZ_CHECK(ardentia::fuzz::IsUtf8(path));
  FUZZ_CHECK(path.find('\0') == std::string::npos);
  FUZZ_CHECK(g_utf8_strlen(path.data(), static_cast<gssize>(path.size())) < 1024);

  GKeyFile* kf = g_key_file_new();
  g_key_file_set_string(kf, ardentia::kPluginClassId, "InprocServer32", path.c_str());
  gsize len = 0;
  gchar* written = g_key_file_to_data(kf, &len, nullptr);
  FUZZ_CHECK(PluginPathFromRegistration(std::string_view(written, len)) == path);
  g_free(written);
  g_key_file_unref(kf);
  return 0;
}
