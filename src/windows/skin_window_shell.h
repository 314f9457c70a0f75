// SkinWindowShell: the toolkit window under both skinned window bases. It holds an
// undecorated GtkWindow whose only child is a GtkFixed layer (the skin buttons' input
// boxes and any child widget of a derived window), paints the window whole from an
// off-screen surface on every expose, cuts the shape of a translucent window from its
// alpha, and turns the window's events into the handlers below (size, move, presses,
// pointer moves, keys, close requests, commands), which the bases and their derived
// windows override.
#ifndef ARDENTIA_WINDOWS_SKIN_WINDOW_SHELL_H
#define ARDENTIA_WINDOWS_SKIN_WINDOW_SHELL_H

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "app/app_message.h"
#include "base/gobject_ref.h"
#include "base/signal_connections.h"
#include "skin/skin_button.h"
#include "skin/skin_geometry.h"
#include "windows/window_rules.h"

typedef struct _GtkWidget GtkWidget;
typedef struct _GtkWindow GtkWindow;
typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;
typedef union _GdkEvent GdkEvent;

namespace ardentia {

// Window styles the client creates its skinned windows with. The main frame passes
// kSkinWindowExStyle and kSkinWindowStyle (a game window opened for a URL adds
// kWsExToolWindow). A window with kWsExToolWindow and without kWsExAppWindow stays off
// the task bar; kWsExTopmost keeps it above other windows. Every skinned window is
// borderless whatever the style says.
inline constexpr std::uint32_t kWsExTopmost = 0x00000008;
inline constexpr std::uint32_t kWsExToolWindow = 0x00000080;
inline constexpr std::uint32_t kWsExAppWindow = 0x00040000;
inline constexpr std::uint32_t kWsPopup = 0x80000000;
inline constexpr std::uint32_t kWsSysMenu = 0x00080000;
inline constexpr std::uint32_t kWsMinimizeBox = 0x00020000;
inline constexpr std::uint32_t kSkinWindowExStyle = kWsExAppWindow;
inline constexpr std::uint32_t kSkinWindowStyle = kWsPopup | kWsSysMenu | kWsMinimizeBox;

// A press, release or move of the pointer over the window itself (not over a skin
// button or a child widget, which take their own).
struct PointerEvent {
  int x = 0;  // client coordinates
  int y = 0;
  double root_x = 0;  // screen coordinates
  double root_y = 0;
  unsigned button = 0;     // 1 left, 2 middle, 3 right; 0 for a move
  std::uint32_t time = 0;  // the event's server time
  unsigned state = 0;      // modifier and button mask (GdkModifierType)
};

// A key press anywhere in the window, before the focused widget sees it.
struct KeyEvent {
  unsigned keyval = 0;  // GDK key value (GDK_KEY_F5, ...)
  unsigned state = 0;   // modifier mask (GdkModifierType)
};

class SkinWindowShell : public MessageTarget, public SkinButtonHost {
 public:
  ~SkinWindowShell() override;

  // The GtkWindow and its GtkFixed layer; null before the window is created.
  GtkWidget* widget() const { return window_.get(); }
  GtkWidget* layer() const { return layer_; }
  bool IsWindow() const { return static_cast<bool>(window_); }

  // Shown (as a window is that is minimised); false before creation.
  bool IsWindowVisible() const;
  // Minimised by the user, the window manager or kMinimize.
  bool IsIconic() const;
  // Maximised (the window manager fills the work area).
  bool IsZoomed() const;

  // Hides, shows, minimises, maximises or restores the window. kRestore brings a
  // minimised window back to the state it was minimised from, or takes a maximised one
  // back to its normal size; kShowMaximized also raises and activates it.
  void ShowWindow(ShowCommand command);
  // Raises the window and gives it the keyboard focus.
  void SetForegroundWindow();
  // Places the client area's top-left corner at (x, y) on the screen with the size w × h
  // (at least 1 × 1). OnSize and OnMove run at once for what changed, before the window
  // manager reports it.
  void MoveWindow(int x, int y, int w, int h);
  // The client area's top-left corner on the screen, as the X server has it now.
  PixelPoint ScreenOrigin() const;
  // The client size the window was last told of through OnSize.
  PixelSize ClientSize() const;
  // Repaints the whole window.
  void Invalidate();

  void SetWindowText(const std::string& text);
  std::string GetWindowText() const;
  // The window manager keeps the window at least this large (0 × 0: no limit), except
  // while it is maximised: then it fills the work area, however small that is.
  void SetMinimumSize(PixelSize size);
  // The window manager keeps the window at exactly this size (0 × 0: no such limit): it
  // neither shrinks it to fit a small screen nor lets the user resize it.
  void SetFixedSize(PixelSize size);
  // Sets the window's icon to every size of the icon resource `id`.
  void SetWindowIcon(int id);
  // The cursor over the window itself, by name ("default", "ew-resize", ...); the skin
  // buttons and child widgets keep their own.
  void SetCursor(const char* name);

  // Puts `child` into the window's layer, or moves it there, at `rect` in client
  // coordinates (its size request becomes the rectangle's size) and shows it. The window
  // takes a reference; RemoveChild or the window's end drops it. On a screen without a
  // compositor the rectangle stays inside the shape of a translucent window even where
  // the skin is transparent, so a browser over a hole in the skin is seen whole.
  void PlaceChild(GtkWidget* child, const PixelRect& rect);
  void RemoveChild(GtkWidget* child);
  // The rectangle a child was last placed at; false when it is not one of the window's.
  bool ChildRect(GtkWidget* child, PixelRect& out) const;

  // Hands the pointer to the window manager to move the window, from the press `press`,
  // until the button is released. One drag per press: the first request wins, as the
  // first modal move or size loop does where a press asks for both. False when the
  // window is not shown or the press has started a drag already.
  bool BeginMoveDrag(const PointerEvent& press);
  // The same for sizing the window by the edge or corner of `zone` (kHitLeft..).
  bool BeginResizeDrag(HitZone zone, const PointerEvent& press);

  // The work area of the primary monitor (the screen minus panels and docks), in screen
  // coordinates; empty without a display.
  static PixelRect WorkArea();

  // The window was created with per-pixel alpha (an RGBA visual).
  bool per_pixel_alpha() const { return rgba_; }
  // A compositing manager runs on the window's screen.
  bool composited() const;
  // Whole paints pushed to the window so far.
  unsigned paint_count() const { return paint_count_; }
  // The shape region last set from the alpha (empty rectangles list when none is set), in
  // device pixels: on a screen without a compositor the window's shape, with one its input
  // region.
  const std::vector<PixelRect>& shape_rects() const { return shape_rects_; }

  // The command message (kMsgCommand with the id as wparam) goes to OnCommand.
  std::intptr_t OnAppMessage(unsigned message, std::uintptr_t wparam,
                             std::intptr_t lparam) override;

  // SkinButtonHost: the layer holds the buttons' input boxes; a button's repaint
  // request repaints the window; a click is a command.
  GtkWidget* ButtonLayer() const override { return layer_; }
  void InvalidateButtonArea(const PixelRect& area) override;
  void OnButtonCommand(int id) override { OnCommand(id); }

 protected:
  enum class Surface {
    kTranslucent,  // per-pixel alpha, shaped without a compositor
    kOpaque,       // the screen's ordinary visual
  };

  SkinWindowShell();

  // Creates the window (hidden) and runs OnCreate; on its failure the window is
  // destroyed again. False when there is no display or the window exists already.
  bool CreateShell(GtkWindow* owner, std::uint32_t ex_style, std::uint32_t style,
                   Surface surface);
  // Disconnects every handler and destroys the window. A derived window calls it first
  // in its destructor, so no event reaches a half-destroyed window.
  void DestroyShell();

  // Window creation, on a window that exists but is not shown yet.
  virtual bool OnCreate() { return true; }
  // Draws the whole client area into `cr`, an off-screen surface of `client` size
  // (ARGB32 or RGB24) that still holds the last paint: every pixel is painted anew, the
  // first drawing with CAIRO_OPERATOR_SOURCE where it covers the whole area. It is then
  // copied to the window. Coordinates are logical pixels; the surface has the window's
  // device pixels.
  virtual void OnPaint(cairo_t* cr, PixelSize client) = 0;
  // The client size changed; 0 × 0 when the window was minimised. Also every time the
  // window is shown or comes back from being minimised.
  virtual void OnSize(int /*cx*/, int /*cy*/) {}
  // The client area's top-left corner moved to (x, y) on the screen; also every time
  // the window is shown.
  virtual void OnMove(int /*x*/, int /*y*/) {}
  virtual void OnLButtonDown(const PointerEvent& /*press*/) {}
  virtual void OnLButtonDblClk(const PointerEvent& /*press*/) {}
  virtual void OnMouseMove(const PointerEvent& /*move*/) {}
  // The window manager (or the user through it) asks the window to close. The window
  // never closes by itself.
  virtual void OnClose() {}
  // A key press for the window or any widget in it; true consumes it.
  virtual bool PreTranslateKeyDown(const KeyEvent& /*key*/) { return false; }
  // A command: a skin button's click or a posted kMsgCommand.
  virtual void OnCommand(int /*id*/) {}

 private:
  void ConnectSignals();
  void ResetDelivered();
  // Tells OnSize and OnMove what changed since they were last told.
  void SyncGeometry();
  void Paint(cairo_t* cr);
  // `surface` has `scale` device pixels per logical pixel.
  void UpdateShape(cairo_surface_t* surface, int scale);
  void ClearShape();
  void DeliverSize(int cx, int cy);
  void DeliverMove(int x, int y);
  // Tells the window manager the size limits that hold now (the minimum is left out while
  // the window is, or is about to be, maximised).
  void ApplySizeHints();

  // Whether `press` may start a drag; notes it as the press that did.
  bool TakeDragPress(const PointerEvent& press);

  static gboolean OnDrawSignal(GtkWidget*, cairo_t* cr, gpointer self);
  static gboolean OnConfigureSignal(GtkWidget*, GdkEvent*, gpointer self);
  static void OnMapSignal(GtkWidget*, gpointer self);
  static gboolean OnMapEventSignal(GtkWidget*, GdkEvent*, gpointer self);
  static gboolean OnWindowStateSignal(GtkWidget*, GdkEvent* event, gpointer self);
  static gboolean OnButtonPressSignal(GtkWidget*, GdkEvent* event, gpointer self);
  static gboolean OnMotionSignal(GtkWidget*, GdkEvent* event, gpointer self);
  static gboolean OnKeyPressSignal(GtkWidget*, GdkEvent* event, gpointer self);
  static gboolean OnDeleteSignal(GtkWidget*, GdkEvent*, gpointer self);
  static void OnCompositedChanged(gpointer screen, gpointer self);

  GObjectRef<GtkWidget> window_;
  GtkWidget* layer_ = nullptr;  // owned by the window
  bool rgba_ = false;
  bool translucent_ = false;
  SignalConnections signals_;

  cairo_surface_t* surface_ = nullptr;  // the off-screen picture of the window
  std::vector<PixelRect> shape_rects_;
  int shape_scale_ = 1;
  // The picture's alpha and the pixels it covers when the outline was last cut.
  std::vector<std::uint8_t> shape_alpha_;
  std::vector<PixelRect> coverage_;
  unsigned coverage_threshold_ = 0;
  bool bounding_shape_set_ = false;
  bool input_shape_set_ = false;
  std::vector<std::pair<GObjectRef<GtkWidget>, PixelRect>> children_;

  PixelSize delivered_size_{-1, -1};
  PixelPoint delivered_origin_;
  bool origin_delivered_ = false;
  bool iconic_ = false;
  PixelSize min_size_;
  PixelSize fixed_size_;
  // A maximise was asked for and no restore since: the minimum stays off until the
  // window manager reports the window restored.
  bool maximize_asked_ = false;
  unsigned paint_count_ = 0;
  // The press that last started a drag. A second request for the same press would reach
  // the window manager while it already drags and leave its pointer grab confused.
  std::uint32_t drag_press_time_ = 0;
  unsigned drag_press_button_ = 0;
};

}  // namespace ardentia

#endif
