// Small owners for GObjects and signal handlers, so that no callback outlives the object
// it was connected for and no reference is dropped by hand.
#ifndef ARDENTIA_BROWSER_GOBJECT_HOLDER_H
#define ARDENTIA_BROWSER_GOBJECT_HOLDER_H

#include <glib-object.h>

#include <utility>
#include <vector>

namespace ardentia {

// Holds one reference to a GObject.
template <typename T>
class GObjectHolder {
 public:
  GObjectHolder() = default;
  // Takes over a reference the caller owns.
  explicit GObjectHolder(T* adopted) : object_(adopted) {}
  ~GObjectHolder() { reset(); }
  GObjectHolder(const GObjectHolder&) = delete;
  GObjectHolder& operator=(const GObjectHolder&) = delete;
  GObjectHolder(GObjectHolder&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
  GObjectHolder& operator=(GObjectHolder&& other) noexcept {
    if (this != &other) reset(std::exchange(other.object_, nullptr));
    return *this;
  }

  void reset(T* adopted = nullptr) {
    T* old = std::exchange(object_, adopted);
    if (old != nullptr) g_object_unref(old);
  }
  T* get() const { return object_; }
  explicit operator bool() const { return object_ != nullptr; }

 private:
  T* object_ = nullptr;
};

// Signal handlers connected for one owner; all are disconnected when it goes. The
// instances must outlive this object (declare their holders before it).
class SignalConnections {
 public:
  SignalConnections() = default;
  ~SignalConnections() { DisconnectAll(); }
  SignalConnections(const SignalConnections&) = delete;
  SignalConnections& operator=(const SignalConnections&) = delete;

  void Connect(gpointer instance, const char* signal, GCallback callback, gpointer data) {
    const gulong id = g_signal_connect(instance, signal, callback, data);
    if (id != 0) handlers_.emplace_back(instance, id);
  }
  void DisconnectAll() {
    for (auto& [instance, id] : handlers_) {
      if (g_signal_handler_is_connected(instance, id)) g_signal_handler_disconnect(instance, id);
    }
    handlers_.clear();
  }

 private:
  std::vector<std::pair<gpointer, gulong>> handlers_;
};

}  // namespace ardentia

#endif
