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

PicturePrefetch::PicturePrefetch() {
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
    if (entry.picture != nullptr) cairo_surface_destroy(entry.picture);
  }
}

void PicturePrefetch::Run() {
  for (const Key& key : order_) {
    if (stop_) break;
    // The ordinary decoders, never the lookups above, which wait on this thread.
    cairo_surface_t* picture = nullptr;
    GObjectRef<GdkPixbuf> icon;
    if (key.second != 0) {
      g_autoptr(GBytes) bytes = LookupIconBytes(key.first, key.second);
      icon = DecodePng(bytes);
    } else {
      picture = SurfaceFromPixbuf(DecodePngResource(key.first).get());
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

cairo_surface_t* PicturePrefetch::Picture(int id) {
  if (g_current == nullptr) return nullptr;
  Entry* entry = g_current->Wait({id, 0});
  return entry != nullptr && entry->picture != nullptr ? cairo_surface_reference(entry->picture)
                                                       : nullptr;
}

GObjectRef<GdkPixbuf> PicturePrefetch::Icon(int id, int size) {
  if (g_current == nullptr || size <= 0) return {};
  Entry* entry = g_current->Wait({id, size});
  return entry != nullptr && entry->icon ? GObjectRef<GdkPixbuf>::Ref(entry->icon.get())
                                         : GObjectRef<GdkPixbuf>();
}

}  // namespace ardentia
