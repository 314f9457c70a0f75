// CTrayIcon: the client's icon in the desktop's system tray (a GtkStatusIcon). Its
// clicks reach the owner window as the tray notification (kMsgTrayNotify, wParam the
// icon id, lParam the mouse message), delivered at the click.
#ifndef ARDENTIA_APP_TRAY_ICON_H
#define ARDENTIA_APP_TRAY_ICON_H

#include <string>
#include <string_view>

#include "app/app_message.h"
#include "base/gobject_ref.h"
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
  // kTrayTipUnits. A tray that appears later takes the icon in. False when it is
  // already installed.
  bool Install(WindowHandle owner, std::string_view title);
  // Takes the icon out of the tray; nothing when it is not installed.
  void Remove();

  bool installed() const { return static_cast<bool>(icon_); }
  // True while a tray holds the icon.
  bool IsEmbedded() const;
  std::string Tip() const;
  // The size (in pixels) of the picture shown now; 0 when there is none.
  int PictureSize() const;
  GtkStatusIcon* status_icon() const { return icon_.get(); }

 private:
  void Notify(std::intptr_t mouse_message) const;
  void ShowPicture(int wanted_size);

  GObjectRef<GtkStatusIcon> icon_;
  SignalConnections signals_;  // on icon_
  WindowHandle owner_ = 0;
  int picture_size_ = 0;
};

}  // namespace ardentia

#endif
