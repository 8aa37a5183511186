/*
 * Edits an 8-bit frame in place: paints a clipped square, mirrors it left to right or top to
 * bottom, and sets it to index 0. Each operation has a pointer form that walks rows `stride` bytes
 * apart and touches only the first w bytes of each row, so padding past w is never written. Each
 * also has a Bytes form that first checks, through Holds, that the buffer has w*h bytes, then
 * calls the pointer form with stride w.
 */
#include "imaging/pixel_edit.h"

#include <algorithm>
#include <cstring>

namespace pw {
namespace {

bool Holds(const Bytes& pixels, int w, int h) {
    // Both factors are widened to size_t before multiplying, so large sides do not overflow int.
    return w > 0 && h > 0 && pixels.size() >= static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
}

}  // namespace

void PaintBlot(std::uint8_t* pixels, std::size_t stride, int w, int h, int c, int r, int radius,
               std::uint8_t colour) {
    if (!pixels || w <= 0 || h <= 0 || radius < 0) return;
    // 64-bit so that c +- radius cannot overflow for any int inputs.
    const std::int64_t c0 = std::max<std::int64_t>(0, std::int64_t{c} - radius);
    // The square is clipped per axis; with c = 2, radius = 3 and w = 4, columns run from max(0,
    // -1) = 0 to min(3, 5) = 3.
    const std::int64_t c1 = std::min<std::int64_t>(w - 1, std::int64_t{c} + radius);
    const std::int64_t r0 = std::max<std::int64_t>(0, std::int64_t{r} - radius);
    const std::int64_t r1 = std::min<std::int64_t>(h - 1, std::int64_t{r} + radius);
    // A square wholly off the frame ends up inverted: c = -10 with radius 2 gives c1 = -8, below
    // c0 = 0.
    if (c0 > c1 || r0 > r1) return;
    for (std::int64_t row = r0; row <= r1; ++row)
        std::memset(pixels + static_cast<std::size_t>(row) * stride + c0, colour,
                    static_cast<std::size_t>(c1 - c0 + 1));
}

void PaintBlot(Bytes& pixels, int w, int h, int c, int r, int radius, std::uint8_t colour) {
    if (Holds(pixels, w, h)) PaintBlot(pixels.data(), static_cast<std::size_t>(w), w, h, c, r, radius, colour);
}

void MirrorLeftRight(std::uint8_t* pixels, std::size_t stride, int w, int h) {
    if (!pixels || w <= 0 || h <= 0) return;
    for (int r = 0; r < h; ++r) {
        std::uint8_t* row = pixels + static_cast<std::size_t>(r) * stride;
        // Only the row's first w bytes are reversed; any stride padding keeps its place.
        std::reverse(row, row + w);
    }
}

void MirrorLeftRight(Bytes& pixels, int w, int h) {
    if (Holds(pixels, w, h)) MirrorLeftRight(pixels.data(), static_cast<std::size_t>(w), w, h);
}

void MirrorUpsideDown(std::uint8_t* pixels, std::size_t stride, int w, int h) {
    if (!pixels || w <= 0 || h <= 0) return;
    // The loop stops where the rows meet, since swapping past the middle would undo the swaps;
    // with an odd h the middle row stays.
    for (int top = 0, bottom = h - 1; top < bottom; ++top, --bottom) {
        std::uint8_t* a = pixels + static_cast<std::size_t>(top) * stride;
        std::uint8_t* b = pixels + static_cast<std::size_t>(bottom) * stride;
        std::swap_ranges(a, a + w, b);
    }
}

void MirrorUpsideDown(Bytes& pixels, int w, int h) {
    if (Holds(pixels, w, h)) MirrorUpsideDown(pixels.data(), static_cast<std::size_t>(w), w, h);
}

void EraseFrame(std::uint8_t* pixels, std::size_t stride, int w, int h) {
    if (!pixels || w <= 0 || h <= 0) return;
    for (int r = 0; r < h; ++r)
        std::memset(pixels + static_cast<std::size_t>(r) * stride, 0, static_cast<std::size_t>(w));
}

void EraseFrame(Bytes& pixels, int w, int h) {
    if (Holds(pixels, w, h)) EraseFrame(pixels.data(), static_cast<std::size_t>(w), w, h);
}

}  // namespace pw
