#include "skin/picture_prefetch.h"

#include <cairo.h>

#include <vector>

#include "config/resources.h"
#include "skin/png_decode.h"

namespace ardentia {
namespace {

// The prefetch the lookups use; set and cleared on the GUI thread, which alone looks.
PicturePrefetch* g_current = nullptr;

}  // namespace

PicturePrefetch::PicturePrefetch(int scale) : twice_the_pixels_(scale >= 2) {
  // Icons first, smallest first: the tray and every window want them before the skin's
  // pictures, which come in id order.
  std::vector<int> sizes = IconSizes(kIconId);
  for (auto it = sizes.rbegin(); it != sizes.rend(); ++it) order_.push_back({kIconId, *it});
  for (int id : ResourceIds("PNG")) order_.push_back({id, 0});
  for (const Key& key : order_) entries_[key];
  g_current = this;
  thread_ = std::thread([this] { Run(); });
}

PicturePrefetch::~PicturePrefetch() {
  if (g_current == this) g_current = nullptr;
  stop_ = true;
  thread_.join();
  for (auto& [key, entry] : entries_) {
    if (entry.picture.surface != nullptr) cairo_surface_destroy(entry.picture.surface);
  }
}

void PicturePrefetch::Run() {
  for (const Key& key : order_) {
    if (stop_) break;
    // The ordinary decoders, never the lookups above, which wait on this thread.
    DecodedPicture picture;
    GObjectRef<GdkPixbuf> icon;
    if (key.second != 0) {
      g_autoptr(GBytes) bytes = LookupIconBytes(key.first, key.second);
      icon = DecodePng(bytes);
    } else {
      picture = DecodeSkinPicture(key.first, twice_the_pixels_ ? 2 : 1);
      // Set once here, as every holder would set it: drawn through cairo's device scale,
      // the bitmap covers its size in skin pixels.
      if (picture.surface != nullptr)
        cairo_surface_set_device_scale(picture.surface, picture.scale, picture.scale);
    }
    std::lock_guard<std::mutex> hold(lock_);
    Entry& entry = entries_.at(key);
    entry.picture = picture;
    entry.icon = std::move(icon);
    entry.done = true;
    decoded_.notify_all();
  }
  // What a stop left out counts as held by nobody: whoever waits for it decodes it.
  std::lock_guard<std::mutex> hold(lock_);
  for (auto& [key, entry] : entries_) entry.done = true;
  decoded_.notify_all();
}

PicturePrefetch::Entry* PicturePrefetch::Wait(const Key& key) {
  auto it = entries_.find(key);
  if (it == entries_.end()) return nullptr;
  std::unique_lock<std::mutex> hold(lock_);
  decoded_.wait(hold, [&] { return it->second.done; });
  return &it->second;
}

DecodedPicture PicturePrefetch::Picture(int id, int scale) {
  if (g_current == nullptr || (scale >= 2) != g_current->twice_the_pixels_) return {};
  Entry* entry = g_current->Wait({id, 0});
  if (entry == nullptr || entry->picture.surface == nullptr) return {};
  return {cairo_surface_reference(entry->picture.surface), entry->picture.scale};
}

GObjectRef<GdkPixbuf> PicturePrefetch::Icon(int id, int size) {
  if (g_current == nullptr || size <= 0) return {};
  Entry* entry = g_current->Wait({id, size});
  return entry != nullptr && entry->icon ? GObjectRef<GdkPixbuf>::Ref(entry->icon.get())
                                         : GObjectRef<GdkPixbuf>();
}

}  // namespace ardentia
