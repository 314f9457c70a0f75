// The signal handlers an owner connected, disconnected when it goes, so that no callback
// reaches a half-destroyed object.
#ifndef ARDENTIA_BROWSER_SIGNAL_CONNECTIONS_H
#define ARDENTIA_BROWSER_SIGNAL_CONNECTIONS_H

#include <glib-object.h>

#include <utility>
#include <vector>

namespace ardentia {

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
