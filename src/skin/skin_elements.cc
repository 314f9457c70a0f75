/*
 * Builds one window's element lists from a section of a SkinDocument and draws them. Load clears
 * the lists, then reads the pictures and rectangles, creates a button for each BTN spec bound to
 * the given document, host and next command id, and reads the labels. images_generation_ changes
 * on every change to the pictures or their visibility, so a caller can tell when a drawing cached
 * from them is stale. Lookups by name go through SkinNameEquals and return the first match.
 * Drawing walks each list in document order, so a later element paints over an earlier one.
 */
#include "skin/skin_elements.h"

#include "skin/skin_document.h"
#include "skin/skin_layout.h"
#include "skin/skin_text.h"

namespace ardentia {

SkinElements::SkinElements() = default;

SkinElements::~SkinElements() { Clear(); }

void SkinElements::Load(const SkinDocument& document, std::string_view section,
                        SkinButtonHost* host, SkinTooltip* tooltips, ButtonIdCounter& ids) {
  Clear();
  ++images_generation_;
  document.ReadImages(section, images);
  document.ReadRects(section, rects);
  std::vector<SkinButtonSpec> specs;
  document.ReadButtons(section, specs);
  for (const SkinButtonSpec& spec : specs) {
    auto button = std::make_unique<CSkinButton>();
    // Title font lookups use this document rather than the process-wide one.
    button->SetDocument(&document);
    // The result is not checked: without a host the button still gets its spec and pictures and
    // joins the list.
    button->CreateControl(host, ids.Next());
    button->InitFromSpec(section, spec, tooltips);
    buttons.push_back(std::move(button));
  }
  document.ReadTexts(section, texts);
}

void SkinElements::Clear() {
  ++images_generation_;
  buttons.clear();
  images.clear();
  rects.clear();
  texts.clear();
}

bool SkinElements::SetImageVisible(std::string_view name, bool visible) {
  bool found = false;
  for (SkinImage& image : images) {
    if (SkinNameEquals(image.name, name)) {
      image.visible = visible;
      found = true;
    }
  }
  // Bumped on any match, even when the flag already had this value; no match leaves the generation
  // unchanged.
  if (found) ++images_generation_;
  return found;
}

bool SkinElements::FindRect(std::string_view name, SkinRect& out) const {
  for (const SkinRect& r : rects) {
    if (SkinNameEquals(r.name, name)) {
      out = r;
      return true;
    }
  }
  return false;
}

CSkinButton* SkinElements::FindButton(std::string_view name) const {
  for (const auto& b : buttons) {
    if (SkinNameEquals(b->spec().name, name)) return b.get();
  }
  return nullptr;
}

CSkinButton* SkinElements::FindButtonById(int id) const {
  for (const auto& b : buttons) {
    if (b->id() == id) return b.get();
  }
  return nullptr;
}

void SkinElements::RelayoutButtons(PixelSize client) {
  // Every button gets the same rectangle, from the origin to the client size: 800 × 600 gives (0,
  // 0, 800, 600).
  for (const auto& b : buttons) b->Relayout({0, 0, client.width, client.height});
}

void SkinElements::DrawImagesFixed(cairo_t* cr, PixelSize client) const {
  for (const SkinImage& image : images) {
    if (!image.visible || image.picture.IsNull()) continue;
    const CImageEx& p = image.picture;
    const PixelRect d = FixedPlacement(image.left, image.top, image.align, image.bounds,
                                       {p.GetWidth(), p.GetHeight()}, client);
    // The element's own picture, decoded once with the document, drawn whole and
    // stretched: the same pixels as a fresh copy without margins.
    p.Draw(cr, d.left, d.top, d.Width(), d.Height(), 0, 0, p.GetWidth(), p.GetHeight());
  }
}

void SkinElements::DrawImagesStretched(cairo_t* cr, PixelSize client) const {
  for (const SkinImage& image : images) {
    if (!image.visible) continue;
    const CImageEx& p = image.picture;
    const PixelRect d = StretchPlacement(image.left, image.top, image.align, image.strech,
                                         image.bounds, {p.GetWidth(), p.GetHeight()}, client);
    p.DrawToRect(cr, d);
  }
}

void SkinElements::DrawButtons(cairo_t* cr) const {
  for (const auto& b : buttons) {
    if (b->IsWindowVisible()) b->DrawInto(cr);
  }
}

void SkinElements::DrawLabels(cairo_t* cr, PixelSize client, const SkinDocument& document,
                              const SkinTextDrawer& draw) const {
  for (const SkinText& text : texts) {
    // Labels without a title or font are skipped before the font lookup, and so is one whose font
    // the document does not know.
    if (text.title.empty() || text.font.empty()) continue;
    const int w = text.rect.Width(), h = text.rect.Height();
    // Only the position is anchored by the label's alignment within the client; its width and
    // height stay as in the document.
    const PixelPoint at = AnchorPoint(text.rect.left, text.rect.top, text.align, client, {w, h});
    SkinFont font;
    font.name = text.font;
    if (!document.FindFont(font)) continue;
    const LayoutRect rect{static_cast<double>(at.x), static_cast<double>(at.y),
                          static_cast<double>(w), static_cast<double>(h)};
    // An empty drawer falls back to DrawSkinText.
    if (draw) {
      draw(cr, text.title, text.color, font, rect);
    } else {
      DrawSkinText(cr, text.title, text.color, font, rect);
    }
  }
}

}  // namespace ardentia
