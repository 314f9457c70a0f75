// CTrayIcon: the client's icon in the desktop's tray. Where the session bus has a
// StatusNotifierWatcher with a host (the panels of most current desktops), the icon is a
// StatusNotifierItem; otherwise, and whenever that goes, it is a GtkStatusIcon in the
// freedesktop system tray (XEmbed). Either way its clicks reach the owner window as the
// tray notification (kMsgTrayNotify, wParam the icon id, lParam the mouse message),
// delivered at the click, and a command chosen in the menu a panel draws for the item
// reaches the owner as a posted command (kMsgCommand).
#ifndef ARDENTIA_APP_TRAY_ICON_H
#define ARDENTIA_APP_TRAY_ICON_H

#include <string>
#include <string_view>

#include "app/app_message.h"
#include "app/status_notifier_item.h"
#include "base/gobject_ref.h"
#include "base/main_loop_source.h"
#include "base/signal_connections.h"

typedef struct _GtkStatusIcon GtkStatusIcon;

namespace ardentia {

class CTrayIcon {
 public:
  CTrayIcon();
  // Removes the icon when it is still there.
  ~CTrayIcon();
  CTrayIcon(const CTrayIcon&) = delete;
  CTrayIcon& operator=(const CTrayIcon&) = delete;

  // Adds the icon once: picture icon 128 at the tray's size, tip `title` cut to
  // kTrayTipUnits. A tray or a watcher that appears later takes the icon in. False when
  // it is already installed.
  bool Install(WindowHandle owner, std::string_view title);
  // Takes the icon out of the tray; nothing when it is not installed.
  void Remove();

  bool installed() const { return static_cast<bool>(icon_); }
  // True while a system tray holds the status icon.
  bool IsEmbedded() const;
  // True while a tray shows the icon: a system tray holds the status icon, or a host
  // shows the StatusNotifierItem.
  bool IsShown() const;
  std::string Tip() const;
  // The size (in pixels) of the picture shown now; 0 when there is none.
  int PictureSize() const;
  GtkStatusIcon* status_icon() const { return icon_.get(); }
  const StatusNotifierItem& status_notifier() const { return notifier_; }

 private:
  void Notify(std::intptr_t mouse_message) const;
  void ShowPicture(int wanted_size);
  static int OnEmbedCheck(void* self);
  // The status icon stands aside while a host shows the StatusNotifierItem, so that a
  // desktop with both kinds of tray shows the icon once.
  void OnNotifierShown();

  StatusNotifierItem notifier_;
  GObjectRef<GtkStatusIcon> icon_;
  SignalConnections signals_;  // on icon_
  WindowHandle owner_ = 0;
  int picture_size_ = 0;
  MainLoopSource embed_check_;  // looks for a tray once, a while after Install
};

// How long after Install a tray has to take the icon before the player is told there is
// none. Trays embed within a second; the rest is room for a busy session start.
inline constexpr unsigned kTrayWaitSeconds = 10;

}  // namespace ardentia

#endif
