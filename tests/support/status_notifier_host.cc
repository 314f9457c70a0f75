/*
 * Plays the session bus's StatusNotifierWatcher on a private connection. The constructor opens
 * that connection, exports the watcher interface parsed from kWatcherXml and asks the bus for the
 * watcher's well-known name, recording in ready_ whether it became the primary owner. Calls from
 * items arrive in OnMethod, which appends each new bus name to items_, watches that name and emits
 * the registered signal; OnItemVanished undoes this when the name loses its owner. OnProperty
 * serves the watcher's properties from host_ and items_. Call and Property make asynchronous calls
 * and spin the main loop until the reply lands in a heap Reply record.
 */
#include "support/status_notifier_host.h"

#include <algorithm>

#include "support/gui_support.h"

namespace testsupport {
namespace {

// Both the bus name requested and the interface name Emit puts on every outgoing signal.
constexpr char kWatcherName[] = "org.kde.StatusNotifierWatcher";
constexpr char kWatcherPath[] = "/StatusNotifierWatcher";

// Introspection data for the single exported interface; the constructor registers interfaces[0],
// so the watcher interface must stay the first one in this node.
constexpr char kWatcherXml[] = R"xml(<node>
  <interface name="org.kde.StatusNotifierWatcher">
    <method name="RegisterStatusNotifierItem"><arg name="service" type="s" direction="in"/></method>
    <method name="RegisterStatusNotifierHost"><arg name="service" type="s" direction="in"/></method>
    <property name="RegisteredStatusNotifierItems" type="as" access="read"/>
    <property name="IsStatusNotifierHostRegistered" type="b" access="read"/>
    <property name="ProtocolVersion" type="i" access="read"/>
    <signal name="StatusNotifierItemRegistered"><arg type="s"/></signal>
    <signal name="StatusNotifierItemUnregistered"><arg type="s"/></signal>
    <signal name="StatusNotifierHostRegistered"/>
    <signal name="StatusNotifierHostUnregistered"/>
  </interface>
</node>)xml";

// Shared between Call and its completion callback: done is set last, after value and error are
// filled, so Call reads the other fields only once done is true.
struct Reply {
  bool done = false;
  GVariant* value = nullptr;
  std::string error;
};

}  // namespace

// An early return leaves ready_ false, which is how the caller learns the bus could not be
// reached; the destructor then skips all cleanup because connection_ is null.
StatusNotifierHost::StatusNotifierHost(bool with_host) : host_(with_host) {
  g_autofree gchar* address =
      g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  if (address == nullptr) return;
  // A connection of its own rather than the shared session bus object, so the watcher name and
  // exported object belong to this instance and leave with it when the destructor closes the
  // connection.
  connection_ = g_dbus_connection_new_for_address_sync(
      address,
      static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, nullptr);
  if (connection_ == nullptr) return;
  info_ = g_dbus_node_info_new_for_xml(kWatcherXml, nullptr);
  // Static so the table outlives this call; with no set_property handler the properties cannot be
  // written through this object.
  static const GDBusInterfaceVTable vtable = {OnMethod, OnProperty, nullptr, {}};
  registration_ = g_dbus_connection_register_object(connection_, kWatcherPath,
                                                    info_->interfaces[0], &vtable, this,
                                                    nullptr, nullptr);
  // The bus itself answers: a blocking call does not need this thread's loop.
  g_autoptr(GVariant) reply = g_dbus_connection_call_sync(
      connection_, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
      "RequestName", g_variant_new("(su)", kWatcherName, 4u /* do not queue */),
      G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
  // Stays 0 when the call fails, so ready_ is false both on a bus error and on any reply other
  // than 1, such as 3 when another connection already owns the name and queueing is refused.
  guint32 result = 0;
  if (reply != nullptr) g_variant_get(reply, "(u)", &result);
  ready_ = result == 1;  // the primary owner
}

// Withdraws the name watches and the exported object, which carry this pointer, before closing the
// connection; info_ is released last because the registration uses its interface data.
StatusNotifierHost::~StatusNotifierHost() {
  if (connection_ == nullptr) return;
  for (auto& [name, watch] : item_watches_) g_bus_unwatch_name(watch);
  if (registration_ != 0) g_dbus_connection_unregister_object(connection_, registration_);
  g_dbus_connection_close_sync(connection_, nullptr, nullptr);
  g_object_unref(connection_);
  if (info_ != nullptr) g_dbus_node_info_unref(info_);
}

// host_ is set before the signal, so a panel reading IsStatusNotifierHostRegistered in response
// already sees true.
void StatusNotifierHost::RegisterHost() {
  host_ = true;
  Emit("StatusNotifierHostRegistered", nullptr);
}

// Returns a copy, so the caller's list does not change as items register or vanish later.
std::vector<std::string> StatusNotifierHost::items() const { return items_; }

// A null destination broadcasts the signal; the sync flush makes sure it has left before the
// caller's next step.
void StatusNotifierHost::Emit(const char* signal, GVariant* args) {
  g_dbus_connection_emit_signal(connection_, nullptr, kWatcherPath, kWatcherName, signal, args,
                                nullptr);
  g_dbus_connection_flush_sync(connection_, nullptr, nullptr);
}

// Both watcher methods take one string, so the service is read before the method is known. The
// empty reply is queued before any signal, so the caller's call completes ahead of the signals it
// triggers.
void StatusNotifierHost::OnMethod(GDBusConnection*, const char*, const char*, const char*,
                                  const char* method, GVariant* parameters,
                                  GDBusMethodInvocation* invocation, gpointer data) {
  auto* self = static_cast<StatusNotifierHost*>(data);
  const char* service = nullptr;
  g_variant_get(parameters, "(&s)", &service);
  // Copied because the &s pointer borrows from parameters.
  const std::string name = service;
  g_dbus_method_invocation_return_value(invocation, nullptr);
  if (g_strcmp0(method, "RegisterStatusNotifierHost") == 0) {
    self->RegisterHost();
    return;
  }
  // A second registration of the same name is answered but changes nothing: no extra entry, watch
  // or signal.
  if (std::find(self->items_.begin(), self->items_.end(), name) != self->items_.end()) return;
  self->items_.push_back(name);
  // As a panel's watcher does: an item goes when its bus name goes.
  self->item_watches_[name] = g_bus_watch_name_on_connection(
      self->connection_, name.c_str(), G_BUS_NAME_WATCHER_FLAGS_NONE, nullptr, OnItemVanished,
      self, nullptr);
  self->Emit("StatusNotifierItemRegistered", g_variant_new("(s)", name.c_str()));
}

// GIO also calls this once at the start when the watched name has no owner, so an item registering
// a name nobody owns is added and then dropped again. A name no longer in items_ produces no
// signal.
void StatusNotifierHost::OnItemVanished(GDBusConnection*, const char* name, gpointer data) {
  auto* self = static_cast<StatusNotifierHost*>(data);
  auto it = std::find(self->items_.begin(), self->items_.end(), name);
  if (it == self->items_.end()) return;
  self->items_.erase(it);
  self->Emit("StatusNotifierItemUnregistered", g_variant_new("(s)", name));
}

// ProtocolVersion is always 0 here, and RegisteredStatusNotifierItems lists items_ in registration
// order.
GVariant* StatusNotifierHost::OnProperty(GDBusConnection*, const char*, const char*, const char*,
                                         const char* name, GError** error, gpointer data) {
  auto* self = static_cast<StatusNotifierHost*>(data);
  const std::string property = name;
  if (property == "IsStatusNotifierHostRegistered") return g_variant_new_boolean(self->host_);
  if (property == "ProtocolVersion") return g_variant_new_int32(0);
  if (property == "RegisteredStatusNotifierItems") {
    GVariantBuilder b;
    g_variant_builder_init(&b, G_VARIANT_TYPE_STRING_ARRAY);
    for (const std::string& item : self->items_) g_variant_builder_add(&b, "s", item.c_str());
    return g_variant_builder_end(&b);
  }
  // Any other property name goes back to the caller as a D-Bus UnknownProperty error.
  g_set_error(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_PROPERTY, "no property %s", name);
  return nullptr;
}

// The 15 s spin is longer than the 10 s call timeout, so the callback normally runs with either a
// reply or a timeout error before the spin gives up.
GVariant* StatusNotifierHost::Call(const std::string& service, const char* path,
                                   const char* interface, const char* method, GVariant* args,
                                   std::string* error) {
  // With no connection it returns null and leaves error untouched.
  if (connection_ == nullptr) return nullptr;
  auto* reply = new Reply;
  g_dbus_connection_call(
      connection_, service.c_str(), path, interface, method, args, nullptr,
      G_DBUS_CALL_FLAGS_NONE, 10000, nullptr,
      +[](GObject* source, GAsyncResult* result, gpointer data) {
        auto* r = static_cast<Reply*>(data);
        GError* e = nullptr;
        r->value = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &e);
        if (e != nullptr) {
          r->error = e->message;
          g_error_free(e);
        }
        r->done = true;
      },
      reply);
  // The reply always comes (or the call times out), so the record is always read.
  SpinUntil([&] { return reply->done; }, std::chrono::seconds(15));
  if (!reply->done) return nullptr;  // the record is left to the late callback
  GVariant* value = reply->value;
  // Empty on success, because the callback fills error only when the call failed.
  if (error != nullptr) *error = reply->error;
  delete reply;
  return value;
}

// Uses the standard Properties.Get, whose reply is (v). The inner value is taken with its own
// reference and the tuple is released, so the caller owns only the returned value; the error text
// from Call is dropped.
GVariant* StatusNotifierHost::Property(const std::string& service, const char* path,
                                       const char* interface, const char* name) {
  GVariant* reply = Call(service, path, "org.freedesktop.DBus.Properties", "Get",
                         g_variant_new("(ss)", interface, name));
  if (reply == nullptr) return nullptr;
  GVariant* value = nullptr;
  g_variant_get(reply, "(v)", &value);
  g_variant_unref(reply);
  return value;
}

}  // namespace testsupport
