// EXIF orientation: which way up a camera or phone stored the picture.
#include <utility>

#include "imaging/picture_readers.h"

namespace pw {

int ExifOrientation(const std::uint8_t* t, std::size_t size) {
    // Returns 1, the upright value, for anything that is not a readable TIFF block with an
    // orientation entry. t begins at the TIFF header: the byte order mark, then 42, then the
    // offset of the first IFD.
    if (!t || size < 8) return 1;
    const bool big = t[0] == 'M' && t[1] == 'M';
    if (!big && !(t[0] == 'I' && t[1] == 'I')) return 1;
    // Reads follow the byte order named by the header: "MM" is big-endian and "II" little-endian.
    auto u16 = [&](std::size_t at) {
        return big ? static_cast<unsigned>(t[at] << 8 | t[at + 1]) : static_cast<unsigned>(t[at + 1] << 8 | t[at]);
    };
    auto u32 = [&](std::size_t at) {
        return big ? std::uint32_t{u16(at)} << 16 | u16(at + 2) : std::uint32_t{u16(at + 2)} << 16 | u16(at);
    };
    if (u16(2) != 42) return 1;
    const std::uint64_t ifd = u32(4);
    // Every read is bounds-checked before it is made: the 8 header bytes above, the 2-byte entry
    // count here, and each 12-byte entry in the loop.
    if (ifd + 2 > size) return 1;
    const unsigned entries = u16(static_cast<std::size_t>(ifd));
    for (unsigned i = 0; i < entries; ++i) {
        const std::uint64_t at = ifd + 2 + std::uint64_t{i} * 12;
        if (at + 12 > size) return 1;
        const auto e = static_cast<std::size_t>(at);
        // 0x0112 is the Orientation tag; other entries are skipped.
        if (u16(e) != 0x0112) continue;
        // A SHORT, one of it, held in the entry itself.
        if (u16(e + 2) != 3 || u32(e + 4) < 1) return 1;
        const unsigned v = u16(e + 8);
        // Values outside 1 to 8 count as upright.
        return v >= 1 && v <= 8 ? static_cast<int>(v) : 1;
    }
    return 1;
}

void ApplyOrientation(Picture& p, int orientation) {
    if (orientation < 2 || orientation > 8) return;
    const std::size_t w = static_cast<std::size_t>(p.width), h = static_cast<std::size_t>(p.height);
    // Orientations 5 to 8 turn the picture a quarter, so the output's width is the stored height.
    const bool swapped = orientation >= 5;
    const std::size_t ow = swapped ? h : w, oh = swapped ? w : h;
    const std::size_t bpp = p.kind == Picture::Kind::Rgba ? 4 : 1;
    for (Picture::Frame& f : p.frames) {
        if (f.pixels.size() != w * h * bpp) continue;
        Bytes out(f.pixels.size());
        for (std::size_t y = 0; y < oh; ++y)
            for (std::size_t x = 0; x < ow; ++x) {
                // The stored pixel shown at (x, y).
                std::size_t sx = x, sy = y;
                // For example, with orientation 6 and a stored 4 x 2 picture, the output is 2 x 4
                // and shown (0, 0) takes stored (0, 1), the bottom-left pixel: the picture turns a
                // quarter clockwise.
                switch (orientation) {
                case 2: sx = w - 1 - x; break;
                case 3: sx = w - 1 - x, sy = h - 1 - y; break;
                case 4: sy = h - 1 - y; break;
                case 5: sx = y, sy = x; break;
                case 6: sx = y, sy = h - 1 - x; break;
                case 7: sx = w - 1 - y, sy = h - 1 - x; break;
                case 8: sx = w - 1 - y, sy = x; break;
                }
                // bpp is 4 for RGBA and 1 for indices, so the same copy moves either kind.
                const std::uint8_t* from = f.pixels.data() + (sy * w + sx) * bpp;
                std::uint8_t* to = out.data() + (y * ow + x) * bpp;
                for (std::size_t k = 0; k < bpp; ++k) to[k] = from[k];
            }
        f.pixels = std::move(out);
    }
    p.width = static_cast<int>(ow);
    p.height = static_cast<int>(oh);
}

}  // namespace pw
