// CSkinButton: the image button of the skinned windows, one per BTN element. Its widget
// is an input-only box in the owner's button layer (a GtkFixed over the owner's drawing
// area): it takes the pointer, shows the cursor and the tooltip, takes the keyboard focus
// (Enter and Space click it), is a push button to screen readers, and draws nothing. The
// owner paints every visible button into its own surface with DrawInto, with a focus ring
// on the focused one, and hears of a click through SkinButtonHost::OnButtonCommand with
// the button's command id.
#ifndef ARDENTIA_SKIN_SKIN_BUTTON_H
#define ARDENTIA_SKIN_SKIN_BUTTON_H

#include <array>
#include <string>
#include <string_view>

#include "base/gobject_ref.h"
#include "base/main_loop_source.h"
#include "base/signal_connections.h"
#include "skin/image_ex.h"
#include "skin/skin_geometry.h"
#include "skin/skin_records.h"
#include "skin/skin_text.h"

typedef struct _cairo cairo_t;
typedef struct _GtkWidget GtkWidget;
typedef struct _GdkWindow GdkWindow;
typedef union _GdkEvent GdkEvent;

namespace ardentia {

class SkinDocument;
class SkinTooltip;

// Command ids of skin buttons: each window class counts from 10000; ids 10000 to 19999
// are button clicks.
inline constexpr int kFirstButtonCommand = 10000;
inline constexpr int kLastButtonCommand = 19999;
inline constexpr bool IsButtonCommand(int id) {
  return id >= kFirstButtonCommand && id <= kLastButtonCommand;
}

// The command ids handed to the buttons of one window class; never reused.
class ButtonIdCounter {
 public:
  int Next() { return next_++; }

 private:
  int next_ = kFirstButtonCommand;
};

inline constexpr int kFlashTimer = 1;
inline constexpr unsigned kFlashPeriodMs = 500;

// What a skin button needs from the window that owns it.
class SkinButtonHost {
 public:
  virtual ~SkinButtonHost() = default;
  // The owner's client size now; a new button is placed within (0, 0, width, height).
  virtual PixelSize ButtonHostSize() const = 0;
  // The GtkFixed, covering the owner's client area, that holds the buttons' input boxes;
  // null for an owner that only paints (the buttons then have no widget).
  virtual GtkWidget* ButtonLayer() const = 0;
  // Repaint this area of the owner's client (a button changed its look or moved).
  virtual void InvalidateButtonArea(const PixelRect& area) = 0;
  // The button with this command id was clicked: pressed and released over itself. Comes
  // after the button has updated its own state.
  virtual void OnButtonCommand(int id) = 0;
};

class CSkinButton {
 public:
  CSkinButton();
  virtual ~CSkinButton();
  CSkinButton(const CSkinButton&) = delete;
  CSkinButton& operator=(const CSkinButton&) = delete;

  // Creates the button's input box in the owner's button layer (when it has one), with an
  // empty rectangle, shown. False without an owner.
  virtual bool CreateControl(SkinButtonHost* owner, int id);
  // Loads the pictures, places the button by the creation rule, shows it, keeps the record,
  // registers the tip with `tooltips` (may be null) and sets the title alignment.
  virtual void InitFromSpec(std::string_view section, const SkinButtonSpec& spec,
                            SkinTooltip* tooltips);
  // Draws the button at its place in owner client coordinates.
  virtual void DrawInto(cairo_t* cr) const;
  // Chooses the state picture from the flags and resizes the button to it.
  virtual void UpdateState();

  // Reloads the three state pictures from `id` (hover id 0 for −1, pressed id 0 for −2;
  // 0 releases them) and repaints the button's area.
  void SetStand(int id);
  void SetTitle(std::string text);
  // Starts or stops flashing: every 500 ms the button swaps between its `stand` pictures
  // and its `flashStand` pictures (none when `flashStand` is 0, so it blinks).
  void SetFlash(bool on);
  // Re-anchors the button in the owner's client rectangle, keeping its size.
  void Relayout(const PixelRect& client);
  // Loads the state pictures; the button takes the normal picture's size (the hover
  // picture's when the normal one is missing, 50 × 20 when both are).
  void LoadStates(int normal, int hover, int pressed);

  // The pointer handlers; the widget's events come here.
  void OnMouseMove();
  void OnMouseHover();
  void OnMouseLeave();
  void OnLButtonDown();
  // (x, y) in the button's own coordinates.
  void OnLButtonUp(int x, int y);
  void OnTimer(int timer_id);

  // A click as if by the user (press and release over the button), delivered from the
  // main loop.
  void PostClick();

  // Shows or hides the button; a hidden button that had the keyboard focus passes it on.
  void Show(bool show);
  bool IsWindowVisible() const { return visible_; }
  // The button has the keyboard focus and the window shows it (DrawInto draws the ring).
  bool HasVisibleFocus() const;
  // A click from the keyboard (Enter or Space on the focused button): a press and a
  // release over the button, at once.
  void KeyClick();
  void SetHandCursor(bool hand);
  // The document the title's font is looked up in; by default the process-wide one.
  void SetDocument(const SkinDocument* document) { document_ = document; }

  int id() const { return id_; }
  const SkinButtonSpec& spec() const { return spec_; }
  // The button's rectangle in owner client coordinates.
  const PixelRect& rect() const { return rect_; }
  int current() const { return current_; }
  int current_stand() const { return current_stand_; }
  const CImageEx& state_picture(int slot) const { return states_[slot]; }
  const CImageEx& icon() const { return icon_; }
  const CImageEx& badge() const { return badge_; }
  const SkinTextFormat& title_format() const { return title_format_; }
  bool hover() const { return hover_; }
  bool pressed() const { return pressed_; }
  bool selected() const { return selected_; }
  bool tracking() const { return tracking_; }
  bool hand_cursor() const { return hand_cursor_; }
  bool flashing() const { return flashing_; }
  GtkWidget* widget() const { return widget_.get(); }

 private:
  // Moves and sizes the button; with `repaint` the owner repaints the old and the new
  // area, as a moved child window uncovers and covers them.
  void MoveWindow(const PixelRect& rect, bool repaint);
  void ApplyGeometry();
  void ApplyCursor();
  // The input box's own window while the box is realized; owned by GTK.
  GdkWindow* InputWindow() const;
  void Invalidate(const PixelRect& area);

  static gboolean OnMotionEvent(GtkWidget*, GdkEvent*, gpointer self);
  static gboolean OnEnterEvent(GtkWidget*, GdkEvent*, gpointer self);
  static gboolean OnLeaveEvent(GtkWidget*, GdkEvent*, gpointer self);
  static gboolean OnPressEvent(GtkWidget*, GdkEvent*, gpointer self);
  static gboolean OnReleaseEvent(GtkWidget*, GdkEvent*, gpointer self);
  static gboolean OnKeyPressEvent(GtkWidget*, GdkEvent* event, gpointer self);
  static gboolean OnFocusEvent(GtkWidget*, GdkEvent*, gpointer self);
  static void OnRealize(GtkWidget*, gpointer self);

  SkinButtonSpec spec_;
  std::array<CImageEx, 3> states_;
  int current_ = -1;  // ButtonSlot; -1 none
  CImageEx icon_;
  CImageEx badge_;
  int current_stand_ = 0;
  SkinTextFormat title_format_{TextAlign::kNear, TextAlign::kCentre, TextTrimming::kWord};
  bool hover_ = false;
  bool pressed_ = false;
  bool selected_ = false;
  bool tracking_ = false;
  bool hand_cursor_ = false;
  bool flashing_ = false;

  SkinButtonHost* owner_ = nullptr;
  int id_ = 0;
  PixelRect rect_;
  bool visible_ = false;
  bool captured_ = false;  // the press was on this button; a release over it clicks
  const SkinDocument* document_ = nullptr;
  GObjectRef<GtkWidget> widget_;
  SignalConnections signals_;  // on widget_, declared after it
  MainLoopSource hover_timer_;
  MainLoopSource flash_timer_;
  MainLoopSource click_idle_;
};

}  // namespace ardentia

#endif
