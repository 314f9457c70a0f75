/*
 * Draws and measures one line of skin text with Pango on a cairo context. SkinLayout turns a
 * SkinFont into a single-paragraph PangoLayout. It resolves the family against the installed
 * families, which are read once and compared case-folded. DrawSkinTextFormatted bounds that layout
 * by the rectangle's positive width and height and applies alignment and trimming. It then offsets
 * the line vertically by its measured height and clips to the bounded directions. MeasureSkinText
 * reads the same layout's logical width.
 */
#include "skin/skin_text.h"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <set>
#include <string>

#include "base/gobject_ref.h"

namespace ardentia {
namespace {

// g_utf8_casefold returns a new string, which is copied into the returned std::string before
// g_autofree releases it.
std::string Casefold(std::string_view s) {
  g_autofree gchar* f = g_utf8_casefold(s.data(), static_cast<gssize>(s.size()));
  return f;
}

// The installed families, read once: fonts are not installed while the client runs.
const std::set<std::string>& InstalledFamilies() {
  // A function-local static, filled on the first call from the default font map's families, each
  // stored case-folded.
  static const std::set<std::string> families = [] {
    std::set<std::string> set;
    // g_autofree releases only the array, not the family objects it points to.
    g_autofree PangoFontFamily** list = nullptr;
    int n = 0;
    pango_font_map_list_families(pango_cairo_font_map_get_default(), &list, &n);
    for (int i = 0; i < n; ++i) set.insert(Casefold(pango_font_family_get_name(list[i])));
    return set;
  }();
  return families;
}

// A Pango layout of one line of text in a skin font; empty when the font cannot be made.
class SkinLayout {
 public:
  SkinLayout(cairo_t* cr, std::string_view text, const SkinFont& font) {
    // A null context or a non-positive size leaves layout_ empty, which callers read as failure.
    if (cr == nullptr || font.size <= 0) return;
    g_autoptr(PangoFontDescription) desc = pango_font_description_new();
    const std::string family(ResolvedFontFamily(font.family));
    pango_font_description_set_family(desc, family.c_str());
    // The absolute size is in Pango units, so the pixel em size is multiplied by PANGO_SCALE.
    pango_font_description_set_absolute_size(desc, static_cast<double>(font.size) * PANGO_SCALE);
    if (font.style & kFontBold) pango_font_description_set_weight(desc, PANGO_WEIGHT_BOLD);
    if (font.style & kFontItalic) pango_font_description_set_style(desc, PANGO_STYLE_ITALIC);
    layout_ = GObjectRef<PangoLayout>::Take(pango_cairo_create_layout(cr));
    PangoLayout* layout = layout_.get();
    pango_layout_set_font_description(layout, desc);
    // A font description holds neither underline nor strike-out, so they are added as attributes
    // over the whole text.
    if (font.style & (kFontUnderline | kFontStrikeOut)) {
      g_autoptr(PangoAttrList) attrs = pango_attr_list_new();
      if (font.style & kFontUnderline)
        pango_attr_list_insert(attrs, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
      if (font.style & kFontStrikeOut)
        pango_attr_list_insert(attrs, pango_attr_strikethrough_new(TRUE));
      // The layout takes its own reference on the list, so the g_autoptr unref at the end of the
      // block leaves it in use.
      pango_layout_set_attributes(layout, attrs);
    }
    // One line: line breaks in the text are shown, not followed.
    pango_layout_set_single_paragraph_mode(layout, TRUE);
    pango_layout_set_text(layout, text.data(), static_cast<int>(text.size()));
  }

  PangoLayout* get() const { return layout_.get(); }

 private:
  GObjectRef<PangoLayout> layout_;
};

// kNear falls through to left alignment.
PangoAlignment ToPango(TextAlign a) {
  switch (a) {
    case TextAlign::kCentre: return PANGO_ALIGN_CENTER;
    case TextAlign::kFar: return PANGO_ALIGN_RIGHT;
    case TextAlign::kNear: break;
  }
  return PANGO_ALIGN_LEFT;
}

}  // namespace

bool IsFontFamilyInstalled(std::string_view family) {
  // An empty name never counts as installed, so ResolvedFontFamily falls back for it.
  if (family.empty()) return false;
  return InstalledFamilies().count(Casefold(family)) > 0;
}

std::string_view ResolvedFontFamily(std::string_view family) {
  // When installed, the result views the caller's own text and lives only as long as it does.
  return IsFontFamilyInstalled(family) ? family : std::string_view("sans-serif");
}

void DrawSkinText(cairo_t* cr, std::string_view text, SkinColour colour, const SkinFont& font,
                  const LayoutRect& rect) {
  DrawSkinTextFormatted(cr, text, colour, font, rect, SkinTextFormat{});
}

bool DrawSkinTextFormatted(cairo_t* cr, std::string_view text, SkinColour colour,
                           const SkinFont& font, const LayoutRect& rect,
                           const SkinTextFormat& format) {
  SkinLayout skin_layout(cr, text, font);
  PangoLayout* layout = skin_layout.get();
  if (layout == nullptr) return false;
  // A width or height of 0 or less leaves that direction unbounded: no layout width, no vertical
  // alignment and no clip on that side.
  const bool bounded_x = rect.width > 0;
  const bool bounded_y = rect.height > 0;
  if (bounded_x) {
    // Pango widths are in Pango units; the cast truncates anything below one unit.
    pango_layout_set_width(layout, static_cast<int>(rect.width * PANGO_SCALE));
    pango_layout_set_alignment(layout, ToPango(format.horizontal));
    if (format.trimming == TextTrimming::kEllipsis) {
      pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_END);
    } else {
      // Break at words and keep only the first line: the text is cut after the last word
      // that fits.
      pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
      // With word wrapping the first line ends after the last word that fits; when more lines
      // follow, the text is replaced by that line's bytes alone.
      PangoLayoutLine* first = pango_layout_get_line_readonly(layout, 0);
      if (first != nullptr && pango_layout_get_line_count(layout) > 1) {
        const std::string kept(text.substr(static_cast<size_t>(first->start_index),
                                           static_cast<size_t>(first->length)));
        pango_layout_set_text(layout, kept.c_str(), static_cast<int>(kept.size()));
      }
    }
  }
  PangoRectangle logical;
  pango_layout_get_extents(layout, nullptr, &logical);
  // The logical height of the whole layout, which after the trimming above is a single line.
  const double line_height = static_cast<double>(logical.height) / PANGO_SCALE;
  double y = rect.y;
  if (bounded_y) {
    // With rect height 30 and line height 18, the line starts 6 pixels below rect.y when centred
    // and 12 pixels below it when far.
    if (format.vertical == TextAlign::kCentre) y += (rect.height - line_height) / 2;
    if (format.vertical == TextAlign::kFar) y += rect.height - line_height;
  }
  cairo_save(cr);
  // An unbounded direction gets a two-million-pixel span centred on zero, so the clip constrains
  // only the bounded direction.
  if (bounded_x || bounded_y) {
    cairo_rectangle(cr, bounded_x ? rect.x : -1e6, bounded_y ? rect.y : -1e6,
                    bounded_x ? rect.width : 2e6, bounded_y ? rect.height : 2e6);
    cairo_clip(cr);
  }
  cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
  // Only the three colour bytes are read; the text is always drawn fully opaque.
  cairo_set_source_rgba(cr, ColourRed(colour) / 255.0, ColourGreen(colour) / 255.0,
                        ColourBlue(colour) / 255.0, 1.0);
  // Pango draws from the layout's top-left corner, so y is the top of the line, not a baseline.
  cairo_move_to(cr, rect.x, y);
  pango_cairo_show_layout(cr, layout);
  cairo_restore(cr);
  return true;
}

double MeasureSkinText(cairo_t* cr, std::string_view text, const SkinFont& font) {
  SkinLayout skin_layout(cr, text, font);
  // An empty layout means a null context or a non-positive font size.
  if (skin_layout.get() == nullptr) return 0;
  PangoRectangle logical;
  pango_layout_get_extents(skin_layout.get(), nullptr, &logical);
  return static_cast<double>(logical.width) / PANGO_SCALE;
}

}  // namespace ardentia
