// The login section's translucent window on a real display: the time from Create to the
// first paint pushed to the X server (window made, skin read, buttons made, mapped by the
// window manager, painted, shape cut), and a full repaint of the shown window (paint of
// every element, the copy to the window, the shape check). Needs a display: run it
// under tests/support/with-x.sh (Xvfb with openbox).
#include <benchmark/benchmark.h>
#include <gtk/gtk.h>

#include <chrono>
#include <memory>

#include "skin/skin_document.h"
#include "windows/skin_wnd.h"

namespace ardentia {
namespace {

class BenchWnd : public CSkinWnd {
 public:
  using CSkinWnd::CSkinWnd;
  void OnSkinButton(SkinButtonSpec) override {}
  void RequestClose() override {}
  GdkWindow* gdk_window() const { return gtk_widget_get_window(widget()); }
};

bool HaveDisplay() {
  static const bool ok = gtk_init_check(nullptr, nullptr);
  return ok;
}

// Runs the main loop until the window has painted more than `paints` times; false after
// five seconds.
bool WaitForPaint(const BenchWnd& w, unsigned paints) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (w.paint_count() <= paints) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    g_main_context_iteration(nullptr, FALSE);
  }
  return true;
}

void Drain() {
  while (g_main_context_iteration(nullptr, FALSE)) {
  }
}

void BM_SkinWndCreateToFirstPaint(benchmark::State& state) {
  if (!HaveDisplay()) {
    state.SkipWithError("no display (run under tests/support/with-x.sh)");
    return;
  }
  // The skin document is read once, before any window, as the main frame does.
  SkinDocument::Instance()->SetImageFailureHandler([](int) {});
  GdkDisplay* display = gdk_display_get_default();
  for (auto _ : state) {
    auto w = std::make_unique<BenchWnd>("MAINWND");
    if (!w->Create()) {
      state.SkipWithError("window not created");
      break;
    }
    w->ShowSkinWindow(true);
    if (!WaitForPaint(*w, 0)) {
      state.SkipWithError("no paint");
      break;
    }
    gdk_display_sync(display);  // the pixels are at the X server
    state.PauseTiming();
    w.reset();
    Drain();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_SkinWndCreateToFirstPaint)->Unit(benchmark::kMillisecond)->UseRealTime();

// One full repaint of the shown window, pushed to the X server. Kept out of line so that
// valgrind --tool=callgrind --toggle-collect='*RepaintWhole*' counts the instructions of
// the repaints alone (the same whatever else runs on the machine; the X server's share
// is not in them).
__attribute__((noinline)) bool RepaintWhole(BenchWnd& w, GdkDisplay* display) {
  const unsigned paints = w.paint_count();
  w.Invalidate();
  // Paints now instead of at the next frame of the frame clock, which would add the
  // wait for the frame to the figure.
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  gdk_window_process_updates(w.gdk_window(), TRUE);
  G_GNUC_END_IGNORE_DEPRECATIONS
  if (!WaitForPaint(w, paints)) return false;
  gdk_display_sync(display);
  return true;
}

void BM_SkinWndFullRepaint(benchmark::State& state) {
  if (!HaveDisplay()) {
    state.SkipWithError("no display (run under tests/support/with-x.sh)");
    return;
  }
  SkinDocument::Instance()->SetImageFailureHandler([](int) {});
  BenchWnd w("MAINWND");
  w.Create();
  w.ShowSkinWindow(true);
  if (!WaitForPaint(w, 0)) {
    state.SkipWithError("no paint");
    return;
  }
  Drain();
  GdkDisplay* display = gdk_display_get_default();
  for (auto _ : state) {
    if (!RepaintWhole(w, display)) {
      state.SkipWithError("no repaint");
      break;
    }
  }
}
BENCHMARK(BM_SkinWndFullRepaint)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace ardentia
