// The default skin's pictures as the client embeds them: every id the skin document refers to,
// at its size and channel type and again at twice the pixels, the browser hole of the login
// background and its soft outline, three distinguishable button states, and the icon sizes.
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gio/gio.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "config/resources.h"
#include "support/picture_measures.h"

namespace ardentia {
namespace {

using testsupport::EdgeEnergy;
using testsupport::FineDetail;
using testsupport::HalvedDifference;

struct PixbufFree {
  void operator()(GdkPixbuf* p) const { g_object_unref(p); }
};
using Pixbuf = std::unique_ptr<GdkPixbuf, PixbufFree>;

struct LoaderFree {
  void operator()(GdkPixbufLoader* l) const { g_object_unref(l); }
};

Pixbuf Decode(const std::string& bytes) {
  std::unique_ptr<GdkPixbufLoader, LoaderFree> loader(
      gdk_pixbuf_loader_new_with_type("png", nullptr));
  if (!loader) return nullptr;
  bool ok = gdk_pixbuf_loader_write(loader.get(), reinterpret_cast<const guchar*>(bytes.data()),
                                    bytes.size(), nullptr);
  ok = gdk_pixbuf_loader_close(loader.get(), nullptr) && ok;
  GdkPixbuf* p = ok ? gdk_pixbuf_loader_get_pixbuf(loader.get()) : nullptr;
  return Pixbuf(p != nullptr ? GDK_PIXBUF(g_object_ref(p)) : nullptr);
}

Pixbuf LoadPicture(int id) {
  std::optional<std::string> bytes = LoadResource("PNG", id);
  return bytes ? Decode(*bytes) : nullptr;
}

// The bytes of the picture drawn at twice the pixels.
std::optional<std::string> DoubleBytes(int id) {
  GBytes* bytes = LookupDoublePngBytes(id);
  if (bytes == nullptr) return std::nullopt;
  gsize size = 0;
  const auto* data = static_cast<const char*>(g_bytes_get_data(bytes, &size));
  std::string out(data, size);
  g_bytes_unref(bytes);
  return out;
}

// The PNG header's own record of the pixel format: bit depth and colour type (2 RGB, 6 RGBA).
struct PngFormat {
  int bitDepth;
  int colourType;
};

std::optional<PngFormat> HeaderFormat(const std::string& bytes) {
  static const char kSignature[] = "\x89PNG\r\n\x1a\n";
  if (bytes.size() < 33 || bytes.compare(0, 8, kSignature, 8) != 0 ||
      bytes.compare(12, 4, "IHDR") != 0)
    return std::nullopt;
  return PngFormat{static_cast<uint8_t>(bytes[24]), static_cast<uint8_t>(bytes[25])};
}

uint8_t Alpha(GdkPixbuf* p, int x, int y) {
  const guchar* px = gdk_pixbuf_read_pixels(p) + y * gdk_pixbuf_get_rowstride(p) +
                     x * gdk_pixbuf_get_n_channels(p);
  return gdk_pixbuf_get_has_alpha(p) ? px[3] : 255;
}

struct Picture {
  int id;
  int width;
  int height;
  bool alpha;
};

// Every picture of the default skin.
std::vector<Picture> SkinPictures() {
  std::vector<Picture> all;
  auto triple = [&](int first, int w, int h) {
    for (int id = first; id < first + 3; ++id) all.push_back({id, w, h, true});
  };
  triple(311, 48, 41);  // login "close"
  triple(314, 42, 35);  // login "min"
  triple(318, 24, 20);  // game "close"
  triple(321, 24, 20);  // game "min"
  triple(324, 24, 20);  // game "max"
  triple(327, 24, 20);  // game "restore"
  triple(330, 24, 20);  // game "pack"
  triple(334, 84, 26);  // "bbs"
  triple(337, 84, 26);  // "home"
  triple(340, 84, 26);  // "kf"
  triple(343, 84, 26);  // "pay"
  all.push_back({347, 1250, 32, false});
  all.push_back({348, 1288, 780, true});
  all.push_back({350, 51, 16, true});
  all.push_back({351, 55, 20, true});
  all.push_back({352, 51, 16, true});
  all.push_back({353, 79, 15, true});
  all.push_back({354, 83, 19, true});
  all.push_back({355, 79, 15, true});
  return all;
}

TEST(SkinArt, EveryPictureHasItsSizeAndChannelsAlsoAtTwiceThePixels) {
  for (const Picture& want : SkinPictures()) {
    for (int scale : {1, 2}) {
      SCOPED_TRACE("PNG " + std::to_string(want.id) + " at scale " + std::to_string(scale));
      std::optional<std::string> bytes =
          scale == 1 ? LoadResource("PNG", want.id) : DoubleBytes(want.id);
      ASSERT_TRUE(bytes);
      std::optional<PngFormat> header = HeaderFormat(*bytes);
      ASSERT_TRUE(header);
      EXPECT_EQ(header->bitDepth, 8);
      EXPECT_EQ(header->colourType, want.alpha ? 6 : 2);

      Pixbuf p = Decode(*bytes);
      ASSERT_TRUE(p);
      EXPECT_EQ(gdk_pixbuf_get_width(p.get()), want.width * scale);
      EXPECT_EQ(gdk_pixbuf_get_height(p.get()), want.height * scale);
      EXPECT_EQ(gdk_pixbuf_get_has_alpha(p.get()), want.alpha);
      EXPECT_EQ(gdk_pixbuf_get_n_channels(p.get()), want.alpha ? 4 : 3);
      EXPECT_EQ(gdk_pixbuf_get_bits_per_sample(p.get()), 8);
    }
  }
}

TEST(SkinArt, OnlyTheSkinsPicturesAreEmbedded) {
  for (int id : {317, 333, 346, 349}) EXPECT_FALSE(LoadResource("PNG", id)) << id;

  std::set<std::string> want;
  for (const Picture& p : SkinPictures()) {
    want.insert(std::to_string(p.id));
    want.insert(std::to_string(p.id) + "@2x");
  }
  std::set<std::string> have;
  char** names = g_resources_enumerate_children("/com/velmora/client/PNG",
                                                G_RESOURCE_LOOKUP_FLAGS_NONE, nullptr);
  ASSERT_NE(names, nullptr);
  for (char** n = names; *n != nullptr; ++n) have.insert(*n);
  g_strfreev(names);
  EXPECT_EQ(have, want);
}

// Twice the pixels is the same drawing, not a magnification: halved it is closest to its
// own picture (text and edges are antialiased a little differently at the finer grid), it
// holds detail finer than one picture pixel, and its edges are as sharp as the picture's
// own pixels repeated.
TEST(SkinArt, TwiceThePixelsIsTheSameDrawingWithFinerDetail) {
  const std::vector<Picture> pictures = SkinPictures();
  for (const Picture& want : pictures) {
    SCOPED_TRACE("PNG " + std::to_string(want.id));
    Pixbuf single = LoadPicture(want.id);
    std::optional<std::string> bytes = DoubleBytes(want.id);
    ASSERT_TRUE(single && bytes);
    Pixbuf twice = Decode(*bytes);
    ASSERT_TRUE(twice);
    const double own = HalvedDifference(single.get(), twice.get());
    EXPECT_LT(own, 16.0);
    for (const Picture& other : pictures) {
      if (other.id == want.id || other.width != want.width || other.height != want.height) continue;
      Pixbuf p = LoadPicture(other.id);
      ASSERT_TRUE(p);
      EXPECT_LT(own, HalvedDifference(p.get(), twice.get())) << "closer to PNG " << other.id;
    }
    EXPECT_GT(FineDetail(twice.get()), 0.005);
    Pixbuf repeated(gdk_pixbuf_scale_simple(single.get(), want.width * 2, want.height * 2,
                                            GDK_INTERP_NEAREST));
    ASSERT_TRUE(repeated);
    EXPECT_GT(EdgeEnergy(twice.get()), 0.7 * EdgeEnergy(repeated.get()));
  }
}

// The login window covers (435, 205)-(1115, 575) with its browser.
constexpr int kBrowserRight = 1115;

TEST(SkinArt, LoginBackgroundHasASoftShapedOutline) {
  Pixbuf bg = LoadPicture(348);
  ASSERT_TRUE(bg);
  GdkPixbuf* p = bg.get();
  const int w = gdk_pixbuf_get_width(p), h = gdk_pixbuf_get_height(p);

  // Outside the window's shape the desktop shows.
  for (auto [x, y] : {std::pair{0, 0}, {w - 1, 0}, {0, h - 1}, {w - 1, h - 1}})
    EXPECT_EQ(Alpha(p, x, y), 0) << x << ", " << y;

  // Across the right edge of the frame the alpha falls off through many partial values.
  const int row = 400;
  int edge = w - 1;
  while (edge > 0 && Alpha(p, edge, row) != 255) --edge;
  ASSERT_GT(edge, kBrowserRight);
  std::set<int> partial;
  for (int x = edge + 1; x < w; ++x) {
    int a = Alpha(p, x, row);
    if (a > 0 && a < 255) partial.insert(a);
  }
  EXPECT_GE(partial.size(), 5u);

  // The outline is shaped, not a rectangle: the first opaque row differs across the width
  // (crest and notched corners), and partly transparent pixels are plentiful.
  std::set<int> tops;
  for (int x = 420; x < 1150; x += 10) {
    int y = 0;
    while (y < h && Alpha(p, x, y) != 255) ++y;
    tops.insert(y);
  }
  EXPECT_GE(tops.size(), 3u);
  long soft = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      int a = Alpha(p, x, y);
      if (a > 0 && a < 255) ++soft;
    }
  EXPECT_GT(soft, 10000);
}

// Mean absolute difference of two equally sized pictures over all channels.
double Difference(GdkPixbuf* a, GdkPixbuf* b) {
  const int w = gdk_pixbuf_get_width(a), h = gdk_pixbuf_get_height(a);
  const int n = gdk_pixbuf_get_n_channels(a);
  double sum = 0;
  for (int y = 0; y < h; ++y) {
    const guchar* ra = gdk_pixbuf_read_pixels(a) + y * gdk_pixbuf_get_rowstride(a);
    const guchar* rb = gdk_pixbuf_read_pixels(b) + y * gdk_pixbuf_get_rowstride(b);
    for (int i = 0; i < w * n; ++i) sum += std::abs(int(ra[i]) - int(rb[i]));
  }
  return sum / (double(w) * h * n);
}

TEST(SkinArt, ButtonStatesLookDifferent) {
  for (int first : {311, 314, 318, 321, 324, 327, 330, 334, 337, 340, 343, 350, 353}) {
    SCOPED_TRACE("buttons " + std::to_string(first));
    Pixbuf normal = LoadPicture(first), hover = LoadPicture(first + 1),
           pressed = LoadPicture(first + 2);
    ASSERT_TRUE(normal && hover && pressed);
    EXPECT_GT(Difference(normal.get(), pressed.get()), 4.0);
    if (gdk_pixbuf_get_width(hover.get()) == gdk_pixbuf_get_width(normal.get())) {
      EXPECT_GT(Difference(normal.get(), hover.get()), 4.0);
      EXPECT_GT(Difference(hover.get(), pressed.get()), 4.0);
    } else {
      // "refresh" and "cache" grow on hover.
      EXPECT_EQ(gdk_pixbuf_get_width(hover.get()), gdk_pixbuf_get_width(normal.get()) + 4);
      EXPECT_EQ(gdk_pixbuf_get_height(hover.get()), gdk_pixbuf_get_height(normal.get()) + 4);
    }
  }
  // The portal buttons differ from one another: each carries its own label.
  Pixbuf bbs = LoadPicture(334), home = LoadPicture(337), kf = LoadPicture(340),
         pay = LoadPicture(343);
  ASSERT_TRUE(bbs && home && kf && pay);
  GdkPixbuf* portal[] = {bbs.get(), home.get(), kf.get(), pay.get()};
  for (int i = 0; i < 4; ++i)
    for (int j = i + 1; j < 4; ++j) EXPECT_GT(Difference(portal[i], portal[j]), 2.0);
}

TEST(SkinArt, IconExistsAtEverySize) {
  EXPECT_EQ(IconSizes(kIconId), (std::vector<int>{256, 128, 64, 48, 32, 16}));
  for (int size : {256, 128, 64, 48, 32, 16}) {
    SCOPED_TRACE(size);
    std::optional<std::string> bytes = LoadIconPng(kIconId, size);
    ASSERT_TRUE(bytes);
    Pixbuf p = Decode(*bytes);
    ASSERT_TRUE(p);
    EXPECT_EQ(gdk_pixbuf_get_width(p.get()), size);
    EXPECT_EQ(gdk_pixbuf_get_height(p.get()), size);
    EXPECT_TRUE(gdk_pixbuf_get_has_alpha(p.get()));
    // Round emblem: transparent corners, opaque centre.
    EXPECT_EQ(Alpha(p.get(), 0, 0), 0);
    EXPECT_EQ(Alpha(p.get(), size / 2, size / 2), 255);
  }
}

}  // namespace
}  // namespace ardentia
