#include "windows/skin_window_shell.h"

#include <cairo.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <optional>

#include "config/resources.h"
#include "skin/png_decode.h"

#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>
// After the toolkit: Xlib's macros (None, Bool, Status) stay out of the code above.
#include <X11/extensions/shape.h>
#endif

namespace ardentia {
namespace {

// The window's layer: a GtkFixed that asks for no room of its own, so neither a button
// placed past the window's edge (as a right-anchored button is until its first relayout)
// nor a child widget ever makes the window grow; the window's size is set by the skin.
struct ArdentiaSkinLayer {
  GtkFixed parent;
};
struct ArdentiaSkinLayerClass {
  GtkFixedClass parent_class;
};

G_DEFINE_TYPE(ArdentiaSkinLayer, ardentia_skin_layer, GTK_TYPE_FIXED)

void NoPreferredSize(GtkWidget*, gint* minimum, gint* natural) {
  *minimum = 0;
  *natural = 0;
}

void ardentia_skin_layer_class_init(ArdentiaSkinLayerClass* klass) {
  GtkWidgetClass* widget_class = GTK_WIDGET_CLASS(klass);
  widget_class->get_preferred_width = NoPreferredSize;
  widget_class->get_preferred_height = NoPreferredSize;
}

void ardentia_skin_layer_init(ArdentiaSkinLayer*) {}

GdkWindowEdge EdgeOfZone(HitZone zone) {
  switch (zone) {
    case kHitLeft: return GDK_WINDOW_EDGE_WEST;
    case kHitRight: return GDK_WINDOW_EDGE_EAST;
    case kHitTop: return GDK_WINDOW_EDGE_NORTH;
    case kHitTopLeft: return GDK_WINDOW_EDGE_NORTH_WEST;
    case kHitTopRight: return GDK_WINDOW_EDGE_NORTH_EAST;
    case kHitBottom: return GDK_WINDOW_EDGE_SOUTH;
    case kHitBottomLeft: return GDK_WINDOW_EDGE_SOUTH_WEST;
    default: return GDK_WINDOW_EDGE_SOUTH_EAST;
  }
}

PointerEvent MakePointerEvent(double x, double y, double root_x, double root_y,
                              unsigned button, std::uint32_t time, unsigned state) {
  PointerEvent e;
  e.x = static_cast<int>(x);
  e.y = static_cast<int>(y);
  e.root_x = root_x;
  e.root_y = root_y;
  e.button = button;
  e.time = time;
  e.state = state;
  return e;
}

enum class ShapeKind { kBounding, kInput };

PixelRect ScaleRect(const PixelRect& r, int scale) {
  return {r.left * scale, r.top * scale, r.right * scale, r.bottom * scale};
}

// A region of logical pixels that covers every device pixel of `rects`.
cairo_region_t* LogicalRegionOf(const std::vector<PixelRect>& rects, int scale) {
  auto down = [scale](int v) { return v >= 0 ? v / scale : -((-v + scale - 1) / scale); };
  auto up = [scale](int v) { return v >= 0 ? (v + scale - 1) / scale : -(-v / scale); };
  std::vector<cairo_rectangle_int_t> boxes;
  boxes.reserve(rects.size());
  for (const PixelRect& r : rects) {
    const int l = down(r.left), t = down(r.top);
    boxes.push_back({l, t, up(r.right) - l, up(r.bottom) - t});
  }
  return cairo_region_create_rectangles(boxes.data(), static_cast<int>(boxes.size()));
}

// Sets (or, with null, removes) the bounding or input shape of a top-level window, given
// in device pixels (`scale` of them per logical pixel). On X11 the shape goes to the X
// server directly, which counts device pixels: with GTK 3.24 a shape set on a top-level
// window through gdk_window_shape_combine_region never reaches the server (seen under
// Xvfb).
void SetWindowShape(GdkWindow* window, ShapeKind kind, const std::vector<PixelRect>* rects,
                    int scale) {
#ifdef GDK_WINDOWING_X11
  if (GDK_IS_X11_WINDOW(window)) {
    Display* display = GDK_WINDOW_XDISPLAY(window);
    const int shape = kind == ShapeKind::kBounding ? ShapeBounding : ShapeInput;
    if (rects == nullptr) {
      XShapeCombineMask(display, GDK_WINDOW_XID(window), shape, 0, 0, 0L, ShapeSet);
      return;
    }
    std::vector<XRectangle> boxes;
    boxes.reserve(rects->size());
    for (const PixelRect& r : *rects) {
      boxes.push_back({static_cast<short>(r.left), static_cast<short>(r.top),
                       static_cast<unsigned short>(r.Width()),
                       static_cast<unsigned short>(r.Height())});
    }
    XShapeCombineRectangles(display, GDK_WINDOW_XID(window), shape, 0, 0, boxes.data(),
                            static_cast<int>(boxes.size()), ShapeSet, Unsorted);
    return;
  }
#endif
  // GDK's own shapes are logical.
  cairo_region_t* region = rects != nullptr ? LogicalRegionOf(*rects, scale) : nullptr;
  if (kind == ShapeKind::kBounding) {
    gdk_window_shape_combine_region(window, region, 0, 0);
  } else {
    gdk_window_input_shape_combine_region(window, region, 0, 0);
  }
  if (region != nullptr) cairo_region_destroy(region);
}

}  // namespace

SkinWindowShell::SkinWindowShell() = default;

SkinWindowShell::~SkinWindowShell() { DestroyShell(); }

bool SkinWindowShell::CreateShell(GtkWindow* owner, std::uint32_t ex_style,
                                  std::uint32_t /*style*/, Surface surface) {
  if (window_ || gdk_display_get_default() == nullptr) return false;
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  window_ = GObjectRef<GtkWidget>::Sink(window);
  GtkWindow* w = GTK_WINDOW(window);
  gtk_window_set_decorated(w, FALSE);
  gtk_window_set_resizable(w, TRUE);
  gtk_widget_set_app_paintable(window, TRUE);
  if (owner != nullptr) gtk_window_set_transient_for(w, owner);
  if ((ex_style & kWsExToolWindow) != 0 && (ex_style & kWsExAppWindow) == 0) {
    gtk_window_set_skip_taskbar_hint(w, TRUE);
  }
  if ((ex_style & kWsExTopmost) != 0) gtk_window_set_keep_above(w, TRUE);

  translucent_ = surface == Surface::kTranslucent;
  rgba_ = false;
  if (translucent_) {
    GdkVisual* visual = gdk_screen_get_rgba_visual(gtk_widget_get_screen(window));
    if (visual != nullptr) {
      gtk_widget_set_visual(window, visual);
      rgba_ = true;
    }
  }
  gtk_widget_add_events(window, GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK |
                                    GDK_POINTER_MOTION_MASK | GDK_KEY_PRESS_MASK |
                                    GDK_STRUCTURE_MASK);

  layer_ = GTK_WIDGET(g_object_new(ardentia_skin_layer_get_type(), nullptr));
  gtk_container_add(GTK_CONTAINER(window), layer_);
  gtk_widget_show(layer_);
  ConnectSignals();
  ApplySizeHints();
  gtk_widget_realize(window);

  if (!OnCreate()) {
    DestroyShell();
    return false;
  }
  return true;
}

void SkinWindowShell::ConnectSignals() {
  GtkWidget* w = window_.get();
  signals_.Connect(w, "draw", G_CALLBACK(OnDrawSignal), this);
  signals_.Connect(w, "configure-event", G_CALLBACK(OnConfigureSignal), this);
  signals_.Connect(w, "map-event", G_CALLBACK(OnMapEventSignal), this);
  signals_.Connect(w, "window-state-event", G_CALLBACK(OnWindowStateSignal), this);
  signals_.Connect(w, "button-press-event", G_CALLBACK(OnButtonPressSignal), this);
  signals_.Connect(w, "motion-notify-event", G_CALLBACK(OnMotionSignal), this);
  signals_.Connect(w, "key-press-event", G_CALLBACK(OnKeyPressSignal), this);
  signals_.Connect(w, "delete-event", G_CALLBACK(OnDeleteSignal), this);
  signals_.Connect(gtk_widget_get_screen(w), "composited-changed",
                   G_CALLBACK(OnCompositedChanged), this);
  // After the window's own map, when it has its size and is about to be painted.
  signals_.ConnectAfter(w, "map", G_CALLBACK(OnMapSignal), this);
}

void SkinWindowShell::DestroyShell() {
  if (!window_) return;
  signals_.DisconnectAll();
  // Child widgets leave the layer before it is destroyed: whoever else holds one (a
  // browser view owned by a derived window) keeps a live widget.
  for (auto& [child, rect] : children_) {
    GtkWidget* c = child.get();
    if (gtk_widget_get_parent(c) == layer_) gtk_container_remove(GTK_CONTAINER(layer_), c);
  }
  children_.clear();
  gtk_widget_destroy(window_.get());
  window_.reset();
  layer_ = nullptr;
  if (surface_ != nullptr) cairo_surface_destroy(surface_);
  surface_ = nullptr;
  shape_rects_.clear();
  shape_alpha_.clear();
  bounding_shape_set_ = input_shape_set_ = false;
}

bool SkinWindowShell::IsWindowVisible() const {
  return window_ && gtk_widget_get_visible(window_.get());
}

bool SkinWindowShell::IsIconic() const {
  if (!window_) return false;
  GdkWindow* gw = gtk_widget_get_window(window_.get());
  return gw != nullptr && (gdk_window_get_state(gw) & GDK_WINDOW_STATE_ICONIFIED) != 0;
}

bool SkinWindowShell::IsZoomed() const {
  return window_ && gtk_window_is_maximized(GTK_WINDOW(window_.get()));
}

void SkinWindowShell::ShowWindow(ShowCommand command) {
  if (!window_) return;
  GtkWidget* w = window_.get();
  switch (command) {
    case ShowCommand::kHide:
      gtk_widget_hide(w);
      break;
    case ShowCommand::kShow:
      gtk_widget_show(w);
      break;
    case ShowCommand::kRestore:
      if (IsIconic()) {
        gtk_window_deiconify(GTK_WINDOW(w));
      } else if (IsZoomed()) {
        // The minimum comes back once the window manager reports the window restored.
        maximize_asked_ = false;
        gtk_window_unmaximize(GTK_WINDOW(w));
      }
      gtk_widget_show(w);
      break;
    case ShowCommand::kShowMaximized:
      maximize_asked_ = true;
      ApplySizeHints();
      gtk_window_maximize(GTK_WINDOW(w));
      gtk_widget_show(w);
      SetForegroundWindow();
      break;
    case ShowCommand::kMinimize:
      gtk_window_iconify(GTK_WINDOW(w));
      break;
  }
}

void SkinWindowShell::SetForegroundWindow() {
  if (!window_) return;
  if (GdkWindow* gw = gtk_widget_get_window(window_.get())) gdk_window_raise(gw);
  gtk_window_present(GTK_WINDOW(window_.get()));
}

void SkinWindowShell::MoveWindow(int x, int y, int w, int h) {
  if (!window_) return;
  w = std::max(w, 1);
  h = std::max(h, 1);
  gtk_window_move(GTK_WINDOW(window_.get()), x, y);
  gtk_window_resize(GTK_WINDOW(window_.get()), w, h);
  if (!(delivered_size_ == PixelSize{w, h})) DeliverSize(w, h);
  if (!origin_delivered_ || !(delivered_origin_ == PixelPoint{x, y})) DeliverMove(x, y);
}

PixelPoint SkinWindowShell::ScreenOrigin() const {
  if (!window_) return {};
  GdkWindow* gw = gtk_widget_get_window(window_.get());
  if (gw == nullptr) return {};
  int x = 0, y = 0;
  gdk_window_get_origin(gw, &x, &y);
  return {x, y};
}

PixelSize SkinWindowShell::ClientSize() const {
  return {std::max(delivered_size_.width, 0), std::max(delivered_size_.height, 0)};
}

void SkinWindowShell::Invalidate() {
  if (window_) gtk_widget_queue_draw(window_.get());
}

void SkinWindowShell::InvalidateButtonArea(const PixelRect& area) {
  if (window_) gtk_widget_queue_draw_area(window_.get(), area.left, area.top, area.Width(),
                                          area.Height());
}

void SkinWindowShell::SetWindowText(const std::string& text) {
  if (window_) gtk_window_set_title(GTK_WINDOW(window_.get()), text.c_str());
}

std::string SkinWindowShell::GetWindowText() const {
  if (!window_) return {};
  const char* title = gtk_window_get_title(GTK_WINDOW(window_.get()));
  return title != nullptr ? title : "";
}

void SkinWindowShell::SetMinimumSize(PixelSize size) {
  min_size_ = {std::max(size.width, 0), std::max(size.height, 0)};
  ApplySizeHints();
}

void SkinWindowShell::SetFixedSize(PixelSize size) {
  fixed_size_ = {std::max(size.width, 0), std::max(size.height, 0)};
  ApplySizeHints();
}

void SkinWindowShell::ApplySizeHints() {
  if (!window_) return;
  GdkGeometry g{};
  // The window places itself (centred on the work area, or where its parts stay on a
  // small one): a window manager is to keep that place rather than choose one of its own
  // or shrink the window to fit.
  int mask = GDK_HINT_USER_POS;
  if (fixed_size_.width > 0 && fixed_size_.height > 0) {
    g.min_width = g.max_width = fixed_size_.width;
    g.min_height = g.max_height = fixed_size_.height;
    mask |= GDK_HINT_MIN_SIZE | GDK_HINT_MAX_SIZE;
  } else if (!maximize_asked_ && (min_size_.width > 0 || min_size_.height > 0)) {
    // A window manager keeps a maximised window at least its minimum size, wider than
    // the screen on a small one.
    g.min_width = min_size_.width;
    g.min_height = min_size_.height;
    mask |= GDK_HINT_MIN_SIZE;
  }
  gtk_window_set_geometry_hints(GTK_WINDOW(window_.get()), nullptr, &g,
                                static_cast<GdkWindowHints>(mask));
}

void SkinWindowShell::SetWindowIcon(int id) {
  if (!window_) return;
  g_autolist(GdkPixbuf) icons = nullptr;
  for (int size : IconSizes(id)) {
    // The list owns what is appended to it.
    if (GObjectRef<GdkPixbuf> icon = DecodeIconResource(id, size)) {
      icons = g_list_append(icons, icon.release());
    }
  }
  if (icons != nullptr) gtk_window_set_icon_list(GTK_WINDOW(window_.get()), icons);
}

void SkinWindowShell::SetCursor(const char* name) {
  if (!window_) return;
  GdkWindow* gw = gtk_widget_get_window(window_.get());
  if (gw == nullptr) return;
  const auto cursor = GObjectRef<GdkCursor>::Take(
      gdk_cursor_new_from_name(gdk_window_get_display(gw), name != nullptr ? name : "default"));
  gdk_window_set_cursor(gw, cursor.get());
}

void SkinWindowShell::PlaceChild(GtkWidget* child, const PixelRect& rect) {
  if (!window_ || child == nullptr) return;
  auto it = std::find_if(children_.begin(), children_.end(),
                         [&](const auto& c) { return c.first.get() == child; });
  if (it == children_.end()) {
    children_.emplace_back(GObjectRef<GtkWidget>::Sink(child), rect);
    if (GtkWidget* parent = gtk_widget_get_parent(child)) {
      gtk_container_remove(GTK_CONTAINER(parent), child);
    }
    gtk_fixed_put(GTK_FIXED(layer_), child, rect.left, rect.top);
  } else {
    it->second = rect;
    gtk_fixed_move(GTK_FIXED(layer_), child, rect.left, rect.top);
  }
  gtk_widget_set_size_request(child, std::max(rect.Width(), 1), std::max(rect.Height(), 1));
  gtk_widget_show(child);
  Invalidate();
}

void SkinWindowShell::RemoveChild(GtkWidget* child) {
  auto it = std::find_if(children_.begin(), children_.end(),
                         [&](const auto& c) { return c.first.get() == child; });
  if (it == children_.end()) return;
  if (gtk_widget_get_parent(child) == layer_) gtk_container_remove(GTK_CONTAINER(layer_), child);
  children_.erase(it);
  Invalidate();
}

bool SkinWindowShell::ChildRect(GtkWidget* child, PixelRect& out) const {
  for (const auto& [c, r] : children_) {
    if (c.get() == child) {
      out = r;
      return true;
    }
  }
  return false;
}

bool SkinWindowShell::TakeDragPress(const PointerEvent& press) {
  if (press.time != 0 && press.time == drag_press_time_ && press.button == drag_press_button_) {
    return false;
  }
  drag_press_time_ = press.time;
  drag_press_button_ = press.button;
  return true;
}

bool SkinWindowShell::BeginMoveDrag(const PointerEvent& press) {
  if (!window_ || !gtk_widget_get_mapped(window_.get())) return false;
  if (!TakeDragPress(press)) return false;
  gtk_window_begin_move_drag(GTK_WINDOW(window_.get()), static_cast<gint>(press.button),
                             static_cast<gint>(press.root_x), static_cast<gint>(press.root_y),
                             press.time);
  return true;
}

bool SkinWindowShell::BeginResizeDrag(HitZone zone, const PointerEvent& press) {
  if (!window_ || !gtk_widget_get_mapped(window_.get()) || zone == kHitNone) return false;
  if (!TakeDragPress(press)) return false;
  gtk_window_begin_resize_drag(GTK_WINDOW(window_.get()), EdgeOfZone(zone),
                               static_cast<gint>(press.button), static_cast<gint>(press.root_x),
                               static_cast<gint>(press.root_y), press.time);
  return true;
}

PixelRect SkinWindowShell::WorkArea() {
  GdkDisplay* display = gdk_display_get_default();
  if (display == nullptr) return {};
  GdkMonitor* monitor = gdk_display_get_primary_monitor(display);
  if (monitor == nullptr) monitor = gdk_display_get_monitor(display, 0);
  if (monitor == nullptr) return {};
  GdkRectangle r;
  gdk_monitor_get_workarea(monitor, &r);
  return PixelRect::FromXYWH(r.x, r.y, r.width, r.height);
}

bool SkinWindowShell::composited() const {
  return window_ && gdk_screen_is_composited(gtk_widget_get_screen(window_.get()));
}

std::intptr_t SkinWindowShell::OnAppMessage(unsigned message, std::uintptr_t wparam,
                                            std::intptr_t /*lparam*/) {
  if (message == kMsgCommand) OnCommand(static_cast<int>(wparam & 0xFFFF));
  return 0;
}

void SkinWindowShell::ResetDelivered() {
  delivered_size_ = {-1, -1};
  origin_delivered_ = false;
}

void SkinWindowShell::DeliverSize(int cx, int cy) {
  delivered_size_ = {cx, cy};
  OnSize(cx, cy);
}

void SkinWindowShell::DeliverMove(int x, int y) {
  delivered_origin_ = {x, y};
  origin_delivered_ = true;
  OnMove(x, y);
}

void SkinWindowShell::SyncGeometry() {
  if (!window_ || iconic_) return;
  GdkWindow* gw = gtk_widget_get_window(window_.get());
  if (gw == nullptr) return;
  const int w = gdk_window_get_width(gw), h = gdk_window_get_height(gw);
  if (w > 0 && h > 0 && !(delivered_size_ == PixelSize{w, h})) DeliverSize(w, h);
  if (!window_) return;  // a handler may have destroyed the window
  const PixelPoint at = ScreenOrigin();
  if (!origin_delivered_ || !(delivered_origin_ == at)) DeliverMove(at.x, at.y);
}

void SkinWindowShell::Paint(cairo_t* cr) {
  GtkWidget* w = window_.get();
  const int width = gtk_widget_get_allocated_width(w);
  const int height = gtk_widget_get_allocated_height(w);
  if (width <= 0 || height <= 0) return;
  // The picture has the window's device pixels (GDK's sizes are logical); the skin draws
  // into it in logical pixels through cairo's device scale.
  const int scale = std::max(gtk_widget_get_scale_factor(w), 1);
  const cairo_format_t format = rgba_ ? CAIRO_FORMAT_ARGB32 : CAIRO_FORMAT_RGB24;
  if (surface_ == nullptr || cairo_image_surface_get_width(surface_) != width * scale ||
      cairo_image_surface_get_height(surface_) != height * scale) {
    if (surface_ != nullptr) cairo_surface_destroy(surface_);
    // An image the X server reads in place where it can (shared memory): the copy to
    // the window then needs no copy of the pixels on this side first. Its size is in
    // device pixels; its device scale is set to `scale`.
    surface_ = gdk_window_create_similar_image_surface(gtk_widget_get_window(w), format,
                                                       width * scale, height * scale, scale);
  }
  cairo_t* mem = cairo_create(surface_);
  OnPaint(mem, {width, height});
  cairo_destroy(mem);
  cairo_surface_flush(surface_);

  // The window takes the picture's pixels as they are, alpha included: one device pixel
  // for one, as both have the same scale.
  cairo_save(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_set_source_surface(cr, surface_, 0, 0);
  cairo_paint(cr);
  cairo_restore(cr);
  if (translucent_) UpdateShape(surface_, scale);
  ++paint_count_;
}

void SkinWindowShell::UpdateShape(cairo_surface_t* surface, int scale) {
  GdkWindow* gw = gtk_widget_get_window(window_.get());
  if (gw == nullptr) return;
  const bool with_compositor = composited() && rgba_;
  // With a compositor the translucent pixels are blended by it: the window keeps its
  // whole outline and only takes the pointer where it is not fully transparent. Without
  // one the window is cut to the pixels that are at least half opaque.
  const unsigned threshold = with_compositor ? 1 : kShapeAlphaThreshold;
  // In device pixels, as the X server takes shapes: the picture's own pixels, and the
  // children's logical rectangles scaled.
  std::vector<PixelRect> rects;
  if (cairo_image_surface_get_format(surface) == CAIRO_FORMAT_ARGB32) {
    const std::uint8_t* data = cairo_image_surface_get_data(surface);
    const int width = cairo_image_surface_get_width(surface);
    const int height = cairo_image_surface_get_height(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    // Most paints change colours only (a button's hover, a repaint of the same picture):
    // the outline is cut again only when the alpha or the threshold has changed.
    if (RefreshAlphaCopy(data, width, height, stride, shape_alpha_) ||
        threshold != coverage_threshold_) {
      coverage_ = AlphaCoverage(data, width, height, stride, threshold);
      coverage_threshold_ = threshold;
    }
    rects = coverage_;
  } else {
    rects.push_back({0, 0, cairo_image_surface_get_width(surface),
                     cairo_image_surface_get_height(surface)});
  }
  for (const auto& [child, rect] : children_) {
    if (gtk_widget_get_visible(child.get())) rects.push_back(ScaleRect(rect, scale));
  }
  const bool same = rects == shape_rects_ && scale == shape_scale_ &&
                    (with_compositor ? input_shape_set_ && !bounding_shape_set_
                                     : bounding_shape_set_ && !input_shape_set_);
  if (same) return;
  shape_rects_ = std::move(rects);
  shape_scale_ = scale;
  if (with_compositor) {
    if (bounding_shape_set_) SetWindowShape(gw, ShapeKind::kBounding, nullptr, scale);
    SetWindowShape(gw, ShapeKind::kInput, &shape_rects_, scale);
    bounding_shape_set_ = false;
    input_shape_set_ = true;
  } else {
    if (input_shape_set_) SetWindowShape(gw, ShapeKind::kInput, nullptr, scale);
    SetWindowShape(gw, ShapeKind::kBounding, &shape_rects_, scale);
    bounding_shape_set_ = true;
    input_shape_set_ = false;
  }
}

void SkinWindowShell::ClearShape() {
  if (!window_) return;
  GdkWindow* gw = gtk_widget_get_window(window_.get());
  if (gw != nullptr) {
    if (bounding_shape_set_) SetWindowShape(gw, ShapeKind::kBounding, nullptr, 1);
    if (input_shape_set_) SetWindowShape(gw, ShapeKind::kInput, nullptr, 1);
  }
  bounding_shape_set_ = input_shape_set_ = false;
  shape_rects_.clear();
  shape_alpha_.clear();
}

gboolean SkinWindowShell::OnDrawSignal(GtkWidget*, cairo_t* cr, gpointer self) {
  static_cast<SkinWindowShell*>(self)->Paint(cr);
  return FALSE;  // the layer's children (buttons draw nothing; child widgets do) follow
}

gboolean SkinWindowShell::OnConfigureSignal(GtkWidget*, GdkEvent*, gpointer self) {
  static_cast<SkinWindowShell*>(self)->SyncGeometry();
  return FALSE;
}

void SkinWindowShell::OnMapSignal(GtkWidget*, gpointer data) {
  // Every show tells the window its size and place again, as the window it stands in
  // for learns them when it is first shown; derived windows place their children then.
  auto* self = static_cast<SkinWindowShell*>(data);
  self->ResetDelivered();
  self->SyncGeometry();
}

gboolean SkinWindowShell::OnMapEventSignal(GtkWidget*, GdkEvent*, gpointer self) {
  static_cast<SkinWindowShell*>(self)->SyncGeometry();
  return FALSE;
}

gboolean SkinWindowShell::OnWindowStateSignal(GtkWidget*, GdkEvent* event, gpointer data) {
  auto* self = static_cast<SkinWindowShell*>(data);
  const GdkEventWindowState& s = event->window_state;
  if ((s.changed_mask & GDK_WINDOW_STATE_MAXIMIZED) != 0) {
    // Maximised or restored by whoever asked (the window, the user through the window
    // manager): the minimum size holds only for a window that is not maximised.
    self->maximize_asked_ = (s.new_window_state & GDK_WINDOW_STATE_MAXIMIZED) != 0;
    self->ApplySizeHints();
  }
  if ((s.changed_mask & GDK_WINDOW_STATE_ICONIFIED) == 0) return FALSE;
  if ((s.new_window_state & GDK_WINDOW_STATE_ICONIFIED) != 0) {
    self->iconic_ = true;
    self->DeliverSize(0, 0);
  } else {
    self->iconic_ = false;
    self->SyncGeometry();
  }
  return FALSE;
}

gboolean SkinWindowShell::OnButtonPressSignal(GtkWidget* widget, GdkEvent* event,
                                              gpointer data) {
  auto* self = static_cast<SkinWindowShell*>(data);
  // Only presses on the window itself: those on a button or a child widget that it let
  // through arrive here too.
  if (event->button.window != gtk_widget_get_window(widget)) return FALSE;
  const GdkEventButton& b = event->button;
  if (b.button != GDK_BUTTON_PRIMARY) return FALSE;
  const PointerEvent e =
      MakePointerEvent(b.x, b.y, b.x_root, b.y_root, b.button, b.time, b.state);
  if (b.type == GDK_BUTTON_PRESS) {
    self->OnLButtonDown(e);
  } else if (b.type == GDK_2BUTTON_PRESS) {
    self->OnLButtonDblClk(e);
  }
  // Handled here: GTK would otherwise emit the signal for the same press a second time
  // (once while capturing, once while bubbling), and a handler could start two drags.
  return TRUE;
}

gboolean SkinWindowShell::OnMotionSignal(GtkWidget* widget, GdkEvent* event, gpointer data) {
  if (event->motion.window != gtk_widget_get_window(widget)) return FALSE;
  const GdkEventMotion& m = event->motion;
  static_cast<SkinWindowShell*>(data)->OnMouseMove(
      MakePointerEvent(m.x, m.y, m.x_root, m.y_root, 0, m.time, m.state));
  return TRUE;
}

gboolean SkinWindowShell::OnKeyPressSignal(GtkWidget*, GdkEvent* event, gpointer data) {
  KeyEvent key;
  key.keyval = event->key.keyval;
  key.state = event->key.state;
  // Connected before the window's own handler, which hands keys to the focused widget.
  return static_cast<SkinWindowShell*>(data)->PreTranslateKeyDown(key) ? TRUE : FALSE;
}

gboolean SkinWindowShell::OnDeleteSignal(GtkWidget*, GdkEvent*, gpointer self) {
  static_cast<SkinWindowShell*>(self)->OnClose();
  return TRUE;  // the window stays
}

void SkinWindowShell::OnCompositedChanged(gpointer, gpointer data) {
  auto* self = static_cast<SkinWindowShell*>(data);
  if (!self->translucent_) return;
  self->ClearShape();
  self->Invalidate();
}

}  // namespace ardentia
