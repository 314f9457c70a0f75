// The text decoder under every encoding a document may declare. The decoded text is valid
// UTF-8, decoding what encoding gave back yields the same text again, and text that is
// valid UTF-8 survives a trip through the document encoding.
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

  // The encoder on any bytes gives bytes that decode; on valid UTF-8 it loses nothing.
  const std::string encoded = EncodeAnsi(bytes);
  FUZZ_CHECK(ardentia::fuzz::IsUtf8(DecodeAnsi(encoded)));
  if (ardentia::fuzz::IsUtf8(bytes)) FUZZ_CHECK(DecodeAnsi(encoded) == bytes);
  return 0;
}
