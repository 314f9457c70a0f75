/*
 * Checks, sizes and decodes PNG bytes, and turns a decoded pixbuf into a cairo image surface.
 * IsCompletePng walks the chunk structure and gates both PngHeaderSize and DecodePng. The two
 * resource functions fetch bytes and hand them to DecodePng; the icon path asks the picture
 * prefetch first. SurfaceFromPixbuf packs each row through the premultiply helpers.
 */
#include "skin/png_decode.h"

#include <cairo.h>

#include <cstdint>
#include <cstring>

#include "config/resources.h"
#include "skin/picture_prefetch.h"
#include "skin/premultiply.h"

namespace ardentia {
namespace {

// PNG stores chunk lengths, width and height big-endian; the bytes 0, 0, 1, 0 give 256.
std::uint32_t BigEndian32(const unsigned char* p) {
  return static_cast<std::uint32_t>(p[0]) << 24 | static_cast<std::uint32_t>(p[1]) << 16 |
         static_cast<std::uint32_t>(p[2]) << 8 | p[3];
}

}  // namespace

bool IsCompletePng(const void* data, std::size_t size) {
  static constexpr unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  const auto* p = static_cast<const unsigned char*>(data);
  if (p == nullptr || size < 8 || std::memcmp(p, kSignature, 8) != 0) return false;
  std::size_t at = 8;
  // Each chunk is 12 bytes of framing (length, type, CRC) plus its data. The loop ends once fewer
  // than 12 bytes remain, so bytes that run out before IEND give false.
  while (size - at >= 12) {
    const std::uint32_t length = BigEndian32(p + at);
    // The length is compared with what remains after the framing instead of being added to `at`,
    // so a huge length cannot wrap the sum.
    if (length > size - at - 12) return false;
    const bool end = std::memcmp(p + at + 4, "IEND", 4) == 0;
    at += 12 + length;
    if (end) return true;
  }
  return false;
}

bool PngHeaderSize(GBytes* png, int* width, int* height) {
  if (png == nullptr) return false;
  gsize size = 0;
  const auto* p = static_cast<const unsigned char*>(g_bytes_get_data(png, &size));
  // Signature (8), then the first chunk: length (4), "IHDR", width (4), height (4).
  if (p == nullptr || size < 24 || !IsCompletePng(p, size) ||
      std::memcmp(p + 12, "IHDR", 4) != 0) {
    return false;
  }
  const std::uint32_t w = BigEndian32(p + 16), h = BigEndian32(p + 20);
  // The width sits at byte 16 and the height at byte 20. Zero, or anything above INT_MAX, is
  // refused so that the casts to int keep their values.
  if (w == 0 || h == 0 || w > 0x7FFFFFFF || h > 0x7FFFFFFF) return false;
  *width = static_cast<int>(w);
  *height = static_cast<int>(h);
  return true;
}

GObjectRef<GdkPixbuf> DecodePng(GBytes* png) {
  if (png == nullptr) return {};
  gsize size = 0;
  const void* data = g_bytes_get_data(png, &size);
  if (!IsCompletePng(data, size)) return {};
  auto loader = GObjectRef<GdkPixbufLoader>::Take(gdk_pixbuf_loader_new_with_type("png", nullptr));
  if (!loader) return {};
  g_autoptr(GError) error = nullptr;
  // The loader is closed even when the write failed. The close gets the error pointer only after a
  // successful write, so a write error is never overwritten, since a GError may be set only once.
  bool ok = gdk_pixbuf_loader_write_bytes(loader.get(), png, &error);
  // Closed whatever the write gave: a loader dropped open complains.
  ok = gdk_pixbuf_loader_close(loader.get(), ok ? &error : nullptr) && ok;
  if (!ok) {
    if (error != nullptr) g_debug("picture does not decode: %s", error->message);
    return {};
  }
  // The pixbuf belongs to the loader, so it is held by its own reference before the loader is
  // released.
  return GObjectRef<GdkPixbuf>::Ref(gdk_pixbuf_loader_get_pixbuf(loader.get()));
}

GObjectRef<GdkPixbuf> DecodePngResource(int id) {
  g_autoptr(GBytes) bytes = LookupResourceBytes("PNG", id);
  return DecodePng(bytes);
}

GObjectRef<GdkPixbuf> DecodeIconResource(int id, int size) {
  // Icon returns empty when no prefetch runs or the prefetch does not hold this id and size; the
  // bytes are then decoded here.
  if (GObjectRef<GdkPixbuf> prefetched = PicturePrefetch::Icon(id, size)) return prefetched;
  g_autoptr(GBytes) bytes = LookupIconBytes(id, size);
  return DecodePng(bytes);
}

cairo_surface_t* SurfaceFromPixbuf(GdkPixbuf* pixbuf) {
  if (pixbuf == nullptr) return nullptr;
  const int w = gdk_pixbuf_get_width(pixbuf);
  const int h = gdk_pixbuf_get_height(pixbuf);
  const int channels = gdk_pixbuf_get_n_channels(pixbuf);
  const bool alpha = gdk_pixbuf_get_has_alpha(pixbuf);
  // Only 8-bit samples with 4 channels (alpha) or 3 (none) fit the row packers.
  if (gdk_pixbuf_get_bits_per_sample(pixbuf) != 8 || channels != (alpha ? 4 : 3)) return nullptr;
  cairo_surface_t* s =
      cairo_image_surface_create(alpha ? CAIRO_FORMAT_ARGB32 : CAIRO_FORMAT_RGB24, w, h);
  // On failure cairo returns an error surface rather than null, and that surface still has to be
  // destroyed.
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(s);
    return nullptr;
  }
  // The surface is flushed before its data is written directly and marked dirty afterwards, as
  // cairo requires for direct pixel access.
  cairo_surface_flush(s);
  const guchar* src = gdk_pixbuf_read_pixels(pixbuf);
  const int src_stride = gdk_pixbuf_get_rowstride(pixbuf);
  unsigned char* dst = cairo_image_surface_get_data(s);
  const int dst_stride = cairo_image_surface_get_stride(s);
  for (int y = 0; y < h; ++y) {
    // Offsets are computed in size_t so that y × stride cannot overflow int. The two strides
    // differ because each library pads its rows its own way.
    auto* row = reinterpret_cast<std::uint32_t*>(dst + static_cast<size_t>(y) * dst_stride);
    const guchar* in = src + static_cast<size_t>(y) * src_stride;
    if (alpha) {
      PremultiplyRow(in, row, w);
    } else {
      PackRgbRow(in, row, w);
    }
  }
  cairo_surface_mark_dirty(s);
  return s;
}

}  // namespace ardentia
