// CSkinWnd2: the skinned window with a title band. Unlike CSkinWnd it is opaque: it
// fills its background with the section's `bgcolor`, stretches its pictures with the
// window (nine-grid where they have margins), can draw a logo and the section's title in
// a band of `titleHeight` pixels at the top, and is moved only by that band, only while
// dragging is enabled. Its text is the client title. The window manager keeps it at
// least as large as its section and fills the work area when it is maximised. Child
// widgets (a browser view) go into its layer with PlaceChild.
#ifndef ARDENTIA_WINDOWS_SKIN_WND2_H
#define ARDENTIA_WINDOWS_SKIN_WND2_H

#include <string>
#include <string_view>

#include "skin/skin_elements.h"
#include "skin/skin_records.h"
#include "skin/skin_tooltip.h"
#include "windows/skin_window_shell.h"

namespace ardentia {

class CSkinWnd2 : public SkinWindowShell {
 public:
  explicit CSkinWnd2(std::string section);
  ~CSkinWnd2() override;

  // The skinned-window operations, in their slot order.

  // Creates the window, hidden: icon 128, the skin (LoadSkin), buttons.
  virtual bool Create(GtkWindow* owner = nullptr, std::uint32_t ex_style = kSkinWindowExStyle,
                      std::uint32_t style = kSkinWindowStyle);
  // Shows (restoring a minimised window), raises and activates; or hides. The window
  // repaints through its ordinary expose.
  virtual void ShowSkinWindow(bool show);
  // As CSkinWnd's, from the skin document the main frame has published (nothing when
  // none is), with the client title as window text, this base's own id counter, and the
  // section's size as the window's minimum size.
  virtual void LoadSkin();
  // Nothing here; derived windows decide by the button record's `name`.
  virtual void OnSkinButton(SkinButtonSpec spec);
  virtual void DrawSkinText(cairo_t* cr, std::string_view text, SkinColour colour,
                            const SkinFont& font, const LayoutRect& rect);
  // Clicks "close" (posted); nothing without such a button. The window manager's close
  // request comes here.
  virtual void RequestClose();

  CSkinButton* FindButton(std::string_view name) const { return elements_.FindButton(name); }
  bool SetImageVisible(std::string_view name, bool visible) {
    return elements_.SetImageVisible(name, visible);
  }
  bool FindRect(std::string_view name, SkinRect& out) const {
    return elements_.FindRect(name, out);
  }

  // Whether the title band moves the window (true from construction).
  bool drag_enabled() const { return drag_enabled_; }
  void set_drag_enabled(bool enabled) { drag_enabled_ = enabled; }

  const std::string& section_name() const { return section_; }
  const SkinWindowSpec& spec() const { return spec_; }
  const SkinElements& elements() const { return elements_; }
  const SkinTooltip& tooltip() const { return tooltip_; }
  int width() const { return width_; }
  int height() const { return height_; }
  bool minimized() const { return minimized_; }

  PixelSize ButtonHostSize() const override { return {width_, height_}; }

 protected:
  bool OnCreate() override;
  // Background fill, pictures (stretch placement), buttons, the title band, labels.
  void OnPaint(cairo_t* cr, PixelSize client) override;
  void OnSize(int cx, int cy) override;
  // A press within the title band moves the window while dragging is enabled.
  void OnLButtonDown(const PointerEvent& press) override;
  void OnClose() override { RequestClose(); }
  void OnCommand(int id) override;

  SkinTooltip tooltip_;
  int width_ = 0;
  int height_ = 0;
  bool minimized_ = false;
  bool drag_enabled_ = true;
  bool centred_ = true;
  SkinWindowSpec spec_;
  std::string section_;
  SkinElements elements_;

 private:
  void DrawTitleBand(cairo_t* cr, PixelSize client);

  // This base's own counter, apart from CSkinWnd's.
  static ButtonIdCounter ids_;
};

}  // namespace ardentia

#endif
