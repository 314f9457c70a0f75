// The update description: any bytes as the downloaded document. The offer's texts are
// valid UTF-8 and the same on a second reading, the version test agrees with the version
// numbers, and the installer path made from the offered address reaches the process
// start as one whole argument.
#include <string>

#include "config/client_config.h"
#include "fuzz_support.h"
#include "net/update_check.h"

namespace {

using namespace ardentia;

// What LaunchProcess makes of a quoted path: its command line split as the shell would.
void CheckQuotedPathStaysWhole(const std::string& path) {
  if (path.empty() || path.find('\0') != std::string::npos) return;
  gint argc = 0;
  gchar** argv = nullptr;
  const std::string command = QuoteCommandPath(path);
  FUZZ_CHECK(g_shell_parse_argv(command.c_str(), &argc, &argv, nullptr));
  FUZZ_CHECK(argc == 1 && path == argv[0]);
  g_strfreev(argv);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes = fuzz::AsText(data, size);
  const std::optional<UpdateOffer> offer = ParseUpdateDescription(bytes);
  const std::optional<UpdateOffer> again = ParseUpdateDescription(std::string(bytes));
  FUZZ_CHECK(offer.has_value() == again.has_value());
  if (!offer) return 0;
  FUZZ_CHECK(offer->version == again->version && offer->url == again->url &&
             offer->signature == again->signature);
  for (const std::string* text : {&offer->version, &offer->url, &offer->signature}) {
    FUZZ_CHECK(fuzz::IsUtf8(*text));
  }
  FUZZ_CHECK(IsNewerVersion(offer->version) ==
             (VersionNumber(offer->version) > VersionNumber(kClientVersion)));
  CheckQuotedPathStaysWhole(offer->url);
  CheckQuotedPathStaysWhole("/tmp/downloads/" + offer->version);
  return 0;
}
