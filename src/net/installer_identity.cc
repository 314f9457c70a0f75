/*
 * Writes and reads back the identity line that an installer carries right after its "#!" line. The
 * writer accepts only a blank-free product and a dotted-decimal version, and the reader accepts
 * only a line the writer would produce again byte for byte, so both sides keep one grammar.
 */
#include "net/installer_identity.h"

#include <glib.h>
#include <glib/gstdio.h>

#include <cstdio>

namespace ardentia {
namespace {

constexpr std::string_view kPrefix = "# Ardentia installer: ";
// The two lines are at the very top; a header longer than this is no installer of ours.
constexpr size_t kHeadBytes = 4096;

// Any byte at or below the space, or DEL, disqualifies the text; bytes from 0x80 up pass, so UTF-8
// names are accepted.
bool IsWord(std::string_view s) {
  if (s.empty()) return false;
  for (unsigned char c : s) {
    if (c <= ' ' || c == 0x7f) return false;
  }
  return true;
}

// Digits in groups split by single dots: "1.20.3" passes, while "1..2", ".1", "1." and "1.a" fail.
bool IsDottedDecimal(std::string_view s) {
  if (s.empty() || s.front() == '.' || s.back() == '.') return false;
  char previous = 0;
  for (char c : s) {
    if (c == '.' && previous == '.') return false;
    if (c != '.' && (c < '0' || c > '9')) return false;
    previous = c;
  }
  return true;
}

}  // namespace

std::string InstallerIdentityLine(std::string_view product, std::string_view version) {
  if (!IsWord(product) || !IsDottedDecimal(version)) return {};
  return std::string(kPrefix) + std::string(product) + " " + std::string(version);
}

std::optional<InstallerIdentity> ReadInstallerIdentity(std::string_view head) {
  head = head.substr(0, kHeadBytes);
  const size_t first_end = head.find('\n');
  // The "#!" line and the identity line must each end with a newline inside the first kHeadBytes.
  if (head.substr(0, 2) != "#!" || first_end == std::string_view::npos) return std::nullopt;
  std::string_view line = head.substr(first_end + 1);
  const size_t end = line.find('\n');
  if (end == std::string_view::npos) return std::nullopt;
  line = line.substr(0, end);
  if (line.substr(0, kPrefix.size()) != kPrefix) return std::nullopt;
  line.remove_prefix(kPrefix.size());
  const size_t blank = line.find(' ');
  if (blank == std::string_view::npos) return std::nullopt;
  // The version takes everything after the first blank, and the round trip below rejects anything
  // extra: "App 1.2 beta", or a line ending in "\r", gives nothing, because "1.2 beta" is not
  // dotted decimal.
  InstallerIdentity identity{std::string(line.substr(0, blank)),
                             std::string(line.substr(blank + 1))};
  // Read back only what InstallerIdentityLine would write.
  if (InstallerIdentityLine(identity.product, identity.version) !=
      std::string(kPrefix) + std::string(line)) {
    return std::nullopt;
  }
  return identity;
}

std::optional<InstallerIdentity> ReadInstallerIdentityFile(const std::string& path) {
  FILE* f = g_fopen(path.c_str(), "rb");
  if (f == nullptr) return std::nullopt;
  std::string head(kHeadBytes, '\0');
  head.resize(std::fread(head.data(), 1, head.size(), f));
  std::fclose(f);
  return ReadInstallerIdentity(head);
}

}  // namespace ardentia
