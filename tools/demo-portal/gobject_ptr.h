// An owning pointer for GObject instances: one reference, dropped with the holder.
#ifndef ARDENTIA_TOOLS_DEMO_PORTAL_GOBJECT_PTR_H
#define ARDENTIA_TOOLS_DEMO_PORTAL_GOBJECT_PTR_H

#include <glib-object.h>

#include <memory>

namespace demoportal {

struct GObjectUnref {
  void operator()(gpointer object) const { g_object_unref(object); }
};

template <typename T>
using GObjectPtr = std::unique_ptr<T, GObjectUnref>;

}  // namespace demoportal

#endif
