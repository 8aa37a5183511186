/*
 * Tests the 8-bit indexed PNG encoder and reader. Pixels written from padded rows with a
 * 256-colour palette must read back packed and unchanged. PNGs of other colour types or depths are
 * refused with a fixed message. Cut or non-PNG bytes and a zero width are refused too.
 */
#include "imaging/png_io.h"

#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <random>

#include "support/png_fixture.h"

namespace pw {
namespace {

// Every entry differs, (i, 255 - i, 7), so a shifted or reordered palette fails the comparison.
Palette256 Ramp() {
    Palette256 p{};
    for (int i = 0; i < 256; ++i) p[i] = {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i), 7};
    return p;
}

// A PNG of another kind, as other paint programs save it.
Bytes ForeignPng(int colorType, int depth, int w, int h) {
    // Fills every row byte with 0x11, whatever the row's length.
    return test::WriteForeignPng(colorType, depth, w, h, [](int, std::vector<std::uint8_t>& row) {
        std::fill(row.begin(), row.end(), std::uint8_t{0x11});
    });
}

TEST(PngIoTest, IndicesAndColoursComeBackExactly) {
    std::mt19937 rng(3);
    // Widths 1, 7 and 320 with heights 5, 5 and 200; the seeded generator makes every run draw the
    // same indices.
    for (int w : {1, 7, 320}) {
        const int h = w == 320 ? 200 : 5;
        // Rows padded to a wider stride, as picture scan lines are.
        const std::size_t stride = static_cast<std::size_t>(w) + 5;
        // Padding bytes hold 0xEE; the reader returns rows packed at width w, so the comparison
        // looks only at the first w bytes of each source row.
        Bytes src(stride * h, 0xEE);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) src[y * stride + x] = static_cast<std::uint8_t>(rng());
        Bytes png;
        ASSERT_TRUE(EncodeIndexedPng(w, h, src.data(), stride, Ramp(), png).ok());
        ASSERT_TRUE(LooksLikePng(png));
        const PngReadResult r = ReadIndexedPng(png);
        ASSERT_TRUE(r.ok()) << r.error();
        ASSERT_EQ(r->width, w);
        ASSERT_EQ(r->height, h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) ASSERT_EQ(r->pixels[y * w + x], src[y * stride + x]) << x << "," << y;
        EXPECT_EQ(r->colours, Ramp());
    }
}

TEST(PngIoTest, OtherKindsOfPngAreRefused) {
    struct Case {
        const char* name;
        int type, depth;
    } cases[] = {{"true colour", PNG_COLOR_TYPE_RGB, 8},
                 {"grey", PNG_COLOR_TYPE_GRAY, 8},
                 {"4-bit palette", PNG_COLOR_TYPE_PALETTE, 4}};
    // The 4-bit palette case shows that the reader requires 8-bit indices, not just a palette.
    for (const Case& c : cases) {
        const PngReadResult r = ReadIndexedPng(ForeignPng(c.type, c.depth, 4, 3));
        EXPECT_EQ(r.error(), "not an 8-bit indexed PNG") << c.name;
        EXPECT_FALSE(r.ok()) << c.name;
    }
}

TEST(PngIoTest, DamagedOrForeignBytesAreRefusedPlainly) {
    const Bytes src(64 * 64, 9);
    Bytes png;
    ASSERT_TRUE(EncodeIndexedPng(64, 64, src.data(), 64, Ramp(), png).ok());
    // Cuts at zero, inside the 8-byte signature, and through the data; each must fail.
    for (std::size_t cut : {std::size_t{0}, std::size_t{7}, std::size_t{30}, png.size() / 2, png.size() - 13}) {
        const Bytes part(png.begin(), png.begin() + static_cast<std::ptrdiff_t>(cut));
        EXPECT_FALSE(ReadIndexedPng(part).ok()) << cut;
    }
    const Bytes bmp = {'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0};
    // Bytes starting with BM get the not-a-PNG message.
    EXPECT_EQ(ReadIndexedPng(bmp).error(), "not a PNG file");
    Bytes none;
    // A width of zero makes the encoder fail.
    EXPECT_FALSE(EncodeIndexedPng(0, 5, src.data(), 64, Ramp(), none).ok());
}

}  // namespace
}  // namespace pw
