// A small owner of one GObject reference: unref on destruction, no copies.
#ifndef ARDENTIA_NET_GOBJECT_HOLDER_H
#define ARDENTIA_NET_GOBJECT_HOLDER_H

#include <glib-object.h>

#include <utility>

namespace ardentia {

template <class T>
class GObjectHolder {
 public:
  GObjectHolder() = default;
  // Takes over the reference `object` carries.
  explicit GObjectHolder(T* object) : object_(object) {}
  ~GObjectHolder() { reset(); }
  GObjectHolder(const GObjectHolder&) = delete;
  GObjectHolder& operator=(const GObjectHolder&) = delete;
  GObjectHolder(GObjectHolder&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
  GObjectHolder& operator=(GObjectHolder&& other) noexcept {
    if (this != &other) {
      reset();
      object_ = std::exchange(other.object_, nullptr);
    }
    return *this;
  }

  T* get() const { return object_; }
  explicit operator bool() const { return object_ != nullptr; }
  void reset(T* object = nullptr) {
    if (object_ != nullptr) g_object_unref(object_);
    object_ = object;
  }

 private:
  T* object_ = nullptr;
};

}  // namespace ardentia

#endif
