// The records that the skin document's readers fill: one window section, and one record
// per IMG, RECT, TEXT and BTN element of a section, and the named fonts. Text is UTF-8.
#ifndef ARDENTIA_SKIN_SKIN_RECORDS_H
#define ARDENTIA_SKIN_SKIN_RECORDS_H

#include <string>

#include "skin/image_ex.h"
#include "skin/skin_geometry.h"
#include "skin/skin_values.h"

namespace ardentia {

inline constexpr char kDefaultAlign[] = "TopLeft";
inline constexpr SkinColour kWhite = 0xFFFFFF;

// One window section (MAINWND, GAMEWND).
struct SkinWindowSpec {
  int logo = 0;         // non-zero: the title band shows the logo and the title
  int strech = 0;       // stored only
  int titleHeight = 0;  // height of the title band in pixels
  int width = 0;
  int height = 0;
  int border = 1;  // thickness of the resize band of a resizable window
  SkinColour color = kWhite;    // title text colour
  SkinColour bgcolor = kWhite;  // background fill
  std::string name;             // the section's element name; set by the caller
  std::string title;
  std::string font;  // name of the FONT for the title
};

// One IMG of a section: a picture anchored to a corner of the window.
struct SkinImage {
  int strech = 0;  // StretchMode
  int left = 0;
  int top = 0;
  PixelRect bounds;  // (0, 0, width, height)
  std::string name;
  int stand = 0;  // id of the picture's PNG resource
  std::string align = kDefaultAlign;
  int arc = 0;  // stored only
  bool visible = true;
  CImageEx picture;  // loaded from stand, with its nine-grid margins
};

// One RECT of a section: a placeholder area such as "ie" for the browser.
struct SkinRect {
  int strech = 0;  // 0: fixed; otherwise the area grows with the window
  int border = 0;  // stored only
  PixelRect rect;  // (left, top, left + width, top + height)
  std::string name;
  std::string font;                   // stored only
  std::string align = kDefaultAlign;  // stored only
};

// One TEXT of a section: a label.
struct SkinText {
  SkinColour color = kWhite;
  PixelRect rect;  // (left, top, left + width, top + height)
  std::string name;
  std::string title;
  std::string font;
  std::string align = kDefaultAlign;
};

// One BTN of a section.
struct SkinButtonSpec {
  SkinColour color = kWhite;     // title colour
  SkinColour hotcolor = kWhite;  // title colour while hovered or selected
  int style = 0;                 // icon and title layout 0..4
  int check = 0;                 // non-zero: a click toggles the selected state
  int left = 0;
  int top = 0;
  std::string name;
  std::string title;
  int stand = 0;       // first of three PNG ids: normal, hover, pressed
  int flashStand = 0;  // first id of the picture set shown while flashing
  int icon = 0;        // PNG id of the icon next to the title
  int icon1 = 0;       // PNG id of the badge at the button's corner
  std::string font;
  std::string align = kDefaultAlign;
  std::string tip;
};

// One FONT of the document's root, looked up by name.
struct SkinFont {
  int size = 0;   // em size in pixels
  int style = 0;  // 1 bold, 2 italic, 4 underline, 8 strike-out
  std::string name;
  std::string family;
};

inline constexpr int kFontBold = 1;
inline constexpr int kFontItalic = 2;
inline constexpr int kFontUnderline = 4;
inline constexpr int kFontStrikeOut = 8;

}  // namespace ardentia

#endif
