#include "skin/png_decode.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/resources.h"
#include "skin_fixtures.h"

namespace ardentia {
namespace {

using skintest::MakePng;
using skintest::Rgba;

GObjectRef<GdkPixbuf> Decode(const std::string& bytes) {
  g_autoptr(GBytes) held = g_bytes_new(bytes.data(), bytes.size());
  return DecodePng(held);
}

std::string Picture() {
  return MakePng(32, 16, true, [](int x, int y) {
    return Rgba{static_cast<std::uint8_t>(x * 7), static_cast<std::uint8_t>(y * 13),
                static_cast<std::uint8_t>(x ^ y), static_cast<std::uint8_t>(x * 8)};
  });
}

// gdk-pixbuf takes a file cut short and leaves the missing rows blank; a picture cut
// anywhere, even only its end marker, is no picture here.
TEST(PngDecode, AFileCutShortAnywhereIsRefused) {
  const std::string whole = Picture();
  ASSERT_TRUE(Decode(whole));
  const struct {
    const char* where;
    size_t keep;
  } cuts[] = {
      {"signature only", 8},
      {"inside the header chunk", 20},
      {"half the file", whole.size() / 2},
      {"without the end marker's checksum", whole.size() - 4},
      {"without the end marker", whole.size() - 12},
  };
  for (const auto& c : cuts) {
    EXPECT_FALSE(Decode(whole.substr(0, c.keep))) << c.where;
  }
  EXPECT_TRUE(Decode(whole + "trailing bytes after the end"));
}

// The icon the tray and the windows show comes through the same decoder, at every size
// the bundle has.
TEST(PngDecode, TheIconDecodesAtEverySizeItIsEmbeddedAt) {
  const std::vector<int> sizes = IconSizes(kIconId);
  ASSERT_FALSE(sizes.empty());
  for (int size : sizes) {
    const GObjectRef<GdkPixbuf> icon = DecodeIconResource(kIconId, size);
    ASSERT_TRUE(icon) << size;
    EXPECT_EQ(gdk_pixbuf_get_width(icon.get()), size);
    EXPECT_EQ(gdk_pixbuf_get_height(icon.get()), size);
  }
  EXPECT_FALSE(DecodeIconResource(kIconId, 17));
  EXPECT_FALSE(DecodePngResource(1));
}

}  // namespace
}  // namespace ardentia
