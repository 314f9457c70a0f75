#include "app/tray_menu.h"

#include <gtk/gtk.h>

#include <utility>

#include "app/tray_rules.h"

namespace ardentia {

namespace {

constexpr char kCommandKey[] = "ardentia-command";

}  // namespace

CTrayMenu::CTrayMenu() = default;

CTrayMenu::~CTrayMenu() { Destroy(); }

bool CTrayMenu::Load() {
  if (menu_) return false;
  menu_ = GObjectRef<GtkWidget>::Sink(gtk_menu_new());
  GtkWidget* menu = menu_.get();
  for (const TrayMenuItem& entry : TrayMenuItems()) {
    GtkWidget* item = entry.text != nullptr ? gtk_menu_item_new_with_label(entry.text)
                                            : gtk_separator_menu_item_new();
    if (entry.text != nullptr) {
      g_object_set_data(G_OBJECT(item), kCommandKey, GUINT_TO_POINTER(entry.command));
      // The item belongs to the menu and goes with it: no handler outlives the menu.
      g_signal_connect(item, "activate", G_CALLBACK(+[](GtkMenuItem* activated, gpointer self) {
                         static_cast<CTrayMenu*>(self)->chosen_ = GPOINTER_TO_UINT(
                             g_object_get_data(G_OBJECT(activated), kCommandKey));
                       }),
                       this);
    }
    gtk_menu_shell_append(GTK_MENU_SHELL(menu), item);
    gtk_widget_show(item);
  }
  signals_.Connect(
      menu, "deactivate", G_CALLBACK(+[](GtkMenuShell*, gpointer self) {
        static_cast<CTrayMenu*>(self)->OnDeactivate();
      }),
      this);
  return true;
}

void CTrayMenu::Destroy() {
  CancelPending();
  done_ = nullptr;
  if (!menu_) return;
  signals_.DisconnectAll();
  // Items are destroyed with the menu; their handlers go with them.
  gtk_widget_destroy(menu_.get());
  menu_.reset();
}

bool CTrayMenu::Track(Done done) {
  if (!menu_) return false;
  if (IsOpen()) gtk_menu_shell_deactivate(GTK_MENU_SHELL(menu_.get()));
  if (finish_.active()) {
    CancelPending();
    Finish();
  }
  chosen_ = 0;
  done_ = std::move(done);
  // The click is the trigger: the menu takes its grab with that event's time, so a click
  // anywhere else or Escape closes it.
  g_autoptr(GdkEvent) trigger = gtk_get_current_event();
  if (trigger != nullptr) {
    gtk_menu_popup_at_pointer(GTK_MENU(menu_.get()), trigger);
    return true;
  }
  // Asked for by a panel over D-Bus: no event of the toolkit's started it, and the menu
  // opens at the pointer all the same.
  GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_display_get_default()));
  GdkScreen* screen = nullptr;
  int x = 0, y = 0;
  gdk_device_get_position(pointer, &screen, &x, &y);
  const GdkRectangle at{x, y, 1, 1};
  gtk_menu_popup_at_rect(GTK_MENU(menu_.get()), gdk_screen_get_root_window(screen), &at,
                         GDK_GRAVITY_NORTH_WEST, GDK_GRAVITY_NORTH_WEST, nullptr);
  return true;
}

bool CTrayMenu::IsOpen() const {
  return menu_ && gtk_widget_get_mapped(menu_.get());
}

void CTrayMenu::OnDeactivate() {
  // The menu deactivates before the chosen item is activated, in the same event: the
  // outcome is handed back once that event has been handled.
  if (finish_.active()) return;
  finish_.Set(g_idle_add(
      +[](gpointer self) {
        auto* menu = static_cast<CTrayMenu*>(self);
        menu->finish_.Forget();
        menu->Finish();
        return G_SOURCE_REMOVE;
      },
      this));
}

void CTrayMenu::Finish() {
  Done done = std::exchange(done_, nullptr);
  const unsigned command = std::exchange(chosen_, 0);
  if (done) done(command);
}

void CTrayMenu::CancelPending() { finish_.Remove(); }

}  // namespace ardentia
