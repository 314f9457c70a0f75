// StatusNotifierItem: the client's icon for panels that host icons over D-Bus (the
// org.kde.StatusNotifierItem interface, registered with the org.kde.StatusNotifierWatcher
// of the session bus), with its two-command menu served as com.canonical.dbusmenu. The
// item follows the watcher: it registers when one is there, or as soon as one appears,
// and knows whether a host (a panel) is registered with that watcher to show it.
#ifndef ARDENTIA_APP_STATUS_NOTIFIER_ITEM_H
#define ARDENTIA_APP_STATUS_NOTIFIER_ITEM_H

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/tray_rules.h"
#include "base/gobject_ref.h"

typedef struct _GCancellable GCancellable;
typedef struct _GDBusConnection GDBusConnection;
typedef struct _GVariant GVariant;

namespace ardentia {

// The names of the protocol, for the item and for whoever talks to it.
inline constexpr char kWatcherName[] = "org.kde.StatusNotifierWatcher";
inline constexpr char kWatcherPath[] = "/StatusNotifierWatcher";
inline constexpr char kItemInterface[] = "org.kde.StatusNotifierItem";
inline constexpr char kItemPath[] = "/StatusNotifierItem";
inline constexpr char kMenuInterface[] = "com.canonical.dbusmenu";
inline constexpr char kMenuPath[] = "/MenuBar";

class StatusNotifierItem {
 public:
  struct Handlers {
    std::function<void()> activate;              // the host's primary activation (left click)
    std::function<void()> context_menu;          // the host asks the item to show its menu
    std::function<void(unsigned)> menu_command;  // a menu entry was clicked: its command
    std::function<void()> shown_changed;         // shown() changed
  };

  explicit StatusNotifierItem(Handlers handlers);
  ~StatusNotifierItem();
  StatusNotifierItem(const StatusNotifierItem&) = delete;
  StatusNotifierItem& operator=(const StatusNotifierItem&) = delete;

  // Connects to the session bus (without blocking), takes a bus name of its own, exports
  // the item and its menu and follows the watcher. `id` names the application, `title`
  // is the item's title and tip, `pixmaps` its picture at every size. Without a session
  // bus nothing happens and the item is never shown. False when started already.
  bool Start(std::string id, std::string title, std::vector<IconPixmap> pixmaps);
  // Leaves the bus: the watcher drops the item with its name. The item is no longer shown
  // (shown_changed is not called for that).
  void Stop();

  bool started() const { return static_cast<bool>(alive_); }
  // The watcher has accepted the item.
  bool registered() const { return registered_; }
  // The item is registered and the watcher has a host: a panel shows the icon.
  bool shown() const { return registered_ && host_; }
  // The item's bus name, once owned; empty before.
  const std::string& bus_name() const { return bus_name_; }

 private:
  struct Call;
  friend struct StatusNotifierItemCallbacks;

  void OnConnected(GDBusConnection* connection);
  void OnNameAcquired();
  void OnWatcherAppeared(const std::string& owner);
  void OnWatcherVanished();
  void Register();
  void ReadHost();
  void SetState(bool registered, bool host);
  GVariant* ItemProperty(const std::string& name) const;
  // A new Call carrying this item's life, for one asynchronous reply.
  Call* NewCall();

  Handlers handlers_;
  std::string id_;
  std::string title_;
  GVariant* pixmaps_ = nullptr;  // a(iiay), owned
  // Reset when the item stops: a reply that arrives later finds it expired.
  std::shared_ptr<int> alive_;
  GObjectRef<GCancellable> cancellable_;
  GObjectRef<GDBusConnection> connection_;
  unsigned item_registration_ = 0;
  unsigned menu_registration_ = 0;
  unsigned owner_id_ = 0;
  unsigned watch_id_ = 0;
  unsigned signal_id_ = 0;
  std::string bus_name_;
  std::string watcher_owner_;
  bool name_owned_ = false;
  bool registered_ = false;
  bool host_ = false;
};

}  // namespace ardentia

#endif
