#include "skin/skin_button.h"

#include <cairo.h>
#include <gdk/gdkkeysyms.h>
#include <gtk/gtk-a11y.h>
#include <gtk/gtk.h>

#include <algorithm>

#include "skin/button_face.h"
#include "skin/skin_document.h"
#include "skin/skin_layout.h"
#include "skin/skin_tooltip.h"

namespace ardentia {
namespace {

// The button that owns an input box, kept on the box while the button lives.
constexpr char kButtonKey[] = "ardentia-skin-button";

CSkinButton* ButtonOfWidget(GtkWidget* widget) {
  return widget != nullptr ? static_cast<CSkinButton*>(g_object_get_data(G_OBJECT(widget), kButtonKey))
                           : nullptr;
}

// The input box's accessible: a push button to screen readers, named by the button's tip
// (its name when it has none), with one action, "click", which clicks it as a press and
// release of the pointer would. It derives from the event box's own kind of accessible,
// as the toolkit requires.
struct ArdentiaSkinButtonAccessible {
  GtkContainerAccessible parent;
};
struct ArdentiaSkinButtonAccessibleClass {
  GtkContainerAccessibleClass parent_class;
};

CSkinButton* ButtonOfAccessible(gpointer accessible) {
  return ButtonOfWidget(gtk_accessible_get_widget(GTK_ACCESSIBLE(accessible)));
}

gboolean AccessibleDoAction(AtkAction* action, gint i) {
  CSkinButton* button = ButtonOfAccessible(action);
  if (i != 0 || button == nullptr || !button->IsWindowVisible()) return FALSE;
  // Later, from the main loop: the reader's request returns at once, as the protocol
  // expects, whatever the click then does (a question box runs a loop of its own).
  button->PostClick();
  return TRUE;
}
gint AccessibleActionCount(AtkAction*) { return 1; }
const gchar* AccessibleActionName(AtkAction*, gint i) { return i == 0 ? "click" : nullptr; }

void ardentia_skin_button_accessible_action_init(AtkActionIface* iface) {
  iface->do_action = AccessibleDoAction;
  iface->get_n_actions = AccessibleActionCount;
  iface->get_name = AccessibleActionName;
  iface->get_localized_name = AccessibleActionName;
}

G_DEFINE_TYPE_WITH_CODE(ArdentiaSkinButtonAccessible, ardentia_skin_button_accessible,
                        GTK_TYPE_CONTAINER_ACCESSIBLE,
                        G_IMPLEMENT_INTERFACE(ATK_TYPE_ACTION,
                                              ardentia_skin_button_accessible_action_init))

void AccessibleInitialize(AtkObject* object, gpointer data) {
  ATK_OBJECT_CLASS(ardentia_skin_button_accessible_parent_class)->initialize(object, data);
  atk_object_set_role(object, ATK_ROLE_PUSH_BUTTON);
}

const gchar* AccessibleName(AtkObject* object) {
  // A name the application set on the object itself goes first.
  if (const gchar* set = ATK_OBJECT_CLASS(ardentia_skin_button_accessible_parent_class)->get_name(object)) {
    return set;
  }
  const CSkinButton* button = ButtonOfAccessible(object);
  if (button == nullptr) return nullptr;
  const SkinButtonSpec& spec = button->spec();
  return (spec.tip.empty() ? spec.name : spec.tip).c_str();
}

void ardentia_skin_button_accessible_class_init(ArdentiaSkinButtonAccessibleClass* klass) {
  AtkObjectClass* object_class = ATK_OBJECT_CLASS(klass);
  object_class->initialize = AccessibleInitialize;
  object_class->get_name = AccessibleName;
}

void ardentia_skin_button_accessible_init(ArdentiaSkinButtonAccessible*) {}

// The button's input box: a GtkEventBox with the accessible above.
struct ArdentiaSkinButtonBox {
  GtkEventBox parent;
};
struct ArdentiaSkinButtonBoxClass {
  GtkEventBoxClass parent_class;
};

G_DEFINE_TYPE(ArdentiaSkinButtonBox, ardentia_skin_button_box, GTK_TYPE_EVENT_BOX)

void ardentia_skin_button_box_class_init(ArdentiaSkinButtonBoxClass* klass) {
  gtk_widget_class_set_accessible_type(GTK_WIDGET_CLASS(klass),
                                       ardentia_skin_button_accessible_get_type());
}

void ardentia_skin_button_box_init(ArdentiaSkinButtonBox*) {}

// The focus ring the owner draws around the focused button: a light line on its edge and
// a dark one inside it, so that it shows on light and dark pictures alike.
constexpr double kFocusRingLight[] = {255 / 255.0, 230 / 255.0, 140 / 255.0};
constexpr double kFocusRingDark[] = {26 / 255.0, 18 / 255.0, 51 / 255.0};

void DrawFocusRing(cairo_t* cr, const PixelRect& r) {
  if (r.Width() < 4 || r.Height() < 4) return;
  cairo_save(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
  cairo_set_line_width(cr, 1);
  cairo_rectangle(cr, r.left + 0.5, r.top + 0.5, r.Width() - 1, r.Height() - 1);
  cairo_set_source_rgb(cr, kFocusRingLight[0], kFocusRingLight[1], kFocusRingLight[2]);
  cairo_stroke(cr);
  cairo_rectangle(cr, r.left + 1.5, r.top + 1.5, r.Width() - 3, r.Height() - 3);
  cairo_set_source_rgb(cr, kFocusRingDark[0], kFocusRingDark[1], kFocusRingDark[2]);
  cairo_stroke(cr);
  cairo_restore(cr);
}

bool IsClickKey(const GdkEventKey& key) {
  if ((key.state & (GDK_CONTROL_MASK | GDK_MOD1_MASK | GDK_SUPER_MASK)) != 0) return false;
  switch (key.keyval) {
    case GDK_KEY_Return:
    case GDK_KEY_KP_Enter:
    case GDK_KEY_ISO_Enter:
    case GDK_KEY_space:
    case GDK_KEY_KP_Space:
      return true;
    default:
      return false;
  }
}

}  // namespace

CSkinButton::CSkinButton() = default;

CSkinButton::~CSkinButton() {
  hover_timer_.Remove();
  flash_timer_.Remove();
  click_idle_.Remove();
  signals_.DisconnectAll();
  if (widget_) {
    // A screen reader may still hold the box's accessible: it no longer reaches the button.
    g_object_set_data(G_OBJECT(widget_.get()), kButtonKey, nullptr);
    gtk_widget_destroy(widget_.get());
  }
}

bool CSkinButton::CreateControl(SkinButtonHost* owner, int id) {
  if (owner == nullptr) return false;
  owner_ = owner;
  id_ = id;
  rect_ = {};
  visible_ = true;
  GtkWidget* layer = owner->ButtonLayer();
  if (layer == nullptr || !GTK_IS_FIXED(layer)) return true;
  // An input-only box: it takes the pointer over the button and paints nothing. It takes
  // the keyboard focus too (the owner draws the ring), and speaks for the button to
  // screen readers.
  widget_ = GObjectRef<GtkWidget>::Sink(
      GTK_WIDGET(g_object_new(ardentia_skin_button_box_get_type(), nullptr)));
  GtkWidget* box = widget_.get();
  g_object_set_data(G_OBJECT(box), kButtonKey, this);
  gtk_event_box_set_visible_window(GTK_EVENT_BOX(box), FALSE);
  gtk_event_box_set_above_child(GTK_EVENT_BOX(box), TRUE);
  gtk_widget_add_events(box, GDK_POINTER_MOTION_MASK | GDK_BUTTON_PRESS_MASK |
                                 GDK_BUTTON_RELEASE_MASK | GDK_ENTER_NOTIFY_MASK |
                                 GDK_LEAVE_NOTIFY_MASK);
  signals_.Connect(box, "motion-notify-event", G_CALLBACK(OnMotionEvent), this);
  signals_.Connect(box, "enter-notify-event", G_CALLBACK(OnEnterEvent), this);
  signals_.Connect(box, "leave-notify-event", G_CALLBACK(OnLeaveEvent), this);
  signals_.Connect(box, "button-press-event", G_CALLBACK(OnPressEvent), this);
  signals_.Connect(box, "button-release-event", G_CALLBACK(OnReleaseEvent), this);
  signals_.Connect(box, "realize", G_CALLBACK(OnRealize), this);
  signals_.Connect(box, "key-press-event", G_CALLBACK(OnKeyPressEvent), this);
  signals_.Connect(box, "focus-in-event", G_CALLBACK(OnFocusEvent), this);
  signals_.Connect(box, "focus-out-event", G_CALLBACK(OnFocusEvent), this);
  gtk_fixed_put(GTK_FIXED(layer), box, 0, 0);
  gtk_widget_show(box);
  ApplyGeometry();
  return true;
}

void CSkinButton::InitFromSpec(std::string_view /*section*/, const SkinButtonSpec& spec,
                               SkinTooltip* tooltips) {
  LoadStates(spec.stand, spec.stand + 1, spec.stand + 2);
  icon_.LoadFromResource(spec.icon);
  badge_.LoadFromResource(spec.icon1);
  const PixelSize owner = owner_ != nullptr ? owner_->ButtonHostSize() : PixelSize{};
  const PixelPoint at =
      ButtonCreationPoint(spec.left, spec.top, spec.align, {0, 0, owner.width, owner.height});
  MoveWindow(PixelRect::FromXYWH(at.x, at.y, rect_.Width(), rect_.Height()), true);
  Show(true);
  spec_ = spec;
  if (tooltips != nullptr && !spec_.tip.empty()) tooltips->AddTool(widget_.get(), id_, spec_.tip);
  switch (spec_.style) {
    case 0: title_format_.horizontal = TextAlign::kNear; break;
    case 1:
    case 3: title_format_.horizontal = TextAlign::kCentre; break;
    case 2: title_format_.horizontal = TextAlign::kFar; break;
    case 4:
      title_format_.horizontal = TextAlign::kCentre;
      title_format_.vertical = TextAlign::kFar;
      break;
    default: break;
  }
}

void CSkinButton::LoadStates(int normal, int hover, int pressed) {
  for (CImageEx& s : states_) s.Release();
  if (normal == 0) {
    current_ = kSlotNone;
    return;
  }
  states_[kSlotNormal].LoadFromResource(normal);
  current_stand_ = normal;
  if (hover != 0) states_[kSlotHover].LoadFromResource(hover);
  if (pressed != 0) states_[kSlotPressed].LoadFromResource(pressed);
  int w = states_[kSlotNormal].GetWidth();
  int h = states_[kSlotNormal].GetHeight();
  if (w == 0) {
    w = states_[kSlotHover].GetWidth();
    h = states_[kSlotHover].GetHeight();
  }
  if (w <= 0) {
    w = 50;
    h = 20;
  }
  MoveWindow(PixelRect::FromXYWH(rect_.left, rect_.top, w, h), false);
  current_ = kSlotNormal;
}

void CSkinButton::UpdateState() {
  std::array<bool, 3> usable;
  for (int i = 0; i < 3; ++i) usable[i] = !states_[i].IsNull() && states_[i].GetWidth() > 0;
  const int next = PickStateSlot(spec_.check != 0, hover_, pressed_, current_, usable);
  if (next == current_ || next < 0) return;
  current_ = next;
  const CImageEx& picture = states_[current_];
  const PixelRect r =
      PixelRect::FromXYWH(rect_.left, rect_.top, picture.GetWidth(), picture.GetHeight());
  MoveWindow(r, true);
  Invalidate(r);
}

void CSkinButton::SetStand(int id) {
  LoadStates(id, id == -1 ? 0 : id + 1, id == -2 ? 0 : id + 2);
  Invalidate(rect_);
}

void CSkinButton::SetTitle(std::string text) {
  spec_.title = std::move(text);
  Invalidate(rect_);
}

void CSkinButton::SetFlash(bool on) {
  if (flashing_ == on) return;
  flashing_ = on;
  flash_timer_.Remove();
  if (on) {
    flash_timer_.Set(g_timeout_add(
        kFlashPeriodMs,
        [](gpointer self) -> gboolean {
          static_cast<CSkinButton*>(self)->OnTimer(kFlashTimer);
          return G_SOURCE_CONTINUE;
        },
        this));
  } else {
    SetStand(spec_.stand);
  }
}

void CSkinButton::OnTimer(int timer_id) {
  if (timer_id != kFlashTimer) return;
  // The set shown now: a button whose pictures were released by a flash set of id 0
  // shows set 0, so the next tick brings the `stand` pictures back and the button
  // blinks instead of staying empty.
  const int shown = current_ == kSlotNone ? 0 : current_stand_;
  SetStand(spec_.flashStand != shown ? spec_.flashStand : spec_.stand);
}

void CSkinButton::Relayout(const PixelRect& client) {
  const PixelPoint at = AnchorPoint(spec_.left, spec_.top, spec_.align,
                                    {client.Width(), client.Height()},
                                    {rect_.Width(), rect_.Height()});
  MoveWindow(PixelRect::FromXYWH(at.x, at.y, rect_.Width(), rect_.Height()), true);
}

void CSkinButton::OnMouseMove() {
  if (tracking_) return;
  // Hover is reported once the pointer has rested over the button for 1 ms.
  hover_timer_.Set(g_timeout_add(
      1,
      [](gpointer data) -> gboolean {
        auto* self = static_cast<CSkinButton*>(data);
        self->hover_timer_.Forget();
        self->OnMouseHover();
        return G_SOURCE_REMOVE;
      },
      this));
  tracking_ = true;
}

void CSkinButton::OnMouseHover() {
  hover_ = true;
  UpdateState();
}

void CSkinButton::OnMouseLeave() {
  hover_timer_.Remove();
  pressed_ = false;
  hover_ = false;
  tracking_ = false;
  UpdateState();
}

void CSkinButton::OnLButtonDown() {
  pressed_ = true;
  captured_ = true;
  UpdateState();
}

void CSkinButton::OnLButtonUp(int x, int y) {
  pressed_ = false;
  const bool inside = PixelRect{0, 0, rect_.Width(), rect_.Height()}.Contains(x, y);
  if (inside) {
    selected_ = spec_.check != 0 ? !selected_ : false;
  } else {
    hover_ = false;
  }
  if (flashing_) SetFlash(false);
  UpdateState();
  const bool click = captured_ && inside;
  captured_ = false;
  // Last: the owner may act on the click in any way, including destroying this button.
  if (click && owner_ != nullptr) owner_->OnButtonCommand(id_);
}

void CSkinButton::PostClick() {
  click_idle_.Set(g_idle_add(
      [](gpointer data) -> gboolean {
        auto* self = static_cast<CSkinButton*>(data);
        self->click_idle_.Forget();
        self->OnLButtonDown();
        self->OnLButtonUp(0, 0);
        return G_SOURCE_REMOVE;
      },
      this));
}

void CSkinButton::Show(bool show) {
  visible_ = show;
  const bool had_focus = widget_ && gtk_widget_is_focus(widget_.get());
  ApplyGeometry();
  // A hidden button cannot keep the keyboard: the focus moves on to the next in the
  // window's order.
  if (!show && had_focus) {
    if (GtkWidget* top = gtk_widget_get_toplevel(widget_.get()); GTK_IS_WINDOW(top)) {
      if (!gtk_widget_child_focus(top, GTK_DIR_TAB_FORWARD)) gtk_window_set_focus(GTK_WINDOW(top), nullptr);
    }
  }
}

bool CSkinButton::HasVisibleFocus() const {
  return widget_ && gtk_widget_has_visible_focus(widget_.get());
}

void CSkinButton::KeyClick() {
  OnLButtonDown();
  OnLButtonUp(0, 0);
}

void CSkinButton::SetHandCursor(bool hand) {
  hand_cursor_ = hand;
  ApplyCursor();
}

void CSkinButton::DrawInto(cairo_t* cr) const {
  if (current_ == kSlotNone) return;
  const CImageEx& picture = states_[current_];
  const int l = rect_.left, t = rect_.top;
  const LayoutRect title_layout{static_cast<double>(l), static_cast<double>(t),
                                static_cast<double>(rect_.Width()),
                                static_cast<double>(rect_.Height())};
  PixelRect b = rect_;
  if (b.Width() < picture.GetWidth() || b.Height() < picture.GetHeight()) {
    b = PixelRect::FromXYWH(l, t, picture.GetWidth(), picture.GetHeight());
  }
  picture.DrawToRect(cr, b);

  SkinFont font;
  font.name = spec_.font;
  const SkinDocument* document = document_ != nullptr ? document_ : SkinDocument::Instance();
  const bool has_font = !spec_.font.empty() && document->FindFont(font);
  const SkinColour colour = hover_ || selected_ ? spec_.hotcolor : spec_.color;

  ButtonFaceInput in;
  in.style = spec_.style;
  in.button = b;
  in.title_layout = title_layout;
  in.has_icon = !icon_.IsNull();
  in.icon_width = icon_.GetWidth();
  in.icon_height = icon_.GetHeight();
  in.has_title = !spec_.title.empty();
  // The title is measured in the font it is drawn with, so the icon sits right after it.
  if (in.style == 3 && in.has_title && has_font) {
    in.title_width = MeasureSkinText(cr, spec_.title, font);
  }
  const ButtonFace face = LayoutButtonFace(in);
  auto draw_title = [&] {
    if (face.draw_title && has_font) {
      DrawSkinTextFormatted(cr, spec_.title, colour, font, face.title, title_format_);
    }
  };
  if (in.style == 3) draw_title();
  if (face.draw_icon) icon_.DrawToRect(cr, face.icon);
  if (in.style != 3) draw_title();

  if (!badge_.IsNull()) badge_.DrawToRect(cr, BadgeRect(l, t, badge_.GetWidth(), badge_.GetHeight()));
  if (HasVisibleFocus()) DrawFocusRing(cr, b);
}

void CSkinButton::MoveWindow(const PixelRect& rect, bool repaint) {
  const PixelRect old = rect_;
  rect_ = rect;
  ApplyGeometry();
  if (repaint && visible_) {
    if (!(old == rect)) Invalidate(old);
    Invalidate(rect);
  }
}

void CSkinButton::Invalidate(const PixelRect& area) {
  if (owner_ != nullptr && !area.IsEmpty()) owner_->InvalidateButtonArea(area);
}

void CSkinButton::ApplyGeometry() {
  GtkWidget* box = widget_.get();
  if (box == nullptr) return;
  GtkWidget* layer = gtk_widget_get_parent(box);
  if (layer != nullptr && GTK_IS_FIXED(layer)) {
    gtk_fixed_move(GTK_FIXED(layer), box, rect_.left, rect_.top);
  }
  gtk_widget_set_size_request(box, std::max(rect_.Width(), 0), std::max(rect_.Height(), 0));
  // An empty button cannot be hit; an input window needs a size of at least one pixel.
  // Only a button that can be hit takes the keyboard focus.
  gtk_widget_set_child_visible(box, visible_ && !rect_.IsEmpty());
  gtk_widget_set_can_focus(box, visible_ && !rect_.IsEmpty());
}

GdkWindow* CSkinButton::InputWindow() const {
  GtkWidget* box = widget_.get();
  if (box == nullptr || !gtk_widget_get_realized(box)) return nullptr;
  // The input box's own window is the child of its parent window registered to it.
  for (GList* l = gdk_window_peek_children(gtk_widget_get_window(box)); l != nullptr;
       l = l->next) {
    gpointer owner = nullptr;
    gdk_window_get_user_data(GDK_WINDOW(l->data), &owner);
    if (owner == box) return GDK_WINDOW(l->data);
  }
  return nullptr;
}

void CSkinButton::ApplyCursor() {
  GdkWindow* window = InputWindow();
  if (window == nullptr) return;
  const auto cursor = GObjectRef<GdkCursor>::Take(gdk_cursor_new_from_name(
      gdk_window_get_display(window), hand_cursor_ ? "pointer" : "default"));
  gdk_window_set_cursor(window, cursor.get());
}

gboolean CSkinButton::OnMotionEvent(GtkWidget*, GdkEvent* event, gpointer data) {
  auto* self = static_cast<CSkinButton*>(data);
  // While the button holds the pointer after a press, moves beyond it arrive here too;
  // only a move over the button counts.
  const PixelRect own{0, 0, self->rect_.Width(), self->rect_.Height()};
  if (own.Contains(static_cast<int>(event->motion.x), static_cast<int>(event->motion.y))) {
    self->OnMouseMove();
  }
  return FALSE;
}

gboolean CSkinButton::OnEnterEvent(GtkWidget*, GdkEvent*, gpointer self) {
  // The pointer coming over the button is a move over it, also when it comes by the end
  // of another widget's grab, without a motion of its own.
  static_cast<CSkinButton*>(self)->OnMouseMove();
  return FALSE;
}

gboolean CSkinButton::OnLeaveEvent(GtkWidget*, GdkEvent* event, gpointer self) {
  if (event->crossing.detail != GDK_NOTIFY_INFERIOR) static_cast<CSkinButton*>(self)->OnMouseLeave();
  return TRUE;
}

gboolean CSkinButton::OnPressEvent(GtkWidget*, GdkEvent* event, gpointer self) {
  // Every press on a button stays with it; only a single left press acts.
  if (event->button.button == GDK_BUTTON_PRIMARY && event->type == GDK_BUTTON_PRESS) {
    static_cast<CSkinButton*>(self)->OnLButtonDown();
  }
  return TRUE;
}

gboolean CSkinButton::OnReleaseEvent(GtkWidget*, GdkEvent* event, gpointer self) {
  if (event->button.button == GDK_BUTTON_PRIMARY) {
    static_cast<CSkinButton*>(self)->OnLButtonUp(static_cast<int>(event->button.x),
                                                 static_cast<int>(event->button.y));
  }
  return TRUE;
}

gboolean CSkinButton::OnKeyPressEvent(GtkWidget*, GdkEvent* event, gpointer self) {
  if (!IsClickKey(event->key)) return FALSE;
  // Nothing of the button is touched after the click: the owner may have destroyed it.
  static_cast<CSkinButton*>(self)->KeyClick();
  return TRUE;
}

gboolean CSkinButton::OnFocusEvent(GtkWidget*, GdkEvent*, gpointer data) {
  auto* self = static_cast<CSkinButton*>(data);
  // The ring comes and goes with the focus; the owner repaints around the picture.
  PixelRect area = self->rect_;
  if (self->current_ != kSlotNone) {
    const CImageEx& picture = self->states_[self->current_];
    area.right = std::max(area.right, area.left + picture.GetWidth());
    area.bottom = std::max(area.bottom, area.top + picture.GetHeight());
  }
  self->Invalidate(area);
  return FALSE;
}

void CSkinButton::OnRealize(GtkWidget*, gpointer self) {
  static_cast<CSkinButton*>(self)->ApplyCursor();
}

}  // namespace ardentia
