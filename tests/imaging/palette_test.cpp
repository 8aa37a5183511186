/*
 * Checks the palette file built from two 256-colour palettes: each gets its own 8-bit BMP header
 * block with a colour table, and both also appear as plain RGB tables. CopyBmpHeader puts one
 * palette's block over a picture's header bytes. ReadPaletteSource reads a palette from an 8-bit
 * BMP, a JASC-PAL text file or raw RGB bytes, and its errors name the file and the reason.
 */
#include <gtest/gtest.h>

#include "imaging/bmp.h"
#include "imaging/palette.h"
#include "imaging/palette_sources.h"
#include "support/temp_dir.h"

using namespace pw;

namespace {

// Red k and blue 255 - k make every entry distinct, and the seed shifts green (wrapped by & 255),
// so two seeds give two different palettes.
Palette256 ramp(int seed) {
    Palette256 p;
    for (int k = 0; k < 256; ++k)
        p[k] = {static_cast<uint8_t>(k), static_cast<uint8_t>((k * 7 + seed) & 255), static_cast<uint8_t>(255 - k)};
    return p;
}

}  // namespace

TEST(PaletteFile, LayoutOfBothPalettes) {
    const Palette256 race = ramp(1), menu = ramp(99);
    const Bytes f = MakePaletteFile(race, menu);
    ASSERT_EQ(f.size(), kPaletteDataSize);
    // Both blocks must carry a pixel-data offset of 1078 (14 + 40 + 256 * 4), a 40-byte info
    // header, 1 plane, 8 bits per pixel and no compression.
    for (std::size_t block : {std::size_t{0}, kBmpHeaderSize}) {
        const uint8_t* h = f.data() + block;
        EXPECT_EQ(h[0], 'B');
        EXPECT_EQ(h[1], 'M');
        EXPECT_EQ(getLe32(h + 10), 1078u);
        EXPECT_EQ(getLe32(h + 14), 40u);
        EXPECT_EQ(getLe16(h + 26), 1u);
        EXPECT_EQ(getLe16(h + 28), 8u);
        EXPECT_EQ(getLe32(h + 30), 0u);
        EXPECT_EQ(getLe16(h + 20), 0u);
        EXPECT_EQ(getLe16(h + 24), 0u);
    }
    // Colour 200 of each palette: blue, green, red, 0 in the block; red, green, blue in the table.
    PaletteData pd;
    std::copy_n(f.begin(), pd.BmpHeaders.size(), pd.BmpHeaders.begin());
    // The header blocks are taken from the start of the file and the RGB tables from offset 2156.
    std::copy_n(f.begin() + 2156, pd.RgbPalettes.size(), pd.RgbPalettes.begin());
    for (int n : {kRacePalette, kMenuPalette}) {
        const Rgb want = (n == kRacePalette ? race : menu)[200];
        // Entry 200 lies past the 54 bytes of file and info header, at 4 bytes per entry, inside
        // its block.
        const uint8_t* e = pd.BmpHeaders.data() + (n - 1) * kBmpHeaderSize + 54 + 4 * 200;
        EXPECT_EQ((Rgb{e[2], e[1], e[0]}), want);
        EXPECT_EQ(e[3], 0);
        EXPECT_EQ(pd.colour(PaletteData::baseOf(n), 200), want);
    }
}

// The second call must overwrite the first, leaving the image's header equal to the menu block,
// while the 8 bytes after the header keep their 0x5A.
TEST(PaletteFile, SelectingMenuChangesOnlyTheHeader) {
    PaletteData pd;
    const Bytes f = MakePaletteFile(ramp(1), ramp(2));
    std::copy_n(f.begin(), pd.BmpHeaders.size(), pd.BmpHeaders.begin());
    Bytes image(kBmpHeaderSize + 8, 0x5A);
    CopyBmpHeader(image, pd, kRacePalette);
    CopyBmpHeader(image, pd, kMenuPalette);
    EXPECT_TRUE(std::equal(image.begin(), image.begin() + kBmpHeaderSize, pd.BmpHeaders.begin() + kBmpHeaderSize));
    EXPECT_TRUE(std::all_of(image.begin() + kBmpHeaderSize, image.end(), [](uint8_t b) { return b == 0x5A; }));
}

TEST(PaletteSource, ReadsEachFormat) {
    TempDir d;
    const Palette256 want = ramp(5);
    const auto block = MakeBmpHeaderBlock(want);
    // The BMP source is one header block followed by four zero bytes of pixels. The JASC text uses
    // CRLF line ends, and the raw source is 768 bytes of RGB.
    const std::string bmp = d.write("pal.bmp", std::string(block.begin(), block.end()) + std::string(4, '\0'));
    std::string jasc = "JASC-PAL\r\n0100\r\n256\r\n";
    std::string raw;
    for (const Rgb& c : want) {
        jasc += std::to_string(c.r) + " " + std::to_string(c.g) + " " + std::to_string(c.b) + "\r\n";
        raw += {static_cast<char>(c.r), static_cast<char>(c.g), static_cast<char>(c.b)};
    }
    for (const std::string& path : {bmp, d.write("pal.pal", jasc), d.write("pal.raw", raw)}) {
        const PaletteSourceResult r = ReadPaletteSource(path);
        ASSERT_TRUE(r.ok()) << r.error();
        EXPECT_EQ(r.value(), want) << path;
    }
}

TEST(PaletteSource, BadSourcesNameTheFile) {
    TempDir d;
    // Offset 14 sets a 40-byte info header and offset 28 sets 24 bits per pixel, so the file is a
    // BMP but not an 8-bit one.
    std::string bmp24 = "BM" + std::string(52, '\0');
    bmp24[14] = 40;
    bmp24[28] = 24;
    const struct {
        std::string name, bytes, why;
    } cases[] = {
        {"short.raw", std::string(767, 'x'), "not an 8-bit BMP, a JASC-PAL file or a raw"},
        {"rgb24.bmp", bmp24, "not an 8-bit BMP"},
        {"cut.pal", "JASC-PAL\n0100\n256\n1 2 3\n", "colour 1 is missing"},
        {"big.pal", "JASC-PAL\n0100\n2\n1 2 300\n1 2 3\n", "outside 0 to 255"},
        {"words.pal", "JASC-PAL\n0100\n1\nred green blue\n", "not three numbers"},
        {"escape.pal", "JASC-PAL\n\x1b]0;forged\x07\n1\n1 2 3\n", "unknown JASC-PAL version"},
    };
    for (const auto& c : cases) {
        const std::string path = d.write(c.name, c.bytes);
        const PaletteSourceResult r = ReadPaletteSource(path);
        EXPECT_FALSE(r.ok()) << c.name;
        EXPECT_NE(r.error().find(path), std::string::npos) << r.error();
        EXPECT_NE(r.error().find(c.why), std::string::npos) << r.error();
        // An escape byte taken from the file must not be echoed into the message.
        EXPECT_EQ(r.error().find('\x1b'), std::string::npos) << "the file's bytes reach the terminal";
    }
    EXPECT_NE(ReadPaletteSource(d.file("absent.pal")).error().find("absent.pal"), std::string::npos);
}
