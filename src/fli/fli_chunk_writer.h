#pragma once
// The chunk writer of the FLC writer: the file, frame and chunk headers, the palette chunk, and
// the data of byte-run, byte-delta and word-delta chunks from the lines the planner plans.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/bytes.h"
#include "fli/fli_line_planner.h"
#include "imaging/palette.h"

namespace pw::fli_write {

constexpr std::size_t kHeaderSize = 128;
constexpr std::size_t kFrameHeaderSize = 16;
constexpr std::size_t kChunkHeaderSize = 6;
constexpr std::size_t kPaletteChunkSize = kChunkHeaderSize + 2 + 2 + 768;  // 778
constexpr std::size_t kFixedDataStart = 928;  // byte-run data of the one-frame layout

inline void put16(Bytes& out, std::uint32_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

inline void put32(Bytes& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// A chunk's data padded to an even size, as other readers expect.
inline std::size_t padded(std::size_t n) { return n + (n & 1); }

// Byte-run data of a whole frame; false (and `out` unfinished) once it would take more than
// `budget` bytes.
bool encodeByteRun(Planners& pl, const std::uint8_t* px, int w, int h, Bytes& out, std::size_t budget);

// Byte-delta data of `cur` against `prev`, which differ: the first changed line, the number of
// lines from it to the last changed one, and each of those lines as a count byte and packets.
// With `spans`, where each line changed is kept there. With `rest` (what lines y.. take at least,
// by line), a delta stops as soon as it cannot stay within its budget.
bool encodeByteDelta(Planners& pl, const std::uint8_t* prev, const std::uint8_t* cur, int w, int h, Bytes& out,
                     std::size_t budget, const std::size_t* rest, std::vector<LineSpan>* spans = nullptr);

// Word-delta data of `cur` against `prev`. Each changed line: a skip-lines word when unchanged
// lines come before it, the last-pixel word when the width is odd and that pixel changed, the
// packet count, the packets. Words stay on even columns; lines follow each other by the width.
bool encodeWordDelta(Planners& pl, const std::uint8_t* prev, const std::uint8_t* cur, int w, int h, Bytes& out,
                     std::size_t budget, const std::size_t* rest);

// Appends a chunk of `type` holding `data`, padded to an even size as other readers expect.
void putChunk(Bytes& out, int type, const std::uint8_t* data, std::size_t n);
// A palette chunk (type 4) setting all 256 colours.
void putPaletteChunk(Bytes& out, const Palette256& palette);
// A frame header: the frame's bytes (its header included) and how many chunks follow.
void putFrameHeader(Bytes& out, std::size_t frameSize, int chunks);
// A 128-byte FLC header; the file size and frame offsets are filled in by the caller.
Bytes flcHeader(int w, int h, int frames, std::uint32_t speedMs);

}  // namespace pw::fli_write
