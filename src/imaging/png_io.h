#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "base/result.h"
#include "imaging/palette.h"

namespace pw {

// An 8-bit indexed picture: palette indices top-down, width bytes a row, and its colours.
struct IndexedImage {
    int width = 0;
    int height = 0;
    Bytes pixels;
    Palette256 colours{};  // entries the file did not give are black
};

using PngReadResult = Result<IndexedImage>;

// True when the bytes start with the PNG signature.
bool LooksLikePng(const std::uint8_t* data, std::size_t size);
inline bool LooksLikePng(const Bytes& b) { return LooksLikePng(b.data(), b.size()); }

// Reads an 8-bit indexed (palette) PNG from memory, as every PNG is read (see png_read.cpp), with
// the limits of every picture (picture.h). Index values come back exactly as stored (turned
// upright when an eXIf chunk says so), and the colours as the palette gives them; any other kind
// of PNG (grey, true colour, fewer bits per pixel) is refused with "not an 8-bit indexed PNG", as
// a BMP that is not 8-bit is, since its pixels are no palette indices.
PngReadResult ReadIndexedPng(const std::uint8_t* data, std::size_t size);
inline PngReadResult ReadIndexedPng(const Bytes& b) { return ReadIndexedPng(b.data(), b.size()); }

// Encodes w x h indices (top-down rows `stride` bytes apart) as an 8-bit indexed PNG carrying the
// 256 colours given; `out` is replaced.
Result<void> EncodeIndexedPng(int w, int h, const std::uint8_t* topDown, std::size_t stride,
                             const Palette256& colours, Bytes& out);

}  // namespace pw
