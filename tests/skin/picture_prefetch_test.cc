#include "skin/picture_prefetch.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "config/resources.h"
#include "skin/image_ex.h"
#include "skin/png_decode.h"
#include "skin_fixtures.h"

namespace ardentia {
namespace {

using skintest::FixtureBundle;
using skintest::MakePng;
using skintest::Rgba;
using skintest::SolidPng;

// Ids the client's own bundle does not use.
constexpr int kGradient = 9801;
constexpr int kOpaque = 9802;
constexpr int kCutShort = 9803;

class PicturePrefetchTest : public testing::Test {
 protected:
  void SetUp() override {
    const std::string gradient = MakePng(40, 30, true, [](int x, int y) {
      return Rgba{static_cast<std::uint8_t>(x * 6), static_cast<std::uint8_t>(y * 8),
                  static_cast<std::uint8_t>(x ^ y), static_cast<std::uint8_t>(x * 6 + y)};
    });
    bundle_.Png(kGradient, gradient)
        .DoublePng(kGradient, SolidPng(80, 60, {200, 40, 90, 255}))
        .Png(kOpaque, SolidPng(7, 5, {10, 200, 30, 255}, /*alpha=*/false))
        .Png(kCutShort, gradient.substr(0, gradient.size() / 2));
    bundle_.Register();
  }

  FixtureBundle bundle_;
};

// The bytes of every row of a picture (without the rows' padding), with its layout.
std::string Pixels(cairo_surface_t* s) {
  if (s == nullptr) return "none";
  cairo_surface_flush(s);
  const int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
  const int stride = cairo_image_surface_get_stride(s);
  std::string out = std::to_string(cairo_image_surface_get_format(s)) + ":" +
                    std::to_string(w) + "x" + std::to_string(h) + ":";
  for (int y = 0; y < h; ++y) {
    out.append(reinterpret_cast<const char*>(cairo_image_surface_get_data(s)) +
                   static_cast<size_t>(y) * stride,
               static_cast<size_t>(w) * 4);
  }
  return out;
}

std::string Pixels(GdkPixbuf* p) {
  if (p == nullptr) return "none";
  return std::to_string(gdk_pixbuf_get_width(p)) + "x" + std::to_string(gdk_pixbuf_get_height(p)) +
         ":" +
         std::string(reinterpret_cast<const char*>(gdk_pixbuf_read_pixels(p)),
                     gdk_pixbuf_get_byte_length(p));
}

// Whatever the prefetch hands out is what the ordinary decode gives for the same screen
// scale: every picture of the bundles (the client's and the test's, a broken one among
// them, at scale 2 the drawings at twice the pixels where there are) and every icon size.
TEST_F(PicturePrefetchTest, HandsOutTheSamePicturesAsTheOrdinaryDecode) {
  const std::vector<int> ids = ResourceIds("PNG");
  ASSERT_GT(ids.size(), 3u);
  const std::vector<int> sizes = IconSizes(kIconId);
  ASSERT_FALSE(sizes.empty());
  for (int scale : {1, 2}) {
    SCOPED_TRACE("scale " + std::to_string(scale));
    std::vector<std::string> ordinary_pictures, ordinary_icons;
    std::vector<int> ordinary_scales;
    for (int id : ids) {
      CImageEx picture;
      const bool loaded = picture.LoadFromResource(id, scale);
      EXPECT_EQ(loaded, id != kCutShort) << id;
      ordinary_pictures.push_back(Pixels(picture.surface()));
      ordinary_scales.push_back(picture.pixel_scale());
    }
    for (int size : sizes)
      ordinary_icons.push_back(Pixels(DecodeIconResource(kIconId, size).get()));
    // The test's picture with a drawing at twice the pixels takes it from scale 2.
    const size_t gradient = std::find(ids.begin(), ids.end(), kGradient) - ids.begin();
    ASSERT_LT(gradient, ids.size());
    EXPECT_EQ(ordinary_scales[gradient], scale);

    PicturePrefetch prefetch(scale);
    for (size_t i = 0; i < ids.size(); ++i) {
      SCOPED_TRACE(ids[i]);
      DecodedPicture held = PicturePrefetch::Picture(ids[i], scale);
      EXPECT_EQ(held.surface != nullptr, ids[i] != kCutShort);
      EXPECT_TRUE(Pixels(held.surface) == ordinary_pictures[i]);
      if (held.surface != nullptr) {
        EXPECT_EQ(held.scale, ordinary_scales[i]);
        cairo_surface_destroy(held.surface);
      }
      // Through the picture object the way the skin loads it, the broken one failing alike.
      CImageEx picture;
      EXPECT_EQ(picture.LoadFromResource(ids[i], scale), ids[i] != kCutShort);
      EXPECT_TRUE(Pixels(picture.surface()) == ordinary_pictures[i]);
      EXPECT_EQ(picture.pixel_scale(), ordinary_scales[i]);
    }
    for (size_t i = 0; i < sizes.size(); ++i) {
      SCOPED_TRACE(sizes[i]);
      EXPECT_TRUE(PicturePrefetch::Icon(kIconId, sizes[i]));
      EXPECT_TRUE(Pixels(DecodeIconResource(kIconId, sizes[i]).get()) == ordinary_icons[i]);
    }
  }
}

// A picture asked for at a scale that takes another drawing than the prefetch decoded is
// not handed out; the loader decodes the right one itself.
TEST_F(PicturePrefetchTest, AnotherScaleDecodesItsOwnDrawing) {
  for (auto [prefetched, asked] : {std::pair{1, 2}, std::pair{2, 1}}) {
    SCOPED_TRACE(std::to_string(prefetched) + " for " + std::to_string(asked));
    PicturePrefetch prefetch(prefetched);
    EXPECT_EQ(PicturePrefetch::Picture(kGradient, asked).surface, nullptr);
    CImageEx picture;
    ASSERT_TRUE(picture.LoadFromResource(kGradient, asked));
    EXPECT_EQ(picture.pixel_scale(), asked);
    EXPECT_EQ(picture.GetWidth(), 40);
    EXPECT_EQ(cairo_image_surface_get_width(picture.surface()), 40 * asked);
  }
  // Scales above 2 take the same drawings as 2.
  PicturePrefetch prefetch(3);
  DecodedPicture held = PicturePrefetch::Picture(kGradient, 2);
  ASSERT_NE(held.surface, nullptr);
  EXPECT_EQ(held.scale, 2);
  cairo_surface_destroy(held.surface);
}

// Outside what it holds, and once it is gone, nothing comes from it and pictures decode
// the ordinary way; a picture handed out stays whole after the prefetch has gone.
TEST_F(PicturePrefetchTest, HoldsOnlyItsPicturesAndOnlyWhileItLives) {
  EXPECT_EQ(PicturePrefetch::Picture(kGradient, 1).surface, nullptr);  // none runs
  CImageEx kept;
  {
    PicturePrefetch prefetch(1);
    EXPECT_EQ(PicturePrefetch::Picture(1, 1).surface, nullptr);  // not in any bundle
    EXPECT_FALSE(PicturePrefetch::Icon(kIconId, 17));
    EXPECT_FALSE(PicturePrefetch::Icon(kIconId + 1, IconSizes(kIconId).front()));
    ASSERT_TRUE(kept.LoadFromResource(kGradient, 1));
    // Two holders of one picture share its pixels.
    CImageEx other;
    ASSERT_TRUE(other.LoadFromResource(kGradient, 1));
    EXPECT_EQ(other.surface(), kept.surface());
  }
  EXPECT_EQ(PicturePrefetch::Picture(kGradient, 1).surface, nullptr);
  ASSERT_EQ(cairo_surface_status(kept.surface()), CAIRO_STATUS_SUCCESS);
  EXPECT_EQ(kept.GetWidth(), 40);
  EXPECT_TRUE(kept.HasAlpha());
  CImageEx fresh;
  ASSERT_TRUE(fresh.LoadFromResource(kGradient, 1));
  EXPECT_NE(fresh.surface(), kept.surface());
  EXPECT_TRUE(Pixels(fresh.surface()) == Pixels(kept.surface()));

  CImageEx opaque;
  {
    PicturePrefetch prefetch(1);
    ASSERT_TRUE(opaque.LoadFromResource(kOpaque, 1));
  }
  EXPECT_FALSE(opaque.HasAlpha());
  EXPECT_EQ(cairo_image_surface_get_format(opaque.surface()), CAIRO_FORMAT_RGB24);
}

// A prefetch ended at once, before its thread got far, leaves nobody waiting and nothing
// behind: what it did not reach is decoded by whoever asks.
TEST_F(PicturePrefetchTest, EndingAtOnceLeavesNothingHalfDone) {
  for (int round = 0; round < 20; ++round) {
    auto prefetch = std::make_unique<PicturePrefetch>(round % 2 + 1);
    prefetch.reset();
  }
  CImageEx picture;
  EXPECT_TRUE(picture.LoadFromResource(kGradient, 2));
  EXPECT_EQ(picture.pixel_scale(), 2);
}

}  // namespace
}  // namespace ardentia
