// Paints of the default skin into off-screen surfaces, as the windows paint on every
// expose: the login section (fixed placement) at 1280 × 780 into a fresh transparent
// surface, the game section (background fill, stretch placement) at 1400 × 800. The
// pictures are decoded once, when the skin is read; the decode alone is measured apart.
#include <benchmark/benchmark.h>
#include <cairo.h>

#include "skin/skin_document.h"
#include "skin/skin_elements.h"

namespace ardentia {
namespace {

class PaintOnlyHost : public SkinButtonHost {
 public:
  explicit PaintOnlyHost(PixelSize s) : size(s) {}
  PixelSize ButtonHostSize() const override { return size; }
  GtkWidget* ButtonLayer() const override { return nullptr; }
  void InvalidateButtonArea(const PixelRect&) override {}
  void OnButtonCommand(int) override {}
  PixelSize size;
};

struct Section {
  Section(const char* name, PixelSize size) : host(size) {
    document.LoadEmbeddedDocument();
    document.SetImageFailureHandler([](int) {});
    spec.name = name;
    document.ReadWindowSpec(spec);
    ButtonIdCounter ids;
    elements.Load(document, name, &host, nullptr, ids);
    elements.RelayoutButtons(size);
  }
  SkinDocument document;
  PixelSize size{};
  PaintOnlyHost host;
  SkinWindowSpec spec;
  SkinElements elements;
};

void BM_SkinPaintLogin(benchmark::State& state) {
  const PixelSize size{1280, 780};
  Section login("MAINWND", size);
  if (login.elements.images.empty()) state.SkipWithError("the default skin has no pictures");
  for (auto _ : state) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size.width, size.height);
    cairo_t* cr = cairo_create(s);
    login.elements.DrawImagesFixed(cr, size);
    login.elements.DrawButtons(cr);
    login.elements.DrawLabels(cr, size, login.document, nullptr);
    cairo_surface_flush(s);
    benchmark::DoNotOptimize(cairo_image_surface_get_data(s));
    cairo_destroy(cr);
    cairo_surface_destroy(s);
  }
}
BENCHMARK(BM_SkinPaintLogin)->Unit(benchmark::kMillisecond);

void BM_SkinPaintGame(benchmark::State& state) {
  const PixelSize size{1400, 800};
  Section game("GAMEWND", size);
  const SkinColour bg = game.spec.bgcolor;
  for (auto _ : state) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, size.width, size.height);
    cairo_t* cr = cairo_create(s);
    cairo_set_source_rgb(cr, ColourRed(bg) / 255.0, ColourGreen(bg) / 255.0,
                         ColourBlue(bg) / 255.0);
    cairo_paint(cr);
    game.elements.DrawImagesStretched(cr, size);
    game.elements.DrawButtons(cr);
    game.elements.DrawLabels(cr, size, game.document, nullptr);
    cairo_surface_flush(s);
    benchmark::DoNotOptimize(cairo_image_surface_get_data(s));
    cairo_destroy(cr);
    cairo_surface_destroy(s);
  }
}
BENCHMARK(BM_SkinPaintGame)->Unit(benchmark::kMillisecond);

// What a paint would cost on top if it decoded the login background again each time.
void BM_SkinDecodeLoginBackground(benchmark::State& state) {
  for (auto _ : state) {
    CImageEx picture;
    benchmark::DoNotOptimize(picture.LoadFromResource(348));
  }
}
BENCHMARK(BM_SkinDecodeLoginBackground)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace ardentia
