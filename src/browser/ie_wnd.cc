#include "browser/ie_wnd.h"

#include <gtk/gtk.h>

namespace ardentia {

CIEWnd::CIEWnd() = default;

CIEWnd::~CIEWnd() {
  // The view goes with its holder: destroying the holder takes the browser with it; the
  // member view then only lets go of its references.
  if (holder_) gtk_widget_destroy(holder_.get());
}

bool CIEWnd::Create(GtkWidget* parent, unsigned, unsigned style) {
  if (holder_) return false;
  GtkWidget* holder = nullptr;
  if ((style & kStylePopup) != 0) {
    holder = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    GtkWindow* window = GTK_WINDOW(holder);
    gtk_window_set_decorated(window, FALSE);
    gtk_window_set_skip_taskbar_hint(window, TRUE);
    gtk_window_set_skip_pager_hint(window, TRUE);
    gtk_window_set_title(window, "");
    GtkWidget* owner = parent != nullptr ? gtk_widget_get_toplevel(parent) : nullptr;
    if (owner != nullptr && GTK_IS_WINDOW(owner)) {
      gtk_window_set_transient_for(window, GTK_WINDOW(owner));
    }
  } else {
    if (parent == nullptr || !GTK_IS_CONTAINER(parent)) return false;
    // An input-transparent bin: its one child gets its whole allocation.
    holder = gtk_event_box_new();
    gtk_event_box_set_visible_window(GTK_EVENT_BOX(holder), FALSE);
  }
  holder_ = GObjectRef<GtkWidget>::Sink(holder);
  if ((style & kStylePopup) == 0) {
    if (GTK_IS_FIXED(parent)) {
      gtk_fixed_put(GTK_FIXED(parent), holder, 0, 0);
    } else {
      gtk_container_add(GTK_CONTAINER(parent), holder);
    }
  }
  OnCreate();
  if ((style & kStyleVisible) != 0) gtk_widget_show(holder);
  return true;
}

void CIEWnd::OnCreate() {
  // A GtkBin hands its child its own whole size on every allocation, so the view always
  // fills the holder; the (0, 0, 1, 1) rectangle is only the view's minimum size.
  view_.Create(holder_.get(), 0, 0, 1, 1, CIEView::kChildId);
}

}  // namespace ardentia
