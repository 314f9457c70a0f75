// The tray icon and its menu on a desktop with a system tray (trayer), driven with real
// pointer clicks and checked on screen: the icon is embedded and drawn with its tip, a
// left click shows the current window, a right click opens the two-command menu at the
// pointer, its items act, dismissing it does nothing, and the real client ends at once
// from "退出". On a desktop whose panel hosts StatusNotifierItems (a watcher and host of
// the test's own on the session bus), the icon is an item there: its picture, tip and
// menu as the panel reads them, its activation and menu entries acting, and the system
// tray icon standing aside while a host shows the item.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "app/app_message.h"
#include "app/main_frame.h"
#include "app/tray_icon.h"
#include "app/tray_rules.h"
#include "config/client_config.h"
#include "config/resources.h"
#include "skin/png_decode.h"
#include "support/gui_support.h"
#include "support/screen_probe.h"
#include "support/test_portal.h"
#include "support/status_notifier_host.h"
#include "windows/html_wnd.h"

// Last, for its macros (None, Bool, Status) would break the headers above.
#include <X11/Xlib.h>
#include <gdk/gdkx.h>
#undef None
#undef Bool
#undef Status

namespace {

using namespace std::chrono_literals;
using ardentia::CMainFrame;
using ardentia::CTrayIcon;
using testsupport::Process;
using testsupport::RunCommand;
using testsupport::SpinFor;
using testsupport::SpinUntil;

using testsupport::Pixbuf;
using testsupport::PixelAt;
using testsupport::Rect;
using testsupport::Rgb;
using testsupport::Screenshot;
using testsupport::ScreenPixel;

// Whether (px, py) lies in `r` or within `margin` pixels of it.
bool Near(const Rect& r, int px, int py, int margin) {
  return px >= r.x - margin && px < r.x + r.width + margin && py >= r.y - margin &&
         py < r.y + r.height + margin;
}

// The share of pixels that differ clearly from `background`.
double ShareUnlike(const GdkPixbuf* pb, Rgb background) {
  if (pb == nullptr) return 0;
  const int w = gdk_pixbuf_get_width(pb), h = gdk_pixbuf_get_height(pb);
  int unlike = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      Rgb c = PixelAt(pb, x, y);
      if (std::abs(c.r - background.r) + std::abs(c.g - background.g) +
              std::abs(c.b - background.b) > 60)
        ++unlike;
    }
  return w * h > 0 ? static_cast<double>(unlike) / (w * h) : 0;
}

// Runs of rows that hold dark (text) pixels inside a light menu, its frame left out;
// each with the mean column of its dark pixels.
struct Band {
  int top = 0, bottom = 0, cx = 0;
  int cy() const { return (top + bottom) / 2; }
};
std::vector<Band> TextBands(const GdkPixbuf* pb) {
  std::vector<Band> bands;
  if (pb == nullptr) return bands;
  const int w = gdk_pixbuf_get_width(pb), h = gdk_pixbuf_get_height(pb);
  constexpr int kFrame = 3;
  bool in_band = false;
  long sum_x = 0, count = 0;
  for (int y = kFrame; y <= h - kFrame; ++y) {
    int dark = 0;
    if (y < h - kFrame) {
      for (int x = kFrame; x < w - kFrame; ++x) {
        Rgb c = PixelAt(pb, x, y);
        if (c.r + c.g + c.b < 3 * 128) {
          ++dark;
          sum_x += x;
          ++count;
        }
      }
    }
    if (dark > 0 && !in_band) {
      bands.push_back({y, y, 0});
      in_band = true;
    } else if (dark == 0 && in_band) {
      bands.back().bottom = y - 1;
      bands.back().cx = static_cast<int>(sum_x / count);
      sum_x = count = 0;
      in_band = false;
    }
  }
  return bands;
}

void Click(int x, int y, int button) {
  RunCommand({"xdotool", "mousemove", std::to_string(x), std::to_string(y), "click",
              std::to_string(button)});
}

bool TrayManagerPresent() {
  Display* display = GDK_DISPLAY_XDISPLAY(gdk_display_get_default());
  Atom selection = XInternAtom(display, "_NET_SYSTEM_TRAY_S0", False);
  return XGetSelectionOwner(display, selection) != 0;
}

std::string ProgramPath(const char* name) {
  gchar* found = g_find_program_in_path(name);
  std::string path = found != nullptr ? found : name;
  g_free(found);
  return path;
}

// A system tray at the top right of the screen, as a desktop panel has one.
std::unique_ptr<Process> StartTray() {
  auto tray = std::make_unique<Process>(std::vector<std::string>{
      ProgramPath("trayer"), "--edge", "top", "--align", "right", "--SetDockType", "true",
      "--transparent", "false", "--widthtype", "pixel", "--width", "120", "--height", "32",
      "--expand", "false"});
  if (!SpinUntil(TrayManagerPresent, 10s)) return nullptr;
  return tray;
}

// The tray's panel window and its window tree, as the X server has it.
std::string TrayTree() {
  testsupport::CommandResult panel = RunCommand({"xdotool", "search", "--classname", "^panel$"});
  std::istringstream ids(panel.out);
  std::string tree;
  for (std::string id; std::getline(ids, id);)
    if (!id.empty()) tree += RunCommand({"xwininfo", "-id", id, "-tree"}).out;
  return tree;
}

// The on-screen rectangle of a window in the tray whose class is `wm_class`.
std::optional<Rect> TrayWindowOfClass(const std::string& wm_class) {
  const std::string tree = TrayTree();
  std::istringstream lines(tree);
  const std::regex geometry(R"((\d+)x(\d+)\+-?\d+\+-?\d+\s+\+(-?\d+)\+(-?\d+))");
  for (std::string line; std::getline(lines, line);) {
    std::smatch m;
    if (line.find("\"" + wm_class + "\")") == std::string::npos) continue;
    if (!std::regex_search(line, m, geometry)) continue;
    Rect r{std::stoi(m[3]), std::stoi(m[4]), std::stoi(m[1]), std::stoi(m[2])};
    if (r.width > 1 && r.height > 1) return r;
  }
  return std::nullopt;
}

// Every visible window of the process `pid` that is a pop-up menu.
std::optional<Rect> MenuWindowOf(int pid) {
  testsupport::CommandResult r =
      RunCommand({"xdotool", "search", "--onlyvisible", "--pid", std::to_string(pid)});
  std::istringstream ids(r.out);
  for (std::string id; std::getline(ids, id);) {
    if (id.empty()) continue;
    if (RunCommand({"xprop", "-id", id, "_NET_WM_WINDOW_TYPE"}).out.find("POPUP_MENU") ==
        std::string::npos)
      continue;
    const std::string info = RunCommand({"xwininfo", "-id", id}).out;
    auto field = [&](const std::string& name) {
      size_t at = info.find(name);
      return at == std::string::npos ? 0 : std::atoi(info.c_str() + at + name.size());
    };
    return Rect{field("Absolute upper-left X:"), field("Absolute upper-left Y:"),
                field("Width:"), field("Height:")};
  }
  return std::nullopt;
}

// The main frame with the window choice observed: the tray's requests to show the
// current window are counted, commands are recorded (the test runs the loop itself, so
// the exit command is noted rather than carried out; the others are carried out).
class RecordingFrame : public CMainFrame {
 public:
  void ShowCurrentWindow() override {
    ++shows;
    CMainFrame::ShowCurrentWindow();
  }
  std::intptr_t OnAppMessage(unsigned message, std::uintptr_t wparam,
                             std::intptr_t lparam) override {
    if (message == ardentia::kMsgCommand) {
      commands.push_back(static_cast<unsigned>(wparam));
      if (wparam == ardentia::kIdAppExit) return 0;
    }
    return CMainFrame::OnAppMessage(message, wparam, lparam);
  }

  int shows = 0;
  std::vector<unsigned> commands;
};

G_GNUC_BEGIN_IGNORE_DEPRECATIONS
Rect IconRect(const CTrayIcon& icon) {
  GdkRectangle area{};
  if (!icon.installed() ||
      !gtk_status_icon_get_geometry(icon.status_icon(), nullptr, &area, nullptr))
    return {};
  return {area.x, area.y, area.width, area.height};
}
unsigned IconXid(const CTrayIcon& icon) {
  return gtk_status_icon_get_x11_window_id(icon.status_icon());
}
G_GNUC_END_IGNORE_DEPRECATIONS

std::vector<GtkWidget*> MenuItems(GtkWidget* menu) {
  std::vector<GtkWidget*> items;
  GList* children = gtk_container_get_children(GTK_CONTAINER(menu));
  for (GList* c = children; c != nullptr; c = c->next) items.push_back(GTK_WIDGET(c->data));
  g_list_free(children);
  return items;
}

// Where a menu item is on the screen.
Rect ScreenRectOf(GtkWidget* item) {
  GtkAllocation a;
  gtk_widget_get_allocation(item, &a);
  int ox = 0, oy = 0;
  gdk_window_get_origin(gtk_widget_get_window(item), &ox, &oy);
  return {ox + a.x, oy + a.y, a.width, a.height};
}

Rect ScreenRectOfMenu(GtkWidget* menu) {
  GdkWindow* w = gtk_widget_get_window(gtk_widget_get_toplevel(menu));
  int ox = 0, oy = 0;
  gdk_window_get_origin(w, &ox, &oy);
  return {ox, oy, gdk_window_get_width(w), gdk_window_get_height(w)};
}

std::string MenuItemText(GtkWidget* item) {
  const char* label = gtk_menu_item_get_label(GTK_MENU_ITEM(item));
  return label != nullptr ? label : "";
}

// Glyphs the fonts could not draw in a menu item's label (boxes instead of characters).
int MissingGlyphs(GtkWidget* item) {
  GtkWidget* label = gtk_bin_get_child(GTK_BIN(item));
  return label != nullptr ? pango_layout_get_unknown_glyphs_count(
                                gtk_label_get_layout(GTK_LABEL(label)))
                          : -1;
}

void CollectLabels(GtkWidget* widget, std::vector<std::string>* texts) {
  if (GTK_IS_LABEL(widget)) texts->push_back(gtk_label_get_text(GTK_LABEL(widget)));
  if (GTK_IS_CONTAINER(widget)) {
    gtk_container_forall(
        GTK_CONTAINER(widget),
        +[](GtkWidget* child, gpointer out) {
          CollectLabels(child, static_cast<std::vector<std::string>*>(out));
        },
        texts);
  }
}

// The texts of the tooltip windows on screen now.
std::vector<std::string> ShownTooltipTexts() {
  std::vector<std::string> texts;
  GList* toplevels = gtk_window_list_toplevels();
  for (GList* t = toplevels; t != nullptr; t = t->next) {
    GtkWidget* w = GTK_WIDGET(t->data);
    if (gtk_window_get_type_hint(GTK_WINDOW(w)) == GDK_WINDOW_TYPE_HINT_TOOLTIP &&
        gtk_widget_get_mapped(w))
      CollectLabels(w, &texts);
  }
  g_list_free(toplevels);
  return texts;
}

bool AnyDialogShown() {
  bool shown = false;
  GList* toplevels = gtk_window_list_toplevels();
  for (GList* t = toplevels; t != nullptr; t = t->next)
    shown |= GTK_IS_DIALOG(t->data) && gtk_widget_get_mapped(GTK_WIDGET(t->data));
  g_list_free(toplevels);
  return shown;
}

class TrayIconGui : public testsupport::PortalTest {
 protected:
  void SetUp() override {
    PortalTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    tray_ = StartTray();
    ASSERT_TRUE(tray_) << "no system tray came up";
  }

  // The real main frame, created as the client creates it (its portal the test's own),
  // with its icon in the tray and drawn there.
  std::unique_ptr<RecordingFrame> StartFrame() {
    portal().ConfigureThisProcess();
    auto frame = std::make_unique<RecordingFrame>();
    EXPECT_TRUE(frame->Create());
    EXPECT_TRUE(SpinUntil([&] { return frame->tray_icon().IsEmbedded(); }, 10s));
    EXPECT_TRUE(SpinUntil([&] { return IconRect(frame->tray_icon()).width > 1; }, 10s));
    return frame;
  }

  // A real right click on the icon; true once the menu is on screen.
  bool OpenMenu(RecordingFrame& frame) {
    const Rect icon = IconRect(frame.tray_icon());
    Click(icon.cx(), icon.cy(), 3);
    GtkWidget* menu = frame.tray_menu().widget();
    return SpinUntil([&] {
      return frame.tray_menu().IsOpen() &&
             gdk_window_is_viewable(gtk_widget_get_window(gtk_widget_get_toplevel(menu)));
    });
  }

  std::unique_ptr<Process> tray_;
};

TEST_F(TrayIconGui, FrameEmbedsTheDrawnIconWithTheTitleAsTipAndRemovesItAtTheEnd) {
  auto frame = StartFrame();
  const Rect icon = IconRect(frame->tray_icon());

  // The picture is on screen: most of the slot differs from the panel beside it.
  const Rgb panel = ScreenPixel(icon.x - 4, icon.cy());
  EXPECT_TRUE(SpinUntil([&] { return ShareUnlike(Screenshot(icon).get(), panel) > 0.3; }))
      << ShareUnlike(Screenshot(icon).get(), panel);

  const std::string title = ardentia::ClientConfig::GetClientTitle();
  EXPECT_EQ(title, "BrightfoldArdentia Ver 1.0.0.1");
  EXPECT_EQ(frame->tray_icon().Tip(), title);
  // Resting the pointer on the icon shows the tip.
  RunCommand({"xdotool", "mousemove", std::to_string(icon.cx()), std::to_string(icon.cy())});
  EXPECT_TRUE(SpinUntil([&] {
    for (const std::string& text : ShownTooltipTexts())
      if (text == title) return true;
    return false;
  }));

  // The frame's destruction takes the icon out of the tray.
  char xid[32];
  std::snprintf(xid, sizeof xid, "0x%x ", IconXid(frame->tray_icon()));
  ASSERT_NE(TrayTree().find(xid), std::string::npos) << TrayTree();
  frame.reset();
  EXPECT_TRUE(SpinUntil([&] { return TrayTree().find(xid) == std::string::npos; }))
      << TrayTree();
  EXPECT_EQ(ardentia::MainFrame(), nullptr);
}

TEST_F(TrayIconGui, LongTitleIsCutForTheTip) {
  // 126 one-unit characters and a two-unit one that would end at unit 128.
  std::string title;
  for (int i = 0; i < 126; ++i) title += "界";
  const std::string expected = title;
  title += "\xF0\x9F\x98\x80 and more";
  CTrayIcon icon;
  ASSERT_TRUE(icon.Install(0, title));
  EXPECT_FALSE(icon.Install(0, "again"));  // added once
  EXPECT_EQ(icon.Tip(), expected);
  ASSERT_TRUE(SpinUntil([&] { return icon.IsEmbedded(); }));
  icon.Remove();
  EXPECT_FALSE(icon.installed());
}

TEST_F(TrayIconGui, LeftClickShowsTheCurrentWindowAndOtherButtonsDoNothing) {
  auto frame = StartFrame();
  const Rect icon = IconRect(frame->tray_icon());
  // A move, a middle click and the wheel first; events arrive in order, so once the left
  // click has been handled these have been too.
  Click(icon.cx(), icon.cy(), 2);
  Click(icon.cx(), icon.cy(), 4);
  Click(icon.cx(), icon.cy(), 1);
  ASSERT_TRUE(SpinUntil([&] { return frame->shows > 0; }));
  SpinFor(300ms);
  EXPECT_EQ(frame->shows, 1);
  EXPECT_FALSE(frame->tray_menu().IsOpen());
  EXPECT_TRUE(frame->commands.empty());
}

TEST_F(TrayIconGui, RightClickOpensTheMenuAtThePointerAndItsFirstItemShowsTheWindow) {
  auto frame = StartFrame();
  const Rect icon = IconRect(frame->tray_icon());
  ASSERT_TRUE(OpenMenu(*frame));
  EXPECT_EQ(frame->shows, 0);

  GtkWidget* menu = frame->tray_menu().widget();
  const Rect menu_rect = ScreenRectOfMenu(menu);
  EXPECT_TRUE(Near(menu_rect, icon.cx(), icon.cy(), 4))
      << menu_rect.x << "," << menu_rect.y << " " << menu_rect.width << "x" << menu_rect.height;

  std::vector<GtkWidget*> items = MenuItems(menu);
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(MenuItemText(items[0]), "显示主界面");
  EXPECT_TRUE(GTK_IS_SEPARATOR_MENU_ITEM(items[1]));
  EXPECT_EQ(MenuItemText(items[2]), "退出");
  // The Chinese texts have a font: no character is drawn as a missing-glyph box.
  EXPECT_EQ(MissingGlyphs(items[0]), 0);
  EXPECT_EQ(MissingGlyphs(items[2]), 0);

  // Both texts are drawn, each on its item.
  std::vector<Band> bands;
  ASSERT_TRUE(SpinUntil([&] {
    bands = TextBands(Screenshot(menu_rect).get());
    return bands.size() == 2;
  })) << bands.size() << " text rows";
  const Rect show_item = ScreenRectOf(items[0]);
  const Rect exit_item = ScreenRectOf(items[2]);
  EXPECT_TRUE(Near(show_item, menu_rect.x + bands[0].cx, menu_rect.y + bands[0].cy(), 0));
  EXPECT_TRUE(Near(exit_item, menu_rect.x + bands[1].cx, menu_rect.y + bands[1].cy(), 0));

  Click(show_item.cx(), show_item.cy(), 1);
  EXPECT_TRUE(SpinUntil([&] { return frame->shows == 1 && !frame->tray_menu().IsOpen(); }));
  SpinFor(200ms);
  EXPECT_EQ(frame->shows, 1);
  EXPECT_TRUE(frame->commands.empty());
}

TEST_F(TrayIconGui, ExitItemPostsTheExitCommandWithoutAQuestion) {
  auto frame = StartFrame();
  ASSERT_TRUE(OpenMenu(*frame));
  const Rect exit_item = ScreenRectOf(MenuItems(frame->tray_menu().widget())[2]);
  Click(exit_item.cx(), exit_item.cy(), 1);
  ASSERT_TRUE(SpinUntil([&] { return !frame->commands.empty(); }));
  EXPECT_EQ(frame->commands, std::vector<unsigned>{ardentia::kIdAppExit});
  EXPECT_EQ(frame->shows, 0);
  EXPECT_FALSE(frame->tray_menu().IsOpen());
  EXPECT_FALSE(AnyDialogShown());
}

enum class Dismissal { kEscape, kClickOutside };
void PrintTo(Dismissal d, std::ostream* os) {
  *os << (d == Dismissal::kEscape ? "Escape" : "click outside");
}

class TrayMenuDismissal : public TrayIconGui, public testing::WithParamInterface<Dismissal> {};

TEST_P(TrayMenuDismissal, ClosesTheMenuAndDoesNothing) {
  auto frame = StartFrame();
  ASSERT_TRUE(OpenMenu(*frame));
  if (GetParam() == Dismissal::kEscape) {
    RunCommand({"xdotool", "key", "Escape"});
  } else {
    Click(300, 600, 1);  // the bare desktop
  }
  ASSERT_TRUE(SpinUntil([&] { return !frame->tray_menu().IsOpen(); }));
  // The tray is free again: the next left click is the first thing that shows a window.
  const Rect icon = IconRect(frame->tray_icon());
  Click(icon.cx(), icon.cy(), 1);
  ASSERT_TRUE(SpinUntil([&] { return frame->shows > 0; }));
  SpinFor(200ms);
  EXPECT_EQ(frame->shows, 1);
  EXPECT_TRUE(frame->commands.empty());
}

INSTANTIATE_TEST_SUITE_P(Ways, TrayMenuDismissal,
                         testing::Values(Dismissal::kEscape, Dismissal::kClickOutside),
                         [](const testing::TestParamInfo<Dismissal>& info) {
                           return info.param == Dismissal::kEscape ? "Escape" : "ClickOutside";
                         });

// The real client: its icon is in the tray, and "退出" chosen with the pointer ends it at
// once, with status 0 and no question on the way.
class TrayClientGui : public testsupport::PortalTest {};

TEST_F(TrayClientGui, ExitFromTheTrayMenuEndsTheClient) {
  std::unique_ptr<Process> tray = StartTray();
  ASSERT_TRUE(tray) << "no system tray came up";
  Process client({ARDENTIA_CLIENT_PATH}, {portal().ClientEnvironment()});
  const std::string program_class = "Velmora.BrightfoldArdentia.1";

  std::optional<Rect> icon;
  ASSERT_TRUE(SpinUntil([&] { return (icon = TrayWindowOfClass(program_class)).has_value(); },
                        20s))
      << TrayTree() << client.Stderr();
  EXPECT_TRUE(SpinUntil([&] { return portal().Count("/client/update.xml") == 1; }, 20s))
      << portal().Log();
  const Rgb panel = ScreenPixel(icon->x - 4, icon->cy());
  EXPECT_TRUE(SpinUntil([&] { return ShareUnlike(Screenshot(*icon).get(), panel) > 0.3; }));

  Click(icon->cx(), icon->cy(), 3);
  std::optional<Rect> menu;
  ASSERT_TRUE(SpinUntil([&] { return (menu = MenuWindowOf(client.pid())).has_value(); }))
      << client.Stderr();
  std::vector<Band> bands;
  ASSERT_TRUE(SpinUntil([&] {
    bands = TextBands(Screenshot(*menu).get());
    return bands.size() == 2;
  })) << bands.size() << " text rows";

  // The lower text is "退出".
  Click(menu->x + bands[1].cx, menu->y + bands[1].cy(), 1);
  int status = -1;
  ASSERT_TRUE(client.WaitExit(10s, &status)) << "the client did not end";
  EXPECT_EQ(status, 0);
  // The client's own warnings; WebKit's helper processes share its stderr and may report
  // on the test machine's missing accessibility bus.
  std::istringstream lines(client.Stderr());
  for (std::string line; std::getline(lines, line);) {
    if (line.find("(WebKit") != std::string::npos) continue;
    EXPECT_EQ(line.find("CRITICAL"), std::string::npos) << line;
    EXPECT_EQ(line.find("WARNING"), std::string::npos) << line;
  }
}

// ---- StatusNotifierItem ----

using testsupport::StatusNotifierHost;

struct VariantRelease {
  void operator()(GVariant* v) const { g_variant_unref(v); }
};
using Variant = std::unique_ptr<GVariant, VariantRelease>;

std::string StringOf(const Variant& v) {
  return v && g_variant_is_of_type(v.get(), G_VARIANT_TYPE_STRING) ? g_variant_get_string(v.get(), nullptr)
                                                                   : "<none>";
}

class StatusNotifierGui : public testsupport::PortalTest {
 protected:
  // The frames these cases create talk to the test's own portal.
  void SetUp() override {
    PortalTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    portal().ConfigureThisProcess();
  }

  const ardentia::StatusNotifierItem& Item(const RecordingFrame& frame) {
    return frame.tray_icon().status_notifier();
  }
  Variant ItemProperty(StatusNotifierHost& host, const std::string& service, const char* name) {
    return Variant(host.Property(service, ardentia::kItemPath, ardentia::kItemInterface, name));
  }
  Variant Call(StatusNotifierHost& host, const std::string& service, const char* path,
               const char* interface, const char* method, GVariant* args) {
    std::string error;
    Variant reply(host.Call(service, path, interface, method, args, &error));
    EXPECT_TRUE(reply) << method << ": " << error;
    return reply;
  }
  // A menu entry clicked as a panel clicks it.
  void ClickEntry(StatusNotifierHost& host, const std::string& service, int id) {
    Call(host, service, ardentia::kMenuPath, ardentia::kMenuInterface, "Event",
         g_variant_new("(isvu)", id, "clicked", g_variant_new_int32(0), 0u));
  }
};

// The panel finds the item with the client's picture at every size of the icon, the title
// as tip, and the two-command menu; activation and both entries act as the tray's clicks
// and menu do, and the item leaves the panel with the frame.
TEST_F(StatusNotifierGui, ItemShowsTheIconTipAndMenuAndActs) {
  StatusNotifierHost host;
  ASSERT_TRUE(host.ready()) << "no session bus or the watcher's name is taken";
  auto frame = std::make_unique<RecordingFrame>();
  ASSERT_TRUE(frame->Create());
  ASSERT_TRUE(SpinUntil([&] { return Item(*frame).shown(); }));
  EXPECT_TRUE(frame->tray_icon().IsShown());
  const std::string service = Item(*frame).bus_name();
  ASSERT_EQ(host.items(), std::vector<std::string>{service});
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  // The system-tray icon stands aside while the panel shows the item.
  EXPECT_FALSE(gtk_status_icon_get_visible(frame->tray_icon().status_icon()));
  G_GNUC_END_IGNORE_DEPRECATIONS

  const std::string title = ardentia::ClientConfig::GetClientTitle();
  EXPECT_EQ(StringOf(ItemProperty(host, service, "Title")), title);
  EXPECT_EQ(StringOf(ItemProperty(host, service, "Status")), "Active");
  EXPECT_EQ(StringOf(ItemProperty(host, service, "Category")), "ApplicationStatus");
  Variant tip = ItemProperty(host, service, "ToolTip");
  ASSERT_TRUE(tip && g_variant_is_of_type(tip.get(), G_VARIANT_TYPE("(sa(iiay)ss)")));
  const char* tip_title = nullptr;
  g_variant_get_child(tip.get(), 2, "&s", &tip_title);
  EXPECT_STREQ(tip_title, title.c_str());
  Variant menu_path = ItemProperty(host, service, "Menu");
  ASSERT_TRUE(menu_path);
  EXPECT_STREQ(g_variant_get_string(menu_path.get(), nullptr), ardentia::kMenuPath);

  // One picture per size of icon 128; each pixel A, R, G, B as the PNG has it.
  Variant pixmaps = ItemProperty(host, service, "IconPixmap");
  ASSERT_TRUE(pixmaps && g_variant_is_of_type(pixmaps.get(), G_VARIANT_TYPE("a(iiay)")));
  std::vector<int> sizes;
  for (gsize i = 0; i < g_variant_n_children(pixmaps.get()); ++i) {
    gint32 w = 0, h = 0;
    g_autoptr(GVariant) bytes = nullptr;
    g_variant_get_child(pixmaps.get(), i, "(ii@ay)", &w, &h, &bytes);
    EXPECT_EQ(w, h);
    gsize n = 0;
    const auto* argb = static_cast<const guint8*>(g_variant_get_fixed_array(bytes, &n, 1));
    ASSERT_EQ(n, static_cast<gsize>(w) * h * 4) << w;
    sizes.push_back(w);
    const ardentia::GObjectRef<GdkPixbuf> png = ardentia::DecodeIconResource(ardentia::kIconId, w);
    ASSERT_TRUE(png);
    // Where the picture is opaque, in the middle, and at its top-left corner (clear).
    for (auto [x, y] : {std::pair{w / 2, h / 2}, std::pair{0, 0}}) {
      const guint8* p = gdk_pixbuf_read_pixels(png.get()) + y * gdk_pixbuf_get_rowstride(png.get()) +
                        x * gdk_pixbuf_get_n_channels(png.get());
      const guint8* q = argb + (static_cast<gsize>(y) * w + x) * 4;
      EXPECT_EQ((std::vector<int>{q[0], q[1], q[2], q[3]}), (std::vector<int>{p[3], p[0], p[1], p[2]}))
          << w << " at " << x << "," << y;
    }
  }
  EXPECT_EQ(sizes, ardentia::IconSizes(ardentia::kIconId));

  // The menu as a panel reads it: two entries and the separator between them.
  Variant layout = Call(host, service, ardentia::kMenuPath, ardentia::kMenuInterface, "GetLayout",
                        g_variant_new("(ii@as)", 0, -1, g_variant_new_strv(nullptr, 0)));
  ASSERT_TRUE(layout);
  g_autoptr(GVariant) root = g_variant_get_child_value(layout.get(), 1);
  g_autoptr(GVariant) children = g_variant_get_child_value(root, 2);
  ASSERT_EQ(g_variant_n_children(children), 3u);
  std::vector<std::string> entries;
  for (gsize i = 0; i < 3; ++i) {
    g_autoptr(GVariant) boxed = g_variant_get_child_value(children, i);
    g_autoptr(GVariant) entry = g_variant_get_variant(boxed);
    g_autoptr(GVariant) props = g_variant_get_child_value(entry, 1);
    const char* label = nullptr;
    const char* type = nullptr;
    g_variant_lookup(props, "type", "&s", &type);
    entries.push_back(g_variant_lookup(props, "label", "&s", &label) ? label : type);
  }
  EXPECT_EQ(entries, (std::vector<std::string>{"显示主界面", "separator", "退出"}));

  // Activation (the panel's left click) brings back the hidden window.
  ardentia::CHtmlWnd* login = frame->login_window();
  login->ShowSkinWindow(false);
  Call(host, service, ardentia::kItemPath, ardentia::kItemInterface, "Activate",
       g_variant_new("(ii)", 10, 10));
  EXPECT_TRUE(SpinUntil([&] { return frame->shows == 1 && login->IsWindowVisible(); }));

  // "显示主界面" shows it too; "退出" asks the frame to exit; the separator does nothing.
  login->ShowSkinWindow(false);
  ClickEntry(host, service, 1);
  EXPECT_TRUE(SpinUntil([&] { return frame->shows == 2 && login->IsWindowVisible(); }));
  ClickEntry(host, service, 2);
  ClickEntry(host, service, 3);
  EXPECT_TRUE(SpinUntil([&] { return frame->commands.size() >= 2; }));
  SpinFor(200ms);
  EXPECT_EQ(frame->commands, (std::vector<unsigned>{ardentia::kIdShowMainWindow, ardentia::kIdAppExit}));
  EXPECT_FALSE(AnyDialogShown());

  // A panel that asks the item for its own menu gets the client's menu at the pointer.
  Call(host, service, ardentia::kItemPath, ardentia::kItemInterface, "ContextMenu",
       g_variant_new("(ii)", 10, 10));
  EXPECT_TRUE(SpinUntil([&] { return frame->tray_menu().IsOpen(); }));
  RunCommand({"xdotool", "key", "Escape"});
  EXPECT_TRUE(SpinUntil([&] { return !frame->tray_menu().IsOpen(); }));

  frame.reset();
  EXPECT_TRUE(SpinUntil([&] { return host.items().empty(); }));
}

// A watcher that comes while the icon sits in the system tray takes it over; when it goes,
// the system tray has the icon again.
TEST_F(StatusNotifierGui, WatcherThatComesLaterTakesTheIconOverAndGivesItBack) {
  std::unique_ptr<Process> tray = StartTray();
  ASSERT_TRUE(tray) << "no system tray came up";
  auto frame = std::make_unique<RecordingFrame>();
  ASSERT_TRUE(frame->Create());
  ASSERT_TRUE(SpinUntil([&] { return frame->tray_icon().IsEmbedded(); }));
  EXPECT_FALSE(Item(*frame).registered());
  char xid[32];
  std::snprintf(xid, sizeof xid, "0x%x ", IconXid(frame->tray_icon()));
  ASSERT_NE(TrayTree().find(xid), std::string::npos);

  auto host = std::make_unique<StatusNotifierHost>();
  ASSERT_TRUE(host->ready());
  ASSERT_TRUE(SpinUntil([&] { return Item(*frame).shown(); }));
  EXPECT_EQ(host->items(), std::vector<std::string>{Item(*frame).bus_name()});
  // Shown once: the system tray no longer holds the status icon.
  EXPECT_TRUE(SpinUntil([&] { return TrayTree().find(xid) == std::string::npos; })) << TrayTree();
  EXPECT_FALSE(frame->tray_icon().IsEmbedded());
  EXPECT_TRUE(frame->tray_icon().IsShown());

  host.reset();
  EXPECT_TRUE(SpinUntil([&] { return frame->tray_icon().IsEmbedded(); }));
  EXPECT_FALSE(Item(*frame).shown());
  EXPECT_TRUE(frame->tray_icon().IsShown());
  // And the status icon works as before.
  ASSERT_TRUE(SpinUntil([&] { return IconRect(frame->tray_icon()).width > 1; }));
  SpinFor(300ms);
  const Rect icon = IconRect(frame->tray_icon());
  Click(icon.cx(), icon.cy(), 1);
  EXPECT_TRUE(SpinUntil([&] { return frame->shows == 1; }));
}

// A watcher without a host shows nothing: the item registers, but the icon counts as
// shown only once a host comes.
TEST_F(StatusNotifierGui, WatcherWithoutAHostShowsNothingUntilOneComes) {
  StatusNotifierHost host(/*with_host=*/false);
  ASSERT_TRUE(host.ready());
  auto frame = std::make_unique<RecordingFrame>();
  ASSERT_TRUE(frame->Create());
  ASSERT_TRUE(SpinUntil([&] { return Item(*frame).registered(); }));
  SpinFor(300ms);
  EXPECT_FALSE(Item(*frame).shown());
  EXPECT_FALSE(frame->tray_icon().IsShown());  // no system tray either
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  EXPECT_TRUE(gtk_status_icon_get_visible(frame->tray_icon().status_icon()));
  G_GNUC_END_IGNORE_DEPRECATIONS
  host.RegisterHost();
  EXPECT_TRUE(SpinUntil([&] { return frame->tray_icon().IsShown(); }));
}

}  // namespace
