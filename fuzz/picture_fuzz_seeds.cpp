// Writes the seed corpus of fuzz_picture_import into the directory given: 8-bit BMPs and indexed
// PNGs of our own making, bottom-up and top-down, padded and not, whole and cut short, and one
// BMP of another bit depth.
#include <iostream>
#include <string>

#include "base/file_io.h"
#include "imaging/bmp.h"
#include "imaging/palette.h"
#include "imaging/png_io.h"

// Both seed kinds use this grey palette, where entry c is (c, c, c), so each pixel index reads
// back as the grey of the same level.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: picture_fuzz_seeds DIR\n";
        return 2;
    }
    const std::string dir = argv[1];
    pw::Palette256 grey{};
    for (int c = 0; c < 256; ++c) grey[static_cast<std::size_t>(c)] = {std::uint8_t(c), std::uint8_t(c), std::uint8_t(c)};
    // Built once. Each BMP seed copies this block and passes the copy to BuildBmpImage with its
    // own size and pixels.
    const auto block = pw::MakeBmpHeaderBlock(grey);
    auto pattern = [](int w, int h) {
        pw::Bytes pixels(static_cast<std::size_t>(w) * h);
        // The cast keeps only the low byte of i * 7, so the values wrap and differ from pixel to
        // pixel: index 40 gives 280, stored as 24.
        for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<std::uint8_t>(i * 7);
        return pixels;
    };
    auto image = [&](int w, int h) {
        pw::Bytes b(block.begin(), block.end());
        pw::BuildBmpImage(b, w, h, pattern(w, h).data());
        return b;
    };
    auto png = [&](int w, int h) {
        pw::Bytes out;
        pw::EncodeIndexedPng(w, h, pattern(w, h).data(), static_cast<std::size_t>(w), grey, out);
        return out;
    };
    // BMP rows are padded to a multiple of four bytes: the 5-wide rows carry three pad bytes each,
    // the 8-wide rows none, and 1x1 is the smallest picture.
    const pw::Bytes odd = image(5, 3), even = image(8, 2), dot = image(1, 1);
    pw::Bytes topDown = odd;
    // A negative height in the info header's height field marks rows stored top-down; -3 keeps the
    // same three rows.
    pw::putLe32(topDown.data() + 22, static_cast<std::uint32_t>(-3));
    pw::Bytes deep = even;
    // Only the bit-count field changes to 24; the palette and 8-bit pixel data stay, giving the
    // one BMP of another depth.
    pw::putLe16(deep.data() + 28, 24);
    const pw::Bytes oddPng = png(5, 3), tallPng = png(3, 16);
    struct Seed {
        const char* name;
        pw::Bytes bytes;
    };
    // The header-only seeds keep 54 bytes of BMP (file and info headers) and 33 of PNG (the 8-byte
    // signature plus the 25-byte IHDR chunk); the cut ones lose their last 5 or 20 bytes.
    const Seed seeds[] = {
        {"odd.bmp", odd},
        {"even.bmp", even},
        {"dot.bmp", dot},
        {"top-down.bmp", topDown},
        {"cut.bmp", pw::Bytes(odd.begin(), odd.end() - 5)},
        {"header-only.bmp", pw::Bytes(odd.begin(), odd.begin() + 54)},
        {"24-bit.bmp", deep},
        {"odd.png", oddPng},
        {"tall.png", tallPng},
        {"dot.png", png(1, 1)},
        {"cut.png", pw::Bytes(oddPng.begin(), oddPng.end() - 20)},
        {"header-only.png", pw::Bytes(oddPng.begin(), oddPng.begin() + 33)},
    };
    for (const Seed& s : seeds) {
        if (const auto written = pw::WriteFileAtomic(dir + "/" + s.name, s.bytes); !written) {
            std::cerr << written.error() << "\n";
            return 1;
        }
    }
    return 0;
}
