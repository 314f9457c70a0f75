/*
 * Exports a tray icon item and its menu on the session bus, and tracks whether a panel shows it.
 * Start asks for the bus without blocking. OnBus hands the connection to OnConnected, which
 * exports both object paths with one vtable, owns a per-process bus name, subscribes to the
 * watcher's signals and watches the watcher's name. Register runs once both the name and a watcher
 * owner are known; OnRegistered then reads the host property, and SetState calls shown_changed
 * only when shown() flips. Each asynchronous reply carries a Call tied to alive_, so a reply that
 * arrives after Stop does nothing.
 */
#include "app/status_notifier_item.h"

#include <gio/gio.h>
#include <unistd.h>

#include <utility>

namespace ardentia {
namespace {

// The connection checks each incoming call's arguments against these signatures, so the handlers
// below can unpack parameters with fixed formats.
constexpr char kIntrospection[] = R"xml(<node>
  <interface name="org.kde.StatusNotifierItem">
    <method name="Activate"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="SecondaryActivate"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="ContextMenu"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="Scroll"><arg name="delta" type="i" direction="in"/><arg name="orientation" type="s" direction="in"/></method>
    <property name="Category" type="s" access="read"/>
    <property name="Id" type="s" access="read"/>
    <property name="Title" type="s" access="read"/>
    <property name="Status" type="s" access="read"/>
    <property name="WindowId" type="i" access="read"/>
    <property name="IconThemePath" type="s" access="read"/>
    <property name="IconName" type="s" access="read"/>
    <property name="IconPixmap" type="a(iiay)" access="read"/>
    <property name="OverlayIconName" type="s" access="read"/>
    <property name="OverlayIconPixmap" type="a(iiay)" access="read"/>
    <property name="AttentionIconName" type="s" access="read"/>
    <property name="AttentionIconPixmap" type="a(iiay)" access="read"/>
    <property name="AttentionMovieName" type="s" access="read"/>
    <property name="ToolTip" type="(sa(iiay)ss)" access="read"/>
    <property name="ItemIsMenu" type="b" access="read"/>
    <property name="Menu" type="o" access="read"/>
    <signal name="NewTitle"/>
    <signal name="NewIcon"/>
    <signal name="NewAttentionIcon"/>
    <signal name="NewOverlayIcon"/>
    <signal name="NewToolTip"/>
    <signal name="NewStatus"><arg name="status" type="s"/></signal>
  </interface>
  <interface name="com.canonical.dbusmenu">
    <method name="GetLayout">
      <arg name="parentId" type="i" direction="in"/>
      <arg name="recursionDepth" type="i" direction="in"/>
      <arg name="propertyNames" type="as" direction="in"/>
      <arg name="revision" type="u" direction="out"/>
      <arg name="layout" type="(ia{sv}av)" direction="out"/>
    </method>
    <method name="GetGroupProperties">
      <arg name="ids" type="ai" direction="in"/>
      <arg name="propertyNames" type="as" direction="in"/>
      <arg name="properties" type="a(ia{sv})" direction="out"/>
    </method>
    <method name="GetProperty">
      <arg name="id" type="i" direction="in"/>
      <arg name="name" type="s" direction="in"/>
      <arg name="value" type="v" direction="out"/>
    </method>
    <method name="Event">
      <arg name="id" type="i" direction="in"/>
      <arg name="eventId" type="s" direction="in"/>
      <arg name="data" type="v" direction="in"/>
      <arg name="timestamp" type="u" direction="in"/>
    </method>
    <method name="EventGroup">
      <arg name="events" type="a(isvu)" direction="in"/>
      <arg name="idErrors" type="ai" direction="out"/>
    </method>
    <method name="AboutToShow">
      <arg name="id" type="i" direction="in"/>
      <arg name="needUpdate" type="b" direction="out"/>
    </method>
    <method name="AboutToShowGroup">
      <arg name="ids" type="ai" direction="in"/>
      <arg name="updatesNeeded" type="ai" direction="out"/>
      <arg name="idErrors" type="ai" direction="out"/>
    </method>
    <property name="Version" type="u" access="read"/>
    <property name="TextDirection" type="s" access="read"/>
    <property name="Status" type="s" access="read"/>
    <property name="IconThemePath" type="as" access="read"/>
    <signal name="ItemsPropertiesUpdated">
      <arg type="a(ia{sv})" name="updatedProps"/>
      <arg type="a(ias)" name="removedProps"/>
    </signal>
    <signal name="LayoutUpdated"><arg type="u" name="revision"/><arg type="i" name="parent"/></signal>
    <signal name="ItemActivationRequested"><arg type="i" name="id"/><arg type="u" name="timestamp"/></signal>
  </interface>
</node>)xml";

// The menu never changes: one layout revision for the item's whole life.
constexpr guint32 kMenuRevision = 1;
// Answered as the menu interface's Version property.
constexpr guint32 kMenuVersion = 3;

// Parsed on the first call and kept for the process's life; both exported interfaces are looked up
// in this one node.
GDBusNodeInfo* Introspection() {
  static GDBusNodeInfo* info = g_dbus_node_info_new_for_xml(kIntrospection, nullptr);
  return info;
}

// Menu entries: 0 the menu itself, then the tray menu's items numbered from 1.
bool IsMenuEntry(int id) {
  // The sign check comes before the cast, so a negative id cannot wrap into a huge size_t. With
  // three tray items, ids 0 to 3 pass, while -1 and 4 fail.
  return id >= 0 && static_cast<std::size_t>(id) <= TrayMenuItems().size();
}

// An empty list asks for every property, so {} accepts "label" and {"type"} rejects it.
bool Wanted(const std::vector<std::string>& names, const char* name) {
  if (names.empty()) return true;
  for (const std::string& n : names)
    if (n == name) return true;
  return false;
}

// The properties of menu entry `id` (a{sv}), those in `names` only unless it is empty.
GVariant* EntryProperties(int id, const std::vector<std::string>& names) {
  // Values come in floating. A wanted one is taken by the builder; an unwanted one is sunk and
  // unreffed so it does not leak.
  GVariantBuilder b;
  g_variant_builder_init(&b, G_VARIANT_TYPE_VARDICT);
  auto add = [&](const char* name, GVariant* value) {
    if (Wanted(names, name)) {
      g_variant_builder_add(&b, "{sv}", name, value);
    } else {
      g_variant_unref(g_variant_ref_sink(value));
    }
  };
  // Entry 0 is the root and carries only children-display. Entries from 1 on index the table at id
  // − 1, so entry 1 is element 0.
  if (id == 0) {
    add("children-display", g_variant_new_string("submenu"));
  } else {
    const TrayMenuItem& item = TrayMenuItems()[static_cast<std::size_t>(id) - 1];
    // An item without text is a separator, so it has no label or enabled flag.
    if (item.text == nullptr) {
      add("type", g_variant_new_string("separator"));
    } else {
      add("type", g_variant_new_string("standard"));
      add("label", g_variant_new_string(item.text));
      add("enabled", g_variant_new_boolean(TRUE));
    }
    add("visible", g_variant_new_boolean(TRUE));
  }
  return g_variant_builder_end(&b);
}

// The layout of entry `id`, (ia{sv}av), with its children down to `depth` levels (−1: all).
GVariant* EntryLayout(int id, int depth, const std::vector<std::string>& names) {
  // Only the root has children. Depth 0 lists none, a positive depth shrinks by one per level, and
  // −1 stays −1. Items never have children, so GetLayout(0, 1) and GetLayout(0, −1) give the same
  // tree.
  GVariantBuilder children;
  g_variant_builder_init(&children, G_VARIANT_TYPE("av"));
  if (id == 0 && depth != 0) {
    for (std::size_t i = 1; i <= TrayMenuItems().size(); ++i) {
      g_variant_builder_add(&children, "v",
                            EntryLayout(static_cast<int>(i), depth > 0 ? depth - 1 : -1, names));
    }
  }
  // Both the floating properties dictionary and the children builder are consumed by
  // g_variant_new.
  return g_variant_new("(i@a{sv}av)", id, EntryProperties(id, names), &children);
}

// "&s" only borrows each string; emplace_back copies it, so the vector outlives the variant.
std::vector<std::string> Strings(GVariant* as) {
  std::vector<std::string> out;
  GVariantIter iter;
  const char* s = nullptr;
  g_variant_iter_init(&iter, as);
  while (g_variant_iter_next(&iter, "&s", &s)) out.emplace_back(s);
  return out;
}

std::vector<int> Ints(GVariant* ai) {
  std::vector<int> out;
  GVariantIter iter;
  gint32 v = 0;
  g_variant_iter_init(&iter, ai);
  while (g_variant_iter_next(&iter, "i", &v)) out.push_back(v);
  return out;
}

GVariant* IntArray(const std::vector<int>& values) {
  GVariantBuilder b;
  g_variant_builder_init(&b, G_VARIANT_TYPE("ai"));
  for (int v : values) g_variant_builder_add(&b, "i", v);
  return g_variant_builder_end(&b);
}

// An empty a(iiay), for the pixmap properties that carry no picture.
GVariant* NoPixmaps() { return g_variant_new_array(G_VARIANT_TYPE("(iiay)"), nullptr, 0); }

// Pixmaps with no data are skipped, so the result may be an empty array.
GVariant* PixmapArray(const std::vector<IconPixmap>& pixmaps) {
  GVariantBuilder b;
  g_variant_builder_init(&b, G_VARIANT_TYPE("a(iiay)"));
  for (const IconPixmap& p : pixmaps) {
    if (p.argb.empty()) continue;
    g_variant_builder_add(&b, "(ii@ay)", p.width, p.height,
                          g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, p.argb.data(),
                                                    p.argb.size(), 1));
  }
  return g_variant_builder_end(&b);
}

// Answers with the InvalidArgs error and `what` as its text, used for unknown menu entries and
// properties.
void ReturnUnknown(GDBusMethodInvocation* invocation, const char* what) {
  g_dbus_method_invocation_return_error(invocation, G_DBUS_ERROR, G_DBUS_ERROR_INVALID_ARGS,
                                        "%s", what);
}

}  // namespace

// One asynchronous reply for the item: it reaches the item only while the item lives.
struct StatusNotifierItem::Call {
  // A copy of alive_ taken when the call was made. Stop resets the item's alive_, and a later
  // Start makes a new one, so a reply from an earlier start stays expired even after a restart.
  std::weak_ptr<int> alive;
  StatusNotifierItem* item;
  StatusNotifierItem* Target() const { return alive.expired() ? nullptr : item; }
};

// The bus's callbacks. All of them run on the GUI thread's main context, where the item
// was started.
struct StatusNotifierItemCallbacks {
  // Owns the Call from here. After Stop the request is cancelled, so the item is gone and no
  // message is logged.
  static void OnBus(GObject*, GAsyncResult* result, gpointer data) {
    std::unique_ptr<StatusNotifierItem::Call> call(static_cast<StatusNotifierItem::Call*>(data));
    g_autoptr(GError) error = nullptr;
    GDBusConnection* connection = g_bus_get_finish(result, &error);
    StatusNotifierItem* item = call->Target();
    if (connection == nullptr) {
      // No session bus: the desktop hosts no such icons; the system-tray icon remains.
      if (item != nullptr) g_debug("tray: no session bus: %s", error->message);
      return;
    }
    // The item stopped while the connection was coming; the reference from g_bus_get_finish is
    // dropped here.
    if (item == nullptr) {
      g_object_unref(connection);
      return;
    }
    // The connection's reference passes to OnConnected, which takes it.
    item->OnConnected(connection);
  }

  // Both object paths share one vtable, so the interface name decides between the item's methods
  // and the menu's.
  static void OnItemCall(GDBusConnection*, const char*, const char*, const char* interface,
                         const char* method, GVariant* parameters,
                         GDBusMethodInvocation* invocation, gpointer data) {
    auto* item = static_cast<StatusNotifierItem*>(data);
    const std::string name = method;
    if (g_strcmp0(interface, kMenuInterface) == 0) {
      MenuCall(item, name, parameters, invocation);
      return;
    }
    // Answered first: the action may show a window or a menu.
    g_dbus_method_invocation_return_value(invocation, nullptr);
    if (name == "Activate") {
      if (item->handlers_.activate) item->handlers_.activate();
    } else if (name == "ContextMenu") {
      if (item->handlers_.context_menu) item->handlers_.context_menu();
    }
    // SecondaryActivate (middle button) and Scroll do nothing, as the other buttons of
    // the system-tray icon do nothing.
  }

  // Serves the menu from the fixed TrayMenuItems table. Every branch replies exactly once: with a
  // value, with InvalidArgs for an unknown entry, or with UnknownMethod.
  static void MenuCall(StatusNotifierItem* item, const std::string& name, GVariant* parameters,
                       GDBusMethodInvocation* invocation) {
    if (name == "GetLayout") {
      gint32 parent = 0, depth = 0;
      g_autoptr(GVariant) names = nullptr;
      g_variant_get(parameters, "(ii@as)", &parent, &depth, &names);
      // An unknown parent is refused before any layout is built. A known one gets its subtree with
      // the one revision the menu ever has.
      if (!IsMenuEntry(parent)) return ReturnUnknown(invocation, "no such menu entry");
      g_dbus_method_invocation_return_value(
          invocation,
          g_variant_new("(u@(ia{sv}av))", kMenuRevision, EntryLayout(parent, depth, Strings(names))));
    } else if (name == "GetGroupProperties") {
      g_autoptr(GVariant) ids = nullptr;
      g_autoptr(GVariant) names = nullptr;
      g_variant_get(parameters, "(@ai@as)", &ids, &names);
      std::vector<int> wanted = Ints(ids);
      // An empty id list means every entry, the root 0 through the last item.
      if (wanted.empty()) {
        for (std::size_t i = 0; i <= TrayMenuItems().size(); ++i) wanted.push_back(static_cast<int>(i));
      }
      const std::vector<std::string> props = Strings(names);
      GVariantBuilder b;
      g_variant_builder_init(&b, G_VARIANT_TYPE("a(ia{sv})"));
      // Unknown ids are left out of the reply without an error.
      for (int id : wanted) {
        if (IsMenuEntry(id)) g_variant_builder_add(&b, "(i@a{sv})", id, EntryProperties(id, props));
      }
      g_dbus_method_invocation_return_value(invocation, g_variant_new("(@a(ia{sv}))",
                                                                      g_variant_builder_end(&b)));
    } else if (name == "GetProperty") {
      gint32 id = 0;
      const char* prop = nullptr;
      g_variant_get(parameters, "(i&s)", &id, &prop);
      if (!IsMenuEntry(id)) return ReturnUnknown(invocation, "no such menu entry");
      // Only the asked property is built. Sinking makes g_autoptr the owner, and the lookup is
      // null when the entry lacks it, e.g. "label" on a separator or the root.
      g_autoptr(GVariant) props = g_variant_ref_sink(EntryProperties(id, {prop}));
      g_autoptr(GVariant) value = g_variant_lookup_value(props, prop, nullptr);
      if (value == nullptr) return ReturnUnknown(invocation, "no such property");
      g_dbus_method_invocation_return_value(invocation, g_variant_new("(v)", value));
    } else if (name == "Event") {
      gint32 id = 0;
      const char* event = nullptr;
      g_autoptr(GVariant) event_data = nullptr;
      guint32 timestamp = 0;
      // The event's data and timestamp are unpacked but not used; event_data is freed by
      // g_autoptr.
      g_variant_get(parameters, "(i&s@vu)", &id, &event, &event_data, &timestamp);
      if (!IsMenuEntry(id)) return ReturnUnknown(invocation, "no such menu entry");
      const std::string what = event;
      // The reply goes out before the click runs its command, which may open a window.
      g_dbus_method_invocation_return_value(invocation, nullptr);
      if (what == "clicked") Clicked(item, id);
    } else if (name == "EventGroup") {
      g_autoptr(GVariant) events = nullptr;
      g_variant_get(parameters, "(@a(isvu))", &events);
      std::vector<int> errors, clicked;
      GVariantIter iter;
      gint32 id = 0;
      const char* event = nullptr;
      g_variant_iter_init(&iter, events);
      // Passing nullptr for the v and u fields skips them. For events (2, "clicked") and (9,
      // "clicked") with three items, the reply lists [9], and only entry 2 runs, after the reply.
      while (g_variant_iter_next(&iter, "(i&svu)", &id, &event, nullptr, nullptr)) {
        if (!IsMenuEntry(id)) {
          errors.push_back(id);
        } else if (g_strcmp0(event, "clicked") == 0) {
          clicked.push_back(id);
        }
      }
      g_dbus_method_invocation_return_value(invocation, g_variant_new("(@ai)", IntArray(errors)));
      for (int c : clicked) Clicked(item, c);
    } else if (name == "AboutToShow") {
      // The menu never changes, so no entry ever needs an update.
      g_dbus_method_invocation_return_value(invocation, g_variant_new("(b)", FALSE));
    } else if (name == "AboutToShowGroup") {
      g_autoptr(GVariant) ids = nullptr;
      g_variant_get(parameters, "(@ai)", &ids);
      std::vector<int> errors;
      for (int id : Ints(ids))
        if (!IsMenuEntry(id)) errors.push_back(id);
      // updatesNeeded is always empty; only unknown ids come back, in idErrors.
      g_dbus_method_invocation_return_value(
          invocation, g_variant_new("(@ai@ai)", IntArray({}), IntArray(errors)));
    } else {
      // Any other method name gets the UnknownMethod error.
      g_dbus_method_invocation_return_error(invocation, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_METHOD,
                                            "unknown method %s", name.c_str());
    }
  }

  static void Clicked(StatusNotifierItem* item, int id) {
    // A command of 0 is not passed on, and neither is anything when no menu_command handler is
    // set.
    const unsigned command = TrayMenuCommandOfEntry(id);
    if (command != 0 && item->handlers_.menu_command) item->handlers_.menu_command(command);
  }

  // The menu interface's four properties are fixed values. The item's properties come from
  // ItemProperty, and any other name sets UnknownProperty and returns null.
  static GVariant* OnGetProperty(GDBusConnection*, const char*, const char*,
                                 const char* interface, const char* property, GError** error,
                                 gpointer data) {
    auto* item = static_cast<StatusNotifierItem*>(data);
    const std::string name = property;
    if (g_strcmp0(interface, kMenuInterface) == 0) {
      if (name == "Version") return g_variant_new_uint32(kMenuVersion);
      if (name == "TextDirection") return g_variant_new_string("ltr");
      if (name == "Status") return g_variant_new_string("normal");
      if (name == "IconThemePath") return g_variant_new_strv(nullptr, 0);
    } else if (GVariant* value = item->ItemProperty(name)) {
      return value;
    }
    g_set_error(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_PROPERTY, "no property %s", property);
    return nullptr;
  }

  static void OnNameAcquired(GDBusConnection*, const char*, gpointer data) {
    static_cast<StatusNotifierItem*>(data)->OnNameAcquired();
  }
  // Only logged: name_owned_ stays false, so Register never runs for this connection.
  static void OnNameLost(GDBusConnection*, const char* name, gpointer) {
    g_debug("tray: the bus name %s is not ours", name);
  }
  static void OnWatcherAppeared(GDBusConnection*, const char*, const char* owner, gpointer data) {
    static_cast<StatusNotifierItem*>(data)->OnWatcherAppeared(owner);
  }
  static void OnWatcherVanished(GDBusConnection*, const char*, gpointer data) {
    static_cast<StatusNotifierItem*>(data)->OnWatcherVanished();
  }
  static void OnWatcherSignal(GDBusConnection*, const char*, const char*, const char*,
                              const char* signal, GVariant*, gpointer data) {
    auto* item = static_cast<StatusNotifierItem*>(data);
    const std::string name = signal;
    // When a host registers or leaves, the host flag is read again from the watcher's property.
    if (name == "StatusNotifierHostRegistered" || name == "StatusNotifierHostUnregistered") {
      item->ReadHost();
    }
  }

  // A refusal leaves registered_ false. Acceptance marks the item registered, keeps the current
  // host flag, and then reads that flag fresh.
  static void OnRegistered(GObject* source, GAsyncResult* result, gpointer data) {
    std::unique_ptr<StatusNotifierItem::Call> call(static_cast<StatusNotifierItem::Call*>(data));
    g_autoptr(GError) error = nullptr;
    g_autoptr(GVariant) reply =
        g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
    StatusNotifierItem* item = call->Target();
    if (item == nullptr) return;
    if (reply == nullptr) {
      g_debug("tray: the watcher refused the item: %s", error->message);
      return;
    }
    item->SetState(true, item->host_);
    item->ReadHost();
  }

  // A failed read, or a value that is not a boolean, counts as no host. registered_ is kept as it
  // is.
  static void OnHostRead(GObject* source, GAsyncResult* result, gpointer data) {
    std::unique_ptr<StatusNotifierItem::Call> call(static_cast<StatusNotifierItem::Call*>(data));
    g_autoptr(GError) error = nullptr;
    g_autoptr(GVariant) reply =
        g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
    StatusNotifierItem* item = call->Target();
    if (item == nullptr) return;
    bool host = false;
    if (reply != nullptr) {
      g_autoptr(GVariant) value = nullptr;
      g_variant_get(reply, "(v)", &value);
      host = g_variant_is_of_type(value, G_VARIANT_TYPE_BOOLEAN) && g_variant_get_boolean(value);
    }
    item->SetState(item->registered_, host);
  }
};

StatusNotifierItem::StatusNotifierItem(Handlers handlers) : handlers_(std::move(handlers)) {}

// Stop comes first, so no export or pending reply refers to this item. pixmaps_ survives Stop and
// is freed only here.
StatusNotifierItem::~StatusNotifierItem() {
  Stop();
  if (pixmaps_ != nullptr) g_variant_unref(pixmaps_);
}

// Each Call takes the alive_ of the moment, so only replies belonging to the current start reach
// the item.
StatusNotifierItem::Call* StatusNotifierItem::NewCall() { return new Call{alive_, this}; }

bool StatusNotifierItem::Start(std::string id, std::string title,
                               std::vector<IconPixmap> pixmaps) {
  // A started item refuses a second start. A stopped one may start again with new id, title and
  // pixmaps.
  if (alive_) return false;
  id_ = std::move(id);
  title_ = std::move(title);
  if (pixmaps_ != nullptr) g_variant_unref(pixmaps_);
  pixmaps_ = g_variant_ref_sink(PixmapArray(pixmaps));
  alive_ = std::make_shared<int>(0);
  cancellable_ = GObjectRef<GCancellable>::Take(g_cancellable_new());
  // Stop cancels this request through cancellable_. OnBus owns the Call in every case.
  g_bus_get(G_BUS_TYPE_SESSION, cancellable_.get(), StatusNotifierItemCallbacks::OnBus, NewCall());
  return true;
}

void StatusNotifierItem::Stop() {
  // alive_ goes first, so any callback still due finds its Call expired. The cancellation makes
  // pending bus calls finish with errors that are then ignored.
  if (!alive_) return;
  alive_.reset();
  if (cancellable_) g_cancellable_cancel(cancellable_.get());
  cancellable_.reset();
  // c is null when the bus never answered. The ids below are non-zero only after OnConnected,
  // which set connection_.
  GDBusConnection* c = connection_.get();
  if (signal_id_ != 0) g_dbus_connection_signal_unsubscribe(c, std::exchange(signal_id_, 0));
  if (watch_id_ != 0) g_bus_unwatch_name(std::exchange(watch_id_, 0));
  if (owner_id_ != 0) g_bus_unown_name(std::exchange(owner_id_, 0));
  if (item_registration_ != 0) {
    g_dbus_connection_unregister_object(c, std::exchange(item_registration_, 0));
  }
  if (menu_registration_ != 0) {
    g_dbus_connection_unregister_object(c, std::exchange(menu_registration_, 0));
  }
  // The name goes back to the bus now, not at the next turn of the loop: a watcher drops
  // the item when its name goes.
  if (c != nullptr) g_dbus_connection_flush_sync(c, nullptr, nullptr);
  connection_.reset();
  bus_name_.clear();
  watcher_owner_.clear();
  // The state is cleared directly instead of through SetState, so shown_changed is not called
  // here.
  name_owned_ = false;
  registered_ = false;
  host_ = false;
}

void StatusNotifierItem::OnConnected(GDBusConnection* connection) {
  // Takes the reference handed over by OnBus.
  connection_ = GObjectRef<GDBusConnection>::Take(connection);
  GDBusNodeInfo* info = Introspection();
  // No set_property handler is given: every property is read-only.
  static const GDBusInterfaceVTable vtable = {StatusNotifierItemCallbacks::OnItemCall,
                                              StatusNotifierItemCallbacks::OnGetProperty,
                                              nullptr,
                                              {}};
  g_autoptr(GError) error = nullptr;
  item_registration_ = g_dbus_connection_register_object(
      connection, kItemPath, g_dbus_node_info_lookup_interface(info, kItemInterface), &vtable,
      this, nullptr, &error);
  // If the item cannot be exported, the item never takes a name or follows a watcher, so it is
  // never shown. A failed menu export is ignored.
  if (item_registration_ == 0) {
    g_debug("tray: cannot export the item: %s", error->message);
    return;
  }
  menu_registration_ = g_dbus_connection_register_object(
      connection, kMenuPath, g_dbus_node_info_lookup_interface(info, kMenuInterface), &vtable,
      this, nullptr, nullptr);
  // A name of the item's own, as the protocol's first version asks: the watcher finds the
  // item under it at the fixed path.
  static int serial = 0;
  bus_name_ = std::string(kItemInterface) + "-" + std::to_string(getpid()) + "-" +
              std::to_string(++serial);
  // DO_NOT_QUEUE: if the name is taken, OnNameLost runs at once instead of the request waiting in
  // line.
  owner_id_ = g_bus_own_name_on_connection(connection, bus_name_.c_str(),
                                           G_BUS_NAME_OWNER_FLAGS_DO_NOT_QUEUE,
                                           StatusNotifierItemCallbacks::OnNameAcquired,
                                           StatusNotifierItemCallbacks::OnNameLost, this, nullptr);
  // Every signal the watcher's name sends on the watcher's interface and path, whatever the
  // member; OnWatcherSignal picks two.
  signal_id_ = g_dbus_connection_signal_subscribe(
      connection, kWatcherName, kWatcherName, nullptr, kWatcherPath, nullptr,
      G_DBUS_SIGNAL_FLAGS_NONE, StatusNotifierItemCallbacks::OnWatcherSignal, this, nullptr);
  // OnWatcherAppeared gets the owner's unique name, which Register and ReadHost then call
  // directly.
  watch_id_ = g_bus_watch_name_on_connection(connection, kWatcherName,
                                             G_BUS_NAME_WATCHER_FLAGS_NONE,
                                             StatusNotifierItemCallbacks::OnWatcherAppeared,
                                             StatusNotifierItemCallbacks::OnWatcherVanished,
                                             this, nullptr);
}

// Register needs both the name and the watcher; whichever arrives second triggers it, in either
// order.
void StatusNotifierItem::OnNameAcquired() {
  name_owned_ = true;
  if (!watcher_owner_.empty()) Register();
}

// A new watcher knows nothing of this item, so the state returns to unregistered before
// registering anew.
void StatusNotifierItem::OnWatcherAppeared(const std::string& owner) {
  watcher_owner_ = owner;
  SetState(false, false);
  if (name_owned_) Register();
}

void StatusNotifierItem::OnWatcherVanished() {
  watcher_owner_.clear();
  SetState(false, false);
}

// Sends the item's own bus name. The reply goes to OnRegistered, with the bus's default timeout.
void StatusNotifierItem::Register() {
  g_dbus_connection_call(connection_.get(), watcher_owner_.c_str(), kWatcherPath, kWatcherName,
                         "RegisterStatusNotifierItem", g_variant_new("(s)", bus_name_.c_str()),
                         nullptr, G_DBUS_CALL_FLAGS_NONE, -1, cancellable_.get(),
                         StatusNotifierItemCallbacks::OnRegistered, NewCall());
}

// Nothing to ask without a watcher or a connection. The expected reply type "(v)" is checked by
// the call itself.
void StatusNotifierItem::ReadHost() {
  if (watcher_owner_.empty() || !connection_) return;
  g_dbus_connection_call(connection_.get(), watcher_owner_.c_str(), kWatcherPath,
                         "org.freedesktop.DBus.Properties", "Get",
                         g_variant_new("(ss)", kWatcherName, "IsStatusNotifierHostRegistered"),
                         G_VARIANT_TYPE("(v)"), G_DBUS_CALL_FLAGS_NONE, -1, cancellable_.get(),
                         StatusNotifierItemCallbacks::OnHostRead, NewCall());
}

// shown_changed fires only on a change of shown(): going from registered without a host to
// registered with one calls it once, while changing host alone while unregistered does not.
void StatusNotifierItem::SetState(bool registered, bool host) {
  const bool was_shown = shown();
  registered_ = registered;
  host_ = host;
  if (shown() != was_shown && handlers_.shown_changed) handlers_.shown_changed();
}

// Returns a new floating value, or a new reference to pixmaps_ so that the bus can drop what it
// gets and leave the item's own reference intact. Unknown names give null.
GVariant* StatusNotifierItem::ItemProperty(const std::string& name) const {
  if (name == "Category") return g_variant_new_string("ApplicationStatus");
  if (name == "Id") return g_variant_new_string(id_.c_str());
  if (name == "Title") return g_variant_new_string(title_.c_str());
  if (name == "Status") return g_variant_new_string("Active");
  if (name == "WindowId") return g_variant_new_int32(0);
  if (name == "IconPixmap") return g_variant_ref(pixmaps_);
  if (name == "OverlayIconPixmap" || name == "AttentionIconPixmap") return NoPixmaps();
  if (name == "IconThemePath" || name == "IconName" || name == "OverlayIconName" ||
      name == "AttentionIconName" || name == "AttentionMovieName") {
    // All icon names are empty: only IconPixmap carries a picture.
    return g_variant_new_string("");
  }
  if (name == "ToolTip") {
    // The tip has no icon name and no pictures; its title is the item's title and its body is
    // empty.
    return g_variant_new("(s@a(iiay)ss)", "", NoPixmaps(), title_.c_str(), "");
  }
  if (name == "ItemIsMenu") return g_variant_new_boolean(FALSE);
  // Points hosts to the path where OnConnected exported the menu interface.
  if (name == "Menu") return g_variant_new_object_path(kMenuPath);
  return nullptr;
}

}  // namespace ardentia
