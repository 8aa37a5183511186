#pragma once
// Hand-built FLI files for tests: chunk by chunk, with every size field as written.
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "base/bytes.h"
#include "fli/fli_document.h"

namespace pw::test {

inline void Put16(Bytes& b, std::uint32_t v) {
    b.push_back(static_cast<std::uint8_t>(v));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
}
inline void Put32(Bytes& b, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
inline Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// A chunk: 4-byte size (header + data, unless `size` overrides it), type, data.
inline Bytes Chunk(int type, const Bytes& data, std::int64_t size = -1) {
    Bytes c;
    Put32(c, static_cast<std::uint32_t>(size >= 0 ? size : static_cast<std::int64_t>(6 + data.size())));
    Put16(c, static_cast<std::uint32_t>(type));
    c.insert(c.end(), data.begin(), data.end());
    return c;
}

// A frame holding `chunks` (already encoded); `extra` bytes of padding after them count in its size.
// `chunkCount` overrides the chunk count when not negative.
inline Bytes Frame(std::initializer_list<Bytes> chunks, std::size_t extra = 0, std::int64_t size = -1,
                   int chunkCount = -1) {
    Bytes body;
    for (const Bytes& c : chunks) body.insert(body.end(), c.begin(), c.end());
    body.insert(body.end(), extra, 0xEE);
    Bytes f;
    Put32(f, static_cast<std::uint32_t>(size >= 0 ? size : static_cast<std::int64_t>(16 + body.size())));
    Put16(f, kFliFrameMagic);
    Put16(f, static_cast<std::uint32_t>(chunkCount >= 0 ? chunkCount : static_cast<int>(chunks.size())));
    f.insert(f.end(), 8, 0);
    f.insert(f.end(), body.begin(), body.end());
    return f;
}

inline Bytes Header(int frames, int w, int h, std::uint16_t magic = kFlcMagic) {
    Bytes hd(128, 0);
    hd[4] = static_cast<std::uint8_t>(magic);
    hd[5] = static_cast<std::uint8_t>(magic >> 8);
    hd[6] = static_cast<std::uint8_t>(frames);
    hd[7] = static_cast<std::uint8_t>(frames >> 8);
    hd[8] = static_cast<std::uint8_t>(w);
    hd[9] = static_cast<std::uint8_t>(w >> 8);
    hd[10] = static_cast<std::uint8_t>(h);
    hd[11] = static_cast<std::uint8_t>(h >> 8);
    hd[12] = 8;
    return hd;
}

// A file: header, then the frames; the header's file-size field is filled in.
inline Bytes File(int frames, int w, int h, std::initializer_list<Bytes> body) {
    Bytes f = Header(frames, w, h);
    for (const Bytes& b : body) f.insert(f.end(), b.begin(), b.end());
    for (int i = 0; i < 4; ++i) f[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(f.size() >> (8 * i));
    return f;
}

// A byte-run chunk of a frame whose every pixel is `v` (one run packet per 127 pixels of a line).
inline Bytes FlatByteRun(int w, int h, std::uint8_t v) {
    Bytes d;
    for (int y = 0; y < h; ++y) {
        d.push_back(static_cast<std::uint8_t>((w + 126) / 127));
        for (int left = w; left > 0; left -= 127) {
            d.push_back(static_cast<std::uint8_t>(left < 127 ? left : 127));
            d.push_back(v);
        }
    }
    return Chunk(kFliChunkByteRun, d);
}

inline FliDocument DecodeBytes(const Bytes& file, FliDecodeReport* report = nullptr,
                               const FliProgressFn& progress = {}) {
    FliDocument doc;
    doc.FliBytes = file;
    doc.FliFileLength = static_cast<std::int32_t>(file.size());
    if (!ReadFliHeader(doc).ok()) return doc;
    FliDecodeReport r = DecodeFliFrames(doc, progress);
    if (report) *report = r;
    return doc;
}

inline Bytes FramePixels(const FliDocument& doc, int k) {
    const std::uint8_t* p = doc.frame(k);
    return p ? Bytes(p, p + doc.frameBytes()) : Bytes();
}

}  // namespace pw::test
