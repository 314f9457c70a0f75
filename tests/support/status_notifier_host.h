// A desktop panel that hosts StatusNotifierItems, as the tests need one: a
// StatusNotifierWatcher on the session bus (org.kde.StatusNotifierWatcher at
// /StatusNotifierWatcher) with, when asked, a host registered with it, on a bus connection
// of its own. It keeps the items that register (and drops one whose bus name goes), and
// talks to them as a panel does, without blocking the test's main loop (the item may live
// in the test's own process).
#ifndef ARDENTIA_TESTS_SUPPORT_STATUS_NOTIFIER_HOST_H
#define ARDENTIA_TESTS_SUPPORT_STATUS_NOTIFIER_HOST_H

#include <gio/gio.h>

#include <map>
#include <string>
#include <vector>

namespace testsupport {

class StatusNotifierHost {
 public:
  // Connects and takes the watcher's name; `with_host`: a host is registered from the
  // start (otherwise RegisterHost adds one later).
  explicit StatusNotifierHost(bool with_host = true);
  // Leaves the bus: the watcher's name goes with the connection.
  ~StatusNotifierHost();
  StatusNotifierHost(const StatusNotifierHost&) = delete;
  StatusNotifierHost& operator=(const StatusNotifierHost&) = delete;

  // The watcher's name is ours.
  bool ready() const { return ready_; }
  // A host registers with the watcher now (and the watcher says so).
  void RegisterHost();
  // The bus names of the items registered now, in order.
  std::vector<std::string> items() const;

  // Calls `method` of `interface` on `service` at `path` with `args` (floating or null),
  // running the main loop until the answer comes (10 s at most). The reply, or null on an
  // error (then `error`, when given, gets its message). The caller unrefs the reply.
  GVariant* Call(const std::string& service, const char* path, const char* interface,
                 const char* method, GVariant* args, std::string* error = nullptr);
  // One property of an object; null when it cannot be read.
  GVariant* Property(const std::string& service, const char* path, const char* interface,
                     const char* name);

 private:
  static void OnMethod(GDBusConnection*, const char* sender, const char*, const char*,
                       const char* method, GVariant* parameters,
                       GDBusMethodInvocation* invocation, gpointer self);
  static GVariant* OnProperty(GDBusConnection*, const char*, const char*, const char*,
                              const char* name, GError** error, gpointer self);
  static void OnItemVanished(GDBusConnection*, const char* name, gpointer self);
  void Emit(const char* signal, GVariant* args);

  GDBusConnection* connection_ = nullptr;
  GDBusNodeInfo* info_ = nullptr;
  unsigned registration_ = 0;
  bool ready_ = false;
  bool host_ = false;
  std::vector<std::string> items_;
  std::map<std::string, unsigned> item_watches_;
};

}  // namespace testsupport

#endif
