// The whole-animation encoder as it stood before frames chose among every chunk kind (a greedy
// word delta or a greedy byte run per frame), kept only so the benchmark can compare against it.
#include "fli_encode_before.h"

#include "imaging/bmp.h"

#include <algorithm>
#include <cstring>

namespace pw::before {

namespace {

constexpr std::size_t kHeaderSize = 128;
constexpr std::size_t kFrameHeaderSize = 16;
constexpr std::size_t kChunkHeaderSize = 6;
constexpr std::size_t kPaletteChunkSize = kChunkHeaderSize + 2 + 2 + 768;  // 778

void put16(Bytes& out, std::uint32_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void put32(Bytes& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// Encodes one line; pieces of equal pixels shorter than minRun go into literal packets. Returns
// the number of packets (written into the line's count byte only when it fits).
int encodeByteRunLine(const std::uint8_t* px, std::size_t w, std::size_t minRun, Bytes& out) {
    const std::size_t countAt = out.size();
    out.push_back(0);
    int packets = 0;
    std::size_t litStart = 0, litLen = 0;
    auto flushLiterals = [&] {
        while (litLen > 0) {
            const std::size_t n = std::min<std::size_t>(litLen, 128);
            out.push_back(static_cast<std::uint8_t>(256 - n));
            out.insert(out.end(), px + litStart, px + litStart + n);
            litStart += n;
            litLen -= n;
            ++packets;
        }
    };
    std::size_t x = 0;
    while (x < w) {
        std::size_t len = 1;
        while (x + len < w && len < 127 && px[x + len] == px[x]) ++len;
        if (len >= minRun) {
            flushLiterals();
            out.push_back(static_cast<std::uint8_t>(len));
            out.push_back(px[x]);
            ++packets;
        } else {
            if (litLen == 0) litStart = x;
            litLen += len;
        }
        x += len;
    }
    flushLiterals();
    out[countAt] = static_cast<std::uint8_t>(packets);
    return packets;
}

// A run costs two bytes where its pixels as literals cost one byte each, but every packet counts
// against the line's one-byte packet count: when a line would need more than 255 packets, its
// short runs are folded into literal packets until it fits (with no runs at all a line of 4096
// pixels takes 32 packets).
void encodeByteRunLineFitted(const std::uint8_t* px, std::size_t w, Bytes& out) {
    const std::size_t start = out.size();
    for (std::size_t minRun = 3;; ++minRun) {
        if (encodeByteRunLine(px, w, minRun, out) <= 255) return;
        out.resize(start);
    }
}

std::uint16_t word(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

// Word-delta data (without the chunk header) of `cur` against `prev`.
void encodeWordDelta(const std::uint8_t* prev, const std::uint8_t* cur, std::size_t w, std::size_t h, Bytes& out) {
    const std::size_t linesAt = out.size();
    put16(out, 0);
    std::size_t lines = 0, skipLines = 0;
    const std::size_t words = w / 2;
    for (std::size_t y = 0; y < h; ++y) {
        const std::uint8_t* a = prev + y * w;
        const std::uint8_t* b = cur + y * w;
        if (std::memcmp(a, b, w) == 0) {
            ++skipLines;
            continue;
        }
        if (skipLines > 0) {  // h <= 4096, so one skip word always does
            put16(out, static_cast<std::uint32_t>(0x10000 - skipLines));
            skipLines = 0;
        }
        if ((w & 1) && a[w - 1] != b[w - 1]) put16(out, 0x8000u | b[w - 1]);
        const std::size_t countAt = out.size();
        put16(out, 0);
        std::size_t packets = 0;
        std::size_t at = 0;  // word index the output position stands on
        std::size_t j = 0;
        auto same = [&](std::size_t i) { return word(a + 2 * i) == word(b + 2 * i); };
        while (true) {
            while (j < words && same(j)) ++j;
            if (j == words) break;
            // The skip byte counts bytes: a gap of more than 127 words is bridged by copying one
            // unchanged word.
            while (j - at > 127) {
                out.push_back(254);
                out.push_back(1);
                out.push_back(b[2 * (at + 127)]);
                out.push_back(b[2 * (at + 127) + 1]);
                at += 128;
                ++packets;
            }
            std::size_t skip = 2 * (j - at);
            std::size_t e = j;
            while (e < words && !same(e)) ++e;
            std::size_t i = j;
            while (i < e) {
                std::size_t r = 1;
                while (i + r < e && r < 128 && word(b + 2 * (i + r)) == word(b + 2 * i)) ++r;
                if (r >= 3) {
                    out.push_back(static_cast<std::uint8_t>(skip));
                    out.push_back(static_cast<std::uint8_t>(256 - r));
                    out.push_back(b[2 * i]);
                    out.push_back(b[2 * i + 1]);
                    i += r;
                } else {
                    std::size_t k = i;
                    while (k < e && k - i < 127) {
                        if (k + 2 < e && word(b + 2 * k) == word(b + 2 * (k + 1)) &&
                            word(b + 2 * k) == word(b + 2 * (k + 2)))
                            break;
                        ++k;
                    }
                    out.push_back(static_cast<std::uint8_t>(skip));
                    out.push_back(static_cast<std::uint8_t>(k - i));
                    out.insert(out.end(), b + 2 * i, b + 2 * k);
                    i = k;
                }
                skip = 0;
                ++packets;
            }
            at = e;
            j = e;
        }
        putLe16(out.data() + countAt, static_cast<std::uint32_t>(packets));
        ++lines;
    }
    putLe16(out.data() + linesAt, static_cast<std::uint32_t>(lines));
}

// Appends a chunk of `type` holding `data`, padded to an even size as other readers expect.
void putChunk(Bytes& out, int type, const Bytes& data) {
    const std::size_t size = kChunkHeaderSize + data.size() + (data.size() & 1);
    put32(out, static_cast<std::uint32_t>(size));
    put16(out, static_cast<std::uint32_t>(type));
    out.insert(out.end(), data.begin(), data.end());
    if (data.size() & 1) out.push_back(0);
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
    out.insert(out.end(), 8, 0);
}

// A 128-byte FLC header; the file size and frame offsets are filled in by the caller.
Bytes flcHeader(int w, int h, int frames, std::uint32_t speedMs) {
    Bytes hd(kHeaderSize, 0);
    putLe16(&hd[4], kFlcMagic);
    putLe16(&hd[6], static_cast<std::uint32_t>(frames));
    putLe16(&hd[8], static_cast<std::uint32_t>(w));
    putLe16(&hd[10], static_cast<std::uint32_t>(h));
    putLe16(&hd[12], 8);  // bits per pixel
    putLe16(&hd[14], 3);  // flags: written completely, ring frame present
    putLe32(&hd[16], speedMs);
    putLe16(&hd[38], 1);  // aspect ratio 1:1
    putLe16(&hd[40], 1);
    return hd;
}

// A later frame (or the ring frame): nothing, a word delta or a byte run, whichever is smallest;
// first a palette chunk when the frame changes the colours.
void encodeByteRunFrame(const std::uint8_t* pixels, int width, int height, Bytes& out) {
    const std::size_t w = static_cast<std::size_t>(width);
    for (std::size_t y = 0; y < static_cast<std::size_t>(height); ++y) encodeByteRunLineFitted(pixels + y * w, w, out);
}

void putDeltaFrame(Bytes& out, const std::uint8_t* prev, const std::uint8_t* cur, int w, int h, Bytes& delta,
                   Bytes& brun, const Palette256* palette = nullptr) {
    const std::size_t fb = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
    const std::size_t paletteSize = palette ? kPaletteChunkSize : 0;
    if (std::memcmp(prev, cur, fb) == 0) {
        putFrameHeader(out, kFrameHeaderSize + paletteSize, palette ? 1 : 0);
        if (palette) putPaletteChunk(out, *palette);
        return;
    }
    delta.clear();
    encodeWordDelta(prev, cur, static_cast<std::size_t>(w), static_cast<std::size_t>(h), delta);
    brun.clear();
    encodeByteRunFrame(cur, w, h, brun);
    const bool useDelta = delta.size() <= brun.size();
    const Bytes& data = useDelta ? delta : brun;
    putFrameHeader(out, kFrameHeaderSize + paletteSize + kChunkHeaderSize + data.size() + (data.size() & 1),
                   palette ? 2 : 1);
    if (palette) putPaletteChunk(out, *palette);
    putChunk(out, useDelta ? kFliChunkWordDelta : kFliChunkByteRun, data);
}

}  // namespace

Bytes EncodeFliAnimationBefore(const std::uint8_t* frames, int width, int height, int frameCount,
                         const Palette256& palette, std::uint32_t speedMs) {
    if (!frames || width < 1 || width > kMaxFliSide || height < 1 || height > kMaxFliSide || frameCount < 1 ||
        frameCount > 0xFFFF)
        return {};
    const std::size_t fb = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    Bytes out = flcHeader(width, height, frameCount, speedMs);
    // Frame 1: the palette, then the whole picture as a byte run.
    Bytes data, delta;
    encodeByteRunFrame(frames, width, height, data);
    const std::size_t brunChunk = kChunkHeaderSize + data.size() + (data.size() & 1);
    putLe32(&out[80], static_cast<std::uint32_t>(out.size()));
    putFrameHeader(out, kFrameHeaderSize + kPaletteChunkSize + brunChunk, 2);
    putPaletteChunk(out, palette);
    putChunk(out, kFliChunkByteRun, data);
    putLe32(&out[84], static_cast<std::uint32_t>(out.size()));
    for (int k = 1; k < frameCount; ++k)
        putDeltaFrame(out, frames + (k - 1) * fb, frames + k * fb, width, height, delta, data);
    // The ring frame takes the last frame back to the first, so players can loop smoothly.
    putDeltaFrame(out, frames + (frameCount - 1) * fb, frames, width, height, delta, data);
    putLe32(&out[0], static_cast<std::uint32_t>(out.size()));
    return out;
}

}  // namespace pw::before
