// CIEWnd: the browser holder. A container that holds one CIEView (child id 131) and keeps
// it at its whole size. The login window creates it as a pop-up it owns, or places it as
// a child; placing and showing it is the owner's business.
#ifndef ARDENTIA_BROWSER_IE_WND_H
#define ARDENTIA_BROWSER_IE_WND_H

#include "base/gobject_ref.h"
#include "browser/ie_view.h"

typedef struct _GtkWidget GtkWidget;

namespace ardentia {

class CIEWnd {
 public:
  // Window styles Create understands.
  static constexpr unsigned kStylePopup = 0x80000000;    // a top-level window owned by parent
  static constexpr unsigned kStyleChild = 0x40000000;    // a child of the parent container
  static constexpr unsigned kStyleVisible = 0x10000000;  // shown at once

  CIEWnd();
  ~CIEWnd();
  CIEWnd(const CIEWnd&) = delete;
  CIEWnd& operator=(const CIEWnd&) = delete;

  // Creates the holder with no title at (0, 0), size (0, 0): with kStylePopup an
  // undecorated top-level window kept above `parent`'s window (its owner), otherwise a
  // child of the container `parent`. Then the view inside it. The extended style has no
  // counterpart and is not looked at. False when the holder exists already or a child
  // holder has no container to go into.
  bool Create(GtkWidget* parent, unsigned ex_style, unsigned style);

  CIEView& view() { return view_; }
  GtkWidget* widget() const { return holder_.get(); }

 private:
  // Window creation: the view as child 131, filling the holder.
  void OnCreate();

  GObjectRef<GtkWidget> holder_;
  CIEView view_;
};

}  // namespace ardentia

#endif
