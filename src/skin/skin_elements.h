// SkinElements: the element lists of one skinned window — its pictures, placeholder
// rectangles, labels and buttons, in document order — with the lookups by name and the
// placement procedures the windows run on every paint and size change.
#ifndef ARDENTIA_SKIN_SKIN_ELEMENTS_H
#define ARDENTIA_SKIN_SKIN_ELEMENTS_H

#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "skin/skin_button.h"
#include "skin/skin_records.h"

typedef struct _cairo cairo_t;

namespace ardentia {

class SkinDocument;
class SkinTooltip;

// Draws one label; the windows pass their DrawSkinText.
using SkinTextDrawer = std::function<void(cairo_t*, std::string_view text, SkinColour,
                                          const SkinFont&, const LayoutRect&)>;

class SkinElements {
 public:
  SkinElements();
  ~SkinElements();
  SkinElements(const SkinElements&) = delete;
  SkinElements& operator=(const SkinElements&) = delete;

  // Reads the section's pictures and rectangles, creates one button per BTN (each taking
  // the next id of `ids`, created in `host` and registering its tip with `tooltips`), then
  // reads the labels.
  void Load(const SkinDocument& document, std::string_view section, SkinButtonHost* host,
            SkinTooltip* tooltips, ButtonIdCounter& ids);
  // Releases the pictures and destroys the buttons.
  void Clear();

  // Sets `visible` of every picture with this name; false when none matched.
  bool SetImageVisible(std::string_view name, bool visible);
  // A copy of the first rectangle with this name; false when none.
  bool FindRect(std::string_view name, SkinRect& out) const;
  // The first button, in creation order, with this name; null when none.
  CSkinButton* FindButton(std::string_view name) const;
  // The first button with this command id; null when none.
  CSkinButton* FindButtonById(int id) const;

  // Re-anchors every button, in list order, in a client area of `client` size.
  void RelayoutButtons(PixelSize client);

  // The pictures of a window that does not stretch them: each visible one at its anchor
  // point, stretched over its bounds (never nine-grid).
  void DrawImagesFixed(cairo_t* cr, PixelSize client) const;
  // The pictures of a window that stretches them by their StretchMode, nine-grid where
  // they have margins and the size differs.
  void DrawImagesStretched(cairo_t* cr, PixelSize client) const;
  // Every visible button, in list order.
  void DrawButtons(cairo_t* cr) const;
  // Changes with every change of the pictures or of their visibility (Load, Clear,
  // SetImageVisible), so that what was drawn from them can be kept until then.
  unsigned images_generation() const { return images_generation_; }
  // Every label with a title and a font that the document knows.
  void DrawLabels(cairo_t* cr, PixelSize client, const SkinDocument& document,
                  const SkinTextDrawer& draw) const;

  std::vector<SkinImage> images;
  std::vector<SkinRect> rects;
  std::vector<SkinText> texts;
  std::vector<std::unique_ptr<CSkinButton>> buttons;

 private:
  unsigned images_generation_ = 0;
};

}  // namespace ardentia

#endif
