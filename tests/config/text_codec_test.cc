#include "config/text_codec.h"

#include <gtest/gtest.h>

#include <thread>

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

TEST(TextCodec, EmptyTextUnderEveryDeclaration) {
  // An empty view carries no pointer at all.
  for (const char* encoding : {"", "utf-8", "UTF8", "gb2312", "gbk", "gb18030", "cp936", "x"}) {
    EXPECT_EQ(DecodeDeclared(std::string_view(), encoding), "") << encoding;
  }
  EXPECT_EQ(DecodeAnsi(std::string_view()), "");
  EXPECT_EQ(EncodeAnsi(std::string_view()), "");
}

TEST(TextCodec, ACutSequenceDoesNotReachTheNextText) {
  // The converter is kept between calls: a lead byte left at the end of one text must
  // not join the first byte of the next (B0 A1 would be one character).
  for (const char* cut : {"ab\xB0", "\x81\x30\x81", "\x81"}) {
    EXPECT_EQ(DecodeAnsi(cut).substr(DecodeAnsi(cut).size() - 3), "\xEF\xBF\xBD") << cut;
    EXPECT_EQ(DecodeAnsi("\xA1\xA1"), "\xE3\x80\x80") << cut;  // U+3000
  }
  EXPECT_EQ(EncodeAnsi("a\xE5"), "a?");
  EXPECT_EQ(EncodeAnsi("\xA0"), "?");
  // Another thread converts with converters of its own and the same results.
  std::string elsewhere;
  std::thread([&elsewhere] { elsewhere = DecodeAnsi(EncodeAnsi("官网")); }).join();
  EXPECT_EQ(elsewhere, "官网");
}

struct DeclaredCase {
  const char* what;
  std::string bytes;
  const char* encoding;  // as the declaration names it; "" when there is none
  std::string expected;
};

void PrintTo(const DeclaredCase& c, std::ostream* os) { *os << c.what; }

class DeclaredEncodingTest : public testing::TestWithParam<DeclaredCase> {};

TEST_P(DeclaredEncodingTest, Decodes) {
  const DeclaredCase& c = GetParam();
  EXPECT_EQ(DecodeDeclared(c.bytes, c.encoding), c.expected);
}

// 官网 is B9 D9 CD F8 in GB2312.
INSTANTIATE_TEST_SUITE_P(
    Table, DeclaredEncodingTest,
    testing::Values(
        DeclaredCase{"gb2312", "\xB9\xD9\xCD\xF8", "GB2312", "官网"},
        DeclaredCase{"cp936", "\xB9\xD9\xCD\xF8", "cp936", "官网"},
        DeclaredCase{"undeclared text is the code page's", "\xB9\xD9\xCD\xF8", "", "官网"},
        DeclaredCase{"unknown name reads as the code page", "\xB9\xD9\xCD\xF8", "x-nowhere",
                     "官网"},
        DeclaredCase{"utf-8", "官网", "UTF-8", "官网"},
        DeclaredCase{"invalid utf-8 replaced", "a\xFF", "utf-8", "a\xEF\xBF\xBD"},
        DeclaredCase{"another encoding stays as declared", "caf\xE9", "ISO-8859-1", "café"},
        // What the system's converter lets through but is no text.
        DeclaredCase{"utf-8 spelt another way: a five-byte form",
                     "1\xF9\x8F\x8F\x8F\x8F", "ut\xFF" "f-8",
                     "1\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
        DeclaredCase{"ucs-4 past U+10FFFF", std::string("\0\0\0A\0\x11\0\0", 8), "UCS-4BE",
                     "A\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
        DeclaredCase{"utf-7 zero", "a+AAA-b", "UTF-7", "a\xEF\xBF\xBD" "b"}));

}  // namespace
}  // namespace ardentia
