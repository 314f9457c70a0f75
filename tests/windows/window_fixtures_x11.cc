// The window fixtures that speak to the X server directly. Kept apart from the tests:
// Xlib's macros (None, Bool) clash with the test framework's names.
// The fixtures (and with them the test framework) come before Xlib's macros.
#include "window_fixtures.h"

#include <X11/Xlib.h>
#include <X11/extensions/shape.h>
#include <gdk/gdkx.h>

namespace windowtest {
namespace {
Display* XDisplay() { return gdk_x11_display_get_xdisplay(gdk_display_get_default()); }
}  // namespace

unsigned long Xid(const ardentia::SkinWindowShell& w) {
  return gdk_x11_window_get_xid(gtk_widget_get_window(w.widget()));
}

namespace {
bool KindContains(unsigned long xid, int kind, int x, int y) {
  int count = 0, ordering = 0;
  XRectangle* rects = XShapeGetRectangles(XDisplay(), xid, kind, &count, &ordering);
  bool inside = false;
  for (int i = 0; i < count; ++i) {
    const XRectangle& r = rects[i];
    inside = inside || (x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height);
  }
  if (rects != nullptr) XFree(rects);
  return inside;
}
}  // namespace

bool ShapeContains(unsigned long xid, int x, int y) {
  return KindContains(xid, ShapeBounding, x, y);
}

bool InputShapeContains(unsigned long xid, int x, int y) {
  return KindContains(xid, ShapeInput, x, y);
}

bool IsShaped(unsigned long xid) {
  Bool bounding = False, clip = False;
  int bx, by, cx, cy;
  unsigned bw, bh, cw, ch;
  XShapeQueryExtents(XDisplay(), xid, &bounding, &bx, &by, &bw, &bh, &clip, &cx, &cy, &cw, &ch);
  return bounding != False;
}

void RequestCloseFromWindowManager(unsigned long xid) {
  Display* d = XDisplay();
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = xid;
  e.xclient.message_type = XInternAtom(d, "_NET_CLOSE_WINDOW", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = CurrentTime;
  e.xclient.data.l[1] = 2;  // a pager or task bar
  XSendEvent(d, DefaultRootWindow(d), False, SubstructureRedirectMask | SubstructureNotifyMask,
             &e);
  XFlush(d);
}

bool CompositorRuns() {
  Display* d = XDisplay();
  const Atom selection = XInternAtom(d, "_NET_WM_CM_S0", False);
  return XGetSelectionOwner(d, selection) != None;
}

}  // namespace windowtest
