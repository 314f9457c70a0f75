#include "app/tray_menu.h"

#include <gtk/gtk.h>

#include <utility>

#include "app/tray_rules.h"

namespace ardentia {

namespace {

constexpr char kCommandKey[] = "ardentia-command";

}  // namespace

void CTrayMenu::Release::operator()(GtkWidget* menu) const {
  gtk_widget_destroy(menu);
  g_object_unref(menu);
}

CTrayMenu::CTrayMenu() = default;

CTrayMenu::~CTrayMenu() { Destroy(); }

bool CTrayMenu::Load() {
  if (menu_) return false;
  GtkWidget* menu = gtk_menu_new();
  g_object_ref_sink(menu);
  menu_.reset(menu);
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
  deactivate_handler_ = g_signal_connect(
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
  if (deactivate_handler_ != 0) g_signal_handler_disconnect(menu_.get(), deactivate_handler_);
  deactivate_handler_ = 0;
  // Items are destroyed with the menu; their handlers go with them.
  menu_.reset();
}

bool CTrayMenu::Track(Done done) {
  if (!menu_) return false;
  if (IsOpen()) gtk_menu_shell_deactivate(GTK_MENU_SHELL(menu_.get()));
  if (finish_source_ != 0) {
    CancelPending();
    Finish();
  }
  chosen_ = 0;
  done_ = std::move(done);
  // The click is the trigger: the menu takes its grab with that event's time, so a click
  // anywhere else or Escape closes it.
  GdkEvent* trigger = gtk_get_current_event();
  gtk_menu_popup_at_pointer(GTK_MENU(menu_.get()), trigger);
  if (trigger != nullptr) gdk_event_free(trigger);
  return true;
}

bool CTrayMenu::IsOpen() const {
  return menu_ && gtk_widget_get_mapped(menu_.get());
}

void CTrayMenu::OnDeactivate() {
  // The menu deactivates before the chosen item is activated, in the same event: the
  // outcome is handed back once that event has been handled.
  if (finish_source_ != 0) return;
  finish_source_ = g_idle_add(
      +[](gpointer self) {
        auto* menu = static_cast<CTrayMenu*>(self);
        menu->finish_source_ = 0;
        menu->Finish();
        return G_SOURCE_REMOVE;
      },
      this);
}

void CTrayMenu::Finish() {
  Done done = std::exchange(done_, nullptr);
  const unsigned command = std::exchange(chosen_, 0);
  if (done) done(command);
}

void CTrayMenu::CancelPending() {
  if (finish_source_ != 0) g_source_remove(finish_source_);
  finish_source_ = 0;
}

}  // namespace ardentia
