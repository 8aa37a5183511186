// The speed of colour matching, ours beside the mapping as it was before
// (bench/colour_map_before.cpp), in CPU time: every picture of the benchmark set (skimage's photos
// and our own pictures) into the race palette in each mode, each iteration a fresh mapper as a
// command makes one. Run with --benchmark_repetitions=9 --benchmark_enable_random_interleaving=true
// and read the medians: the machine may be busy. The errors beside the general tools are
// mapping_bench's.
#include <benchmark/benchmark.h>

#include <cstdio>

#include "colour_bench_support.h"
#include "colour_map_before.h"
#include "imaging/colour_map.h"
#include "imaging/picture.h"

namespace pw::bench {
namespace {

const std::vector<Picture>& Pictures() {
    static const std::vector<Picture> all = [] {
        std::vector<std::string> skipped;
        std::vector<Picture> out;
        for (BenchPicture& b : BenchPictures(skipped)) {
            Picture p;
            p.width = b.width, p.height = b.height;
            p.frames.push_back({std::move(b.rgba), 0});
            out.push_back(std::move(p));
        }
        for (const std::string& s : skipped) std::fprintf(stderr, "skipped (not installed): %s\n", s.c_str());
        return out;
    }();
    return all;
}

template <bool Before>
void BM_Map(benchmark::State& state) {
    const Dither d = static_cast<Dither>(state.range(0));
    const MapOptions options{d, {}, 0};
    const Palette256& race = GamePalette("race");
    double pixels = 0;
    for (auto _ : state) {
        for (const Picture& p : Pictures()) {
            const MapResult r = Before ? before::MapPicture(p, race, options) : MapPicture(p, race, options);
            benchmark::DoNotOptimize(r->frames[0].data());
            pixels += static_cast<double>(p.pixelCount());
        }
    }
    state.SetLabel(std::string(Before ? "before " : "ours ") + DitherName(d));
    state.counters["MP/s"] = benchmark::Counter(pixels / 1e6, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Map<false>)->Arg(int(Dither::None))->Arg(int(Dither::Diffuse))->Arg(int(Dither::Ordered))->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Map<true>)->Arg(int(Dither::None))->Arg(int(Dither::Diffuse))->Arg(int(Dither::Ordered))->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace pw::bench

BENCHMARK_MAIN();
