// The browser holder on a real display: it keeps its view at its whole size, and the view
// shows no frame and no scroll bars (checked on screen).
#include <gtest/gtest.h>

#include "browser/browser_fixture.h"
#include "browser/ie_wnd.h"
#include "support/gui_support.h"

namespace ardentia {
namespace {

using namespace std::chrono_literals;
using browsertest::FakeHost;
using browsertest::LoopbackServer;
using browsertest::RunJs;
using browsertest::WaitLoaded;
using testsupport::SpinUntil;

// A screenshot of a window's area on the screen.
GdkPixbuf* Screenshot(GtkWidget* window) {
  int x = 0, y = 0;
  gdk_window_get_origin(gtk_widget_get_window(window), &x, &y);
  const int w = gtk_widget_get_allocated_width(window);
  const int h = gtk_widget_get_allocated_height(window);
  return gdk_pixbuf_get_from_window(gdk_get_default_root_window(), x, y, w, h);
}

// The colour at (x, y) as 0xRRGGBB.
unsigned PixelAt(GdkPixbuf* pixbuf, int x, int y) {
  const guchar* p = gdk_pixbuf_get_pixels(pixbuf) + y * gdk_pixbuf_get_rowstride(pixbuf) +
                    x * gdk_pixbuf_get_n_channels(pixbuf);
  return (p[0] << 16) | (p[1] << 8) | p[2];
}

class HolderTest : public testing::Test {
 protected:
  LoopbackServer server_;
  FakeHost host_;
};

TEST_F(HolderTest, PopUpHolderKeepsItsViewAtItsWholeSize) {
  // Classic scroll bars, which take room and are always drawn, so that hidden ones show.
  g_setenv("GTK_OVERLAY_SCROLLING", "0", TRUE);
  g_object_set(gtk_settings_get_default(), "gtk-overlay-scrolling", FALSE, nullptr);
  // A page taller and wider than the holder, in one colour.
  server_.Route("/red", "<!DOCTYPE html><html><body style='margin:0;background:#ff0000'>"
                        "<div style='width:3000px;height:3000px'></div></body></html>");
  GtkWidget* owner = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  CIEWnd holder;
  ASSERT_TRUE(holder.Create(owner, 0, CIEWnd::kStylePopup));
  ASSERT_TRUE(GTK_IS_WINDOW(holder.widget()));
  EXPECT_EQ(gtk_window_get_transient_for(GTK_WINDOW(holder.widget())), GTK_WINDOW(owner));
  EXPECT_EQ(holder.view().id(), CIEView::kChildId);
  EXPECT_FALSE(gtk_widget_get_visible(holder.widget()));  // showing it is the owner's job

  gtk_window_move(GTK_WINDOW(holder.widget()), 50, 40);
  gtk_window_resize(GTK_WINDOW(holder.widget()), 640, 360);
  gtk_widget_show(holder.widget());
  const std::string url = server_.Url("localhost", "/red");
  holder.view().Navigate(url);
  ASSERT_TRUE(WaitLoaded(holder.view(), url));
  ASSERT_TRUE(SpinUntil([&] {
    return gtk_widget_get_allocated_width(holder.view().widget()) == 640 &&
           gtk_widget_get_allocated_height(holder.view().widget()) == 360;
  })) << gtk_widget_get_allocated_width(holder.view().widget());

  gtk_window_resize(GTK_WINDOW(holder.widget()), 500, 300);
  EXPECT_TRUE(SpinUntil([&] {
    return gtk_widget_get_allocated_width(holder.view().widget()) == 500 &&
           gtk_widget_get_allocated_height(holder.view().widget()) == 300;
  }));
  // The page itself sees the whole size, and no scroll bar takes any of it.
  EXPECT_TRUE(SpinUntil([&] {
    return RunJs(holder.view(), "innerWidth + 'x' + innerHeight + ' ' + "
                                "document.documentElement.clientWidth + 'x' + "
                                "document.documentElement.clientHeight") == "500x300 500x300";
  })) << RunJs(holder.view(), "innerWidth + 'x' + innerHeight + ' ' + "
                              "document.documentElement.clientWidth + 'x' + "
                              "document.documentElement.clientHeight");

  // On screen: page colour to every edge, no frame, no scroll bar drawn in the corners.
  bool all_red = false;
  SpinUntil([&] {
    GdkPixbuf* shot = Screenshot(holder.widget());
    if (shot == nullptr) return false;
    const int w = gdk_pixbuf_get_width(shot), h = gdk_pixbuf_get_height(shot);
    all_red = w == 500 && h == 300;
    for (auto [x, y] : {std::pair{0, 0}, {w - 1, 0}, {0, h - 1}, {w - 1, h - 1}, {w - 3, h / 2},
                        {w / 2, h - 3}}) {
      if (all_red && PixelAt(shot, x, y) != 0xff0000) all_red = false;
    }
    g_object_unref(shot);
    return all_red;
  });
  EXPECT_TRUE(all_red);
  gtk_widget_destroy(owner);
}

TEST_F(HolderTest, ChildHolderFillsItsPlaceInTheParent) {
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 420, 260);
  GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_container_add(GTK_CONTAINER(window), box);
  CIEWnd holder;
  ASSERT_TRUE(holder.Create(box, 0, CIEWnd::kStyleChild | CIEWnd::kStyleVisible));
  gtk_box_set_child_packing(GTK_BOX(box), holder.widget(), TRUE, TRUE, 0, GTK_PACK_START);
  EXPECT_EQ(gtk_widget_get_parent(holder.widget()), box);
  gtk_widget_show_all(window);
  EXPECT_TRUE(SpinUntil([&] {
    return gtk_widget_get_allocated_width(holder.view().widget()) == 420 &&
           gtk_widget_get_allocated_height(holder.view().widget()) == 260;
  }));
  // A child holder needs a container to go into; a second Create is refused.
  CIEWnd orphan;
  EXPECT_FALSE(orphan.Create(nullptr, 0, CIEWnd::kStyleChild));
  EXPECT_FALSE(holder.Create(box, 0, CIEWnd::kStyleChild));
  gtk_widget_destroy(window);
}

}  // namespace
}  // namespace ardentia
