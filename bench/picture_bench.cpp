// Reading pictures that cost far more than they show: a GIF whose frames are larger than its
// screen (each a solid colour, so a few kilobytes of data decode to 32 million pixels), laid out
// as rows or interlaced, and a small PNG carrying many zTXt chunks that inflate to megabytes each.
// `picture_bench --write-animation FILE` writes a GIF of 120 one-pixel frames over a 1024 x 1024
// screen (about 5 KB), for timing and measuring the peak memory of `pitwright-cli fli build OUT
// FILE FILE` against other builds (for example with /usr/bin/time -v).
#include <benchmark/benchmark.h>

#include <zlib.h>

#include <cstdio>
#include <string>

#include "base/file_io.h"
#include "imaging/picture.h"
#include "support/picture_fixture.h"

namespace pw {
namespace {

using namespace pw::test;

const std::vector<GifColorType> kColours = {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}};

// Four frames of 8192 x 4096, as large as a picture may be, over a 32 x 32 screen.
Bytes OversizeGif(bool interlaced) {
    std::vector<GifFrameSpec> frames;
    for (int f = 0; f < 4; ++f)
        frames.push_back({0, 0, 8192, 4096, DISPOSE_DO_NOT, 4, NO_TRANSPARENT_COLOR, interlaced,
                          std::vector<std::uint8_t>(std::size_t{8192} * 4096, std::uint8_t(1 + f % 3))});
    return WriteGif(32, 32, kColours, frames);
}

void GifFramesLargerThanTheScreen(benchmark::State& state) {
    static const Bytes files[2] = {OversizeGif(false), OversizeGif(true)};
    const Bytes& file = files[state.range(0)];
    for (auto _ : state) {
        const PictureResult r = ReadPicture(file);
        if (!r.ok()) state.SkipWithError(r.error().c_str());
        benchmark::DoNotOptimize(r);
    }
    state.counters["file_kB"] = static_cast<double>(file.size()) / 1000;
}

// A 16 x 16 PNG with 60 zTXt chunks of 3.9 MB of text each (about 4 kB each in the file).
Bytes TextPng() {
    const Bytes text(3900 * 1024, 'a');
    uLongf packedSize = compressBound(static_cast<uLong>(text.size()));
    Bytes packed(packedSize);
    compress2(packed.data(), &packedSize, text.data(), static_cast<uLong>(text.size()), 9);
    packed.resize(packedSize);
    Bytes ztxt = {'k', 'e', 'y', 0, 0};
    ztxt.insert(ztxt.end(), packed.begin(), packed.end());
    Bytes png = WritePng(Png(PNG_COLOR_TYPE_RGB, 8), 16, 16, [](int x, int y, int c) -> unsigned { return (x * 16 + y + c) & 255u; });
    for (int i = 0; i < 60; ++i) png = WithPngChunk(png, "zTXt", ztxt);
    return png;
}

void PngTextChunks(benchmark::State& state) {
    static const Bytes file = TextPng();
    for (auto _ : state) {
        const PictureResult r = ReadPicture(file);
        if (!r.ok()) state.SkipWithError(r.error().c_str());
        benchmark::DoNotOptimize(r);
    }
    state.counters["file_kB"] = static_cast<double>(file.size()) / 1000;
}

BENCHMARK(GifFramesLargerThanTheScreen)->Arg(0)->Arg(1)->ArgName("interlaced")->Unit(benchmark::kMillisecond);
BENCHMARK(PngTextChunks)->Unit(benchmark::kMillisecond);

// 120 frames of one pixel each, moving over a 1024 x 1024 screen.
Bytes SmallAnimation() {
    std::vector<GifFrameSpec> frames;
    for (int f = 0; f < 120; ++f)
        frames.push_back({f * 8, f * 8, 1, 1, DISPOSE_DO_NOT, 4, NO_TRANSPARENT_COLOR, false, {std::uint8_t(1 + f % 3)}});
    return WriteGif(1024, 1024, kColours, frames);
}

}  // namespace
}  // namespace pw

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--write-animation") {
        const pw::Bytes gif = pw::SmallAnimation();
        if (!pw::WriteFileAtomic(argv[2], gif).ok()) return 1;
        std::printf("%s: %zu bytes, 120 frames of 1024 x 1024\n", argv[2], gif.size());
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
