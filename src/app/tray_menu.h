// CTrayMenu: the tray's menu (menu 200, pop-up "tray"): "显示主界面" (201), a separator,
// "退出" (57665). Opened at the pointer for the click that asked for it; the command
// chosen is handed back once the menu has closed.
#ifndef ARDENTIA_APP_TRAY_MENU_H
#define ARDENTIA_APP_TRAY_MENU_H

#include <functional>

#include "base/gobject_ref.h"
#include "base/main_loop_source.h"
#include "base/signal_connections.h"

typedef struct _GtkWidget GtkWidget;

namespace ardentia {

class CTrayMenu {
 public:
  // The chosen command, or 0 when the menu was dismissed.
  using Done = std::function<void(unsigned command)>;

  CTrayMenu();
  ~CTrayMenu();
  CTrayMenu(const CTrayMenu&) = delete;
  CTrayMenu& operator=(const CTrayMenu&) = delete;

  // Builds the menu; false when it is already loaded.
  bool Load();
  // Closes and releases the menu; a pending outcome is dropped.
  void Destroy();
  bool loaded() const { return static_cast<bool>(menu_); }

  // Opens the menu at the pointer, as the answer to the event being handled now (the
  // tray click; or none, when a panel asks over D-Bus). `done` gets the outcome after the menu has closed, on a later turn of
  // the main loop. A menu still open from an earlier call is closed first, its outcome
  // being 0. False (and `done` never called) when the menu is not loaded.
  bool Track(Done done);
  bool IsOpen() const;

  // The menu widget (a GtkMenu), or null before Load.
  GtkWidget* widget() const { return menu_.get(); }

 private:
  void OnDeactivate();
  void Finish();
  void CancelPending();

  GObjectRef<GtkWidget> menu_;
  SignalConnections signals_;  // on menu_
  Done done_;
  unsigned chosen_ = 0;
  MainLoopSource finish_;
};

}  // namespace ardentia

#endif
