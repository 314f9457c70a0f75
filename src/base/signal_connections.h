// SignalConnections: the signal handlers one owner connected, disconnected when the owner
// goes (or earlier, with DisconnectAll), so that no callback reaches a half-destroyed
// object. Declare it after the owners of the instances it connects to: they must still
// be alive when it disconnects.
#ifndef ARDENTIA_BASE_SIGNAL_CONNECTIONS_H
#define ARDENTIA_BASE_SIGNAL_CONNECTIONS_H

#include <glib-object.h>

#include <utility>
#include <vector>

namespace ardentia {

class SignalConnections {
 public:
  SignalConnections() = default;
  ~SignalConnections() { DisconnectAll(); }
  SignalConnections(const SignalConnections&) = delete;
  SignalConnections& operator=(const SignalConnections&) = delete;

  void Connect(gpointer instance, const char* signal, GCallback callback, gpointer data) {
    Keep(instance, g_signal_connect(instance, signal, callback, data));
  }
  // Runs after the instance's own class handler.
  void ConnectAfter(gpointer instance, const char* signal, GCallback callback, gpointer data) {
    Keep(instance, g_signal_connect_after(instance, signal, callback, data));
  }
  void DisconnectAll() {
    for (auto& [instance, id] : handlers_) {
      // A destroyed widget has dropped its handlers already (dispose does that).
      if (g_signal_handler_is_connected(instance, id)) g_signal_handler_disconnect(instance, id);
    }
    handlers_.clear();
  }
  bool empty() const { return handlers_.empty(); }

 private:
  void Keep(gpointer instance, gulong id) {
    if (id != 0) handlers_.emplace_back(instance, id);
  }

  std::vector<std::pair<gpointer, gulong>> handlers_;
};

}  // namespace ardentia

#endif
