// What the fuzz targets share: the checks that stop a run when something that must hold
// does not, and the split of one input into the several texts a reader takes.
#ifndef ARDENTIA_FUZZ_FUZZ_SUPPORT_H
#define ARDENTIA_FUZZ_FUZZ_SUPPORT_H

#include <glib.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

// Aborts with the failed condition: libFuzzer then keeps the input as a crash.
#define FUZZ_CHECK(cond)                                                                \
  do {                                                                                  \
    if (!(cond)) {                                                                      \
      std::fprintf(stderr, "fuzz check failed: %s (%s:%d)\n", #cond, __FILE__, __LINE__); \
      std::abort();                                                                     \
    }                                                                                   \
  } while (false)

namespace ardentia::fuzz {

inline std::string_view AsText(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

// Valid UTF-8, zero bytes allowed (GLib's own check refuses them).
inline bool IsUtf8(std::string_view text) {
  while (true) {
    const std::size_t nul = text.find('\0');
    const std::string_view part = text.substr(0, nul);
    if (!g_utf8_validate_len(part.data(), part.size(), nullptr)) return false;
    if (nul == std::string_view::npos) return true;
    text.remove_prefix(nul + 1);
  }
}

// The input cut into `count` texts at its first `count - 1` line feeds; the last text
// takes the rest, line feeds included. Missing texts are empty.
inline std::vector<std::string_view> Fields(std::string_view text, std::size_t count) {
  std::vector<std::string_view> fields;
  while (fields.size() + 1 < count) {
    const std::size_t lf = text.find('\n');
    if (lf == std::string_view::npos) break;
    fields.push_back(text.substr(0, lf));
    text.remove_prefix(lf + 1);
  }
  fields.push_back(text);
  fields.resize(count);
  return fields;
}

}  // namespace ardentia::fuzz

#endif
