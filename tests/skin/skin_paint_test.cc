// The default skin drawn by the engine as the two windows draw it: the login section with
// fixed placement at 1280 × 780, the game section with stretch placement at 1400 × 800, and
// the login background around the browser at scales 1 and 2. The results are written to
// <build>/skin-paint/ for a person to look at.
#include <cairo.h>
#include <glib/gstdio.h>
#include <gtest/gtest.h>

#include "skin/skin_document.h"
#include "skin/skin_elements.h"
#include "skin/skin_layout.h"
#include "skin_fixtures.h"

namespace ardentia {
namespace {

using skintest::Argb;
using skintest::Canvas;

class PaintOnlyHost : public SkinButtonHost {
 public:
  explicit PaintOnlyHost(PixelSize s) : size(s) {}
  PixelSize ButtonHostSize() const override { return size; }
  GtkWidget* ButtonLayer() const override { return nullptr; }
  void InvalidateButtonArea(const PixelRect&) override {}
  void OnButtonCommand(int) override {}
  PixelSize size;
};

std::uint32_t PixelOf(const CImageEx& image, int x, int y) {
  cairo_surface_flush(image.surface());
  const unsigned char* row = cairo_image_surface_get_data(image.surface()) +
                             static_cast<size_t>(y) * cairo_image_surface_get_stride(image.surface());
  const std::uint32_t p = reinterpret_cast<const std::uint32_t*>(row)[x];
  return image.HasAlpha() ? p : (p | 0xFF000000u);
}

// Checks that every fully opaque pixel of the picture `id` is painted at (left, top) + its
// place; returns how many were checked.
int ExpectPictureAt(const Canvas& canvas, int id, int left, int top) {
  CImageEx picture;
  EXPECT_TRUE(picture.LoadFromResource(id)) << id;
  int checked = 0, wrong = 0;
  for (int y = 0; y < picture.GetHeight(); ++y) {
    for (int x = 0; x < picture.GetWidth(); ++x) {
      const std::uint32_t p = PixelOf(picture, x, y);
      if (p >> 24 != 255) continue;
      ++checked;
      if (canvas.At(left + x, top + y) != p) ++wrong;
    }
  }
  EXPECT_EQ(wrong, 0) << "picture " << id << " at (" << left << ", " << top << ")";
  return checked;
}

std::string WritePng(const Canvas& canvas, const std::string& name) {
  const std::string dir = std::string(ARDENTIA_BINARY_DIR) + "/skin-paint";
  g_mkdir_with_parents(dir.c_str(), 0755);
  const std::string path = dir + "/" + name + ".png";
  EXPECT_EQ(cairo_surface_write_to_png(canvas.surface(), path.c_str()), CAIRO_STATUS_SUCCESS);
  return path;
}

// The alpha of a written PNG at (x, y), read back from the file.
int FileAlphaAt(const std::string& path, int x, int y) {
  GdkPixbuf* pb = gdk_pixbuf_new_from_file(path.c_str(), nullptr);
  if (pb == nullptr) return -1;
  const guchar* p = gdk_pixbuf_read_pixels(pb) + y * gdk_pixbuf_get_rowstride(pb) +
                    x * gdk_pixbuf_get_n_channels(pb);
  const int a = gdk_pixbuf_get_has_alpha(pb) ? p[3] : 255;
  g_object_unref(pb);
  return a;
}

class DefaultSkinTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(doc_.LoadEmbeddedDocument());
    doc_.SetImageFailureHandler([this](int stand) { failures_.push_back(stand); });
  }
  SkinDocument doc_;
  std::vector<int> failures_;
  ButtonIdCounter ids_;
};

TEST_F(DefaultSkinTest, PicturesOfBothSectionsLoadIntoTheirRecords) {
  std::vector<SkinImage> images;
  doc_.ReadImages("MAINWND", images);
  ASSERT_EQ(images.size(), 1u);
  EXPECT_EQ(images[0].name, "bg");
  EXPECT_EQ(images[0].stand, 348);
  EXPECT_EQ(images[0].bounds, (PixelRect{0, 0, 1280, 780}));
  EXPECT_EQ(images[0].picture.GetWidth(), 1288);
  EXPECT_EQ(images[0].picture.GetHeight(), 780);
  EXPECT_TRUE(images[0].picture.HasAlpha());
  EXPECT_FALSE(images[0].picture.nine_grid_on());

  doc_.ReadImages("GAMEWND", images);
  ASSERT_EQ(images.size(), 1u);
  EXPECT_EQ(images[0].name, "top");
  EXPECT_EQ(images[0].strech, 1);
  EXPECT_EQ(images[0].bounds, (PixelRect{0, 0, 0, 0}));
  EXPECT_EQ(images[0].picture.GetWidth(), 1250);
  EXPECT_EQ(images[0].picture.GetHeight(), 32);
  EXPECT_FALSE(images[0].picture.HasAlpha());
  EXPECT_TRUE(images[0].picture.nine_grid_on());
  EXPECT_EQ(images[0].picture.margins(), (NineGrid{120, 1, 10, 1}));
  EXPECT_TRUE(failures_.empty());

  // Every button's three state pictures exist.
  for (const char* section : {"MAINWND", "GAMEWND"}) {
    std::vector<SkinButtonSpec> buttons;
    doc_.ReadButtons(section, buttons);
    for (const SkinButtonSpec& b : buttons) {
      for (int id = b.stand; id < b.stand + 3; ++id) {
        CImageEx state;
        EXPECT_TRUE(state.LoadFromResource(id)) << section << " " << b.name << " " << id;
      }
    }
  }
}

TEST_F(DefaultSkinTest, LoginSectionPaintsWithItsBrowserHoleAndAnchoredButtons) {
  const PixelSize size{1280, 780};
  PaintOnlyHost host(size);
  SkinElements login;
  login.Load(doc_, "MAINWND", &host, nullptr, ids_);
  login.RelayoutButtons(size);  // the window's first size change
  Canvas canvas(size.width, size.height);
  login.DrawImagesFixed(canvas.cr(), size);
  login.DrawButtons(canvas.cr());
  login.DrawLabels(canvas.cr(), size, doc_, nullptr);
  const std::string path = WritePng(canvas, "MAINWND");

  // The browser area is a hole: nothing is painted there.
  SkinRect ie;
  ASSERT_TRUE(login.FindRect("ie", ie));
  for (auto [x, y] : {std::pair{775, 390}, {445, 215}, {1100, 565}, {445, 565}, {1100, 215}}) {
    EXPECT_EQ(canvas.At(x, y), 0u) << x << "," << y;
  }
  EXPECT_EQ(FileAlphaAt(path, 775, 390), 0);
  // The background itself is painted around it.
  EXPECT_EQ(canvas.At(775, 100) >> 24, 255u);
  EXPECT_EQ(FileAlphaAt(path, 775, 100), 255);

  // Buttons at their anchored places: "home" TopRight 700 → x 1280 − 84 − 700.
  const struct {
    const char* name;
    int stand, left, top;
  } buttons[] = {{"home", 337, 496, 170}, {"pay", 343, 646, 170}, {"kf", 340, 796, 170},
                 {"bbs", 334, 946, 170},  {"close", 311, 1077, 165}};
  for (const auto& b : buttons) {
    CSkinButton* button = login.FindButton(b.name);
    ASSERT_NE(button, nullptr) << b.name;
    EXPECT_EQ(button->rect().left, b.left) << b.name;
    EXPECT_EQ(button->rect().top, b.top) << b.name;
    EXPECT_GT(ExpectPictureAt(canvas, b.stand, b.left, b.top), 100) << b.name;
  }
}

// The login background as the window draws it, squeezed from 1288 to 1280 columns, at
// scale 1 and, from its picture at twice the pixels, at scale 2: opaque all round the
// browser right up to its edge, so that no desktop shows between the frame and the page,
// and transparent under the browser only.
TEST(LoginBackground, OpaqueUpToTheBrowserAndTransparentOnlyUnderIt) {
  const PixelRect browser{435, 205, 1115, 575};
  for (int scale : {1, 2}) {
    SCOPED_TRACE("scale " + std::to_string(scale));
    CImageEx bg;
    ASSERT_TRUE(bg.LoadFromResource(348, scale));
    EXPECT_EQ(bg.pixel_scale(), scale);
    ASSERT_EQ(bg.GetWidth(), 1288);
    // A window surface of `scale` device pixels per skin pixel.
    cairo_surface_t* surface =
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1280 * scale, 780 * scale);
    cairo_surface_set_device_scale(surface, scale, scale);
    cairo_t* cr = cairo_create(surface);
    ASSERT_TRUE(bg.Draw(cr, 0, 0, 1280, 780, 0, 0, 1288, 780));
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    auto alpha = [&](int x, int y) { return data[y * stride + x * 4 + 3]; };

    // In device pixels: the browser, and 20 skin pixels round it (all inside the panel).
    const PixelRect b{browser.left * scale, browser.top * scale, browser.right * scale,
                      browser.bottom * scale};
    const int margin = 20 * scale;
    int open_outside = 0, covered_inside = 0;
    for (int y = b.top - margin; y < b.bottom + margin; ++y)
      for (int x = b.left - margin; x < b.right + margin; ++x) {
        if (!b.Contains(x, y)) {
          if (alpha(x, y) != 255) ++open_outside;
        } else if (x >= b.left + 2 * scale && x < b.right - 2 * scale &&
                   y >= b.top + 2 * scale && y < b.bottom - 2 * scale && alpha(x, y) != 0) {
          ++covered_inside;
        }
      }
    EXPECT_EQ(open_outside, 0) << "pixels round the browser that let the desktop through";
    EXPECT_EQ(covered_inside, 0) << "pixels of the skin under the browser";
    // Right at the browser's edges the frame is opaque; one pixel in, the hole begins.
    for (auto [x, y] : {std::pair{b.left - 1, b.top + 100}, {b.right, b.top + 100},
                        {b.left + 100, b.top - 1}, {b.left + 100, b.bottom}}) {
      EXPECT_EQ(alpha(x, y), 255) << x << "," << y;
    }
    EXPECT_EQ(alpha(b.left + 300, b.top + 200), 0);
    cairo_surface_destroy(surface);
  }
}

TEST_F(DefaultSkinTest, GameSectionPaintsItsTitleBarNineGridAndAnchoredButtons) {
  const PixelSize size{1400, 800};
  PaintOnlyHost host(size);
  SkinWindowSpec spec;
  spec.name = "GAMEWND";
  doc_.ReadWindowSpec(spec);
  SkinElements game;
  game.Load(doc_, "GAMEWND", &host, nullptr, ids_);
  game.RelayoutButtons(size);
  Canvas canvas(size.width, size.height);
  cairo_set_source_rgb(canvas.cr(), ColourRed(spec.bgcolor) / 255.0,
                       ColourGreen(spec.bgcolor) / 255.0, ColourBlue(spec.bgcolor) / 255.0);
  cairo_paint(canvas.cr());
  game.DrawImagesStretched(canvas.cr(), size);
  game.DrawButtons(canvas.cr());
  game.DrawLabels(canvas.cr(), size, doc_, nullptr);
  WritePng(canvas, "GAMEWND");

  // The title bar's margins keep their pixels: the left 120 columns as in the picture, the
  // right 10 columns moved to the window's right edge.
  CImageEx top;
  ASSERT_TRUE(top.LoadFromResource(347));
  int wrong = 0;
  for (int y = 1; y < 31; ++y) {
    for (int x = 0; x < 120; x += 7) wrong += canvas.At(x, y) != PixelOf(top, x, y);
    for (int k = 0; k < 10; ++k) {
      // Buttons sit over the right end; compare where none is.
      if (y >= 1 && y < 21) continue;
      wrong += canvas.At(1390 + k, y) != PixelOf(top, 1240 + k, y);
    }
  }
  EXPECT_EQ(wrong, 0);
  // Below the band: the background colour (black); the browser covers it later.
  EXPECT_EQ(canvas.At(700, 400), Argb(255, 0, 0, 0));
  EXPECT_EQ(canvas.At(5, 32), Argb(255, 0, 0, 0));

  const struct {
    const char* name;
    int stand, left, top;
  } buttons[] = {{"close", 318, 1373, 1}, {"min", 321, 1319, 2}, {"pack", 330, 1291, 2},
                 {"refresh", 350, 1099, 8}, {"cache", 353, 1171, 8}, {"pay", 343, 666, 2},
                 {"restore", 327, 1347, 1}};
  for (const auto& b : buttons) {
    CSkinButton* button = game.FindButton(b.name);
    ASSERT_NE(button, nullptr) << b.name;
    EXPECT_EQ(button->rect().left, b.left) << b.name;
    EXPECT_EQ(button->rect().top, b.top) << b.name;
    EXPECT_GT(ExpectPictureAt(canvas, b.stand, b.left, b.top), 20) << b.name;
  }
}

}  // namespace
}  // namespace ardentia
