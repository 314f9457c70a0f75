// The tray's decisions: which notifications and menu commands act, the tip's cut, the
// icon picture chosen for a tray size and the icon's pixels for a D-Bus tray.
#include "app/tray_rules.h"

#include <glib.h>
#include <gtest/gtest.h>

#include "app/app_message.h"

namespace {

using namespace ardentia;

std::string Repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

long Utf16Units(const std::string& s) {
  glong units = 0;
  gunichar2* u = g_utf8_to_utf16(s.c_str(), -1, nullptr, &units, nullptr);
  g_free(u);
  return u != nullptr ? units : -1;
}

TEST(TrayRules, OnlyLeftAndRightButtonDownAct) {
  struct Case {
    std::intptr_t message;
    TrayAction action;
  } cases[] = {
      {0x0201, TrayAction::kShowCurrentWindow},  // left button down
      {0x0204, TrayAction::kOpenMenu},           // right button down
      {0x0200, TrayAction::kNone},               // move
      {0x0202, TrayAction::kNone},               // left button up
      {0x0203, TrayAction::kNone},               // left double click
      {0x0205, TrayAction::kNone},               // right button up
      {0x0206, TrayAction::kNone},               // right double click
      {0x0207, TrayAction::kNone},               // middle button down
      {0, TrayAction::kNone},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ActionForNotification(c.message), c.action) << std::hex << c.message;
}

TEST(TrayRules, MenuCommands) {
  EXPECT_EQ(ActionForMenuCommand(201), TrayAction::kShowCurrentWindow);
  EXPECT_EQ(ActionForMenuCommand(57665), TrayAction::kExit);
  EXPECT_EQ(ActionForMenuCommand(0), TrayAction::kNone);  // dismissed
  EXPECT_EQ(ActionForMenuCommand(202), TrayAction::kNone);
}

TEST(TrayRules, TipIsCutAt127Utf16UnitsWithoutSplittingACharacter) {
  const std::string emoji = "\xF0\x9F\x98\x80";  // U+1F600: two UTF-16 units
  struct Case {
    std::string title;
    std::string tip;
  } cases[] = {
      {"", ""},
      {"BrightfoldArdentia Ver 1.0.0.1", "BrightfoldArdentia Ver 1.0.0.1"},
      {Repeat("a", 127), Repeat("a", 127)},
      {Repeat("a", 128), Repeat("a", 127)},
      {Repeat("a", 400), Repeat("a", 127)},
      // Chinese characters are one unit each, three bytes each.
      {Repeat("界", 130), Repeat("界", 127)},
      // A pair that would end at unit 128 is left out whole.
      {Repeat("a", 126) + emoji + "b", Repeat("a", 126)},
      // A pair ending exactly at unit 127 stays.
      {Repeat("a", 125) + emoji + "b", Repeat("a", 125) + emoji},
      // Bytes that are not UTF-8 become U+FFFD, one unit each.
      {"Ver\xFF" "1", "Ver\xEF\xBF\xBD" "1"},
  };
  for (const Case& c : cases) {
    const std::string tip = TrayTip(c.title);
    EXPECT_EQ(tip, c.tip) << c.title.size() << " bytes";
    EXPECT_TRUE(g_utf8_validate(tip.c_str(), -1, nullptr));
    EXPECT_LE(Utf16Units(tip), 127);
  }
}

TEST(TrayRules, IconPictureIsTheSmallestAtLeastTheTraySize) {
  const std::vector<int> sizes = {256, 128, 64, 48, 32, 16};
  struct Case {
    int wanted;
    int picked;
  } cases[] = {{16, 16}, {22, 32}, {24, 32}, {32, 32}, {33, 48}, {96, 128}, {300, 256}, {0, 16}};
  for (const Case& c : cases) EXPECT_EQ(PickIconSize(sizes, c.wanted), c.picked) << c.wanted;
  EXPECT_EQ(PickIconSize({48, 16}, 20), 48);
  EXPECT_EQ(PickIconSize({}, 32), 0);
}

// Pixels for a StatusNotifierItem: A, R, G, B per pixel whatever the machine's byte order,
// alpha kept as it is (not premultiplied), the row padding of the source skipped.
TEST(TrayRules, IconPixmapIsArgbInNetworkOrder) {
  // 2 × 2 RGBA with 4 padding bytes per row; then the same picture without alpha.
  const std::uint8_t rgba[] = {10, 20, 30, 40,   50, 60, 70, 0,      0xEE, 0xEE, 0xEE, 0xEE,
                               1,  2,  3,  255,  200, 100, 50, 128,  0xEE, 0xEE, 0xEE, 0xEE};
  const IconPixmap a = IconPixmapFromRgba(rgba, 2, 2, 12, 4);
  EXPECT_EQ(a.width, 2);
  EXPECT_EQ(a.height, 2);
  EXPECT_EQ(a.argb, (std::vector<std::uint8_t>{40, 10, 20, 30, 0, 50, 60, 70,
                                                255, 1, 2, 3, 128, 200, 100, 50}));
  const std::uint8_t rgb[] = {10, 20, 30, 50, 60, 70, 0, 0};
  const IconPixmap b = IconPixmapFromRgba(rgb, 2, 1, 8, 3);
  EXPECT_EQ(b.argb, (std::vector<std::uint8_t>{255, 10, 20, 30, 255, 50, 60, 70}));

  struct Bad {
    const char* why;
    int width, height, rowstride, channels;
  } bad[] = {{"no width", 0, 2, 12, 4},
             {"rows overlap", 2, 2, 7, 4},
             {"two channels", 2, 2, 12, 2}};
  for (const Bad& c : bad) {
    const IconPixmap p = IconPixmapFromRgba(rgba, c.width, c.height, c.rowstride, c.channels);
    EXPECT_TRUE(p.argb.empty() && p.width == 0 && p.height == 0) << c.why;
  }
  EXPECT_TRUE(IconPixmapFromRgba(nullptr, 2, 2, 12, 4).argb.empty());
}

TEST(TrayRules, MenuEntriesOverDBusMapToTheMenuCommands) {
  EXPECT_EQ(TrayMenuCommandOfEntry(1), kIdShowMainWindow);
  EXPECT_EQ(TrayMenuCommandOfEntry(2), 0u);  // the separator
  EXPECT_EQ(TrayMenuCommandOfEntry(3), kIdAppExit);
  for (int id : {0, 4, -1, 201, 57665}) EXPECT_EQ(TrayMenuCommandOfEntry(id), 0u) << id;
}

}  // namespace
