// Alpha premultiplication of decoded pictures: every colour channel becomes c × a ÷ 255
// with the fraction dropped, alpha unchanged. The result is laid out as cairo's ARGB32
// (one native 32-bit word a<<24 | r<<16 | g<<8 | b, so blue, green, red, alpha in memory
// on this little-endian platform).
#ifndef ARDENTIA_SKIN_PREMULTIPLY_H
#define ARDENTIA_SKIN_PREMULTIPLY_H

#include <cstdint>

namespace ardentia {

inline constexpr std::uint8_t PremultiplyChannel(std::uint8_t c, std::uint8_t a) {
  return static_cast<std::uint8_t>(static_cast<unsigned>(c) * a / 255u);
}

// One row of `width` straight-alpha pixels (bytes red, green, blue, alpha) into
// premultiplied ARGB32 words.
void PremultiplyRow(const std::uint8_t* rgba, std::uint32_t* argb, int width);

// One row of `width` opaque pixels (bytes red, green, blue) into RGB24 words (the unused
// top byte set to 0xFF).
void PackRgbRow(const std::uint8_t* rgb, std::uint32_t* xrgb, int width);

}  // namespace ardentia

#endif
