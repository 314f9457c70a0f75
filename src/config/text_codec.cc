#include "config/text_codec.h"

#include <glib.h>

#include <cerrno>
#include <string>

namespace ardentia {
namespace {

constexpr char kReplacement[] = "\xEF\xBF\xBD";  // U+FFFD in UTF-8

// Converts with iconv, replacing each undecodable input byte by `fallback`.
std::string ConvertLossy(std::string_view in, const char* to, const char* from,
                         std::string_view fallback) {
  std::string out;
  GIConv cd = g_iconv_open(to, from);
  if (cd == reinterpret_cast<GIConv>(-1)) return out;
  out.reserve(in.size() * 2);
  gchar* src = const_cast<gchar*>(in.data());
  gsize src_left = in.size();
  char buf[1024];
  while (src_left > 0) {
    gchar* dst = buf;
    gsize dst_left = sizeof buf;
    gsize rc = g_iconv(cd, &src, &src_left, &dst, &dst_left);
    out.append(buf, dst - buf);
    if (rc == static_cast<gsize>(-1)) {
      if (errno == E2BIG) continue;
      // EILSEQ or EINVAL (a sequence cut at the end): replace one byte and go on.
      out.append(fallback);
      ++src;
      --src_left;
    }
  }
  gchar* dst = buf;
  gsize dst_left = sizeof buf;
  g_iconv(cd, nullptr, nullptr, &dst, &dst_left);  // flush shift state
  out.append(buf, dst - buf);
  g_iconv_close(cd);
  return out;
}

std::string ValidUtf8(std::string_view bytes) {
  g_autofree gchar* valid = g_utf8_make_valid(bytes.data(), static_cast<gssize>(bytes.size()));
  return valid;
}

}  // namespace

std::string DecodeAnsi(std::string_view bytes) {
  return ConvertLossy(bytes, "UTF-8", "GB18030", kReplacement);
}

std::string EncodeAnsi(std::string_view utf8) {
  return ConvertLossy(utf8, "GB18030", "UTF-8", "?");
}

std::string DecodeDeclared(std::string_view bytes, std::string_view encoding) {
  std::string enc(encoding);
  for (char& c : enc) c = g_ascii_tolower(c);
  if (enc == "utf-8" || enc == "utf8") return ValidUtf8(bytes);
  constexpr std::string_view kAnsiFamily[] = {"", "gb2312", "gbk", "gb18030", "cp936"};
  for (std::string_view name : kAnsiFamily) {
    if (enc == name) return DecodeAnsi(bytes);
  }
  // A declared encoding the system cannot convert reads as the code page's text.
  GIConv cd = g_iconv_open("UTF-8", enc.c_str());
  if (cd == reinterpret_cast<GIConv>(-1)) return DecodeAnsi(bytes);
  g_iconv_close(cd);
  return ConvertLossy(bytes, "UTF-8", enc.c_str(), kReplacement);
}

}  // namespace ardentia
