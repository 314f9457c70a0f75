// A skin picture that cannot be loaded is reported with the "Load Img Fail : %d" message
// box, one per such element in document order, each waiting for its OK; the reading then
// goes on.
#include <gtk/gtk.h>

#include <set>

#include "skin/skin_document.h"
#include "skin_fixtures.h"  // also the GUI support helpers

namespace ardentia {
namespace {

using testsupport::RunCommand;

struct DialogWatch {
  std::vector<std::string> texts;  // of every box shown, in order
  std::set<GtkWidget*> seen;
  bool modal = true;
  int polls = 0;
};

// Notes every message box that shows up and clicks its OK with the real pointer. The click
// is repeated while the box stays: the window manager may still be placing it.
gboolean AnswerMessageBoxes(gpointer data) {
  auto* watch = static_cast<DialogWatch*>(data);
  ++watch->polls;
  GList* all = gtk_window_list_toplevels();
  for (GList* l = all; l != nullptr; l = l->next) {
    GtkWidget* w = GTK_WIDGET(l->data);
    if (!GTK_IS_MESSAGE_DIALOG(w) || !gtk_widget_get_mapped(w)) continue;
    GtkWidget* ok = gtk_dialog_get_widget_for_response(GTK_DIALOG(w), GTK_RESPONSE_OK);
    if (ok == nullptr || !gtk_widget_get_mapped(ok)) continue;
    if (watch->seen.insert(w).second) {
      gchar* text = nullptr;
      g_object_get(w, "text", &text, nullptr);
      watch->texts.emplace_back(text != nullptr ? text : "");
      g_free(text);
      watch->modal = watch->modal && gtk_window_get_modal(GTK_WINDOW(w));
    }
    if (watch->polls % 5 != 0) continue;
    GtkAllocation a;
    gtk_widget_get_allocation(ok, &a);
    int x = 0, y = 0;
    gtk_widget_translate_coordinates(ok, w, a.width / 2, a.height / 2, &x, &y);
    int ox = 0, oy = 0;
    gdk_window_get_origin(gtk_widget_get_window(w), &ox, &oy);
    RunCommand({"xdotool", "mousemove", std::to_string(ox + x), std::to_string(oy + y)});
    RunCommand({"xdotool", "click", "1"});
  }
  g_list_free(all);
  return G_SOURCE_CONTINUE;
}

TEST(LoadImageFailure, EachFailingPictureIsReportedInOrderAndWaitsForOk) {
  skintest::FixtureBundle bundle;
  bundle.Png(9601, skintest::SolidPng(10, 10, {1, 2, 3, 255}));
  bundle.Register();
  SkinDocument doc;
  doc.LoadDocument(R"(<CLIENTSKIN><S>
      <IMG name="a" stand="9998"/>
      <IMG name="b" stand="9601"/>
      <IMG name="c" stand="9997"/>
      <IMG name="d" stand="9601"/>
    </S></CLIENTSKIN>)");
  DialogWatch watch;
  guint source = g_timeout_add(50, AnswerMessageBoxes, &watch);
  std::vector<SkinImage> images;
  doc.ReadImages("S", images);  // returns once both boxes are answered
  g_source_remove(source);
  EXPECT_EQ(watch.texts, (std::vector<std::string>{"Load Img Fail : 9998", "Load Img Fail : 9997"}));
  EXPECT_TRUE(watch.modal);
  ASSERT_EQ(images.size(), 2u);
  EXPECT_EQ(images[0].name, "b");
  EXPECT_EQ(images[1].name, "d");
}

}  // namespace
}  // namespace ardentia
