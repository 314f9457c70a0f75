#include "skin/image_ex.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include "skin/premultiply.h"
#include "skin_fixtures.h"

namespace ardentia {
namespace {

using skintest::Argb;
using skintest::Canvas;
using skintest::MakePng;
using skintest::Rgba;
using skintest::SolidPng;

TEST(Premultiply, TruncatesEachChannel) {
  struct Case {
    Rgba in;
    std::uint32_t out;
  } cases[] = {
      // Blue 200, green 100, red 50 at alpha 128: 100, 50, 25.
      {{50, 100, 200, 128}, Argb(128, 25, 50, 100)},
      {{255, 255, 255, 254}, Argb(254, 254, 254, 254)},  // not rounded up to 255
      {{1, 128, 255, 254}, Argb(254, 0, 127, 254)},
      {{12, 34, 56, 255}, Argb(255, 12, 34, 56)},  // opaque: unchanged
      {{200, 150, 100, 0}, Argb(0, 0, 0, 0)},      // transparent: black
  };
  for (const auto& c : cases) {
    std::uint32_t out = 0;
    PremultiplyRow(c.in.data(), &out, 1);
    EXPECT_EQ(out, c.out) << std::hex << out;
  }
}

TEST(CImageEx, RgbaPictureIsHeldPremultipliedBlueGreenRedAlpha) {
  CImageEx image;
  ASSERT_TRUE(image.LoadFromStream(MakePng(2, 1, true, [](int x, int) {
    return x == 0 ? Rgba{50, 100, 200, 128} : Rgba{255, 255, 255, 254};
  })));
  EXPECT_TRUE(image.HasAlpha());
  EXPECT_EQ(image.GetWidth(), 2);
  EXPECT_EQ(image.GetHeight(), 1);
  ASSERT_EQ(cairo_image_surface_get_format(image.surface()), CAIRO_FORMAT_ARGB32);
  const unsigned char* bytes = cairo_image_surface_get_data(image.surface());
  EXPECT_EQ(std::vector<int>(bytes, bytes + 8), (std::vector<int>{100, 50, 25, 128, 254, 254, 254, 254}));
}

TEST(CImageEx, RgbPictureIsDrawnOpaque) {
  CImageEx image;
  ASSERT_TRUE(image.LoadFromStream(SolidPng(4, 4, {10, 20, 30, 0}, /*alpha=*/false)));
  EXPECT_FALSE(image.HasAlpha());
  EXPECT_EQ(cairo_image_surface_get_format(image.surface()), CAIRO_FORMAT_RGB24);
  Canvas canvas(8, 8);  // fully transparent
  ASSERT_TRUE(image.Draw(canvas.cr(), 2, 2, 4, 4, 0, 0, 4, 4));
  EXPECT_EQ(canvas.At(2, 2), Argb(255, 10, 20, 30));
  EXPECT_EQ(canvas.At(5, 5), Argb(255, 10, 20, 30));
  EXPECT_EQ(canvas.At(1, 1), 0u);
  EXPECT_EQ(canvas.At(6, 6), 0u);
}

TEST(CImageEx, HalfTransparentPictureBlendsSourceOver) {
  CImageEx image;
  ASSERT_TRUE(image.LoadFromStream(SolidPng(1, 1, {200, 100, 0, 128})));
  // Over an opaque blue background: 100 + 0, 50 + 0, 0 + 200 × 127 / 255.
  Canvas over_blue(1, 1);
  over_blue.Fill(Argb(255, 0, 0, 200));
  image.Draw(over_blue.cr(), 0, 0, 1, 1, 0, 0, 1, 1);
  EXPECT_EQ(over_blue.At(0, 0), Argb(255, 100, 50, 100));
  // Over nothing (the layered window's empty surface): the premultiplied pixel itself.
  Canvas over_nothing(1, 1);
  image.Draw(over_nothing.cr(), 0, 0, 1, 1, 0, 0, 1, 1);
  EXPECT_EQ(over_nothing.At(0, 0), Argb(128, 100, 50, 0));
}

TEST(CImageEx, DrawScalesTheSourceRegionOntoTheDestination) {
  const Rgba colours[] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 0, 255}};
  CImageEx image;
  ASSERT_TRUE(image.LoadFromStream(MakePng(4, 1, true, [&](int x, int) { return colours[x]; })));
  Canvas canvas(8, 3);
  // Source columns 1 and 2 (green, blue) stretched to 6 × 3 at (1, 0).
  ASSERT_TRUE(image.Draw(canvas.cr(), 1, 0, 6, 3, 1, 0, 2, 1));
  EXPECT_EQ(canvas.At(0, 0), 0u);
  for (int x = 1; x <= 3; ++x) EXPECT_EQ(canvas.At(x, 1), Argb(255, 0, 255, 0)) << x;
  for (int x = 4; x <= 6; ++x) EXPECT_EQ(canvas.At(x, 2), Argb(255, 0, 0, 255)) << x;
  EXPECT_EQ(canvas.At(7, 0), 0u);
}

TEST(CImageEx, NothingIsDrawnWithoutABitmapOrOutsideThePicture) {
  Canvas canvas(4, 4);
  CImageEx empty;
  EXPECT_TRUE(empty.IsNull());
  EXPECT_FALSE(empty.Draw(canvas.cr(), 0, 0, 4, 4, 0, 0, 1, 1));
  empty.DrawToRect(canvas.cr(), {0, 0, 4, 4});

  CImageEx image;
  ASSERT_TRUE(image.LoadFromStream(SolidPng(2, 2, {9, 9, 9, 255})));
  EXPECT_FALSE(image.Draw(nullptr, 0, 0, 2, 2, 0, 0, 2, 2));
  EXPECT_FALSE(image.Draw(canvas.cr(), 0, 0, 2, 2, 1, 1, 2, 2));  // source past the edge
  EXPECT_FALSE(image.Draw(canvas.cr(), 0, 0, 0, 2, 0, 0, 2, 2));  // empty destination
  EXPECT_FALSE(canvas.AnyOtherThan(0, 0, 4, 4, 0));
}

TEST(CImageEx, UndecodableBytesLeaveNoBitmap) {
  CImageEx image;
  ASSERT_TRUE(image.LoadFromStream(SolidPng(3, 3, {1, 2, 3, 4})));
  EXPECT_FALSE(image.LoadFromStream("\x89PNG\r\n\x1a\n not really"));
  EXPECT_TRUE(image.IsNull());
  EXPECT_EQ(image.GetWidth(), 0);
  EXPECT_EQ(image.GetHeight(), 0);
  EXPECT_FALSE(image.LoadFromStream(""));
  // Cut in the middle of the pixel data.
  std::string cut = MakePng(64, 64, true, [](int x, int y) {
    return Rgba{static_cast<std::uint8_t>(x * 37 + y * 11), static_cast<std::uint8_t>(x ^ y),
                static_cast<std::uint8_t>(x * y), 200};
  });
  cut.resize(cut.size() / 2);
  EXPECT_FALSE(image.LoadFromStream(cut));
  EXPECT_TRUE(image.IsNull());
}

TEST(CImageEx, ResourcesAreFoundByTheLow16BitsOfTheirId) {
  skintest::FixtureBundle bundle;
  bundle.Png(9001, SolidPng(7, 5, {1, 2, 3, 255})).Png(9002, "not a picture");
  bundle.Register();
  CImageEx image;
  EXPECT_TRUE(image.LoadFromResource(9001));
  EXPECT_EQ(image.GetWidth(), 7);
  EXPECT_TRUE(image.LoadFromResource(65536 + 9001));
  EXPECT_FALSE(image.LoadFromResource(9002));
  EXPECT_TRUE(image.IsNull());
  EXPECT_FALSE(image.LoadFromResource(9003));
}

// A picture whose pixels alternate between two colours, column by column.
std::string Stripes(int w, int h, Rgba even, Rgba odd) {
  return MakePng(w, h, true, [=](int x, int) { return x % 2 == 0 ? even : odd; });
}

// A canvas of `scale` device pixels per skin pixel, as a window's on a scaled screen.
struct ScaledCanvas {
  ScaledCanvas(int w, int h, int scale)
      : surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w * scale, h * scale)) {
    cairo_surface_set_device_scale(surface, scale, scale);
    cr = cairo_create(surface);
  }
  ~ScaledCanvas() {
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
  }
  // The premultiplied ARGB word at device pixel (x, y).
  std::uint32_t At(int x, int y) const {
    cairo_surface_flush(surface);
    return reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(surface) +
                                                  y * cairo_image_surface_get_stride(surface))[x];
  }
  cairo_surface_t* surface;
  cairo_t* cr;
};

TEST(CImageEx, FromScaleTwoThePictureDrawnAtTwiceThePixelsIsTakenWhereItIsTwiceTheSize) {
  const Rgba red{255, 0, 0, 255}, blue{0, 0, 255, 255}, black{0, 0, 0, 255};
  skintest::FixtureBundle bundle;
  bundle.Png(9011, SolidPng(4, 3, red)).DoublePng(9011, Stripes(8, 6, blue, black));
  bundle.Png(9012, SolidPng(4, 3, red));                                       // none twice
  bundle.Png(9013, SolidPng(4, 3, red)).DoublePng(9013, SolidPng(9, 6, blue));  // wrong size
  // Cut short after its header: no picture to take.
  bundle.Png(9014, SolidPng(4, 3, red)).DoublePng(9014, SolidPng(8, 6, blue).substr(0, 40));
  bundle.DoublePng(9015, SolidPng(8, 6, blue));  // no picture itself
  bundle.Register();
  struct Case {
    int id, scale;
    bool loads;
    int pixel_scale;
    std::uint32_t first;  // its first pixel
  };
  const std::uint32_t r = Argb(255, 255, 0, 0), b = Argb(255, 0, 0, 255);
  const Case cases[] = {
      {9011, 1, true, 1, r}, {9011, 2, true, 2, b}, {9011, 3, true, 2, b},
      {9012, 2, true, 1, r}, {9013, 2, true, 1, r}, {9014, 2, true, 1, r},
      {9015, 2, false, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("picture " + std::to_string(c.id) + " at scale " + std::to_string(c.scale));
    CImageEx image;
    ASSERT_EQ(image.LoadFromResource(c.id, c.scale), c.loads);
    if (!c.loads) {
      EXPECT_TRUE(image.IsNull());
      continue;
    }
    // The size is the picture's, in skin pixels, whichever drawing was taken.
    EXPECT_EQ(image.GetWidth(), 4);
    EXPECT_EQ(image.GetHeight(), 3);
    EXPECT_EQ(image.pixel_scale(), c.pixel_scale);
    ScaledCanvas canvas(4, 3, 2);
    ASSERT_TRUE(image.Draw(canvas.cr, 0, 0, 4, 3, 0, 0, 4, 3));
    EXPECT_EQ(canvas.At(0, 0), c.first);
  }
}

TEST(CImageEx, OnAScaledCanvasEachDrawingKeepsItsPixelsSharp) {
  const Rgba white{255, 255, 255, 255}, black{0, 0, 0, 255};
  skintest::FixtureBundle bundle;
  bundle.Png(9021, Stripes(4, 2, white, black)).DoublePng(9021, Stripes(8, 4, black, white));
  bundle.Png(9022, Stripes(4, 2, white, black));
  bundle.Register();
  const std::uint32_t w = Argb(255, 255, 255, 255), k = Argb(255, 0, 0, 0);

  // Twice the pixels on a canvas of scale 2: one device pixel for one picture pixel.
  CImageEx twice;
  ASSERT_TRUE(twice.LoadFromResource(9021, 2));
  ScaledCanvas one_for_one(4, 2, 2);
  twice.Draw(one_for_one.cr, 0, 0, 4, 2, 0, 0, 4, 2);
  for (int x = 0; x < 8; ++x) EXPECT_EQ(one_for_one.At(x, 3), x % 2 == 0 ? k : w) << x;
  // A source region is counted in skin pixels too: columns 1..2 are device columns 2..5.
  ScaledCanvas region(2, 2, 2);
  twice.Draw(region.cr, 0, 0, 2, 2, 1, 0, 2, 2);
  for (int x = 0; x < 4; ++x) EXPECT_EQ(region.At(x, 1), x % 2 == 0 ? k : w) << x;

  // The picture alone on a canvas of scale 2: each pixel repeated, never blurred to grey.
  CImageEx single;
  ASSERT_TRUE(single.LoadFromResource(9022, 2));
  ASSERT_EQ(single.pixel_scale(), 1);
  ScaledCanvas magnified(4, 2, 2);
  single.Draw(magnified.cr, 0, 0, 4, 2, 0, 0, 4, 2);
  for (int x = 0; x < 8; ++x) EXPECT_EQ(magnified.At(x, 2), (x / 2) % 2 == 0 ? w : k) << x;
}

// A 6 × 6 picture whose 2-pixel margins are coloured by region, to see where each piece
// lands: corners red, sides green, top and bottom blue, centre white.
std::string RegionPicture() {
  return MakePng(6, 6, true, [](int x, int y) {
    const bool mx = x < 2 || x >= 4, my = y < 2 || y >= 4;
    if (mx && my) return Rgba{255, 0, 0, 255};
    if (mx) return Rgba{0, 255, 0, 255};
    if (my) return Rgba{0, 0, 255, 255};
    return Rgba{255, 255, 255, 255};
  });
}

TEST(CImageEx, DrawToRectUsesNineGridOnlyWhenTheSizeDiffers) {
  CImageEx image;
  ASSERT_TRUE(image.LoadFromStream(RegionPicture()));
  image.SetNineGrid({2, 2, 2, 2});
  const std::uint32_t red = Argb(255, 255, 0, 0), green = Argb(255, 0, 255, 0),
                      blue = Argb(255, 0, 0, 255), white = Argb(255, 255, 255, 255);

  Canvas grid(20, 10);
  image.DrawToRect(grid.cr(), {0, 0, 20, 10});
  // Corners keep 2 × 2, sides stretch along one direction, the centre both.
  for (int y : {0, 1, 8, 9}) {
    for (int x : {0, 1, 18, 19}) EXPECT_EQ(grid.At(x, y), red) << x << "," << y;
  }
  EXPECT_EQ(grid.At(2, 0), blue);
  EXPECT_EQ(grid.At(17, 9), blue);
  EXPECT_EQ(grid.At(0, 2), green);
  EXPECT_EQ(grid.At(19, 7), green);
  EXPECT_EQ(grid.At(2, 2), white);
  EXPECT_EQ(grid.At(17, 7), white);

  // Same size: drawn once, unscaled.
  Canvas same(6, 6);
  image.DrawToRect(same.cr(), {0, 0, 6, 6});
  CImageEx plain;
  ASSERT_TRUE(plain.LoadFromStream(RegionPicture()));
  Canvas reference(6, 6);
  plain.Draw(reference.cr(), 0, 0, 6, 6, 0, 0, 6, 6);
  for (int y = 0; y < 6; ++y) {
    for (int x = 0; x < 6; ++x) EXPECT_EQ(same.At(x, y), reference.At(x, y));
  }

  // Without margins the whole picture is stretched: the corner grows to 6 × 3.
  Canvas stretched(18, 9);
  plain.DrawToRect(stretched.cr(), {0, 0, 18, 9});
  EXPECT_EQ(stretched.At(5, 2), red);
  EXPECT_EQ(stretched.At(6, 2), blue);
}

TEST(CImageEx, MovingHandsTheBitmapOver) {
  CImageEx a;
  ASSERT_TRUE(a.LoadFromStream(SolidPng(3, 2, {1, 1, 1, 255})));
  a.SetNineGrid({1, 0, 1, 0});
  CImageEx b(std::move(a));
  EXPECT_TRUE(a.IsNull());  // NOLINT(bugprone-use-after-move)
  EXPECT_EQ(b.GetWidth(), 3);
  EXPECT_TRUE(b.nine_grid_on());
  EXPECT_EQ(b.margins(), (NineGrid{1, 0, 1, 0}));
}

}  // namespace
}  // namespace ardentia
