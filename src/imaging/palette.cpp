/*
 * Turns palettes into the game's palette file: MakeBmpHeaderBlock writes a 256-colour BMP header
 * around one palette, and MakePaletteFile puts two such blocks before the two plain RGB tables.
 */
#include "imaging/palette.h"

#include "imaging/bmp.h"

namespace pw {

Palette256 PaletteData::palette(int n) const {
    Palette256 p;
    const int base = baseOf(n);
    for (int k = 0; k < 256; ++k) p[static_cast<std::size_t>(k)] = colour(base, k);
    return p;
}

std::array<std::uint8_t, kBmpHeaderSize> MakeBmpHeaderBlock(const Palette256& colours) {
    std::array<std::uint8_t, kBmpHeaderSize> h{};
    h[0] = 'B';
    h[1] = 'M';
    putLe32(h.data() + 2, static_cast<std::uint32_t>(kBmpHeaderSize));
    putLe32(h.data() + 10, static_cast<std::uint32_t>(kBmpHeaderSize));
    putLe32(h.data() + 14, 40);
    putLe16(h.data() + 26, 1);
    putLe16(h.data() + 28, 8);
    // compression 0, sizes 0; 2835 pixels per metre (72 dpi) like most paint programs write
    putLe32(h.data() + 38, 2835);
    putLe32(h.data() + 42, 2835);
    putLe32(h.data() + 46, 256);
    for (std::size_t k = 0; k < 256; ++k) {
        h[54 + 4 * k] = colours[k].b;
        h[54 + 4 * k + 1] = colours[k].g;
        h[54 + 4 * k + 2] = colours[k].r;
        // Entries are blue, green, red and a zero byte after the 54 header bytes: 54 + 256 * 4 =
        // 1078.
        h[54 + 4 * k + 3] = 0;
    }
    return h;
}

Bytes MakePaletteFile(const Palette256& race, const Palette256& menu) {
    Bytes out;
    out.reserve(kPaletteDataSize);
    for (const Palette256* p : {&race, &menu}) {
        const auto block = MakeBmpHeaderBlock(*p);
        out.insert(out.end(), block.begin(), block.end());
    }
    for (const Palette256* p : {&race, &menu})
        for (const Rgb& c : *p) out.insert(out.end(), {c.r, c.g, c.b});
    return out;
}

}  // namespace pw
