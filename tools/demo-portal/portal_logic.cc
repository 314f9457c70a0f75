/*
 * Pure helpers behind the demo portal, sharing no state. CheckUserInfo vets a user-information
 * request: it parses uid, flag, time and sign, recomputes the MD5 over the uid, the time and the
 * pw key, compares it with sign in constant time, and only then checks the clock window. Other
 * functions build the game page link, the XML update description and the demo installer's shell
 * script, whose variable parts are single-quoted. The rest serve HTTP handling: Host header
 * validation, {{name}} template filling, query parsing and redaction, and content types by file
 * suffix.
 */
#include "portal_logic.h"

#include <glib.h>
#include <sodium.h>
#include <tinyxml2.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "config/text_codec.h"

namespace demoportal {
namespace {

// GLib returns the digest as lowercase hex, 32 characters for MD5. g_autofree frees that buffer
// once the returned std::string has been built from it.
std::string Md5Hex(std::string_view bytes) {
  g_autofree gchar* hex = g_compute_checksum_for_data(
      G_CHECKSUM_MD5, reinterpret_cast<const guchar*>(bytes.data()), bytes.size());
  return hex;
}

// A decimal 32-bit integer written the way the client's "%d" writes it: an optional minus,
// no leading zeros, no other characters.
std::optional<int32_t> ParseCanonicalInt32(std::string_view text) {
  // Eleven characters is the longest canonical form, "-2147483648".
  if (text.empty() || text.size() > 11) return std::nullopt;
  std::string s(text);
  char* end = nullptr;
  errno = 0;
  long long v = std::strtoll(s.c_str(), &end, 10);
  // end must reach the end of the string, which rejects trailing characters. strtoll still accepts
  // leading spaces, a '+' and leading zeros; the round trip through to_string rejects those, so
  // "007" and "-0" both fail.
  if (errno != 0 || end != s.c_str() + s.size()) return std::nullopt;
  if (v < INT32_MIN || v > INT32_MAX) return std::nullopt;
  if (std::to_string(v) != s) return std::nullopt;
  return static_cast<int32_t>(v);
}

// An empty string counts as hex, but CheckUserInfo demands exactly 32 characters first.
bool IsLowerHex(std::string_view s) {
  for (char c : s) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

// Wraps the text in single quotes. Each embedded quote becomes '\'' (close, escaped quote,
// reopen), so it's becomes 'it'\''s'.
std::string ShellQuote(std::string_view text) {
  std::string out = "'";
  for (char c : text) {
    if (c == '\'') {
      out += "'\\''";
    } else {
      out += c;
    }
  }
  return out + "'";
}

bool IsHostNameChar(char c) {
  return g_ascii_isalnum(c) || c == '-' || c == '.';
}

// Allows up to five digits with a value of at most 65535, so "0" and "00080" pass.
bool IsPort(std::string_view s) {
  if (s.empty() || s.size() > 5) return false;
  for (char c : s) {
    if (!g_ascii_isdigit(c)) return false;
  }
  return std::atoi(std::string(s).c_str()) <= 65535;
}

// Either a bracketed literal made of hex digits, colons and dots, optionally followed by :port, or
// a name of letters, digits, '-' and '.' with an optional port after its last colon. "[]", "host:"
// and "a:b:80" all fail.
bool IsValidHost(std::string_view h) {
  if (h.empty() || h.size() > 262) return false;
  std::string_view name = h;
  std::string_view port;
  if (h.front() == '[') {
    size_t close = h.find(']');
    if (close == std::string_view::npos || close == 1) return false;
    for (char c : h.substr(1, close - 1)) {
      if (!(g_ascii_isxdigit(c) || c == ':' || c == '.')) return false;
    }
    std::string_view rest = h.substr(close + 1);
    if (rest.empty()) return true;
    return rest.front() == ':' && IsPort(rest.substr(1));
  }
  size_t colon = h.rfind(':');
  if (colon != std::string_view::npos) {
    name = h.substr(0, colon);
    port = h.substr(colon + 1);
    if (!IsPort(port)) return false;
  }
  if (name.empty()) return false;
  for (char c : name) {
    if (!IsHostNameChar(c)) return false;
  }
  return true;
}

}  // namespace

// A uid that is valid UTF-8 is converted with EncodeAnsi; any other uid is used as raw bytes. The
// digest covers the uid bytes, the decimal time and the encoded key, for example the MD5 of
// "ann1700" followed by the key.
std::string UserInfoSignature(std::string_view uid, int32_t time, std::string_view pw_key) {
  std::string uid_bytes = g_utf8_validate(uid.data(), static_cast<gssize>(uid.size()), nullptr)
                              ? ardentia::EncodeAnsi(uid)
                              : std::string(uid);
  return Md5Hex(uid_bytes + std::to_string(time) + ardentia::EncodeAnsi(pw_key));
}

// Only the low 32 bits of now are compared, and the difference is taken modulo 2^32 as a signed
// value, so a client clock that wrapped still matches. For example, now = 2^32 + 5 and client_time
// = 3 give diff 2.
bool TimeWithinWindow(int32_t client_time, int64_t now, int window) {
  const uint32_t now_low = static_cast<uint32_t>(static_cast<uint64_t>(now));
  const int32_t diff = static_cast<int32_t>(now_low - static_cast<uint32_t>(client_time));
  return diff >= -window && diff <= window;
}

UserInfoCheck CheckUserInfo(const std::map<std::string, std::string>& params, int64_t now,
                            std::string_view pw_key) {
  UserInfoCheck result;
  auto get = [&](const char* name) -> const std::string* {
    auto it = params.find(name);
    return it == params.end() ? nullptr : &it->second;
  };
  const std::string* uid = get("uid");
  const std::string* flag = get("flag");
  const std::string* time = get("time");
  const std::string* sign = get("sign");
  // A missing parameter, or an empty uid, returns the result untouched. Empty flag or time values
  // fail the parsing below instead.
  if (uid == nullptr || uid->empty() || flag == nullptr || time == nullptr || sign == nullptr) {
    return result;
  }
  std::optional<int32_t> flag_value = ParseCanonicalInt32(*flag);
  std::optional<int32_t> time_value = ParseCanonicalInt32(*time);
  // sign must look exactly like Md5Hex output, so uppercase hex is refused. Because expected is
  // always 32 bytes, sodium_memcmp then reads equal lengths from both.
  if (!flag_value || !time_value || sign->size() != 32 || !IsLowerHex(*sign)) return result;

  const std::string expected = UserInfoSignature(*uid, *time_value, pw_key);
  // The signature is checked before the time, so a forged request reports kBadSignature even when
  // it is also stale.
  if (sodium_memcmp(expected.data(), sign->data(), expected.size()) != 0) {
    result.verdict = UserInfoVerdict::kBadSignature;
    return result;
  }
  if (!TimeWithinWindow(*time_value, now, kUserInfoWindowSeconds)) {
    result.verdict = UserInfoVerdict::kStale;
    return result;
  }
  result.verdict = UserInfoVerdict::kAccepted;
  result.flag = *flag_value;
  // The returned uid is always UTF-8: valid UTF-8 is kept as it is, and anything else is decoded
  // as ANSI, mirroring UserInfoSignature.
  result.uid = g_utf8_validate(uid->data(), static_cast<gssize>(uid->size()), nullptr)
                   ? *uid
                   : ardentia::DecodeAnsi(*uid);
  return result;
}

std::string GamePageUrl(std::string_view host, std::string_view uid_utf8) {
  // With no reserved characters allowed, every character but the unreserved ones is
  // percent-encoded, UTF-8 byte by byte. The host itself is inserted unescaped.
  g_autofree gchar* escaped = g_uri_escape_string(std::string(uid_utf8).c_str(), nullptr, FALSE);
  return "http://" + std::string(host) + "/joingame/code?server=1&uid=" + escaped;
}

std::string UpdateDescription(std::string_view version, std::string_view url,
                              std::string_view signature) {
  tinyxml2::XMLDocument doc;
  doc.InsertEndChild(doc.NewDeclaration("xml version=\"1.0\" encoding=\"UTF-8\""));
  tinyxml2::XMLElement* root = doc.NewElement("CLIENTUPDATE");
  doc.InsertEndChild(root);
  tinyxml2::XMLElement* client = doc.NewElement("CLIENT");
  client->SetAttribute("version", std::string(version).c_str());
  client->SetAttribute("url", std::string(url).c_str());
  client->SetAttribute("signature", std::string(signature).c_str());
  root->InsertEndChild(client);
  tinyxml2::XMLPrinter printer;
  doc.Print(&printer);
  // CStrSize counts the terminating NUL, hence the minus one.
  return std::string(printer.CStr(), printer.CStrSize() - 1);
}

std::string InstallerScript(std::string_view version, std::string_view report_url) {
  std::string s;
  s += "#!/bin/sh\n";
  s += "# Demo installer of the Ardentia client. It installs nothing: it records that it ran\n";
  s += "# and tells the demo portal, so that the update path can be shown and tested.\n";
  s += "version=" + ShellQuote(version) + "\n";
  s += "dir=\"${XDG_DATA_HOME:-$HOME/.local/share}/Velmora\"\n";
  s += "mkdir -p \"$dir\" &&\n";
  // The C++ "\\n" puts \n into the shell's printf format. The log line is written only if mkdir
  // succeeded.
  s += "  printf '%s %s\\n' \"$(date -u +%Y-%m-%dT%H:%M:%SZ)\" \"$version\" "
       ">>\"$dir/demo-installer.log\"\n";
  s += "if command -v curl >/dev/null 2>&1; then\n";
  // A failed report is ignored, and the script always exits 0.
  s += "  curl -fsS -m 5 -o /dev/null " + ShellQuote(report_url) + " || true\n";
  s += "fi\n";
  s += "echo \"demo installer $version: nothing to install\" >&2\n";
  s += "exit 0\n";
  return s;
}

// The Host header is echoed only when it is well formed. Otherwise an empty header with port
// 47800, say, gives "localhost:47800".
std::string LinkHost(std::string_view host_header, int port) {
  if (IsValidHost(host_header)) return std::string(host_header);
  return "localhost:" + std::to_string(port);
}

// Each {{name}} found in vars is replaced. Unknown names are kept with their braces, and an
// unclosed "{{" stops the scan with the rest copied as it is. Substituted values are not
// rescanned, so "a{{x}}b{{y}}" with x=1 gives "a1b{{y}}".
std::string FillTemplate(std::string_view text, const std::map<std::string, std::string>& vars) {
  std::string out;
  out.reserve(text.size());
  size_t pos = 0;
  while (pos < text.size()) {
    size_t open = text.find("{{", pos);
    if (open == std::string_view::npos) break;
    size_t close = text.find("}}", open + 2);
    if (close == std::string_view::npos) break;
    auto it = vars.find(std::string(text.substr(open + 2, close - open - 2)));
    out.append(text.substr(pos, open - pos));
    if (it != vars.end()) {
      out += it->second;
    } else {
      out.append(text.substr(open, close + 2 - open));
    }
    pos = close + 2;
  }
  out.append(text.substr(pos));
  return out;
}

std::string RedactQuery(std::string_view query) {
  std::string out;
  size_t pos = 0;
  while (true) {
    size_t amp = query.find('&', pos);
    // Once no '&' remains, substr with npos takes the rest of the query. Parts are kept in order,
    // empty ones included, and only those starting with exactly "sign=" are replaced.
    std::string_view part = query.substr(pos, amp == std::string_view::npos ? amp : amp - pos);
    if (part.substr(0, 5) == "sign=") {
      out += "sign=REDACTED";
    } else {
      out.append(part);
    }
    if (amp == std::string_view::npos) break;
    out += '&';
    pos = amp + 1;
  }
  return out;
}

// Empty parts such as "a=1&&b=2" or a trailing '&' are skipped. A part without '=' gets an empty
// value, and a repeated name keeps its last value. A single invalid percent escape makes the whole
// query nullopt.
std::optional<std::map<std::string, std::string>> ParseQuery(std::string_view query) {
  std::map<std::string, std::string> params;
  auto unescape = [](std::string_view s) -> std::optional<std::string> {
    g_autoptr(GBytes) bytes = g_uri_unescape_bytes(std::string(s).c_str(), -1, nullptr, nullptr);
    if (bytes == nullptr) return std::nullopt;
    gsize len = 0;
    const char* data = static_cast<const char*>(g_bytes_get_data(bytes, &len));
    // An empty GBytes may hand back a null data pointer, hence the fallback.
    return std::string(data != nullptr ? data : "", len);
  };
  size_t pos = 0;
  while (pos <= query.size()) {
    size_t amp = query.find('&', pos);
    std::string_view part =
        query.substr(pos, amp == std::string_view::npos ? std::string_view::npos : amp - pos);
    if (!part.empty()) {
      size_t eq = part.find('=');
      std::optional<std::string> name = unescape(part.substr(0, eq));
      std::optional<std::string> value =
          eq == std::string_view::npos ? std::optional<std::string>("")
                                       : unescape(part.substr(eq + 1));
      if (!name || !value) return std::nullopt;
      params[*name] = *value;
    }
    if (amp == std::string_view::npos) break;
    pos = amp + 1;
  }
  return params;
}

std::string ContentTypeFor(std::string_view path) {
  static const std::pair<const char*, const char*> kTypes[] = {
      {".html", "text/html; charset=utf-8"},
      {".css", "text/css; charset=utf-8"},
      {".js", "text/javascript; charset=utf-8"},
      {".svg", "image/svg+xml"},
      {".png", "image/png"},
      {".xml", "application/xml; charset=utf-8"},
      {".run", "application/x-shellscript"},
  };
  for (const auto& [ext, type] : kTypes) {
    std::string_view e(ext);
    // The match is a case-sensitive suffix match and the first table entry that matches wins; any
    // other path gets application/octet-stream.
    if (path.size() >= e.size() && path.substr(path.size() - e.size()) == e) return type;
  }
  return "application/octet-stream";
}

}  // namespace demoportal
