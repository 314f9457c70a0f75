// GObjectRef: owns one GObject reference handed over by the caller (never sinks a
// floating one, unlike the skin's GObjectHolder): unref on destruction, no copies.
#ifndef ARDENTIA_NET_GOBJECT_REF_H
#define ARDENTIA_NET_GOBJECT_REF_H

#include <glib-object.h>

#include <utility>

namespace ardentia {

template <class T>
class GObjectRef {
 public:
  GObjectRef() = default;
  // Takes over the reference `object` carries.
  explicit GObjectRef(T* object) : object_(object) {}
  ~GObjectRef() { reset(); }
  GObjectRef(const GObjectRef&) = delete;
  GObjectRef& operator=(const GObjectRef&) = delete;
  GObjectRef(GObjectRef&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
  GObjectRef& operator=(GObjectRef&& other) noexcept {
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
