// GObjectRef: the one owner of a GObject reference in the client. How the reference was
// obtained is said where the owner is made, because GLib hands out three kinds:
//   Take(p)  adopts the reference p already carries (a *_new of a plain GObject, a
//            "transfer full" return);
//   Sink(p)  sinks a floating reference (a new widget) or, on an object that is not
//            floating, adds one: the owner holds a reference either way;
//   Ref(p)   adds a reference of its own to an object someone else keeps.
// The reference is dropped in the destructor; owners move, never copy. Plain GLib types
// (strings, GError, GKeyFile, GBytes, ...) use g_autofree and g_autoptr instead.
#ifndef ARDENTIA_BASE_GOBJECT_REF_H
#define ARDENTIA_BASE_GOBJECT_REF_H

#include <glib-object.h>

#include <utility>

namespace ardentia {

template <class T>
class GObjectRef {
 public:
  GObjectRef() = default;
  [[nodiscard]] static GObjectRef Take(T* object) { return GObjectRef(object); }
  [[nodiscard]] static GObjectRef Sink(T* object) {
    if (object != nullptr) g_object_ref_sink(object);
    return GObjectRef(object);
  }
  [[nodiscard]] static GObjectRef Ref(T* object) {
    if (object != nullptr) g_object_ref(object);
    return GObjectRef(object);
  }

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
  // Drops the reference (the object goes unless someone else holds one).
  void reset() {
    if (object_ != nullptr) g_object_unref(std::exchange(object_, nullptr));
  }
  // Hands the reference on to a call that takes ownership of it.
  [[nodiscard]] T* release() { return std::exchange(object_, nullptr); }

 private:
  explicit GObjectRef(T* object) : object_(object) {}

  T* object_ = nullptr;
};

}  // namespace ardentia

#endif
