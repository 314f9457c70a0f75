// The tray's decisions, free of the toolkit: what a notification or a menu command
// does, the menu's items, the tip text and the icon picture for a tray size.
#ifndef ARDENTIA_APP_TRAY_RULES_H
#define ARDENTIA_APP_TRAY_RULES_H

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ardentia {

// The icon's id within the main frame; the notifications carry it as wParam.
inline constexpr unsigned kTrayIconId = 200;
// The mouse messages a notification carries as lParam.
inline constexpr std::intptr_t kTrayLeftButtonDown = 0x0201;
inline constexpr std::intptr_t kTrayRightButtonDown = 0x0204;
// The tray menu's "show the main window" command.
inline constexpr unsigned kIdShowMainWindow = 201;
// The tip holds at most this many UTF-16 units.
inline constexpr std::size_t kTrayTipUnits = 127;
// The icon size asked for before the tray has told its own.
inline constexpr int kStandardIconSize = 32;

// One item of the tray menu; a null text is a separator.
struct TrayMenuItem {
  const char* text;
  unsigned command;
};
// The tray menu (menu 200, pop-up "tray"), in order.
std::span<const TrayMenuItem> TrayMenuItems();

enum class TrayAction { kNone, kShowCurrentWindow, kOpenMenu, kExit };

// A notification's mouse message: left button down shows the current window, right
// button down opens the menu; anything else (button up, double click, move) nothing.
TrayAction ActionForNotification(std::intptr_t mouse_message);
// The command chosen in the menu; 0 (dismissed) and unknown commands do nothing.
TrayAction ActionForMenuCommand(unsigned command);

// One picture of the icon as a StatusNotifierItem carries it: width × height pixels of
// ARGB32 in network byte order (A, R, G, B bytes per pixel, alpha not premultiplied).
struct IconPixmap {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> argb;
};

// The pixels of a picture in gdk-pixbuf's layout (rows of R, G, B[, A] bytes, alpha not
// premultiplied, `rowstride` bytes apart) as an IconPixmap; 3-channel pictures are opaque.
// Empty (0 × 0) for a layout it cannot read.
IconPixmap IconPixmapFromRgba(const std::uint8_t* pixels, int width, int height, int rowstride,
                              int channels);

// The tray menu's items as menu entries over D-Bus number them: 1, 2, 3 in menu order
// (0 is the menu itself). The command of entry `id`; 0 for the separator or no entry.
unsigned TrayMenuCommandOfEntry(int id);

// The tip for a title: valid UTF-8 (bad bytes become U+FFFD), cut to at most
// kTrayTipUnits UTF-16 units without splitting a character.
std::string TrayTip(std::string_view title);

// Of the sizes an icon exists at, the smallest that is at least `wanted` (the tray
// scales it down), else the largest; 0 when there is none.
int PickIconSize(const std::vector<int>& sizes, int wanted);

}  // namespace ardentia

#endif
