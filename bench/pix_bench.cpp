// How much a PIX load costs in the core beside copying its pixel bytes once: the scan plus a row
// copy of every frame into 4-byte-aligned rows (the pixel work of an indexed picture; the window
// benchmark measures real QImages), and the scan plus building every frame's BMP image.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>

#include "imaging/bmp.h"
#include "pix/pix_compose.h"
#include "pix/pix_document.h"
#include "pix_file_fixture.h"

namespace {

void ScanAndPictures(benchmark::State& state) {
    BenchPixFile f = BenchPixFileOf(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    for (auto _ : state) {
        pw::ScanPixFrames(f.doc);
        std::vector<std::unique_ptr<std::uint8_t[]>> pictures(static_cast<std::size_t>(f.doc.PixFrameCount) + 1);
        for (int k = 1; k <= f.doc.PixFrameCount; ++k) {
            const int w = f.doc.FrameWidths[k], h = f.doc.FrameHeights[k];
            const std::size_t stride = pw::BmpRowStride(w);
            pictures[k].reset(new std::uint8_t[stride * static_cast<std::size_t>(h)]);
            pw::CopyFramePixels(f.doc, k, pictures[k].get(), stride);
        }
        benchmark::DoNotOptimize(pictures.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * f.pixelBytes));
}

void ScanAndBmpImages(benchmark::State& state) {
    BenchPixFile f = BenchPixFileOf(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    pw::Bytes bmp(pw::kBmpHeaderSize, 0);
    for (auto _ : state) {
        pw::ScanPixFrames(f.doc);
        for (int k = 1; k <= f.doc.PixFrameCount; ++k) {
            pw::BuildPixFrameBmp(f.doc, k, bmp);
            benchmark::DoNotOptimize(bmp.data());
        }
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * f.pixelBytes));
}

void Sizes(benchmark::internal::Benchmark* b) { b->Args({64, 64})->Args({320, 200}); }
BENCHMARK(Memcpy)->Apply(Sizes);
BENCHMARK(ScanAndPictures)->Apply(Sizes);
BENCHMARK(ScanAndBmpImages)->Apply(Sizes);

// Prints the ratios to memcpy measured in this run after the usual table.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    RatioReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular) {}
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Iteration && !r.error_occurred)
                perIteration_[r.benchmark_name()] = r.GetAdjustedRealTime();
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        for (const char* size : {"64/64", "320/200"}) {
            const auto base = perIteration_.find(std::string("Memcpy/") + size);
            if (base == perIteration_.end() || base->second <= 0) continue;
            for (const char* what : {"ScanAndPictures", "ScanAndBmpImages"}) {
                const auto it = perIteration_.find(std::string(what) + "/" + size);
                if (it == perIteration_.end()) continue;
                char line[96];
                std::snprintf(line, sizeof line, "%-17s %-8s %5.2fx memcpy%s\n", what, size,
                              it->second / base->second,
                              std::string(what) == "ScanAndPictures" ? "  (goal <= 3x)" : "");
                GetOutputStream() << line;
            }
        }
    }

private:
    std::map<std::string, double> perIteration_;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
