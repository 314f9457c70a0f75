// A skin button in a real window, used with the real pointer: hover, press and release
// change its picture on screen, a click reaches the owner, its tip shows, and a press
// released away from it is no click. Used with the keyboard and seen by a screen reader:
// it takes the focus with a ring its owner draws, Enter and Space click it, and it is a
// push button named by its tip (else its name) whose action clicks it.
#include <gtk/gtk.h>

#include "skin/button_face.h"
#include "skin/skin_button.h"
#include "skin/skin_tooltip.h"
#include "skin_fixtures.h"  // also the GUI support helpers

namespace ardentia {
namespace {

using namespace std::chrono_literals;
using skintest::Rgba;
using skintest::SolidPng;
using testsupport::RunCommand;
using testsupport::SpinUntil;

// An owner window: a drawing area that paints a grey ground and its buttons, under a
// GtkFixed layer holding the buttons' input boxes.
class WindowHost : public SkinButtonHost {
 public:
  WindowHost(int w, int h) : size_{w, h} {
    window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(window_), w, h);
    gtk_window_move(GTK_WINDOW(window_), 60, 60);
    layer_ = gtk_fixed_new();
    area_ = gtk_drawing_area_new();
    gtk_widget_set_size_request(area_, w, h);
    gtk_fixed_put(GTK_FIXED(layer_), area_, 0, 0);
    gtk_container_add(GTK_CONTAINER(window_), layer_);
    g_signal_connect(area_, "draw", G_CALLBACK(+[](GtkWidget*, cairo_t* cr, gpointer self) {
                       cairo_set_source_rgb(cr, 0.5, 0.5, 0.5);
                       cairo_paint(cr);
                       for (CSkinButton* b : static_cast<WindowHost*>(self)->buttons) {
                         if (b->IsWindowVisible()) b->DrawInto(cr);
                       }
                       return TRUE;
                     }),
                     this);
  }
  ~WindowHost() override { gtk_widget_destroy(window_); }
  GtkWidget* window() const { return window_; }

  PixelSize ButtonHostSize() const override { return size_; }
  GtkWidget* ButtonLayer() const override { return layer_; }
  void InvalidateButtonArea(const PixelRect& a) override {
    gtk_widget_queue_draw_area(area_, a.left, a.top, a.Width(), a.Height());
  }
  void OnButtonCommand(int id) override { commands.push_back(id); }

  // Shows the window and waits until its ground is on the screen where it is placed.
  void Show();
  // A point of the client area on the screen.
  std::pair<int, int> ScreenPoint(int x, int y) const {
    int ox = 0, oy = 0;
    gdk_window_get_origin(gtk_widget_get_window(area_), &ox, &oy);
    GtkAllocation a;
    gtk_widget_get_allocation(area_, &a);
    return {ox + a.x + x, oy + a.y + y};
  }
  void MoveTo(int x, int y) {
    auto [sx, sy] = ScreenPoint(x, y);
    RunCommand({"xdotool", "mousemove", std::to_string(sx), std::to_string(sy)});
  }

  std::vector<CSkinButton*> buttons;
  std::vector<int> commands;

 private:
  PixelSize size_;
  GtkWidget* window_;
  GtkWidget* layer_;
  GtkWidget* area_;
};

// The colour on screen at a client point of the host, read from the root window (what
// the X server shows there, as a screenshot would).
Rgba ScreenColour(const WindowHost& host, int x, int y) {
  auto [sx, sy] = host.ScreenPoint(x, y);
  GdkPixbuf* pb = gdk_pixbuf_get_from_window(gdk_get_default_root_window(), sx, sy, 1, 1);
  if (pb == nullptr) return {0, 0, 0, 0};
  const guchar* p = gdk_pixbuf_read_pixels(pb);
  Rgba c{p[0], p[1], p[2], 255};
  g_object_unref(pb);
  return c;
}

bool ScreenShows(const WindowHost& host, int x, int y, Rgba colour) {
  return SpinUntil([&] { return ScreenColour(host, x, y) == colour; });
}

// The tip window GTK shows, with the text of its label; empty when none is shown.
std::string ShownTip() {
  std::string text;
  GList* all = gtk_window_list_toplevels();
  for (GList* l = all; l != nullptr; l = l->next) {
    GtkWidget* w = GTK_WIDGET(l->data);
    if (!gtk_widget_get_visible(w) || g_strcmp0(G_OBJECT_TYPE_NAME(w), "GtkTooltipWindow") != 0)
      continue;
    std::vector<GtkWidget*> pending{w};
    while (!pending.empty()) {
      GtkWidget* c = pending.back();
      pending.pop_back();
      if (GTK_IS_LABEL(c)) text += gtk_label_get_text(GTK_LABEL(c));
      if (GTK_IS_CONTAINER(c)) {
        GList* kids = gtk_container_get_children(GTK_CONTAINER(c));
        for (GList* k = kids; k != nullptr; k = k->next) pending.push_back(GTK_WIDGET(k->data));
        g_list_free(kids);
      }
    }
  }
  g_list_free(all);
  return text;
}

const Rgba kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255};
const Rgba kGround{128, 128, 128, 255};

void WindowHost::Show() {
  gtk_widget_show_all(window_);
  ASSERT_TRUE(SpinUntil([&] { return gtk_widget_get_mapped(area_) != FALSE; }));
  ASSERT_TRUE(ScreenShows(*this, 1, 1, kGround));
  ASSERT_TRUE(ScreenShows(*this, size_.width - 2, size_.height - 2, kGround));
}

class SkinButtonWindowTest : public testing::Test {
 protected:
  void SetUp() override {
    bundle_.Png(9501, SolidPng(84, 26, kRed))
        .Png(9502, SolidPng(84, 26, kGreen))
        .Png(9503, SolidPng(84, 26, kBlue));
    bundle_.Register();
  }
  std::unique_ptr<CSkinButton> Make(WindowHost& host, int id, int left, int top,
                                    const char* tip = "", const char* name = "home") {
    SkinButtonSpec s;
    s.name = name;
    s.stand = 9501;
    s.left = left;
    s.top = top;
    s.tip = tip;
    auto b = std::make_unique<CSkinButton>();
    b->CreateControl(&host, id);
    b->InitFromSpec("TEST", s, &tips_);
    host.buttons.push_back(b.get());
    return b;
  }
  skintest::FixtureBundle bundle_;
  SkinTooltip tips_;
};

TEST_F(SkinButtonWindowTest, PointerHoverPressAndClickAsAPersonUsesIt) {
  WindowHost host(400, 200);
  auto button = Make(host, 10000, 100, 80, "官网");
  button->SetHandCursor(true);
  host.Show();
  ASSERT_TRUE(ScreenShows(host, 140, 90, kRed));

  host.MoveTo(140, 90);
  ASSERT_TRUE(SpinUntil([&] { return button->hover(); }));
  EXPECT_EQ(button->current(), kSlotHover);
  EXPECT_TRUE(ScreenShows(host, 140, 90, kGreen));
  EXPECT_TRUE(SpinUntil([] { return ShownTip() == "官网"; }, 5s)) << ShownTip();

  RunCommand({"xdotool", "mousedown", "1"});
  ASSERT_TRUE(SpinUntil([&] { return button->pressed(); }));
  EXPECT_TRUE(ScreenShows(host, 140, 90, kBlue));
  EXPECT_TRUE(host.commands.empty());

  RunCommand({"xdotool", "mouseup", "1"});
  ASSERT_TRUE(SpinUntil([&] { return !host.commands.empty(); }));
  EXPECT_EQ(host.commands, (std::vector<int>{10000}));
  EXPECT_FALSE(button->pressed());
  EXPECT_TRUE(ScreenShows(host, 140, 90, kGreen));

  host.MoveTo(300, 150);
  ASSERT_TRUE(SpinUntil([&] { return !button->hover(); }));
  EXPECT_TRUE(ScreenShows(host, 140, 90, kRed));
}

TEST_F(SkinButtonWindowTest, PressReleasedAwayFromTheButtonIsNoClick) {
  WindowHost host(400, 200);
  auto button = Make(host, 10000, 100, 80);
  auto other = Make(host, 10001, 250, 80);
  host.Show();
  host.MoveTo(120, 85);
  ASSERT_TRUE(SpinUntil([&] { return button->hover(); }));
  RunCommand({"xdotool", "mousedown", "1"});
  ASSERT_TRUE(SpinUntil([&] { return button->pressed(); }));
  host.MoveTo(270, 85);  // over the other button, the mouse still down
  ASSERT_TRUE(SpinUntil([&] { return !button->hover(); }));
  RunCommand({"xdotool", "mouseup", "1"});
  testsupport::SpinFor(300ms);
  EXPECT_TRUE(host.commands.empty());
  EXPECT_FALSE(button->pressed());
  EXPECT_FALSE(other->pressed());

  // A click on the owner beside the buttons reaches no button.
  host.MoveTo(20, 20);
  RunCommand({"xdotool", "click", "1"});
  testsupport::SpinFor(300ms);
  EXPECT_TRUE(host.commands.empty());

  // The other button is clicked on its own.
  host.MoveTo(260, 90);
  ASSERT_TRUE(SpinUntil([&] { return other->hover(); }));
  RunCommand({"xdotool", "click", "1"});
  ASSERT_TRUE(SpinUntil([&] { return !host.commands.empty(); }));
  EXPECT_EQ(host.commands, (std::vector<int>{10001}));
}

TEST_F(SkinButtonWindowTest, HandCursorOnlyWhenTheOwnerAsksForIt) {
  WindowHost host(400, 200);
  auto button = Make(host, 10000, 100, 80);
  host.Show();
  // The input box's own window carries the cursor.
  GtkWidget* box = button->widget();
  ASSERT_NE(box, nullptr);
  GdkWindow* input = nullptr;
  for (GList* l = gdk_window_peek_children(gtk_widget_get_window(box)); l; l = l->next) {
    gpointer owner = nullptr;
    gdk_window_get_user_data(GDK_WINDOW(l->data), &owner);
    if (owner == box) input = GDK_WINDOW(l->data);
  }
  ASSERT_NE(input, nullptr);
  GdkDisplay* display = gdk_window_get_display(input);
  GdkCursor* hand = gdk_cursor_new_from_name(display, "pointer");
  GdkCursor* arrow = gdk_cursor_new_from_name(display, "default");
  EXPECT_EQ(gdk_window_get_cursor(input), arrow);
  button->SetHandCursor(true);
  EXPECT_EQ(gdk_window_get_cursor(input), hand);
  button->SetHandCursor(false);
  EXPECT_EQ(gdk_window_get_cursor(input), arrow);
  g_object_unref(hand);
  g_object_unref(arrow);
  // The box covers exactly the button.
  GtkAllocation a;
  gtk_widget_get_allocation(box, &a);
  EXPECT_EQ(a.x, 100);
  EXPECT_EQ(a.y, 80);
  EXPECT_EQ(a.width, 84);
  EXPECT_EQ(a.height, 26);
}

TEST_F(SkinButtonWindowTest, ScreenReadersSeeAPushButtonNamedByItsTipOrNameThatClicks) {
  WindowHost host(400, 200);
  auto tipped = Make(host, 10000, 20, 80, "官网");
  auto plain = Make(host, 10001, 150, 80, "", "bbs");
  auto hidden = Make(host, 10002, 280, 80, "收起", "pack");
  hidden->Show(false);
  host.Show();
  struct Case {
    CSkinButton* button;
    const char* name;
  } cases[] = {{tipped.get(), "官网"}, {plain.get(), "bbs"}, {hidden.get(), "收起"}};
  for (const Case& c : cases) {
    AtkObject* a = gtk_widget_get_accessible(c.button->widget());
    ASSERT_TRUE(ATK_IS_ACTION(a)) << c.name;
    EXPECT_EQ(atk_object_get_role(a), ATK_ROLE_PUSH_BUTTON) << c.name;
    EXPECT_STREQ(atk_object_get_name(a), c.name);
    ASSERT_EQ(atk_action_get_n_actions(ATK_ACTION(a)), 1) << c.name;
    EXPECT_STREQ(atk_action_get_name(ATK_ACTION(a), 0), "click");
    AtkStateSet* states = atk_object_ref_state_set(a);
    EXPECT_EQ(atk_state_set_contains_state(states, ATK_STATE_FOCUSABLE), c.button != hidden.get())
        << c.name;
    g_object_unref(states);
  }
  // The action clicks as the pointer does; a hidden button has nothing to click.
  EXPECT_TRUE(atk_action_do_action(ATK_ACTION(gtk_widget_get_accessible(plain->widget())), 0));
  EXPECT_FALSE(atk_action_do_action(ATK_ACTION(gtk_widget_get_accessible(hidden->widget())), 0));
  EXPECT_FALSE(atk_action_do_action(ATK_ACTION(gtk_widget_get_accessible(tipped->widget())), 1));
  ASSERT_TRUE(SpinUntil([&] { return !host.commands.empty(); }));
  testsupport::SpinFor(200ms);
  EXPECT_EQ(host.commands, (std::vector<int>{10001}));
}

// The light and dark lines of the ring around the focused button.
const Rgba kRingLight{255, 230, 140, 255}, kRingDark{26, 18, 51, 255};

TEST_F(SkinButtonWindowTest, KeyboardFocusShowsARingAndEnterAndSpaceClick) {
  WindowHost host(400, 200);
  auto first = Make(host, 10000, 20, 80);
  auto second = Make(host, 10001, 150, 80);
  host.Show();
  gtk_window_present(GTK_WINDOW(host.window()));
  ASSERT_TRUE(SpinUntil([&] { return gtk_window_is_active(GTK_WINDOW(host.window())); }));
  gtk_widget_grab_focus(first->widget());
  // Tab: the keyboard is in use, the focus moves on and the ring with it.
  RunCommand({"xdotool", "key", "Tab"});
  ASSERT_TRUE(SpinUntil([&] { return second->HasVisibleFocus(); }));
  EXPECT_TRUE(ScreenShows(host, 150, 93, kRingLight));
  EXPECT_TRUE(ScreenShows(host, 151, 93, kRingDark));
  EXPECT_TRUE(ScreenShows(host, 20, 93, kRed));  // none on the other
  EXPECT_TRUE(ScreenShows(host, 160, 90, kRed));  // the picture inside the ring

  struct Key {
    const char* key;
    bool clicks;
  } keys[] = {{"Return", true}, {"space", true}, {"KP_Enter", true}, {"ctrl+Return", false},
              {"a", false}};
  std::vector<int> expected;
  for (const Key& k : keys) {
    RunCommand({"xdotool", "key", k.key});
    // A key that clicks is followed by one that does not: both have been handled once the
    // Tab after them has moved the focus.
    RunCommand({"xdotool", "key", "shift+Tab"});
    ASSERT_TRUE(SpinUntil([&] { return first->HasVisibleFocus(); })) << k.key;
    if (k.clicks) expected.push_back(10001);
    EXPECT_EQ(host.commands, expected) << k.key;
    RunCommand({"xdotool", "key", "Tab"});
    ASSERT_TRUE(SpinUntil([&] { return second->HasVisibleFocus(); })) << k.key;
  }
  // A focused button that is hidden passes the focus on.
  second->Show(false);
  EXPECT_TRUE(SpinUntil([&] { return first->HasVisibleFocus(); }));
  EXPECT_TRUE(ScreenShows(host, 20, 93, kRingLight));
}

}  // namespace
}  // namespace ardentia
