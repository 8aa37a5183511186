#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "imaging/palette.h"

namespace pw {

inline void putLe16(std::uint8_t* p, std::uint32_t v) {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}
inline void putLe32(std::uint8_t* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}
inline std::uint32_t getLe16(const std::uint8_t* p) { return p[0] | (p[1] << 8); }
inline std::uint32_t getLe32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// Bytes of one stored pixel row: the width rounded up to a multiple of 4.
constexpr std::size_t BmpRowStride(int w) { return (static_cast<std::size_t>(w) + 3) & ~std::size_t{3}; }

// Copies palette n's header block (1 race, 2 menu) into the first 1078 bytes of bmpImage.
void CopyBmpHeader(Bytes& bmpImage, const PaletteData& pal, int n);

// Writes W and H as unsigned 16-bit values into bytes 18-19 and 22-23.
void SetBmpSize(Bytes& bmpImage, int w, int h);

// Builds a W x H image in bmpImage from top-down source rows (W bytes each, `srcStride` apart),
// keeping the header block already there: rows bottom-up, each padded to 4 bytes. The file-size and
// image-size fields are brought up to date as well, so other programs read the images we write.
void BuildBmpImage(Bytes& bmpImage, int w, int h, const std::uint8_t* topDownPixels,
                   std::size_t srcStride);
inline void BuildBmpImage(Bytes& bmpImage, int w, int h, const std::uint8_t* topDownPixels) {
    BuildBmpImage(bmpImage, w, h, topDownPixels, static_cast<std::size_t>(w));
}

}  // namespace pw
