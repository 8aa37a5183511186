#pragma once
// PNG files of our own making for the import tests: an 8-bit indexed one as the program writes it,
// and the true colour kind other paint programs save, written with libpng directly.
#include <png.h>

#include <algorithm>
#include <vector>

#include "imaging/png_io.h"

namespace pw::test {

inline Bytes MakeIndexedPng(int w, int h, const std::vector<std::uint8_t>& pixels, const Palette256& colours = {}) {
    Bytes out;
    (void)EncodeIndexedPng(w, h, pixels.data(), static_cast<std::size_t>(w), colours, out);
    return out;
}

// A PNG of any kind, written with libpng directly: `row(y, bytes)` fills each row's bytes. A
// palette image gets a palette of 16 black entries.
template <typename RowFn>
Bytes WriteForeignPng(int colorType, int depth, int w, int h, RowFn row) {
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
    png_set_IHDR(png, info, static_cast<png_uint_32>(w), static_cast<png_uint_32>(h), depth, colorType,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_color plte[16] = {};
    if (colorType == PNG_COLOR_TYPE_PALETTE) png_set_PLTE(png, info, plte, 16);
    png_write_info(png, info);
    std::vector<std::uint8_t> bytes(png_get_rowbytes(png, info));
    for (int y = 0; y < h; ++y) {
        row(y, bytes);
        png_write_row(png, bytes.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

// An 8-bit RGB PNG whose pixel v is (v, v, v), rows top-down.
inline Bytes MakeTrueColourPng(int w, int h, const std::vector<std::uint8_t>& pixels) {
    return WriteForeignPng(PNG_COLOR_TYPE_RGB, 8, w, h, [&](int y, std::vector<std::uint8_t>& row) {
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < 3; ++c) row[static_cast<std::size_t>(x * 3 + c)] = pixels[static_cast<std::size_t>(y * w + x)];
    });
}

// A photo-like true-colour PNG: hues running across, light running down, and a little noise of
// a fixed seed, so neighbours differ and dithering has work to do.
inline Bytes MakePhotoPng(int w, int h) {
    std::uint32_t noise = 12345;
    return WriteForeignPng(PNG_COLOR_TYPE_RGB, 8, w, h, [&](int y, std::vector<std::uint8_t>& row) {
        for (int x = 0; x < w; ++x) {
            noise = noise * 1103515245u + 12345u;
            const int n = static_cast<int>((noise >> 16) % 9) - 4;
            const int v[3] = {x * 255 / w + n, y * 255 / h + n, (w - x) * 200 / w + 30 - n};
            for (int c = 0; c < 3; ++c) row[static_cast<std::size_t>(x * 3 + c)] = static_cast<std::uint8_t>(std::clamp(v[c], 0, 255));
        }
    });
}

// An 8-bit indexed PNG of w x h zeros: some kilobytes of file that decode to w x h bytes.
inline Bytes MakeBlankIndexedPng(int w, int h) {
    return WriteForeignPng(PNG_COLOR_TYPE_PALETTE, 8, w, h, [](int, std::vector<std::uint8_t>&) {});
}

}  // namespace pw::test
