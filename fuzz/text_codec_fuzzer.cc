// The text decoder under every encoding a document may declare. The decoded text is valid
// UTF-8, decoding what encoding gave back yields the same text again, and text that is
// valid UTF-8 survives a trip through the document encoding.
#include <iterator>
#include <string>

#include "config/text_codec.h"
#include "fuzz_support.h"

namespace {

using ardentia::DecodeAnsi;
using ardentia::DecodeDeclared;
using ardentia::EncodeAnsi;

// The declarations the decoder tells apart, in the spellings documents use; no declaration
// and one it does not know are read as the code page's text.
constexpr const char* kUtf8Names[] = {"utf-8", "UTF-8", "utf8", "Utf8"};
constexpr const char* kAnsiNames[] = {"", "gb2312", "GB2312", "gbk", "gb18030", "cp936", "latin-1"};
// Encodings the system converts from, among them ones whose converter lets through what is
// no text (UCS-4 past U+10FFFF, UTF-7's U+0000, UTF-8 under a spelling iconv accepts).
constexpr const char* kOtherNames[] = {"ISO-8859-1", "UTF-16", "UCS-4BE", "UTF-7", "UTF8//"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes = ardentia::fuzz::AsText(data, size);

  const std::string as_utf8 = DecodeDeclared(bytes, "utf-8");
  FUZZ_CHECK(ardentia::fuzz::IsUtf8(as_utf8));
  FUZZ_CHECK(DecodeDeclared(as_utf8, "utf-8") == as_utf8);
  for (const char* name : kUtf8Names) FUZZ_CHECK(DecodeDeclared(bytes, name) == as_utf8);

  const std::string as_ansi = DecodeAnsi(bytes);
  FUZZ_CHECK(ardentia::fuzz::IsUtf8(as_ansi));
  // Every byte is decoded or replaced: nothing vanishes.
  FUZZ_CHECK(bytes.empty() == as_ansi.empty());
  FUZZ_CHECK(DecodeAnsi(EncodeAnsi(as_ansi)) == as_ansi);
  for (const char* name : kAnsiNames) FUZZ_CHECK(DecodeDeclared(bytes, name) == as_ansi);

  // One of them per input (opening a converter costs far more than decoding).
  const std::string other = DecodeDeclared(bytes, kOtherNames[size % std::size(kOtherNames)]);
  FUZZ_CHECK(ardentia::fuzz::IsUtf8(other) && other.find('\0') == std::string::npos);
  // A first line names the declared encoding, as a document's declaration would.
  if (const std::size_t eol = bytes.find('\n'); eol != std::string_view::npos && eol < 64) {
    const std::string name(bytes.substr(0, eol));
    FUZZ_CHECK(ardentia::fuzz::IsUtf8(DecodeDeclared(bytes.substr(eol + 1), name)));
  }

  // The encoder on any bytes gives bytes that decode; on valid UTF-8 it loses nothing.
  const std::string encoded = EncodeAnsi(bytes);
  FUZZ_CHECK(ardentia::fuzz::IsUtf8(DecodeAnsi(encoded)));
  if (ardentia::fuzz::IsUtf8(bytes)) FUZZ_CHECK(DecodeAnsi(encoded) == bytes);
  return 0;
}
