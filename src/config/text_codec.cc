#include "config/text_codec.h"

#include <glib.h>

#include <cerrno>
#include <string>

namespace ardentia {
namespace {

constexpr char kReplacement[] = "\xEF\xBF\xBD";  // U+FFFD in UTF-8

// One conversion descriptor per direction and thread, opened on first use: opening one
// costs far more than converting an attribute, and documents convert attribute by
// attribute. Every conversion ends by returning it to its initial state.
class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(g_iconv_open(to, from)) {}
  ~Converter() {
    if (valid()) g_iconv_close(cd_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;
  bool valid() const { return cd_ != reinterpret_cast<GIConv>(-1); }
  GIConv get() const { return cd_; }

 private:
  GIConv cd_;
};

GIConv ToUtf8() {
  thread_local Converter converter("UTF-8", "GB18030");
  return converter.valid() ? converter.get() : nullptr;
}

GIConv FromUtf8() {
  thread_local Converter converter("GB18030", "UTF-8");
  return converter.valid() ? converter.get() : nullptr;
}

// Converts with iconv, replacing each undecodable input byte by `fallback`.
std::string ConvertLossy(std::string_view in, GIConv cd, std::string_view fallback) {
  std::string out;
  if (cd == nullptr) return out;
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
  g_iconv(cd, nullptr, nullptr, &dst, &dst_left);  // flush and reset the shift state
  out.append(buf, dst - buf);
  return out;
}

std::string ValidUtf8(std::string_view bytes) {
  // An empty view may carry a null pointer, which GLib refuses outright.
  if (bytes.empty()) return {};
  g_autofree gchar* valid = g_utf8_make_valid(bytes.data(), static_cast<gssize>(bytes.size()));
  return valid;
}

}  // namespace

std::string DecodeAnsi(std::string_view bytes) {
  return ConvertLossy(bytes, ToUtf8(), kReplacement);
}

std::string EncodeAnsi(std::string_view utf8) {
  return ConvertLossy(utf8, FromUtf8(), "?");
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
  Converter declared("UTF-8", enc.c_str());
  if (!declared.valid()) return DecodeAnsi(bytes);
  // The converter's output is no better than its idea of the encoding: glibc passes code
  // points past U+10FFFF through (from UCS-4, or from UTF-8 under another spelling of its
  // name, which iconv accepts) as UTF-8 forms no reader takes, and U+0000 (from UTF-7)
  // would cut the text short wherever it goes. They become U+FFFD like any other.
  return ValidUtf8(ConvertLossy(bytes, declared.get(), kReplacement));
}

}  // namespace ardentia
