#include "config/text_codec.h"

#include <gtest/gtest.h>

namespace ardentia {
namespace {

TEST(TextCodec, Gb2312RoundTrip) {
  const std::string utf8 = "是否退出BrightfoldArdentia？";
  const std::string gb = EncodeAnsi(utf8);
  EXPECT_EQ(gb.substr(0, 4), "\xCA\xC7\xB7\xF1");  // 是否
  EXPECT_EQ(DecodeAnsi(gb), utf8);
}

TEST(TextCodec, InvalidBytesBecomeReplacementCharacters) {
  // 0xFF is no lead byte; a lone lead byte at the end is a cut sequence.
  EXPECT_EQ(DecodeAnsi("a\xFF" "b"), "a\xEF\xBF\xBD" "b");
  EXPECT_EQ(DecodeAnsi("ab\xB0"), "ab\xEF\xBF\xBD");
  EXPECT_EQ(DecodeAnsi(""), "");
}

TEST(TextCodec, Gb18030CoversCharactersOutsideGb2312) {
  const std::string utf8 = "€𠀀";  // four-byte sequences in GB18030
  EXPECT_EQ(DecodeAnsi(EncodeAnsi(utf8)), utf8);
}

TEST(TextCodec, DeclaredEncoding) {
  EXPECT_EQ(DecodeDeclared("\xB9\xD9\xCD\xF8", "GB2312"), "官网");
  EXPECT_EQ(DecodeDeclared("官网", "UTF-8"), "官网");
  EXPECT_EQ(DecodeDeclared("官网", ""), "官网");
  EXPECT_EQ(DecodeDeclared("a\xFF", "utf-8"), "a\xEF\xBF\xBD");
}

}  // namespace
}  // namespace ardentia
