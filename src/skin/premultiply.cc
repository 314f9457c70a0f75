/*
 * Packs decoded pixel rows into 32-bit cairo words, premultiplying colour by alpha where there is
 * alpha and setting the top byte to 0xFF where there is none.
 */
#include "skin/premultiply.h"

namespace ardentia {

void PremultiplyRow(const std::uint8_t* rgba, std::uint32_t* argb, int width) {
  for (int x = 0; x < width; ++x, rgba += 4) {
    const std::uint8_t a = rgba[3];
    // Example: red 200 at alpha 128 gives 25600 ÷ 255 = 100.39, truncated to 100.
    const std::uint32_t r = PremultiplyChannel(rgba[0], a);
    const std::uint32_t g = PremultiplyChannel(rgba[1], a);
    const std::uint32_t b = PremultiplyChannel(rgba[2], a);
    argb[x] = static_cast<std::uint32_t>(a) << 24 | r << 16 | g << 8 | b;
  }
}

void PackRgbRow(const std::uint8_t* rgb, std::uint32_t* xrgb, int width) {
  for (int x = 0; x < width; ++x, rgb += 3) {
    xrgb[x] = 0xFF000000u | static_cast<std::uint32_t>(rgb[0]) << 16 |
              static_cast<std::uint32_t>(rgb[1]) << 8 | rgb[2];
  }
}

}  // namespace ardentia
