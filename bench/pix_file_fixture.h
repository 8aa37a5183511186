#pragma once
// A 250-frame PIX file of w x h frames with busy pixels (byte values 1 and 3 included, which the
// scan must skip), made once per size and shared by the benchmarks.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "pix/pix_compose.h"
#include "pix/pix_document.h"

struct BenchPixFile {
    pw::PixDocument doc;
    std::size_t pixelBytes = 0;
};

inline const BenchPixFile& BenchPixFileOf(int w, int h) {
    static std::map<std::pair<int, int>, BenchPixFile> cache;
    BenchPixFile& f = cache[{w, h}];
    if (f.doc.PixBytes.empty()) {
        std::vector<pw::PixFrameData> frames;
        std::uint32_t seed = 12345;
        for (int k = 0; k < pw::kMaxPixFrames; ++k) {
            pw::Bytes px(static_cast<std::size_t>(w) * h);
            for (auto& b : px) b = static_cast<std::uint8_t>((seed = seed * 1103515245u + 12345u) >> 24);
            frames.push_back({"FRAME" + std::to_string(k + 1), w, h, std::move(px)});
        }
        f.doc.PixBytes = pw::ToPixelBytes(pw::ComposePixFile(frames));
        f.doc.PixFileLength = static_cast<std::int32_t>(f.doc.PixBytes.size());
        f.pixelBytes = static_cast<std::size_t>(w) * h * pw::kMaxPixFrames;
    }
    return f;
}

// The baseline every ratio is taken against: one memcpy of the file's pixel bytes, measured in the
// same run as the work it is compared with. Arguments: frame width and height.
inline void Memcpy(benchmark::State& state) {
    const BenchPixFile& f = BenchPixFileOf(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    pw::Bytes dst(f.pixelBytes);
    for (auto _ : state) {
        std::memcpy(dst.data(), f.doc.PixBytes.data() + 16, f.pixelBytes);
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * f.pixelBytes));
}
