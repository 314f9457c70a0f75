// SkinWindowBase: what both skinned window bases share over the toolkit shell. One
// window section of the skin document gives the window its size, centred place, pictures,
// rectangles, buttons and labels; the window keeps its current size, relays its buttons
// out on every size change, and turns a button's click into OnSkinButton with a copy of
// its record. CSkinWnd and CSkinWnd2 add what differs: the kind of surface, their own
// button id counter, which skin they read, the window text, and how they paint.
#ifndef ARDENTIA_WINDOWS_SKIN_WINDOW_BASE_H
#define ARDENTIA_WINDOWS_SKIN_WINDOW_BASE_H

#include <string>
#include <string_view>

#include "skin/skin_elements.h"
#include "skin/skin_records.h"
#include "skin/skin_tooltip.h"
#include "windows/skin_window_shell.h"

namespace ardentia {

class SkinDocument;

class SkinWindowBase : public SkinWindowShell {
 public:
  ~SkinWindowBase() override;

  // The skinned-window operations, in their slot order.

  // Creates the window, hidden: icon 128, the skin (LoadSkin), buttons. True when the
  // window exists; the buttons exist then too. `owner` may be null (the desktop).
  virtual bool Create(GtkWindow* owner = nullptr, std::uint32_t ex_style = kSkinWindowExStyle,
                      std::uint32_t style = kSkinWindowStyle);
  // Shows the window (restoring it when it was minimised), raises and activates it; or
  // hides it.
  virtual void ShowSkinWindow(bool show);
  // Reads the section: size, window text, centred place, pictures, rectangles, buttons
  // (ids from the base's counter), labels. Runs once, from Create; nothing when there is
  // no skin to read.
  virtual void LoadSkin();
  // A click of one of the window's buttons, with a copy of its record; the window
  // decides by `name`.
  virtual void OnSkinButton(SkinButtonSpec spec) = 0;
  // The one-line skin text primitive, used for the labels.
  virtual void DrawSkinText(cairo_t* cr, std::string_view text, SkinColour colour,
                            const SkinFont& font, const LayoutRect& rect);
  virtual void RequestClose() = 0;

  // Lookups over the window's elements, by name ignoring case.
  CSkinButton* FindButton(std::string_view name) const { return elements_.FindButton(name); }
  bool SetImageVisible(std::string_view name, bool visible) {
    return elements_.SetImageVisible(name, visible);
  }
  bool FindRect(std::string_view name, SkinRect& out) const {
    return elements_.FindRect(name, out);
  }

  const std::string& section_name() const { return section_; }
  const SkinWindowSpec& spec() const { return spec_; }
  const SkinElements& elements() const { return elements_; }
  const SkinTooltip& tooltip() const { return tooltip_; }
  // The window's current size: the section's, then that of every size change.
  int width() const { return width_; }
  int height() const { return height_; }
  // The last size change was the window being minimised.
  bool minimized() const { return minimized_; }

  PixelSize ButtonHostSize() const override { return {width_, height_}; }

 protected:
  // Nothing happens until Create. `ids` hands out the buttons' command ids: one counter
  // per base, shared by every window of that base in the process.
  SkinWindowBase(std::string section, Surface surface, ButtonIdCounter& ids);

  // The icon, then the skin.
  bool OnCreate() override;
  // Keeps the size, re-anchors every button, repaints; 0 × 0 marks the window minimised.
  void OnSize(int cx, int cy) override;
  // Commands 10000 to 19999 go to the button with that id, then to OnSkinButton.
  void OnCommand(int id) override;

  // The skin document the window reads; null when there is none.
  virtual const SkinDocument* Skin() const = 0;
  // Gives the window what the section just read says beyond its size (its text, its
  // limits); runs before the window is placed.
  virtual void ApplySection() = 0;
  // Places a window that LoadSkin found larger than the work area, once its elements
  // exist; each base decides what it gives up.
  virtual void FitWorkArea(const PixelRect& work_area) = 0;

  // The section's labels, drawn with DrawSkinText; nothing without a skin.
  void DrawLabels(cairo_t* cr, PixelSize client);
  // Clicks "close" (posted); nothing without such a button.
  void ClickClose();
  // The keyboard's order through the window: its buttons from left to right, then its
  // other children (the browser). Runs after creation and on every size change.
  void ApplyFocusOrder();

  SkinTooltip tooltip_;
  int width_ = 0;
  int height_ = 0;
  bool minimized_ = false;
  bool centred_ = true;
  SkinWindowSpec spec_;
  std::string section_;
  SkinElements elements_;

 private:
  Surface surface_;
  ButtonIdCounter& button_ids_;
};

}  // namespace ardentia

#endif
