#pragma once
// BMP files of our own making for the import tests, in the forms the reader must tell apart.
#include <cstdint>
#include <vector>

#include "base/bytes.h"

namespace pw::test {

struct BmpSpec {
    int w = 1;
    int h = 1;
    int bitsPerPixel = 8;
    bool topDown = false;          // a negative height
    int colours = 256;             // entries in the colour table (8-bit only)
    std::uint32_t compression = 0;
    std::uint32_t gap = 0;         // extra bytes between the colour table and the pixels
};

// Colour k of the test BMPs' own tables: far from any game palette.
inline std::uint32_t TestBmpColour(int k) {
    return (static_cast<std::uint32_t>(255 - k) << 16) | (static_cast<std::uint32_t>(k / 2) << 8) | 0x33u;
}

// A BMP with the 40-byte info header. `pixels` are w x h values, rows top-down; for 8 bits each is
// one stored byte, for 24 bits each becomes three bytes (v, v, v). Rows are padded to 4 bytes
// with 0xEE, so a reader that copies padding shows it.
inline Bytes MakeTestBmp(const BmpSpec& s, const std::vector<std::uint8_t>& pixels) {
    const int bytesPerPixel = s.bitsPerPixel / 8;
    const std::size_t stride = (static_cast<std::size_t>(s.w) * bytesPerPixel + 3) & ~std::size_t{3};
    const int tableEntries = s.bitsPerPixel == 8 ? s.colours : 0;
    const std::size_t offset = 54 + 4 * static_cast<std::size_t>(tableEntries) + s.gap;
    Bytes f(offset + stride * static_cast<std::size_t>(s.h), 0);
    auto le16 = [&](std::size_t at, std::uint32_t v) {
        f[at] = static_cast<std::uint8_t>(v);
        f[at + 1] = static_cast<std::uint8_t>(v >> 8);
    };
    auto le32 = [&](std::size_t at, std::uint32_t v) {
        le16(at, v & 0xFFFF);
        le16(at + 2, v >> 16);
    };
    f[0] = 'B';
    f[1] = 'M';
    le32(2, static_cast<std::uint32_t>(f.size()));
    le32(10, static_cast<std::uint32_t>(offset));
    le32(14, 40);
    le32(18, static_cast<std::uint32_t>(s.w));
    le32(22, static_cast<std::uint32_t>(s.topDown ? -s.h : s.h));
    le16(26, 1);
    le16(28, static_cast<std::uint32_t>(s.bitsPerPixel));
    le32(30, s.compression);
    le32(34, static_cast<std::uint32_t>(stride * static_cast<std::size_t>(s.h)));
    le32(46, static_cast<std::uint32_t>(tableEntries == 256 ? 0 : tableEntries));
    for (int k = 0; k < tableEntries; ++k) le32(54 + 4 * static_cast<std::size_t>(k), TestBmpColour(k));
    for (int r = 0; r < s.h; ++r) {
        const int stored = s.topDown ? r : s.h - 1 - r;
        std::uint8_t* row = f.data() + offset + static_cast<std::size_t>(stored) * stride;
        for (std::size_t i = static_cast<std::size_t>(s.w) * bytesPerPixel; i < stride; ++i) row[i] = 0xEE;
        for (int c = 0; c < s.w; ++c)
            for (int b = 0; b < bytesPerPixel; ++b)
                row[c * bytesPerPixel + b] = pixels[static_cast<std::size_t>(r) * s.w + c];
    }
    return f;
}

// w x h pixels that differ from row to row and column to column, never 0 (so a pixel left at 0
// shows up), rows top-down.
inline std::vector<std::uint8_t> PatternPixels(int w, int h, int seed = 0) {
    std::vector<std::uint8_t> p(static_cast<std::size_t>(w) * h);
    for (int r = 0; r < h; ++r)
        for (int c = 0; c < w; ++c)
            p[static_cast<std::size_t>(r) * w + c] = static_cast<std::uint8_t>(1 + (r * 31 + c * 7 + seed) % 250);
    return p;
}

}  // namespace pw::test
