#pragma once
// Drawing on a frame of palette indices: the pen, the mirrors and erase, shared by every editor's
// canvas.
#include <cstddef>
#include <cstdint>

#include "base/bytes.h"

namespace pw {

// The edit operations work on any top-down 8-bit image: `stride` bytes from one row's start to the
// next (w for EditPixels, the scan-line length for an indexed image). The Bytes forms take
// stride = w and leave a buffer shorter than w*h untouched. Width or height <= 0 does nothing.

// Paints the square (c-radius, r-radius)..(c+radius, r+radius), both corners included, with
// colour, clipped to the frame: nothing wraps to another row. Any int is safe, a negative radius
// paints nothing.
void PaintBlot(std::uint8_t* pixels, std::size_t stride, int w, int h, int c, int r, int radius,
               std::uint8_t colour);
void PaintBlot(Bytes& pixels, int w, int h, int c, int r, int radius, std::uint8_t colour);

// Mirror the frame in place; each is its own inverse and keeps the size.
void MirrorLeftRight(std::uint8_t* pixels, std::size_t stride, int w, int h);
void MirrorLeftRight(Bytes& pixels, int w, int h);
void MirrorUpsideDown(std::uint8_t* pixels, std::size_t stride, int w, int h);
void MirrorUpsideDown(Bytes& pixels, int w, int h);

// Every pixel of the frame becomes palette index 0 (EditPixels' spare byte is left alone).
void EraseFrame(std::uint8_t* pixels, std::size_t stride, int w, int h);
void EraseFrame(Bytes& pixels, int w, int h);

}  // namespace pw
