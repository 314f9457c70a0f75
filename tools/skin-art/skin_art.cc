// Draws the default skin's pictures: every "PNG" id the skin document refers to, at its exact
// size and channel type, the same drawing again at twice the pixels for scaled screens, and
// the client icon at each of its sizes.
//
//   skin_art <resource folder>   writes <folder>/png/<id>.png, <folder>/png/<id>@2x.png and
//                                <folder>/icon/128-<size>.png
//
// One look for every picture: deep blue and violet plaques, gold trim, parchment labels. Button
// pictures come in threes (normal, hover, pressed): the hover picture is lighter with a gold
// glow, the pressed one darker and sunken with its content moved down by a pixel.
#include <cairo.h>
#include <pango/pangocairo.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/gobject_ref.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// ---- small owners -----------------------------------------------------------------------

struct SurfaceFree {
  void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
struct ContextFree {
  void operator()(cairo_t* c) const { cairo_destroy(c); }
};
struct PatternFree {
  void operator()(cairo_pattern_t* p) const { cairo_pattern_destroy(p); }
};
using Surface = std::unique_ptr<cairo_surface_t, SurfaceFree>;
using Context = std::unique_ptr<cairo_t, ContextFree>;
using Pattern = std::unique_ptr<cairo_pattern_t, PatternFree>;
using Layout = ardentia::GObjectRef<PangoLayout>;

// A picture being drawn: its surface and a context on it. Everything is drawn in skin pixels
// (width x height); the surface holds `scale` pixels for each, through cairo's device scale,
// so a picture at twice the pixels is the same drawing, with finer edges and text.
struct Canvas {
  Surface surface;
  Context cr;
  int width;
  int height;
  int scale;
};

Canvas NewCanvas(int width, int height, bool alpha, int scale = 1) {
  Surface s(cairo_image_surface_create(alpha ? CAIRO_FORMAT_ARGB32 : CAIRO_FORMAT_RGB24,
                                       width * scale, height * scale));
  cairo_surface_set_device_scale(s.get(), scale, scale);
  Context cr(cairo_create(s.get()));
  return Canvas{std::move(s), std::move(cr), width, height, scale};
}

// ---- colours ------------------------------------------------------------------------------

struct Rgb {
  double r, g, b;
};

constexpr Rgb Hex(uint32_t v) {
  return Rgb{((v >> 16) & 0xFF) / 255.0, ((v >> 8) & 0xFF) / 255.0, (v & 0xFF) / 255.0};
}

Rgb Mix(Rgb a, Rgb b, double t) {
  return Rgb{a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

void SetColor(cairo_t* cr, Rgb c, double a = 1.0) {
  cairo_set_source_rgba(cr, c.r, c.g, c.b, a);
}

// The palette.
constexpr Rgb kNight = Hex(0x070a1c);      // deepest background
constexpr Rgb kNavy = Hex(0x111838);       // panel body
constexpr Rgb kIndigo = Hex(0x1d1b4e);     // plaque body
constexpr Rgb kViolet = Hex(0x3a2a78);     // lit plaque
constexpr Rgb kAmethyst = Hex(0x6b4fc8);   // glow
constexpr Rgb kArcane = Hex(0x8fd8ff);     // crystal light
constexpr Rgb kGoldDark = Hex(0x7a5a22);   // trim in shadow
constexpr Rgb kGold = Hex(0xc9a04a);       // trim
constexpr Rgb kGoldLight = Hex(0xf6dc96);  // trim in light
constexpr Rgb kParchment = Hex(0xefe3c2);  // labels
constexpr Rgb kEmber = Hex(0xb0263a);      // close-button danger

struct Stop {
  double at;
  Rgb color;
  double alpha;
};

Pattern Linear(double x0, double y0, double x1, double y1, std::initializer_list<Stop> stops) {
  Pattern p(cairo_pattern_create_linear(x0, y0, x1, y1));
  for (const Stop& s : stops)
    cairo_pattern_add_color_stop_rgba(p.get(), s.at, s.color.r, s.color.g, s.color.b, s.alpha);
  return p;
}

Pattern Radial(double cx, double cy, double r0, double r1, std::initializer_list<Stop> stops) {
  Pattern p(cairo_pattern_create_radial(cx, cy, r0, cx, cy, r1));
  for (const Stop& s : stops)
    cairo_pattern_add_color_stop_rgba(p.get(), s.at, s.color.r, s.color.g, s.color.b, s.alpha);
  return p;
}

// ---- paths --------------------------------------------------------------------------------

void RoundedRect(cairo_t* cr, double x, double y, double w, double h, double r) {
  r = std::min({r, w / 2, h / 2});
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - r, y + r, r, -kPi / 2, 0);
  cairo_arc(cr, x + w - r, y + h - r, r, 0, kPi / 2);
  cairo_arc(cr, x + r, y + h - r, r, kPi / 2, kPi);
  cairo_arc(cr, x + r, y + r, r, kPi, 3 * kPi / 2);
  cairo_close_path(cr);
}

// A rectangle with its corners cut at 45 degrees: the plaque shape of the skin.
void CutRect(cairo_t* cr, double x, double y, double w, double h, double c) {
  cairo_new_sub_path(cr);
  cairo_move_to(cr, x + c, y);
  cairo_line_to(cr, x + w - c, y);
  cairo_line_to(cr, x + w, y + c);
  cairo_line_to(cr, x + w, y + h - c);
  cairo_line_to(cr, x + w - c, y + h);
  cairo_line_to(cr, x + c, y + h);
  cairo_line_to(cr, x, y + h - c);
  cairo_line_to(cr, x, y + c);
  cairo_close_path(cr);
}

// A four-pointed star, the skin's spark.
void Sparkle(cairo_t* cr, double cx, double cy, double r, double waist) {
  cairo_new_sub_path(cr);
  cairo_move_to(cr, cx, cy - r);
  cairo_curve_to(cr, cx + waist, cy - waist, cx + waist, cy - waist, cx + r, cy);
  cairo_curve_to(cr, cx + waist, cy + waist, cx + waist, cy + waist, cx, cy + r);
  cairo_curve_to(cr, cx - waist, cy + waist, cx - waist, cy + waist, cx - r, cy);
  cairo_curve_to(cr, cx - waist, cy - waist, cx - waist, cy - waist, cx, cy - r);
  cairo_close_path(cr);
}

// ---- text ---------------------------------------------------------------------------------

constexpr const char* kSerif = "Noto Serif CJK SC";
constexpr const char* kSans = "Noto Sans CJK SC";

struct TextStyle {
  const char* family = kSerif;
  PangoWeight weight = PANGO_WEIGHT_BOLD;
  double px = 14;
  double letterSpacing = 0;
};

Layout MakeLayout(cairo_t* cr, const std::string& text, const TextStyle& style) {
  Layout layout = Layout::Take(pango_cairo_create_layout(cr));
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_SLIGHT);
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  pango_cairo_context_set_font_options(pango_layout_get_context(layout.get()), options);
  cairo_font_options_destroy(options);
  pango_layout_context_changed(layout.get());

  g_autoptr(PangoFontDescription) font = pango_font_description_new();
  pango_font_description_set_family(font, style.family);
  pango_font_description_set_weight(font, style.weight);
  pango_font_description_set_absolute_size(font, style.px * PANGO_SCALE);
  pango_layout_set_font_description(layout.get(), font);
  if (style.letterSpacing != 0) {
    g_autoptr(PangoAttrList) attrs = pango_attr_list_new();
    pango_attr_list_insert(attrs,
                           pango_attr_letter_spacing_new(int(style.letterSpacing * PANGO_SCALE)));
    pango_layout_set_attributes(layout.get(), attrs);
  }
  pango_layout_set_text(layout.get(), text.c_str(), -1);
  return layout;
}

// Width of the text's ink.
double TextWidth(cairo_t* cr, const std::string& text, const TextStyle& style) {
  Layout layout = MakeLayout(cr, text, style);
  PangoRectangle ink;
  pango_layout_get_pixel_extents(layout.get(), &ink, nullptr);
  return ink.width;
}

// How a text is filled: a flat colour or a vertical gradient over its ink, with an optional
// dark shadow one pixel below and an optional soft glow.
struct TextPaint {
  Rgb top;
  Rgb bottom;
  double shadow = 0.8;
  Rgb glow = kAmethyst;
  double glowAlpha = 0;
  double outline = 0;  // dark outline width
};

// Draws one line of text with its ink's left edge at x and its ink centred on cy.
void DrawTextAt(cairo_t* cr, const std::string& text, const TextStyle& style, double x,
                double cy, const TextPaint& paint) {
  Layout layout = MakeLayout(cr, text, style);
  PangoRectangle ink;
  pango_layout_get_pixel_extents(layout.get(), &ink, nullptr);
  const double ox = x - ink.x;
  const double oy = std::round(cy - ink.height / 2.0) - ink.y;

  cairo_save(cr);
  if (paint.glowAlpha > 0) {
    for (int i = 4; i >= 1; --i) {
      cairo_new_path(cr);
      cairo_move_to(cr, ox, oy);
      pango_cairo_layout_path(cr, layout.get());
      cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
      cairo_set_line_width(cr, i * 1.6);
      SetColor(cr, paint.glow, paint.glowAlpha / 4);
      cairo_stroke(cr);
    }
  }
  if (paint.outline > 0) {
    cairo_new_path(cr);
    cairo_move_to(cr, ox, oy);
    pango_cairo_layout_path(cr, layout.get());
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_width(cr, paint.outline);
    SetColor(cr, kNight, 0.9);
    cairo_stroke(cr);
  }
  if (paint.shadow > 0) {
    cairo_move_to(cr, ox, oy + 1);
    SetColor(cr, kNight, paint.shadow);
    pango_cairo_show_layout(cr, layout.get());
  }
  cairo_new_path(cr);
  cairo_move_to(cr, ox, oy);
  pango_cairo_layout_path(cr, layout.get());
  Pattern fill = Linear(0, oy + ink.y, 0, oy + ink.y + ink.height,
                        {{0, paint.top, 1}, {1, paint.bottom, 1}});
  cairo_set_source(cr, fill.get());
  cairo_fill(cr);
  cairo_restore(cr);
}

void DrawTextCentred(cairo_t* cr, const std::string& text, const TextStyle& style, double cx,
                     double cy, const TextPaint& paint) {
  DrawTextAt(cr, text, style, std::round(cx - TextWidth(cr, text, style) / 2), cy, paint);
}

// ---- icons --------------------------------------------------------------------------------
// Each icon is drawn in the square (x, y, s, s) in one colour.

using Icon = std::function<void(cairo_t*, double x, double y, double s, Rgb c)>;

// Official site: a keep with battlements and a gate.
void IconKeep(cairo_t* cr, double x, double y, double s, Rgb c) {
  auto P = [&](double u, double v) { return std::pair{x + u * s, y + v * s}; };
  cairo_save(cr);
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
  const double pts[][2] = {{0.12, 1.0},  {0.12, 0.12}, {0.30, 0.12}, {0.30, 0.26},
                           {0.41, 0.26}, {0.41, 0.05}, {0.59, 0.05}, {0.59, 0.26},
                           {0.70, 0.26}, {0.70, 0.12}, {0.88, 0.12}, {0.88, 1.0}};
  auto [sx, sy] = P(pts[0][0], pts[0][1]);
  cairo_move_to(cr, sx, sy);
  for (const auto& p : pts) {
    auto [px, py] = P(p[0], p[1]);
    cairo_line_to(cr, px, py);
  }
  cairo_close_path(cr);
  // The gate: an arch cut out of the wall.
  auto [gx, gy] = P(0.36, 1.0);
  cairo_move_to(cr, gx, gy);
  cairo_line_to(cr, gx, y + 0.68 * s);
  cairo_arc(cr, x + 0.5 * s, y + 0.68 * s, 0.14 * s, kPi, 2 * kPi);
  cairo_line_to(cr, x + 0.64 * s, y + s);
  cairo_close_path(cr);
  SetColor(cr, c);
  cairo_fill(cr);
  cairo_restore(cr);
}

// Top up: a cut gem.
void IconGem(cairo_t* cr, double x, double y, double s, Rgb c) {
  auto L = [&](double u, double v) { cairo_line_to(cr, x + u * s, y + v * s); };
  cairo_save(cr);
  cairo_move_to(cr, x + 0.24 * s, y + 0.1 * s);
  L(0.76, 0.1);
  L(1.0, 0.38);
  L(0.5, 1.0);
  L(0.0, 0.38);
  cairo_close_path(cr);
  SetColor(cr, c);
  cairo_fill(cr);
  // Facets in the plaque's dark colour.
  cairo_set_line_width(cr, std::max(0.8, s * 0.07));
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  SetColor(cr, kIndigo, 0.85);
  cairo_move_to(cr, x + 0.02 * s, y + 0.38 * s);
  L(0.98, 0.38);
  cairo_move_to(cr, x + 0.36 * s, y + 0.12 * s);
  L(0.3, 0.38);
  L(0.5, 0.95);
  L(0.7, 0.38);
  L(0.64, 0.12);
  cairo_stroke(cr);
  cairo_restore(cr);
}

// Customer service: a headset.
void IconHeadset(cairo_t* cr, double x, double y, double s, Rgb c) {
  cairo_save(cr);
  SetColor(cr, c);
  cairo_set_line_width(cr, s * 0.12);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_arc(cr, x + 0.5 * s, y + 0.52 * s, 0.38 * s, kPi, 2 * kPi);
  cairo_stroke(cr);
  RoundedRect(cr, x + 0.04 * s, y + 0.46 * s, 0.24 * s, 0.36 * s, 0.08 * s);
  RoundedRect(cr, x + 0.72 * s, y + 0.46 * s, 0.24 * s, 0.36 * s, 0.08 * s);
  cairo_fill(cr);
  cairo_set_line_width(cr, s * 0.09);
  cairo_move_to(cr, x + 0.84 * s, y + 0.8 * s);
  cairo_curve_to(cr, x + 0.84 * s, y + 0.96 * s, x + 0.7 * s, y + 0.97 * s, x + 0.56 * s,
                 y + 0.97 * s);
  cairo_stroke(cr);
  cairo_arc(cr, x + 0.52 * s, y + 0.97 * s, 0.08 * s, 0, 2 * kPi);
  cairo_fill(cr);
  cairo_restore(cr);
}

// Forum: two speech bubbles.
void IconBubbles(cairo_t* cr, double x, double y, double s, Rgb c) {
  cairo_save(cr);
  SetColor(cr, c);
  cairo_set_line_width(cr, s * 0.1);
  RoundedRect(cr, x + 0.36 * s, y + 0.05 * s, 0.6 * s, 0.44 * s, 0.14 * s);
  cairo_stroke(cr);
  RoundedRect(cr, x + 0.02 * s, y + 0.3 * s, 0.62 * s, 0.46 * s, 0.14 * s);
  cairo_fill(cr);
  cairo_move_to(cr, x + 0.14 * s, y + 0.7 * s);
  cairo_line_to(cr, x + 0.1 * s, y + 0.98 * s);
  cairo_line_to(cr, x + 0.36 * s, y + 0.72 * s);
  cairo_close_path(cr);
  cairo_fill(cr);
  // Lines of text in the front bubble.
  SetColor(cr, kIndigo, 0.9);
  cairo_set_line_width(cr, std::max(0.8, s * 0.07));
  cairo_move_to(cr, x + 0.14 * s, y + 0.46 * s);
  cairo_line_to(cr, x + 0.52 * s, y + 0.46 * s);
  cairo_move_to(cr, x + 0.14 * s, y + 0.6 * s);
  cairo_line_to(cr, x + 0.42 * s, y + 0.6 * s);
  cairo_stroke(cr);
  cairo_restore(cr);
}

// Refresh: a circular arrow turning clockwise, its head at the upper right.
void IconRefresh(cairo_t* cr, double x, double y, double s, Rgb c) {
  cairo_save(cr);
  SetColor(cr, c);
  const double cx = x + 0.5 * s, cy = y + 0.52 * s, r = 0.33 * s;
  const double from = kPi * 0.05, to = kPi * 1.62;
  cairo_set_line_width(cr, s * 0.15);
  cairo_arc(cr, cx, cy, r, from, to);
  cairo_stroke(cr);
  // Head: a triangle on the circle at the arc's end, pointing along the turn.
  const double end = to + 0.12;
  const double ex = cx + r * std::cos(end), ey = cy + r * std::sin(end);
  const double tx = -std::sin(end), ty = std::cos(end);  // direction of travel
  const double nx = std::cos(end), ny = std::sin(end);   // outwards
  const double half = 0.24 * s, len = 0.3 * s;
  cairo_move_to(cr, ex + nx * half, ey + ny * half);
  cairo_line_to(cr, ex + tx * len, ey + ty * len);
  cairo_line_to(cr, ex - nx * half, ey - ny * half);
  cairo_close_path(cr);
  cairo_fill(cr);
  cairo_restore(cr);
}

// Clear cache: a broom with a spark.
void IconBroom(cairo_t* cr, double x, double y, double s, Rgb c) {
  cairo_save(cr);
  SetColor(cr, c);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_width(cr, s * 0.12);
  cairo_move_to(cr, x + 0.95 * s, y + 0.05 * s);
  cairo_line_to(cr, x + 0.52 * s, y + 0.5 * s);
  cairo_stroke(cr);
  cairo_move_to(cr, x + 0.38 * s, y + 0.42 * s);
  cairo_line_to(cr, x + 0.62 * s, y + 0.64 * s);
  cairo_line_to(cr, x + 0.42 * s, y + 0.98 * s);
  cairo_line_to(cr, x + 0.02 * s, y + 0.82 * s);
  cairo_close_path(cr);
  cairo_fill(cr);
  SetColor(cr, kIndigo, 0.85);
  cairo_set_line_width(cr, std::max(0.7, s * 0.06));
  cairo_move_to(cr, x + 0.36 * s, y + 0.6 * s);
  cairo_line_to(cr, x + 0.18 * s, y + 0.86 * s);
  cairo_move_to(cr, x + 0.48 * s, y + 0.66 * s);
  cairo_line_to(cr, x + 0.32 * s, y + 0.92 * s);
  cairo_stroke(cr);
  SetColor(cr, c);
  Sparkle(cr, x + 0.16 * s, y + 0.2 * s, 0.18 * s, 0.03 * s);
  cairo_fill(cr);
  cairo_restore(cr);
}

// ---- buttons ------------------------------------------------------------------------------

enum class State { kNormal, kHover, kPressed };
constexpr State kStates[] = {State::kNormal, State::kHover, State::kPressed};

// The look of a plaque in each state.
struct PlaqueLook {
  Rgb fillTop, fillBottom;
  Rgb rimTop, rimBottom;
  Rgb label;
  Rgb icon;
  double sheen;   // white highlight along the top edge
  double glow;    // gold glow around the plaque
  double sunken;  // dark inner shadow along the top edge
  double shift;   // content offset downwards
};

PlaqueLook LookOf(State st) {
  switch (st) {
    case State::kHover:
      return {Hex(0x54409e), Hex(0x261c5c), kGoldLight, kGold, Hex(0xfff6da), kGoldLight,
              0.28, 0.55, 0, 0};
    case State::kPressed:
      return {Hex(0x0c0a22), Hex(0x231a4f), kGoldDark, kGold, Hex(0xd8c79c), kGold,
              0, 0, 0.7, 1};
    case State::kNormal:
      break;
  }
  return {Hex(0x2b2360), Hex(0x120f33), kGold, kGoldDark, kParchment, kGold, 0.14, 0, 0, 0};
}

// A plaque filling (x, y, w, h) with cut corners, a gold rim and the state's light.
void DrawPlaque(cairo_t* cr, double x, double y, double w, double h, double cut, State st) {
  const PlaqueLook look = LookOf(st);
  cairo_save(cr);
  if (look.glow > 0) {
    for (int i = 3; i >= 1; --i) {
      CutRect(cr, x, y, w, h, cut);
      cairo_set_line_width(cr, i * 1.2);
      SetColor(cr, kGoldLight, look.glow / 3);
      cairo_stroke(cr);
    }
  }
  CutRect(cr, x, y, w, h, cut);
  Pattern body = Linear(0, y, 0, y + h, {{0, look.fillTop, 1}, {1, look.fillBottom, 1}});
  cairo_set_source(cr, body.get());
  cairo_fill_preserve(cr);
  cairo_clip(cr);
  if (st == State::kHover) {
    Pattern shine = Radial(x + w / 2, y + h, 0, w * 0.6,
                           {{0, kAmethyst, 0.55}, {1, kAmethyst, 0}});
    cairo_set_source(cr, shine.get());
    cairo_paint(cr);
  }
  if (look.sheen > 0) {
    Pattern sheen = Linear(0, y, 0, y + h * 0.5, {{0, Hex(0xffffff), look.sheen},
                                                  {1, Hex(0xffffff), 0}});
    cairo_set_source(cr, sheen.get());
    cairo_rectangle(cr, x, y, w, h * 0.5);
    cairo_fill(cr);
  }
  if (look.sunken > 0) {
    Pattern shade = Linear(0, y, 0, y + h * 0.45, {{0, Hex(0x000000), look.sunken},
                                                   {1, Hex(0x000000), 0}});
    cairo_set_source(cr, shade.get());
    cairo_paint(cr);
  }
  cairo_reset_clip(cr);
  CutRect(cr, x + 0.5, y + 0.5, w - 1, h - 1, cut - 0.2);
  Pattern rim = Linear(0, y, 0, y + h, {{0, look.rimTop, 1}, {1, look.rimBottom, 1}});
  cairo_set_source(cr, rim.get());
  cairo_set_line_width(cr, 1.1);
  cairo_stroke(cr);
  cairo_restore(cr);
}

// A portal button: plaque, icon and label side by side, centred.
Canvas PortalButton(int scale, int w, int h, State st, const std::string& label,
                    const Icon& icon, const TextStyle& style, double iconSize, double margin) {
  Canvas c = NewCanvas(w, h, true, scale);
  cairo_t* cr = c.cr.get();
  const PlaqueLook look = LookOf(st);
  DrawPlaque(cr, margin, margin, w - 2 * margin, h - 2 * margin, std::min(5.0, h / 4.0), st);
  const double gap = std::round(iconSize * 0.35);
  const double textW = TextWidth(cr, label, style);
  const double total = iconSize + gap + textW;
  const double x0 = std::round((w - total) / 2);
  const double cy = h / 2.0 + look.shift;
  icon(cr, x0, std::round(cy - iconSize / 2), iconSize, look.icon);
  TextPaint paint{look.label, Mix(look.label, kGold, 0.35), 0.9};
  if (st == State::kHover) {
    paint.glow = kGoldLight;
    paint.glowAlpha = 0.25;
  }
  DrawTextAt(cr, label, style, x0 + iconSize + gap, cy, paint);
  return c;
}

// The five small window controls of the game window's title band.
enum class Glyph { kClose, kMinimise, kMaximise, kRestore, kCollapse };

void DrawGlyph(cairo_t* cr, Glyph g, double ox, double oy, Rgb c) {
  cairo_save(cr);
  cairo_translate(cr, ox, oy);
  SetColor(cr, c);
  cairo_set_line_width(cr, 1.6);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
  switch (g) {
    case Glyph::kClose:
      cairo_set_line_width(cr, 1.9);
      cairo_move_to(cr, 8, 6);
      cairo_line_to(cr, 16, 14);
      cairo_move_to(cr, 16, 6);
      cairo_line_to(cr, 8, 14);
      cairo_stroke(cr);
      break;
    case Glyph::kMinimise:
      cairo_set_line_width(cr, 2);
      cairo_move_to(cr, 7.5, 13);
      cairo_line_to(cr, 16.5, 13);
      cairo_stroke(cr);
      break;
    case Glyph::kMaximise:
      cairo_set_line_width(cr, 1.2);
      cairo_rectangle(cr, 7.5, 5.5, 9, 9);
      cairo_stroke(cr);
      cairo_rectangle(cr, 7.5, 5.5, 9, 2);
      cairo_fill(cr);
      break;
    case Glyph::kRestore:
      cairo_set_line_width(cr, 1.2);
      cairo_move_to(cr, 9.5, 6.5);
      cairo_line_to(cr, 9.5, 4.5);
      cairo_line_to(cr, 17.5, 4.5);
      cairo_line_to(cr, 17.5, 11.5);
      cairo_line_to(cr, 15.5, 11.5);
      cairo_stroke(cr);
      cairo_rectangle(cr, 6.5, 7.5, 8, 8);
      cairo_stroke(cr);
      cairo_rectangle(cr, 6.5, 7.5, 8, 2);
      cairo_fill(cr);
      break;
    case Glyph::kCollapse:
      // An arrow going down into a tray: put the window away.
      cairo_move_to(cr, 12, 3.5);
      cairo_line_to(cr, 12, 10);
      cairo_stroke(cr);
      cairo_move_to(cr, 8.5, 7.5);
      cairo_line_to(cr, 12, 11.5);
      cairo_line_to(cr, 15.5, 7.5);
      cairo_close_path(cr);
      cairo_fill(cr);
      cairo_set_line_width(cr, 1.4);
      cairo_move_to(cr, 6.5, 11);
      cairo_line_to(cr, 6.5, 15.5);
      cairo_line_to(cr, 17.5, 15.5);
      cairo_line_to(cr, 17.5, 11);
      cairo_stroke(cr);
      break;
  }
  cairo_restore(cr);
}

Canvas WindowControl(int scale, Glyph g, State st) {
  Canvas c = NewCanvas(24, 20, true, scale);
  cairo_t* cr = c.cr.get();
  const PlaqueLook look = LookOf(st);
  const bool danger = g == Glyph::kClose && st != State::kNormal;
  cairo_save(cr);
  RoundedRect(cr, 1, 1, 22, 18, 3);
  Pattern body =
      danger ? Linear(0, 1, 0, 19,
                      st == State::kHover ? std::initializer_list<Stop>{{0, Hex(0xd8485a), 1},
                                                                        {1, kEmber, 1}}
                                          : std::initializer_list<Stop>{{0, Hex(0x5a0f1c), 1},
                                                                        {1, Hex(0x8a1a2c), 1}})
             : Linear(0, 1, 0, 19, {{0, look.fillTop, 1}, {1, look.fillBottom, 1}});
  cairo_set_source(cr, body.get());
  cairo_fill_preserve(cr);
  cairo_clip(cr);
  if (look.sheen > 0) {
    Pattern sheen = Linear(0, 1, 0, 10, {{0, Hex(0xffffff), look.sheen}, {1, Hex(0xffffff), 0}});
    cairo_set_source(cr, sheen.get());
    cairo_paint(cr);
  }
  if (look.sunken > 0) {
    Pattern shade = Linear(0, 1, 0, 9, {{0, Hex(0x000000), look.sunken}, {1, Hex(0x000000), 0}});
    cairo_set_source(cr, shade.get());
    cairo_paint(cr);
  }
  cairo_reset_clip(cr);
  RoundedRect(cr, 1.5, 1.5, 21, 17, 2.6);
  Pattern rim = Linear(0, 1, 0, 19, {{0, look.rimTop, 1}, {1, look.rimBottom, 1}});
  cairo_set_source(cr, rim.get());
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
  cairo_restore(cr);
  const Rgb glyph = danger ? Hex(0xfff1e0) : (st == State::kHover ? kGoldLight : kParchment);
  DrawGlyph(cr, g, 0, look.shift, glyph);
  return c;
}

// The round gem buttons of the login window ("min" and "close"). The gem sits at (cx, cy)
// inside the picture, so that the two overlapping button rectangles show two separate gems on
// one line.
Canvas GemButton(int scale, int w, int h, double cx, double cy, double r, bool close,
                 State st) {
  Canvas c = NewCanvas(w, h, true, scale);
  cairo_t* cr = c.cr.get();
  const PlaqueLook look = LookOf(st);
  cairo_save(cr);
  if (st == State::kHover) {
    Pattern halo = Radial(cx, cy, r, r + 5, {{0, close ? Hex(0xff6a5a) : kGoldLight, 0.55},
                                             {1, kGoldLight, 0}});
    cairo_set_source(cr, halo.get());
    cairo_arc(cr, cx, cy, r + 5, 0, 2 * kPi);
    cairo_fill(cr);
  }
  // Gold ring.
  cairo_arc(cr, cx, cy, r, 0, 2 * kPi);
  Pattern ring = Linear(cx, cy - r, cx, cy + r, {{0, look.rimTop, 1}, {0.5, kGold, 1},
                                                 {1, look.rimBottom, 1}});
  cairo_set_source(cr, ring.get());
  cairo_fill(cr);
  // Stone.
  const double ri = r - 2.2;
  Rgb top = close ? Hex(0x8a1f30) : look.fillTop;
  Rgb bottom = close ? Hex(0x3a0812) : look.fillBottom;
  if (close && st == State::kHover) top = Hex(0xd8485a), bottom = Hex(0x7a1222);
  if (close && st == State::kPressed) top = Hex(0x2a040a), bottom = Hex(0x6a1020);
  cairo_arc(cr, cx, cy, ri, 0, 2 * kPi);
  Pattern stone = Radial(cx, cy - ri * 0.4, 0, ri * 1.4, {{0, top, 1}, {1, bottom, 1}});
  cairo_set_source(cr, stone.get());
  cairo_fill(cr);
  if (look.sheen > 0) {
    cairo_save(cr);
    cairo_scale(cr, 1, 0.6);
    cairo_arc(cr, cx, (cy - ri * 0.45) / 0.6, ri * 0.7, 0, 2 * kPi);
    cairo_restore(cr);
    Pattern sheen = Linear(0, cy - ri, 0, cy, {{0, Hex(0xffffff), look.sheen * 1.5},
                                               {1, Hex(0xffffff), 0}});
    cairo_set_source(cr, sheen.get());
    cairo_fill(cr);
  }
  if (look.sunken > 0) {
    cairo_arc(cr, cx, cy, ri, 0, 2 * kPi);
    Pattern shade = Linear(0, cy - ri, 0, cy, {{0, Hex(0x000000), look.sunken},
                                               {1, Hex(0x000000), 0}});
    cairo_set_source(cr, shade.get());
    cairo_fill(cr);
  }
  // Glyph.
  const Rgb ink = st == State::kHover ? Hex(0xfff6da) : kParchment;
  SetColor(cr, ink);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  const double gy = cy + look.shift;
  const double k = ri * 0.42;
  if (close) {
    cairo_set_line_width(cr, 2.2);
    cairo_move_to(cr, cx - k, gy - k);
    cairo_line_to(cr, cx + k, gy + k);
    cairo_move_to(cr, cx + k, gy - k);
    cairo_line_to(cr, cx - k, gy + k);
  } else {
    cairo_set_line_width(cr, 2.4);
    cairo_move_to(cr, cx - k * 1.15, gy + 1);
    cairo_line_to(cr, cx + k * 1.15, gy + 1);
  }
  cairo_stroke(cr);
  cairo_restore(cr);
  return c;
}

// ---- the emblem (icon and title band) -----------------------------------------------------

// The game's emblem in the square (x, y, s, s): a gold-ringed disc holding a violet crystal.
// Small sizes drop the fine detail.
void DrawEmblem(cairo_t* cr, double x, double y, double s) {
  const double cx = x + s / 2, cy = y + s / 2;
  const bool fine = s >= 40;
  const double r = s * 0.47;
  cairo_save(cr);
  // Ring.
  cairo_arc(cr, cx, cy, r, 0, 2 * kPi);
  Pattern ring = Linear(x, y, x + s, y + s, {{0, kGoldLight, 1}, {0.5, kGold, 1},
                                             {1, kGoldDark, 1}});
  cairo_set_source(cr, ring.get());
  cairo_fill(cr);
  // Field.
  const double rf = r * (fine ? 0.86 : 0.8);
  cairo_arc(cr, cx, cy, rf, 0, 2 * kPi);
  Pattern field = Radial(cx, cy - rf * 0.3, 0, rf * 1.2, {{0, Hex(0x2c2370), 1},
                                                          {1, kNight, 1}});
  cairo_set_source(cr, field.get());
  cairo_fill(cr);
  if (fine) {
    // Inner gold line and eight studs.
    cairo_arc(cr, cx, cy, rf - s * 0.025, 0, 2 * kPi);
    SetColor(cr, kGold, 0.7);
    cairo_set_line_width(cr, std::max(1.0, s * 0.012));
    cairo_stroke(cr);
    for (int i = 0; i < 8; ++i) {
      const double a = i * kPi / 4;
      cairo_arc(cr, cx + std::cos(a) * (r + rf) / 2, cy + std::sin(a) * (r + rf) / 2,
                s * 0.018, 0, 2 * kPi);
      SetColor(cr, kNight, 0.8);
      cairo_fill(cr);
    }
    // Glow behind the crystal.
    Pattern glow = Radial(cx, cy, 0, rf, {{0, kAmethyst, 0.6}, {1, kAmethyst, 0}});
    cairo_set_source(cr, glow.get());
    cairo_arc(cr, cx, cy, rf, 0, 2 * kPi);
    cairo_fill(cr);
  }
  // Crystal: a tall six-sided shard, lit on its left facet.
  const double h = rf * 1.55, w = rf * 0.78;
  const double top = cy - h / 2, bot = cy + h / 2;
  auto shard = [&](double ax, double bx) {
    cairo_move_to(cr, cx, top);
    cairo_line_to(cr, cx + ax, top + h * 0.28);
    cairo_line_to(cr, cx + ax, top + h * 0.72);
    cairo_line_to(cr, cx, bot);
    cairo_line_to(cr, cx + bx, top + h * 0.72);
    cairo_line_to(cr, cx + bx, top + h * 0.28);
    cairo_close_path(cr);
  };
  shard(-w / 2, w / 2);
  Pattern body = Linear(cx - w / 2, top, cx + w / 2, bot, {{0, Hex(0xd9ccff), 1},
                                                           {0.45, kAmethyst, 1},
                                                           {1, Hex(0x2a1a66), 1}});
  cairo_set_source(cr, body.get());
  cairo_fill(cr);
  if (s >= 24) {
    // Facet: the right half darker, a bright edge down the middle.
    shard(0, w / 2);
    SetColor(cr, kNight, 0.35);
    cairo_fill(cr);
    cairo_move_to(cr, cx, top);
    cairo_line_to(cr, cx, bot);
    SetColor(cr, kArcane, 0.8);
    cairo_set_line_width(cr, std::max(0.8, s * 0.015));
    cairo_stroke(cr);
  }
  if (fine) {
    SetColor(cr, Hex(0xffffff), 0.9);
    Sparkle(cr, cx - w * 0.22, top + h * 0.2, s * 0.07, s * 0.01);
    cairo_fill(cr);
  }
  cairo_restore(cr);
}

// ---- picture 347: the game window's title band --------------------------------------------

Canvas TitleBand(int scale) {
  // Nine-grid margins 120, 1, 10, 1: the left 120 columns keep their look, the middle is
  // stretched across the window, so every middle column is the same.
  Canvas c = NewCanvas(1250, 32, false, scale);
  cairo_t* cr = c.cr.get();
  Pattern band = Linear(0, 0, 0, 32, {{0, Hex(0x1c1846), 1}, {0.5, Hex(0x120f30), 1},
                                      {1, Hex(0x0a0a1e), 1}});
  cairo_set_source(cr, band.get());
  cairo_paint(cr);
  // Top highlight row and gold bottom row.
  cairo_rectangle(cr, 0, 0, 1250, 1);
  SetColor(cr, Hex(0x4a3c8a));
  cairo_fill(cr);
  cairo_rectangle(cr, 0, 31, 1250, 1);
  SetColor(cr, kGold);
  cairo_fill(cr);
  cairo_rectangle(cr, 0, 30, 1250, 1);
  SetColor(cr, kGoldDark, 0.6);
  cairo_fill(cr);
  // The left end: a violet light behind the emblem and the name.
  cairo_save(cr);
  cairo_rectangle(cr, 0, 1, 118, 29);
  cairo_clip(cr);
  Pattern light = Radial(20, 16, 0, 90, {{0, kAmethyst, 0.35}, {1, kAmethyst, 0}});
  cairo_set_source(cr, light.get());
  cairo_paint(cr);
  cairo_restore(cr);
  DrawEmblem(cr, 6, 4, 24);
  TextStyle name{kSerif, PANGO_WEIGHT_BOLD, 14, 0.6};
  DrawTextAt(cr, "Ardentia", name, 35, 15.5, {kGoldLight, kGold, 0.9});
  // A gold tick closes the left end.
  cairo_move_to(cr, 115.5, 8);
  cairo_line_to(cr, 115.5, 24);
  SetColor(cr, kGoldDark);
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
  return c;
}

// ---- picture 348: the login window's background --------------------------------------------

// The login window is 1280 x 780; its background picture is 1288 x 780 and is drawn squeezed
// into the window, so the drawing is made in window coordinates under that squeeze.
constexpr int kBgWidth = 1288, kBgHeight = 780;
constexpr double kSqueeze = 1288.0 / 1280.0;
// The browser covers (435, 205)-(1115, 575) of the window, over the background. The frame is
// drawn opaque right up to it; the hole lies under the browser, one window pixel in from its
// edges, so that whichever picture pixels the window's squeeze reads for the frame, none of
// them is transparent: no desktop shows between the frame and the page.
constexpr double kBrowserLeft = 435, kBrowserTop = 205, kBrowserRight = 1115, kBrowserBottom = 575;
constexpr double kHoleInset = 1;

// The panel's outline, in window coordinates: a frame with notched corners, a crest on top
// carrying the name and a pendant below.
void PanelPath(cairo_t* cr, double grow) {
  const double l = 404 - grow, t = 138 - grow, r = 1146 + grow, b = 612 + grow;
  const double n = 16;  // corner notch radius
  cairo_new_sub_path(cr);
  cairo_move_to(cr, l + n, t);
  // Crest.
  cairo_line_to(cr, 598 - grow, t);
  cairo_curve_to(cr, 628 - grow, t, 626 - grow, 84 - grow, 662 - grow, 84 - grow);
  cairo_line_to(cr, 878 + grow, 84 - grow);
  cairo_curve_to(cr, 914 + grow, 84 - grow, 912 + grow, t, 942 + grow, t);
  cairo_line_to(cr, r - n, t);
  cairo_arc_negative(cr, r, t, n, kPi, kPi / 2);
  cairo_line_to(cr, r, b - n);
  cairo_arc_negative(cr, r, b, n, 3 * kPi / 2, kPi);
  // Pendant.
  cairo_line_to(cr, 846 + grow, b);
  cairo_curve_to(cr, 820 + grow, b, 800, 650 + grow, 775, 656 + grow);
  cairo_curve_to(cr, 750, 650 + grow, 730 - grow, b, 704 - grow, b);
  cairo_line_to(cr, l + n, b);
  cairo_arc_negative(cr, l, b, n, 0, -kPi / 2);
  cairo_line_to(cr, l, t + n);
  cairo_arc_negative(cr, l, t, n, kPi / 2, 0);
  cairo_close_path(cr);
}

// A shard of crystal from its base point, leaning by `lean`, `len` long and `w` wide.
void ShardPath(cairo_t* cr, double bx, double by, double lean, double len, double w) {
  const double dx = std::sin(lean), dy = -std::cos(lean);
  const double px = -dy, py = dx;  // perpendicular
  const double tx = bx + dx * len, ty = by + dy * len;
  cairo_move_to(cr, bx - px * w / 2, by - py * w / 2);
  cairo_line_to(cr, bx - px * w / 2 + dx * len * 0.78, by - py * w / 2 + dy * len * 0.78);
  cairo_line_to(cr, tx, ty);
  cairo_line_to(cr, bx + px * w / 2 + dx * len * 0.78, by + py * w / 2 + dy * len * 0.78);
  cairo_line_to(cr, bx + px * w / 2, by + py * w / 2);
  cairo_close_path(cr);
}

void DrawShard(cairo_t* cr, double bx, double by, double lean, double len, double w,
               double alpha) {
  const double dx = std::sin(lean), dy = -std::cos(lean);
  ShardPath(cr, bx, by, lean, len, w);
  Pattern body = Linear(bx - w, by, bx + w, by + dy * len,
                        {{0, Hex(0x2a1a66), alpha}, {0.5, kAmethyst, alpha},
                         {1, Hex(0xe4dcff), alpha}});
  cairo_set_source(cr, body.get());
  cairo_fill(cr);
  // Dark facet on one side, a bright ridge down the middle.
  const double px = -dy, py = dx;
  cairo_move_to(cr, bx, by);
  cairo_line_to(cr, bx + px * w / 2, by + py * w / 2);
  cairo_line_to(cr, bx + px * w / 2 + dx * len * 0.78, by + py * w / 2 + dy * len * 0.78);
  cairo_line_to(cr, bx + dx * len, by + dy * len);
  cairo_close_path(cr);
  SetColor(cr, kNight, 0.35 * alpha);
  cairo_fill(cr);
  cairo_move_to(cr, bx, by);
  cairo_line_to(cr, bx + dx * len, by + dy * len);
  SetColor(cr, kArcane, 0.7 * alpha);
  cairo_set_line_width(cr, 1.2);
  cairo_stroke(cr);
}

// A small deterministic generator for the scattered stars and sparks.
struct Lcg {
  uint32_t state;
  double Next() {
    state = state * 1664525u + 1013904223u;
    return (state >> 8) / double(1u << 24);
  }
};

Canvas LoginBackground(int scale) {
  Canvas c = NewCanvas(kBgWidth, kBgHeight, true, scale);
  cairo_t* cr = c.cr.get();
  cairo_scale(cr, kSqueeze, 1.0);

  // Behind the panel: a rune circle and the crystal spire on the left, fading into the desktop.
  {
    Pattern haze = Radial(360, 420, 20, 300, {{0, kAmethyst, 0.55}, {0.5, Hex(0x2a1a66), 0.3},
                                              {1, Hex(0x2a1a66), 0}});
    cairo_set_source(cr, haze.get());
    cairo_arc(cr, 360, 420, 300, 0, 2 * kPi);
    cairo_fill(cr);
    // Rune circle.
    cairo_set_line_width(cr, 2);
    SetColor(cr, kGold, 0.45);
    cairo_arc(cr, 360, 420, 200, 0, 2 * kPi);
    cairo_stroke(cr);
    cairo_set_line_width(cr, 1);
    SetColor(cr, kGold, 0.3);
    cairo_arc(cr, 360, 420, 186, 0, 2 * kPi);
    cairo_stroke(cr);
    for (int i = 0; i < 36; ++i) {
      const double a = i * kPi / 18;
      const double r0 = 188, r1 = i % 3 == 0 ? 198 : 193;
      cairo_move_to(cr, 360 + std::cos(a) * r0, 420 + std::sin(a) * r0);
      cairo_line_to(cr, 360 + std::cos(a) * r1, 420 + std::sin(a) * r1);
    }
    SetColor(cr, kGoldLight, 0.4);
    cairo_stroke(cr);
    // Crystal spire: tall shards fanning from the ground.
    DrawShard(cr, 330, 640, -0.32, 300, 46, 0.75);
    DrawShard(cr, 398, 650, 0.12, 470, 70, 0.95);
    DrawShard(cr, 300, 650, -0.6, 190, 36, 0.7);
    DrawShard(cr, 360, 650, -0.12, 380, 54, 0.9);
    DrawShard(cr, 440, 650, 0.38, 220, 40, 0.8);
  }

  // Outer glow of the panel: soft violet light that fades out around the frame.
  for (int i = 14; i >= 1; --i) {
    PanelPath(cr, i * 1.5);
    SetColor(cr, kAmethyst, 0.045);
    cairo_fill(cr);
  }

  // Panel body.
  PanelPath(cr, 0);
  Pattern body = Linear(0, 84, 0, 656, {{0, Hex(0x1a1848), 1}, {0.4, kNavy, 1},
                                        {1, Hex(0x0a0b20), 1}});
  cairo_set_source(cr, body.get());
  cairo_fill_preserve(cr);
  cairo_save(cr);
  cairo_clip(cr);
  // Stars in the panel's night.
  Lcg rng{20261215};
  for (int i = 0; i < 260; ++i) {
    const double x = 404 + rng.Next() * 742, y = 84 + rng.Next() * 572;
    const double a = 0.15 + rng.Next() * 0.4, r = 0.5 + rng.Next() * 0.9;
    cairo_arc(cr, x, y, r, 0, 2 * kPi);
    SetColor(cr, Mix(kArcane, kGoldLight, rng.Next()), a);
    cairo_fill(cr);
  }
  // Violet light rising behind the crest.
  Pattern crestLight = Radial(770, 110, 10, 260, {{0, kAmethyst, 0.45}, {1, kAmethyst, 0}});
  cairo_set_source(cr, crestLight.get());
  cairo_paint(cr);
  cairo_restore(cr);

  // Gold frame: the outline and an inner line.
  PanelPath(cr, 0);
  Pattern gold = Linear(0, 84, 0, 656, {{0, kGoldLight, 1}, {0.5, kGold, 1},
                                        {1, kGoldDark, 1}});
  cairo_set_source(cr, gold.get());
  cairo_set_line_width(cr, 3);
  cairo_stroke(cr);
  PanelPath(cr, -7);
  cairo_set_source(cr, gold.get());
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);

  // Header band under the crest, where the portal buttons and the window buttons sit.
  cairo_move_to(cr, 420, 158);
  cairo_line_to(cr, 1130, 158);
  SetColor(cr, kGold, 0.35);
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);

  // Name on the crest.
  TextStyle title{kSerif, PANGO_WEIGHT_BOLD, 34, 6};
  TextPaint titlePaint{Hex(0xfff1c4), kGold, 0, kAmethyst, 0.8, 3};
  DrawTextCentred(cr, "ARDENTIA", title, 770, 112, titlePaint);
  SetColor(cr, kGoldLight, 0.9);
  Sparkle(cr, 624, 112, 9, 1.6);
  Sparkle(cr, 916, 112, 9, 1.6);
  cairo_fill(cr);

  // Frame around the browser: dark bevel up to it and a gold line just outside.
  {
    const double l = kBrowserLeft, r = kBrowserRight;
    const double t = kBrowserTop, b = kBrowserBottom;
    cairo_rectangle(cr, l - 6, t - 6, r - l + 12, b - t + 12);
    SetColor(cr, kNight, 0.95);
    cairo_fill(cr);
    cairo_rectangle(cr, l - 4.5, t - 4.5, r - l + 9, b - t + 9);
    cairo_set_source(cr, gold.get());
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    // Corner studs.
    for (double x : {l - 4.5, r + 4.5})
      for (double y : {t - 4.5, b + 4.5}) {
        Sparkle(cr, x, y, 8, 1.4);
        SetColor(cr, kGoldLight);
        cairo_fill(cr);
      }
  }

  // Footer: a rune line under the browser.
  {
    cairo_move_to(cr, 470, 594);
    cairo_line_to(cr, 700, 594);
    cairo_move_to(cr, 850, 594);
    cairo_line_to(cr, 1080, 594);
    SetColor(cr, kGold, 0.5);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    DrawEmblem(cr, 757, 576, 36);
  }

  // Crystals in front of the frame's lower left corner.
  DrawShard(cr, 392, 640, -0.42, 90, 22, 0.95);
  DrawShard(cr, 410, 646, 0.05, 120, 26, 1.0);
  DrawShard(cr, 428, 648, 0.5, 70, 18, 0.9);

  // Sparks drifting up around the window.
  Lcg sparks{7};
  for (int i = 0; i < 70; ++i) {
    const double a = sparks.Next() * 2 * kPi;
    const double d = 0.55 + sparks.Next() * 0.45;
    const double x = 775 + std::cos(a) * 520 * d, y = 380 + std::sin(a) * 330 * d;
    const double r = 1 + sparks.Next() * 2.2;
    Pattern spark = Radial(x, y, 0, r * 2.5, {{0, kGoldLight, 0.9}, {1, kGoldLight, 0}});
    cairo_set_source(cr, spark.get());
    cairo_arc(cr, x, y, r * 2.5, 0, 2 * kPi);
    cairo_fill(cr);
  }

  // The hole for the browser: fully transparent, whole picture pixels only (those wholly
  // inside the inset area), so that its edge has no half-transparent pixels.
  cairo_identity_matrix(cr);
  const double density = scale;
  const double left = std::ceil((kBrowserLeft + kHoleInset) * kSqueeze * density) / density;
  const double right = std::floor((kBrowserRight - kHoleInset) * kSqueeze * density) / density;
  const double top = kBrowserTop + kHoleInset, bottom = kBrowserBottom - kHoleInset;
  cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
  cairo_rectangle(cr, left, top, right - left, bottom - top);
  cairo_fill(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
  return c;
}

// ---- writing ------------------------------------------------------------------------------

bool Write(const Canvas& c, const std::filesystem::path& path) {
  cairo_surface_flush(c.surface.get());
  cairo_status_t status = cairo_surface_write_to_png(c.surface.get(), path.c_str());
  if (status != CAIRO_STATUS_SUCCESS) {
    std::fprintf(stderr, "skin_art: cannot write %s: %s\n", path.c_str(),
                 cairo_status_to_string(status));
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <resource folder>\n", argv[0]);
    return 2;
  }
  const std::filesystem::path root = argv[1];
  const std::filesystem::path png = root / "png";
  const std::filesystem::path icon = root / "icon";
  std::error_code ec;
  std::filesystem::create_directories(png, ec);
  std::filesystem::create_directories(icon, ec);
  if (!std::filesystem::is_directory(png) || !std::filesystem::is_directory(icon)) {
    std::fprintf(stderr, "skin_art: cannot create %s and %s\n", png.c_str(), icon.c_str());
    return 1;
  }

  bool ok = true;
  // Every picture twice: as the skin names it, and at twice the pixels for scaled screens.
  for (int scale : {1, 2}) {
    const std::string suffix = scale == 1 ? ".png" : "@2x.png";
    auto put = [&](int id, const Canvas& c) {
      ok = Write(c, png / (std::to_string(id) + suffix)) && ok;
    };

    // Login window: "close" (311) and "min" (314); their rectangles overlap on screen, so
    // each gem sits where the other picture is empty, both centred on window row 179.
    for (int i = 0; i < 3; ++i)
      put(311 + i, GemButton(scale, 48, 41, 30, 14, 12.5, true, kStates[i]));
    for (int i = 0; i < 3; ++i)
      put(314 + i, GemButton(scale, 42, 35, 18, 24, 10.5, false, kStates[i]));

    // Game window controls.
    const std::pair<int, Glyph> controls[] = {{318, Glyph::kClose},
                                              {321, Glyph::kMinimise},
                                              {324, Glyph::kMaximise},
                                              {327, Glyph::kRestore},
                                              {330, Glyph::kCollapse}};
    for (const auto& [id, glyph] : controls)
      for (int i = 0; i < 3; ++i) put(id + i, WindowControl(scale, glyph, kStates[i]));

    // Portal buttons, both windows.
    const TextStyle portal{kSerif, PANGO_WEIGHT_BOLD, 14, 1};
    const std::tuple<int, const char*, Icon> portals[] = {{334, "论坛", IconBubbles},
                                                          {337, "官网", IconKeep},
                                                          {340, "客服", IconHeadset},
                                                          {343, "充值", IconGem}};
    for (const auto& [id, label, glyph] : portals)
      for (int i = 0; i < 3; ++i)
        put(id + i, PortalButton(scale, 84, 26, kStates[i], label, glyph, portal, 13, 1));

    put(347, TitleBand(scale));
    put(348, LoginBackground(scale));

    // "refresh" and "cache": the hover picture is two pixels larger on every side.
    const TextStyle small{kSans, PANGO_WEIGHT_BOLD, 11, 0};
    const TextStyle smallHover{kSans, PANGO_WEIGHT_BOLD, 12, 0};
    put(350, PortalButton(scale, 51, 16, State::kNormal, "刷新", IconRefresh, small, 10, 0));
    put(351, PortalButton(scale, 55, 20, State::kHover, "刷新", IconRefresh, smallHover, 12, 1));
    put(352, PortalButton(scale, 51, 16, State::kPressed, "刷新", IconRefresh, small, 10, 0));
    put(353, PortalButton(scale, 79, 15, State::kNormal, "清理缓存", IconBroom, small, 10, 0));
    put(354,
        PortalButton(scale, 83, 19, State::kHover, "清理缓存", IconBroom, smallHover, 12, 1));
    put(355, PortalButton(scale, 79, 15, State::kPressed, "清理缓存", IconBroom, small, 10, 0));
  }

  for (int size : {256, 128, 64, 48, 32, 16}) {
    Canvas c = NewCanvas(size, size, true);
    DrawEmblem(c.cr.get(), 0, 0, size);
    ok = Write(c, icon / ("128-" + std::to_string(size) + ".png")) && ok;
  }
  return ok ? 0 : 1;
}
