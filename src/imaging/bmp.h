#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "base/little_endian.h"
#include "imaging/palette.h"

namespace pw {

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
