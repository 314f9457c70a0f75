// CSkinWnd: the translucent skinned window. Its whole look comes from one window section
// of the skin document: it takes the section's size, centres itself on the work area,
// makes one skin button per BTN, and paints pictures, buttons and labels into one
// ARGB32 picture that becomes the window's pixels, alpha and all. Where the skin is
// transparent the desktop shows through (with a compositor), or the window's shape is
// cut away (without one). A press outside the buttons moves the window; a button's click
// calls OnSkinButton with a copy of its record; a close request clicks "close".
#ifndef ARDENTIA_WINDOWS_SKIN_WND_H
#define ARDENTIA_WINDOWS_SKIN_WND_H

#include <string>
#include <string_view>

#include "skin/skin_elements.h"
#include "skin/skin_records.h"
#include "skin/skin_tooltip.h"
#include "windows/skin_window_shell.h"

namespace ardentia {

class CSkinWnd : public SkinWindowShell {
 public:
  // Nothing happens until Create.
  explicit CSkinWnd(std::string section);
  ~CSkinWnd() override;

  // The skinned-window operations, in their slot order.

  // Creates the window, hidden: icon 128, the skin (LoadSkin), buttons. True when the
  // window exists; the buttons exist then too. `owner` may be null (the desktop).
  virtual bool Create(GtkWindow* owner = nullptr, std::uint32_t ex_style = kSkinWindowExStyle,
                      std::uint32_t style = kSkinWindowStyle);
  // Shows the window (restoring it when it was minimised), raises and activates it and
  // paints it; or hides it.
  virtual void ShowSkinWindow(bool show);
  // Reads the section: size, centred place, window text (the section's title),
  // pictures, rectangles, buttons (ids from this base's counter), labels. Runs once,
  // from Create.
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
  bool OnCreate() override;
  // Pictures (fixed placement), buttons, labels, in that order; no background.
  void OnPaint(cairo_t* cr, PixelSize client) override;
  // Keeps the size, re-anchors every button, repaints; 0 × 0 marks the window minimised.
  void OnSize(int cx, int cy) override;
  // A press outside the buttons moves the window.
  void OnLButtonDown(const PointerEvent& press) override;
  // Clicks "close" (posted); nothing without such a button.
  void OnClose() override;
  // Commands 10000 to 19999 go to the button with that id, then to OnSkinButton.
  void OnCommand(int id) override;

  SkinTooltip tooltip_;
  int width_ = 0;
  int height_ = 0;
  bool minimized_ = false;
  bool centred_ = true;
  SkinWindowSpec spec_;
  std::string section_;
  SkinElements elements_;

 private:
  // One counter for every window of this base in the process.
  static ButtonIdCounter ids_;
};

}  // namespace ardentia

#endif
