/*
 * Builds 8-bit BMP files in a byte buffer. A palette's header block is copied in first, then
 * BuildBmpImage sets the size fields and lays out the rows bottom-up, each padded to 4 bytes.
 */
#include "imaging/bmp.h"

#include <algorithm>
#include <cstring>

namespace pw {

void CopyBmpHeader(Bytes& bmpImage, const PaletteData& pal, int n) {
    // Growing a short buffer keeps the copy below inside it; bytes past the header stay as they
    // were.
    if (bmpImage.size() < kBmpHeaderSize) bmpImage.resize(kBmpHeaderSize);
    const std::size_t from = (n == kMenuPalette ? kBmpHeaderSize : 0);
    std::copy_n(pal.BmpHeaders.begin() + static_cast<std::ptrdiff_t>(from), kBmpHeaderSize,
                bmpImage.begin());
}

void SetBmpSize(Bytes& bmpImage, int w, int h) {
    if (bmpImage.size() < kBmpHeaderSize) bmpImage.resize(kBmpHeaderSize);
    // Only the low 16 bits are kept; ExportBmpFrames refuses larger frames before this is reached.
    putLe16(bmpImage.data() + 18, static_cast<std::uint32_t>(w) & 0xFFFF);
    putLe16(bmpImage.data() + 22, static_cast<std::uint32_t>(h) & 0xFFFF);
}

void BuildBmpImage(Bytes& bmpImage, int w, int h, const std::uint8_t* src, std::size_t srcStride) {
    const std::size_t stride = BmpRowStride(w);
    const std::size_t pixelBytes = stride * static_cast<std::size_t>(h);
    // Resizing keeps the header block already at the buffer's start.
    bmpImage.resize(kBmpHeaderSize + pixelBytes);
    SetBmpSize(bmpImage, w, h);
    putLe32(bmpImage.data() + 2, static_cast<std::uint32_t>(kBmpHeaderSize + pixelBytes));
    putLe32(bmpImage.data() + 34, static_cast<std::uint32_t>(pixelBytes));
    if (pixelBytes == 0) return;  // an empty frame has no rows worth walking
    std::uint8_t* area = bmpImage.data() + kBmpHeaderSize;
    // For w = 5, the stride is 8 and 3 zero bytes follow each row.
    const std::size_t pad = stride - static_cast<std::size_t>(w);
    for (int r = 0; r < h; ++r) {
        // Source row r goes to stored row h-1-r: with h = 3, row 0 is stored last.
        std::uint8_t* row = area + static_cast<std::size_t>(h - 1 - r) * stride;
        std::memcpy(row, src + static_cast<std::size_t>(r) * srcStride, static_cast<std::size_t>(w));
        if (pad) std::memset(row + w, 0, pad);
    }
}

}  // namespace pw
