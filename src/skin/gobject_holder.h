// Small owners for GObjects and signal connections: one reference held and dropped in
// the destructor; a handler disconnected in the destructor, so no callback reaches a
// half-destroyed object.
#ifndef ARDENTIA_SKIN_GOBJECT_HOLDER_H
#define ARDENTIA_SKIN_GOBJECT_HOLDER_H

#include <glib-object.h>

#include <utility>

namespace ardentia {

template <typename T>
class GObjectHolder {
 public:
  GObjectHolder() = default;
  // Takes over one reference (sinks a floating one).
  explicit GObjectHolder(T* object) : object_(object) {
    if (object_ != nullptr) g_object_ref_sink(object_);
  }
  ~GObjectHolder() { reset(); }
  GObjectHolder(const GObjectHolder&) = delete;
  GObjectHolder& operator=(const GObjectHolder&) = delete;
  GObjectHolder(GObjectHolder&& o) noexcept : object_(std::exchange(o.object_, nullptr)) {}
  GObjectHolder& operator=(GObjectHolder&& o) noexcept {
    if (this != &o) {
      reset();
      object_ = std::exchange(o.object_, nullptr);
    }
    return *this;
  }

  T* get() const { return object_; }
  explicit operator bool() const { return object_ != nullptr; }
  void reset() {
    if (object_ != nullptr) g_object_unref(std::exchange(object_, nullptr));
  }

 private:
  T* object_ = nullptr;
};

class SignalConnection {
 public:
  SignalConnection() = default;
  SignalConnection(gpointer instance, const char* signal, GCallback callback, gpointer data)
      : instance_(instance), id_(g_signal_connect(instance, signal, callback, data)) {}
  ~SignalConnection() { Disconnect(); }
  SignalConnection(const SignalConnection&) = delete;
  SignalConnection& operator=(const SignalConnection&) = delete;
  SignalConnection(SignalConnection&& o) noexcept
      : instance_(std::exchange(o.instance_, nullptr)), id_(std::exchange(o.id_, 0)) {}
  SignalConnection& operator=(SignalConnection&& o) noexcept {
    if (this != &o) {
      Disconnect();
      instance_ = std::exchange(o.instance_, nullptr);
      id_ = std::exchange(o.id_, 0);
    }
    return *this;
  }

  void Disconnect() {
    if (instance_ != nullptr && id_ != 0) g_signal_handler_disconnect(instance_, id_);
    instance_ = nullptr;
    id_ = 0;
  }

 private:
  gpointer instance_ = nullptr;
  gulong id_ = 0;
};

// A main-context source (timeout, idle) removed in the destructor.
class SourceHolder {
 public:
  SourceHolder() = default;
  ~SourceHolder() { Remove(); }
  SourceHolder(const SourceHolder&) = delete;
  SourceHolder& operator=(const SourceHolder&) = delete;

  void Set(guint id) {
    Remove();
    id_ = id;
  }
  // The source ended by itself (its callback returned G_SOURCE_REMOVE).
  void Forget() { id_ = 0; }
  void Remove() {
    if (id_ != 0) g_source_remove(std::exchange(id_, 0));
  }
  bool active() const { return id_ != 0; }

 private:
  guint id_ = 0;
};

}  // namespace ardentia

#endif
