/*
 * Writes the parts of an FLC file into a growing byte buffer: the 128-byte file header, 16-byte
 * frame headers, chunk wrappers padded to even sizes, a full palette chunk, and the data of
 * byte-run, byte-delta and word-delta chunks. The three encoders take each line's plan from the
 * Planners and emit it with putByteRunLine or putDeltaPackets, appending to `out`. They return
 * false as soon as the bytes written since they began, plus the least the remaining lines need for
 * the deltas, pass the budget, leaving `out` partly written. Every number is written
 * little-endian.
 */
#include "fli/fli_chunk_writer.h"

#include <cstring>

#include "base/little_endian.h"
#include "fli/fli_document.h"

namespace pw::fli_write {

// Each line is planned and then written; the budget is checked only after a whole line, so on
// false `out` may hold up to one line more than the budget allows.
bool encodeByteRun(Planners& pl, const std::uint8_t* px, int w, int h, Bytes& out, std::size_t budget) {
    const std::size_t start = out.size();
    for (int y = 0; y < h; ++y) {
        const std::uint8_t* line = px + static_cast<std::size_t>(y) * static_cast<std::size_t>(w);
        planByteRunLine(pl, line, w);
        putByteRunLine(pl, line, w, out);
        if (out.size() - start > budget) return false;
    }
    return true;
}

bool encodeByteDelta(Planners& pl, const std::uint8_t* prev, const std::uint8_t* cur, int w, int h, Bytes& out,
                     std::size_t budget, const std::size_t* rest, std::vector<LineSpan>* spans) {
    const std::size_t start = out.size();
    const std::size_t uw = static_cast<std::size_t>(w);
    int first = 0, last = h - 1;
    while (first < h && std::memcmp(prev + first * uw, cur + first * uw, uw) == 0) ++first;
    while (last > first && std::memcmp(prev + last * uw, cur + last * uw, uw) == 0) --last;
    put16(out, static_cast<std::uint32_t>(first));
    put16(out, static_cast<std::uint32_t>(last - first + 1));
    // Spans get one entry per line; lines outside the changed range keep a default LineSpan.
    if (spans) spans->assign(static_cast<std::size_t>(h), LineSpan{});
    for (int y = first; y <= last; ++y) {
        const std::uint8_t* a = prev + y * uw;
        const std::uint8_t* b = cur + y * uw;
        const std::int64_t bytes = planDeltaLine(pl.bytes, a, b, w, kByteDeltaRules, pl.packets);
        if (spans) (*spans)[static_cast<std::size_t>(y)] = pl.bytes.span;
        out.push_back(static_cast<std::uint8_t>(pl.packets.size()));
        putDeltaPackets<1>(b, w, pl.packets, static_cast<std::size_t>(bytes), out);
        // Adding rest[y + 1], the least the lines after y take, makes the check fail once the
        // budget can no longer be met, not only once it is passed; `rest` needs h + 1 entries.
        if (out.size() - start + (rest ? rest[y + 1] : 0) > budget) return false;
    }
    return true;
}

bool encodeWordDelta(Planners& pl, const std::uint8_t* prev, const std::uint8_t* cur, int w, int h, Bytes& out,
                     std::size_t budget, const std::size_t* rest) {
    const std::size_t start = out.size();
    const std::size_t uw = static_cast<std::size_t>(w);
    // The changed-line count is known only after every line has been seen, so a zero word is
    // written here and patched at the end.
    const std::size_t linesAt = out.size();
    put16(out, 0);
    std::size_t lines = 0, skipLines = 0;
    for (int y = 0; y < h; ++y) {
        const std::uint8_t* a = prev + y * uw;
        const std::uint8_t* b = cur + y * uw;
        // Unchanged lines are only counted. Unchanged lines at the bottom never get a skip word,
        // because the line count tells the reader where to stop.
        if (std::memcmp(a, b, uw) == 0) {
            ++skipLines;
            continue;
        }
        if (skipLines > 0) {  // h <= 4096, so one skip word always does
            // 0x10000 - n sets the top two bits for any n up to 4096, and the reader takes those
            // bits as a skip: 3 lines give 0xFFFD, read back as 0x10000 - 0xFFFD = 3.
            put16(out, static_cast<std::uint32_t>(0x10000 - skipLines));
            skipLines = 0;
        }
        // Words cover columns in pairs, so an odd width leaves the last column to a word of its
        // own: 0x8000 with the pixel in its low byte.
        const bool lastPixel = (w & 1) && a[w - 1] != b[w - 1];
        const std::int64_t bytes = planWordDeltaLine(pl, a, b, w) - 2 - (lastPixel ? 2 : 0);  // the packets'
        if (lastPixel) put16(out, 0x8000u | b[w - 1]);
        put16(out, static_cast<std::uint32_t>(pl.packets.size()));
        // Packets count in words, so the line is w / 2 units wide; with w = 5 they cover columns 0
        // to 3, and column 4 is the last-pixel word.
        putDeltaPackets<2>(b, w / 2, pl.packets, static_cast<std::size_t>(bytes), out);
        ++lines;
        if (out.size() - start + (rest ? rest[y + 1] : 0) > budget) return false;
    }
    putLe16(out.data() + linesAt, static_cast<std::uint32_t>(lines));
    return true;
}

void putChunk(Bytes& out, int type, const std::uint8_t* data, std::size_t n) {
    // The size counts the 6-byte header and the pad byte: 5 bytes of data give a chunk of 12.
    const std::size_t size = kChunkHeaderSize + n + (n & 1);
    put32(out, static_cast<std::uint32_t>(size));
    put16(out, static_cast<std::uint32_t>(type));
    out.insert(out.end(), data, data + n);
    if (n & 1) out.push_back(0);
}

void putPaletteChunk(Bytes& out, const Palette256& palette) {
    put32(out, kPaletteChunkSize);
    put16(out, kFliChunkColour256);
    put16(out, 1);     // one packet
    out.push_back(0);  // skip no colours
    out.push_back(0);  // 0 stands for 256 colours
    for (const Rgb& c : palette) {
        out.push_back(c.r);
        out.push_back(c.g);
        out.push_back(c.b);
    }
}

void putFrameHeader(Bytes& out, std::size_t frameSize, int chunks) {
    put32(out, static_cast<std::uint32_t>(frameSize));
    put16(out, kFliFrameMagic);
    put16(out, static_cast<std::uint32_t>(chunks));
    // The eight reserved bytes are zero, which brings size, magic and chunk count up to the
    // 16-byte frame header.
    out.insert(out.end(), 8, 0);
}

Bytes flcHeader(int w, int h, int frames, std::uint32_t speedMs) {
    // Every field not set below stays zero, including the file size at offset 0.
    Bytes hd(kHeaderSize, 0);
    putLe16(&hd[4], kFlcMagic);
    putLe16(&hd[6], static_cast<std::uint32_t>(frames));
    putLe16(&hd[8], static_cast<std::uint32_t>(w));
    putLe16(&hd[10], static_cast<std::uint32_t>(h));
    putLe16(&hd[12], 8);  // bits per pixel
    putLe16(&hd[14], 3);  // flags: written completely, ring frame present
    // The speed is written as given, in milliseconds.
    putLe32(&hd[16], speedMs);
    putLe16(&hd[38], 1);  // aspect ratio 1:1
    putLe16(&hd[40], 1);
    return hd;
}

}  // namespace pw::fli_write
