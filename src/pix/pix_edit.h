#pragma once
#include <cstddef>
#include <cstdint>

#include "pix/pix_document.h"

namespace pw {

// Fills state.EditPixels with frame k: its w*h pixel bytes, then one spare byte (0). Nothing else
// in the state changes. False, and EditPixels untouched, when k is no frame of the document.
bool LoadFrameForEditing(const PixDocument& doc, PixEditorState& state, int k);

// Writes the w*h pixel bytes of state.EditPixels back into frame k of doc.PixBytes (no other byte
// changes) and builds frame k's BMP image in bmpImage, keeping the header block already there.
// False, with nothing changed, when k is no frame or EditPixels is shorter than the frame.
bool CommitFrameEdits(PixDocument& doc, const PixEditorState& state, int k, Bytes& bmpImage);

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
