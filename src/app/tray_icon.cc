#include "app/tray_icon.h"

#include <gtk/gtk.h>

#include "app/tray_rules.h"
#include "config/resources.h"
#include "skin/png_decode.h"

// GtkStatusIcon is deprecated in GTK 3 but is the toolkit's one client of the
// freedesktop system-tray protocol that trays such as trayer and stalonetray speak; the
// panels that host StatusNotifierItems get the item instead.
G_GNUC_BEGIN_IGNORE_DEPRECATIONS

namespace ardentia {

CTrayIcon::CTrayIcon()
    : notifier_({.activate = [this] { Notify(kTrayLeftButtonDown); },
                 .context_menu = [this] { Notify(kTrayRightButtonDown); },
                 .menu_command = [this](unsigned command) { PostCommand(owner_, command); },
                 .shown_changed = [this] { OnNotifierShown(); }}) {}

CTrayIcon::~CTrayIcon() { Remove(); }

bool CTrayIcon::Install(WindowHandle owner, std::string_view title) {
  if (icon_) return false;
  owner_ = owner;
  icon_ = GObjectRef<GtkStatusIcon>::Take(gtk_status_icon_new());
  ShowPicture(kStandardIconSize);
  const std::string tip = TrayTip(title);
  gtk_status_icon_set_tooltip_text(icon_.get(), tip.c_str());
  gtk_status_icon_set_title(icon_.get(), tip.c_str());

  // The toolkit emits "activate" for a left button press and "popup-menu" for the
  // context-menu button; other pointer events (releases, moves, the middle button)
  // reach nobody.
  signals_.Connect(
      icon_.get(), "activate", G_CALLBACK(+[](GtkStatusIcon*, gpointer self) {
        static_cast<CTrayIcon*>(self)->Notify(kTrayLeftButtonDown);
      }),
      this);
  signals_.Connect(
      icon_.get(), "popup-menu", G_CALLBACK(+[](GtkStatusIcon*, guint, guint, gpointer self) {
        static_cast<CTrayIcon*>(self)->Notify(kTrayRightButtonDown);
      }),
      this);
  signals_.Connect(
      icon_.get(), "size-changed", G_CALLBACK(+[](GtkStatusIcon*, gint size, gpointer self) {
        static_cast<CTrayIcon*>(self)->ShowPicture(size);
        return gboolean{TRUE};
      }),
      this);
  gtk_status_icon_set_visible(icon_.get(), TRUE);
  embed_check_.Set(g_timeout_add_seconds(kTrayWaitSeconds, &CTrayIcon::OnEmbedCheck, this));

  std::vector<IconPixmap> pixmaps;
  for (int size : IconSizes(kIconId)) {
    const GObjectRef<GdkPixbuf> pixbuf = DecodeIconResource(kIconId, size);
    if (!pixbuf) continue;
    GdkPixbuf* p = pixbuf.get();
    pixmaps.push_back(IconPixmapFromRgba(gdk_pixbuf_read_pixels(p), gdk_pixbuf_get_width(p),
                                         gdk_pixbuf_get_height(p), gdk_pixbuf_get_rowstride(p),
                                         gdk_pixbuf_get_n_channels(p)));
  }
  const char* id = g_get_prgname();
  notifier_.Start(id != nullptr ? id : "ardentia", tip, std::move(pixmaps));
  return true;
}

int CTrayIcon::OnEmbedCheck(void* self) {
  auto* tray = static_cast<CTrayIcon*>(self);
  tray->embed_check_.Forget();
  if (!tray->IsShown()) {
    g_warning("tray: no system tray has taken the client's icon; the client runs without "
              "it (a tray that starts later takes it)");
  }
  return G_SOURCE_REMOVE;
}

void CTrayIcon::Remove() {
  if (!icon_) return;
  embed_check_.Remove();
  signals_.DisconnectAll();
  notifier_.Stop();
  // Hiding takes the icon out of the tray at once, whoever else still holds a reference.
  gtk_status_icon_set_visible(icon_.get(), FALSE);
  icon_.reset();
  owner_ = 0;
  picture_size_ = 0;
}

bool CTrayIcon::IsEmbedded() const {
  return icon_ && gtk_status_icon_is_embedded(icon_.get());
}

bool CTrayIcon::IsShown() const { return notifier_.shown() || IsEmbedded(); }

void CTrayIcon::OnNotifierShown() {
  if (icon_) gtk_status_icon_set_visible(icon_.get(), !notifier_.shown());
}

std::string CTrayIcon::Tip() const {
  if (!icon_) return {};
  g_autofree gchar* tip = gtk_status_icon_get_tooltip_text(icon_.get());
  return tip != nullptr ? tip : "";
}

int CTrayIcon::PictureSize() const { return picture_size_; }

void CTrayIcon::Notify(std::intptr_t mouse_message) const {
  // Sent, not posted: the owner handles the click while it is the toolkit's current
  // event, which a menu opened for it needs for its grab.
  SendAppMessage(owner_, kMsgTrayNotify, kTrayIconId, mouse_message);
}

void CTrayIcon::ShowPicture(int wanted_size) {
  const int size = PickIconSize(IconSizes(kIconId), wanted_size);
  if (size == 0 || size == picture_size_) return;
  const GObjectRef<GdkPixbuf> pixbuf = DecodeIconResource(kIconId, size);
  if (!pixbuf) {
    g_debug("tray: icon %d at %d pixels cannot be read", kIconId, size);
    return;
  }
  // A picture larger than the tray's slot is scaled down by the status icon.
  gtk_status_icon_set_from_pixbuf(icon_.get(), pixbuf.get());
  picture_size_ = size;
}

}  // namespace ardentia

G_GNUC_END_IGNORE_DEPRECATIONS
