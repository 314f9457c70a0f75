// Fixtures for the skin engine's tests: PNG pictures made in the test, a resource bundle
// that serves them under "PNG" ids the way the client's own bundle does, and pixel reads
// of cairo surfaces.
#ifndef ARDENTIA_TESTS_SKIN_SKIN_FIXTURES_H
#define ARDENTIA_TESTS_SKIN_SKIN_FIXTURES_H

#include <cairo.h>
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gio/gio.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "support/gui_support.h"

namespace skintest {

using Rgba = std::array<std::uint8_t, 4>;  // straight (not premultiplied) red, green, blue, alpha

// PNG bytes of a w × h picture, RGBA (colour type 6) or RGB (colour type 2).
inline std::string MakePng(int w, int h, bool alpha, const std::function<Rgba(int, int)>& pixel) {
  GdkPixbuf* pb = gdk_pixbuf_new(GDK_COLORSPACE_RGB, alpha, 8, w, h);
  const int stride = gdk_pixbuf_get_rowstride(pb);
  const int n = gdk_pixbuf_get_n_channels(pb);
  guchar* data = gdk_pixbuf_get_pixels(pb);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      Rgba p = pixel(x, y);
      for (int c = 0; c < n; ++c) data[y * stride + x * n + c] = p[c];
    }
  }
  gchar* buffer = nullptr;
  gsize size = 0;
  gdk_pixbuf_save_to_buffer(pb, &buffer, &size, "png", nullptr, nullptr);
  std::string out(buffer, size);
  g_free(buffer);
  g_object_unref(pb);
  return out;
}

inline std::string SolidPng(int w, int h, Rgba colour, bool alpha = true) {
  return MakePng(w, h, alpha, [&](int, int) { return colour; });
}

// A resource bundle registered for the life of the object, serving PNG bytes under
// /com/velmora/client/PNG/<id> (and XML documents under XML/<id>), so that the engine's
// ordinary resource lookups find them. Use ids the client's own bundle does not have.
class FixtureBundle {
 public:
  FixtureBundle() = default;
  ~FixtureBundle() {
    if (resource_ != nullptr) {
      g_resources_unregister(resource_);
      g_resource_unref(resource_);
    }
  }
  FixtureBundle(const FixtureBundle&) = delete;
  FixtureBundle& operator=(const FixtureBundle&) = delete;

  FixtureBundle& Png(int id, std::string bytes) {
    files_["PNG/" + std::to_string(id)] = std::move(bytes);
    return *this;
  }
  // The picture `id` drawn at twice the pixels ("<id>@2x").
  FixtureBundle& DoublePng(int id, std::string bytes) {
    files_["PNG/" + std::to_string(id) + "@2x"] = std::move(bytes);
    return *this;
  }
  FixtureBundle& Xml(int id, std::string bytes) {
    files_["XML/" + std::to_string(id)] = std::move(bytes);
    return *this;
  }

  // Compiles the bundle with glib-compile-resources and registers it.
  void Register() {
    std::string manifest =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><gresources>"
        "<gresource prefix=\"/com/velmora/client\">";
    int n = 0;
    for (const auto& [alias, bytes] : files_) {
      const std::string name = "f" + std::to_string(n++);
      testsupport::WriteFile(dir_ / name, bytes);
      manifest += "<file alias=\"" + alias + "\">" + name + "</file>";
    }
    manifest += "</gresource></gresources>";
    testsupport::WriteFile(dir_ / "bundle.xml", manifest);
    gchar* tool = g_find_program_in_path("glib-compile-resources");
    ASSERT_NE(tool, nullptr) << "glib-compile-resources is not installed";
    testsupport::CommandResult r = testsupport::RunCommand(
        {tool, "--sourcedir", dir_.path(), "--target", dir_ / "bundle.gresource",
         dir_ / "bundle.xml"});
    g_free(tool);
    ASSERT_EQ(r.status, 0) << r.err;
    GError* error = nullptr;
    resource_ = g_resource_load((dir_ / "bundle.gresource").c_str(), &error);
    ASSERT_NE(resource_, nullptr) << (error != nullptr ? error->message : "");
    g_resources_register(resource_);
  }

 private:
  testsupport::TempDir dir_;
  std::map<std::string, std::string> files_;
  GResource* resource_ = nullptr;
};

// An ARGB32 surface with its context, destroyed with the object.
class Canvas {
 public:
  Canvas(int w, int h)
      : surface_(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h)), cr_(cairo_create(surface_)) {}
  ~Canvas() {
    cairo_destroy(cr_);
    cairo_surface_destroy(surface_);
  }
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  cairo_t* cr() const { return cr_; }
  cairo_surface_t* surface() const { return surface_; }

  // Fills the whole surface with a premultiplied ARGB word.
  void Fill(std::uint32_t argb) {
    cairo_surface_flush(surface_);
    for (int y = 0; y < Height(); ++y) {
      for (int x = 0; x < Width(); ++x) Row(y)[x] = argb;
    }
    cairo_surface_mark_dirty(surface_);
  }
  // The premultiplied ARGB word at (x, y).
  std::uint32_t At(int x, int y) const {
    cairo_surface_flush(surface_);
    return Row(y)[x];
  }
  int Width() const { return cairo_image_surface_get_width(surface_); }
  int Height() const { return cairo_image_surface_get_height(surface_); }
  // Whether any pixel of the rectangle differs from `argb`.
  bool AnyOtherThan(int l, int t, int r, int b, std::uint32_t argb) const {
    cairo_surface_flush(surface_);
    for (int y = std::max(t, 0); y < std::min(b, Height()); ++y) {
      for (int x = std::max(l, 0); x < std::min(r, Width()); ++x) {
        if (Row(y)[x] != argb) return true;
      }
    }
    return false;
  }

 private:
  std::uint32_t* Row(int y) const {
    return reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(surface_) +
                                            static_cast<size_t>(y) *
                                                cairo_image_surface_get_stride(surface_));
  }
  cairo_surface_t* surface_;
  cairo_t* cr_;
};

inline constexpr std::uint32_t Argb(unsigned a, unsigned r, unsigned g, unsigned b) {
  return a << 24 | r << 16 | g << 8 | b;
}

}  // namespace skintest

#endif
