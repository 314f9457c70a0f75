#include "skin/skin_button.h"

#include <cairo.h>
#include <gtk/gtk.h>

#include <algorithm>

#include "skin/button_face.h"
#include "skin/skin_document.h"
#include "skin/skin_layout.h"
#include "skin/skin_tooltip.h"

namespace ardentia {

CSkinButton::CSkinButton() = default;

CSkinButton::~CSkinButton() {
  hover_timer_.Remove();
  flash_timer_.Remove();
  click_idle_.Remove();
  signals_.DisconnectAll();
  if (widget_) gtk_widget_destroy(widget_.get());
}

bool CSkinButton::CreateControl(SkinButtonHost* owner, int id) {
  if (owner == nullptr) return false;
  owner_ = owner;
  id_ = id;
  rect_ = {};
  visible_ = true;
  GtkWidget* layer = owner->ButtonLayer();
  if (layer == nullptr || !GTK_IS_FIXED(layer)) return true;
  // An input-only box: it takes the pointer over the button and paints nothing.
  widget_ = GObjectRef<GtkWidget>::Sink(gtk_event_box_new());
  GtkWidget* box = widget_.get();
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
  ApplyGeometry();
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
  gtk_widget_set_child_visible(box, visible_ && !rect_.IsEmpty());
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

void CSkinButton::OnRealize(GtkWidget*, gpointer self) {
  static_cast<CSkinButton*>(self)->ApplyCursor();
}

}  // namespace ardentia
