#include "imaging/png_io.h"

#include <gtest/gtest.h>
#include <png.h>

#include <random>

namespace pw {
namespace {

Palette256 Ramp() {
    Palette256 p{};
    for (int i = 0; i < 256; ++i) p[i] = {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i), 7};
    return p;
}

// A PNG of another kind, written with libpng directly: what other paint programs save.
Bytes ForeignPng(int colorType, int depth, int w, int h) {
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(
        png, &out,
        [](png_structp p, png_bytep d, png_size_t n) {
            auto* o = static_cast<Bytes*>(png_get_io_ptr(p));
            o->insert(o->end(), d, d + n);
        },
        nullptr);
    png_set_IHDR(png, info, w, h, depth, colorType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_color plte[16] = {};
    if (colorType == PNG_COLOR_TYPE_PALETTE) png_set_PLTE(png, info, plte, 16);
    png_write_info(png, info);
    const int channels = colorType == PNG_COLOR_TYPE_RGB ? 3 : 1;
    Bytes row(static_cast<std::size_t>(w) * channels * 2 + 8, 0x11);
    for (int y = 0; y < h; ++y) png_write_row(png, row.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

TEST(PngIoTest, IndicesAndColoursComeBackExactly) {
    std::mt19937 rng(3);
    for (int w : {1, 7, 320}) {
        const int h = w == 320 ? 200 : 5;
        // Rows padded to a wider stride, as picture scan lines are.
        const std::size_t stride = static_cast<std::size_t>(w) + 5;
        Bytes src(stride * h, 0xEE);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) src[y * stride + x] = static_cast<std::uint8_t>(rng());
        Bytes png;
        ASSERT_EQ(EncodeIndexedPng(w, h, src.data(), stride, Ramp(), png), "");
        ASSERT_TRUE(LooksLikePng(png));
        const PngReadResult r = ReadIndexedPng(png);
        ASSERT_TRUE(r.ok()) << r.error;
        ASSERT_EQ(r.image.width, w);
        ASSERT_EQ(r.image.height, h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) ASSERT_EQ(r.image.pixels[y * w + x], src[y * stride + x]) << x << "," << y;
        EXPECT_EQ(r.image.colours, Ramp());
    }
}

TEST(PngIoTest, OtherKindsOfPngAreRefused) {
    struct Case {
        const char* name;
        int type, depth;
    } cases[] = {{"true colour", PNG_COLOR_TYPE_RGB, 8},
                 {"grey", PNG_COLOR_TYPE_GRAY, 8},
                 {"4-bit palette", PNG_COLOR_TYPE_PALETTE, 4}};
    for (const Case& c : cases) {
        const PngReadResult r = ReadIndexedPng(ForeignPng(c.type, c.depth, 4, 3));
        EXPECT_EQ(r.error, "not an 8-bit indexed PNG") << c.name;
        EXPECT_TRUE(r.image.pixels.empty()) << c.name;
    }
}

TEST(PngIoTest, DamagedOrForeignBytesAreRefusedPlainly) {
    const Bytes src(64 * 64, 9);
    Bytes png;
    ASSERT_EQ(EncodeIndexedPng(64, 64, src.data(), 64, Ramp(), png), "");
    for (std::size_t cut : {std::size_t{0}, std::size_t{7}, std::size_t{30}, png.size() / 2, png.size() - 13}) {
        const Bytes part(png.begin(), png.begin() + static_cast<std::ptrdiff_t>(cut));
        EXPECT_FALSE(ReadIndexedPng(part).ok()) << cut;
    }
    const Bytes bmp = {'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(ReadIndexedPng(bmp).error, "not a PNG file");
    Bytes none;
    EXPECT_NE(EncodeIndexedPng(0, 5, src.data(), 64, Ramp(), none), "");
}

}  // namespace
}  // namespace pw
