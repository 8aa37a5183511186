#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "base/bytes.h"

namespace pw {

constexpr std::size_t kBmpHeaderSize = 1078;      // file header, info header, 256 colours
constexpr std::size_t kPaletteDataSize = 3692;    // pitwr.dat
constexpr int kRacePalette = 1;
constexpr int kMenuPalette = 2;

struct Rgb {
    std::uint8_t r = 0, g = 0, b = 0;
    bool operator==(const Rgb&) const = default;
};
using Palette256 = std::array<Rgb, 256>;

// The two game palettes, each as a BMP header block and as an RGB table: race first, then menu.
// Stored 0-based; block n (1 or 2) starts at (n - 1) * 1078, RGB table n at (n - 1) * 768.
struct PaletteData {
    std::array<std::uint8_t, 2 * kBmpHeaderSize> BmpHeaders{};
    std::array<std::uint8_t, 2 * 768> RgbPalettes{};

    // PaletteBase of palette n as the editor keeps it: 1 for race, 769 for menu.
    static int baseOf(int n) { return n == kMenuPalette ? 769 : 1; }
    // Colour of index k in the palette whose PaletteBase is base.
    Rgb colour(int base, int k) const {
        const std::size_t i = static_cast<std::size_t>(base - 1 + 3 * k);
        return {RgbPalettes[i], RgbPalettes[i + 1], RgbPalettes[i + 2]};
    }
    Palette256 palette(int n) const;
};

// A complete 1078-byte header block for an uncompressed 8-bit BMP with the given colours.
std::array<std::uint8_t, kBmpHeaderSize> MakeBmpHeaderBlock(const Palette256& colours);

// The pitwr.dat image of two palettes: race block, menu block, race RGB, menu RGB.
Bytes MakePaletteFile(const Palette256& race, const Palette256& menu);

}  // namespace pw
