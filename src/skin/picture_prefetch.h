// PicturePrefetch: the skin's pictures and the client icon, decoded on a thread of their
// own while the client starts. The GUI thread would otherwise decode them itself while it
// builds its windows, before it asks for the login page. While a prefetch exists,
// CImageEx::LoadFromResource and DecodeIconResource take their pictures from it, waiting
// for one that is still being decoded: the same pixels the ordinary decode gives, held
// by every holder of that picture at once (a picture is never changed once loaded).
// Pictures asked for once it is gone are decoded as before.
#ifndef ARDENTIA_SKIN_PICTURE_PREFETCH_H
#define ARDENTIA_SKIN_PICTURE_PREFETCH_H

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "base/gobject_ref.h"
#include "skin/image_ex.h"

typedef struct _cairo_surface cairo_surface_t;

namespace ardentia {

class PicturePrefetch {
 public:
  // Starts decoding every size of the icon and every "PNG" picture of the bundle as a
  // window at `scale` draws it (DecodeSkinPicture), in that order, and becomes the
  // prefetch the lookups below use. One at a time; GUI thread.
  explicit PicturePrefetch(int scale);
  // Stops after the picture being decoded, waits for the thread, and lets go of what
  // nobody took.
  ~PicturePrefetch();
  PicturePrefetch(const PicturePrefetch&) = delete;
  PicturePrefetch& operator=(const PicturePrefetch&) = delete;

  // The picture "PNG" `id` for a window at `scale`, decoded and premultiplied as CImageEx
  // holds it, as a new reference; none without a prefetch, for a picture it does not
  // hold, one that does not decode, or a scale that takes another drawing than the
  // prefetch's. Every holder shares the surface and its device scale.
  static DecodedPicture Picture(int id, int scale);
  // The icon `id` at `size`; empty in the same cases.
  static GObjectRef<GdkPixbuf> Icon(int id, int size);

 private:
  struct Entry {
    bool done = false;
    DecodedPicture picture;  // its surface owned
    GObjectRef<GdkPixbuf> icon;
  };
  using Key = std::pair<int, int>;  // (id, size); size 0 for a picture

  void Run();
  // Waits until `key` is decoded; null when it is not one of the prefetch's.
  Entry* Wait(const Key& key);

  std::mutex lock_;
  std::condition_variable decoded_;
  std::map<Key, Entry> entries_;  // the keys are fixed before the thread starts
  std::vector<Key> order_;        // the order they are decoded in
  const bool twice_the_pixels_;  // the scale asks for the drawings at twice the pixels
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

}  // namespace ardentia

#endif
