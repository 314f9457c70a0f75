/*
 * Maps tray events and data to decisions without touching the toolkit. Mouse messages and menu
 * commands become a TrayAction, and D-Bus menu entry ids map back to commands through the same
 * item table. Pixbuf pixels become ARGB pixmaps, titles become cut tips, and an icon size is
 * picked from those available.
 */
#include "app/tray_rules.h"

#include <glib.h>

#include <algorithm>

#include "app/app_message.h"

namespace ardentia {

namespace {

constexpr TrayMenuItem kTrayMenu[] = {
    {"显示主界面", kIdShowMainWindow},
    {nullptr, 0},
    {"退出", kIdAppExit},
};

}  // namespace

std::span<const TrayMenuItem> TrayMenuItems() { return kTrayMenu; }

TrayAction ActionForNotification(std::intptr_t mouse_message) {
  switch (mouse_message) {
    case kTrayLeftButtonDown:
      return TrayAction::kShowCurrentWindow;
    case kTrayRightButtonDown:
      return TrayAction::kOpenMenu;
    default:
      return TrayAction::kNone;
  }
}

TrayAction ActionForMenuCommand(unsigned command) {
  if (command == kIdShowMainWindow) return TrayAction::kShowCurrentWindow;
  if (command == kIdAppExit) return TrayAction::kExit;
  return TrayAction::kNone;
}

IconPixmap IconPixmapFromRgba(const std::uint8_t* pixels, int width, int height, int rowstride,
                              int channels) {
  IconPixmap out;
  // Each row must hold a full row of pixels: width 16 with 4 channels needs a rowstride of at
  // least 64 bytes.
  if (pixels == nullptr || width <= 0 || height <= 0 || (channels != 3 && channels != 4) ||
      rowstride < width * channels) {
    return out;
  }
  out.width = width;
  out.height = height;
  out.argb.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* p = pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(rowstride);
    for (int x = 0; x < width; ++x, p += channels) {
      // Each pixel is reordered from R, G, B[, A] to A, R, G, B, and a 3-channel pixel gets alpha
      // 0xFF.
      out.argb.push_back(channels == 4 ? p[3] : 0xFF);
      out.argb.push_back(p[0]);
      out.argb.push_back(p[1]);
      out.argb.push_back(p[2]);
    }
  }
  return out;
}

unsigned TrayMenuCommandOfEntry(int id) {
  const std::span<const TrayMenuItem> items = TrayMenuItems();
  // Entry 1 is the first item, so id 2 is the separator and yields its command 0.
  if (id < 1 || static_cast<std::size_t>(id) > items.size()) return 0;
  return items[static_cast<std::size_t>(id) - 1].command;
}

std::string TrayTip(std::string_view title) {
  g_autofree gchar* valid = g_utf8_make_valid(title.data(), static_cast<gssize>(title.size()));
  std::string text = valid;
  std::size_t units = 0;
  for (const char* p = text.c_str(); *p != '\0'; p = g_utf8_next_char(p)) {
    // Characters beyond the basic plane take a surrogate pair: two units.
    const std::size_t width = g_utf8_get_char(p) > 0xFFFF ? 2 : 1;
    // Cutting at p's byte offset keeps whole characters: with 126 units used, a 2-unit character
    // ends the text at 126.
    if (units + width > kTrayTipUnits) {
      text.resize(static_cast<std::size_t>(p - text.c_str()));
      break;
    }
    units += width;
  }
  return text;
}

int PickIconSize(const std::vector<int>& sizes, int wanted) {
  int best = 0;
  int largest = 0;
  for (int s : sizes) {
    largest = std::max(largest, s);
    // Example: sizes {16, 48, 24} with wanted 22 give 24; with wanted 64 none fits, so the
    // largest, 48, is used.
    if (s >= wanted && (best == 0 || s < best)) best = s;
  }
  return best != 0 ? best : largest;
}

}  // namespace ardentia
