// The one way the client turns a picture into pixels: the skin's pictures, the tray icon
// and the window icons are all decoded here, straight from the resource's bytes (held,
// never copied). gdk-pixbuf decodes; the pixels are then premultiplied by c × a ÷ 255,
// truncated, into a cairo surface (never cairo's own PNG loader, which rounds).
#ifndef ARDENTIA_SKIN_PNG_DECODE_H
#define ARDENTIA_SKIN_PNG_DECODE_H

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <cstddef>

#include "base/gobject_ref.h"

typedef struct _cairo_surface cairo_surface_t;

namespace ardentia {

// Whether the bytes are a PNG signature followed by whole chunks up to IEND.
bool IsCompletePng(const void* data, std::size_t size);

// The picture size its header (IHDR) states, without decoding; false when the bytes are
// no whole PNG (as IsCompletePng).
bool PngHeaderSize(GBytes* png, int* width, int* height);

// Decodes PNG bytes; empty on any decoder error, and for a file cut short (gdk-pixbuf
// would accept one and leave the missing rows blank).
GObjectRef<GdkPixbuf> DecodePng(GBytes* png);

// The embedded PNG picture (type "PNG") `id`, or the icon `id` at `size` pixels,
// decoded; empty when the resource is missing or does not decode. The icon comes from
// the picture prefetch while one runs (skin/picture_prefetch.h).
GObjectRef<GdkPixbuf> DecodePngResource(int id);
GObjectRef<GdkPixbuf> DecodeIconResource(int id, int size);

// The pixbuf's pixels as a new image surface: premultiplied ARGB32 for a picture with
// alpha, RGB24 (drawn opaque) for one without. Null for any other pixel layout or when
// no surface can be made. The caller destroys the surface.
cairo_surface_t* SurfaceFromPixbuf(GdkPixbuf* pixbuf);

}  // namespace ardentia

#endif
