// How much a PIX load costs in the core beside copying its pixel bytes once: the scan plus a row
// copy of every frame into 4-byte-aligned rows (the pixel work of an indexed picture; the window
// benchmark measures real QImages), and the scan plus building every frame's BMP image.
//
// ColdLoad is a load as a user meets it: each iteration reads a 250-frame file of 512 x 512 frames
// (65.5 MB, in the page cache after its first read) into a new document, fresh memory every time,
// and scans it. Its floor, MemcpyFile, copies the same number of bytes into memory touched before.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>

#include "base/file_io.h"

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

// The big file on disk, written once per run into a directory of its own and removed at exit.
struct BigPixFile {
    std::string dir, path;
    std::size_t bytes = 0;
    ~BigPixFile() {
        std::error_code ec;
        if (!dir.empty()) std::filesystem::remove_all(dir, ec);
    }
};

const BigPixFile& BigFile() {
    static BigPixFile f = [] {
        BigPixFile big;
        char tmpl[] = "/tmp/pix_bench_XXXXXX";
        if (!mkdtemp(tmpl)) return big;
        big.dir = tmpl;
        big.path = big.dir + "/BIG.PIX";
        const BenchPixFile& file = BenchPixFileOf(512, 512);
        if (!pw::WriteFileAtomic(big.path, file.doc.PixBytes.data(), file.doc.PixBytes.size()).ok()) return big;
        big.bytes = file.doc.PixBytes.size();
        return big;
    }();
    return f;
}

void ColdLoad(benchmark::State& state) {
    const BigPixFile& f = BigFile();
    if (f.bytes == 0) {
        state.SkipWithError("cannot write the test file");
        return;
    }
    for (auto _ : state) {
        std::optional<pw::PixDocument> doc(std::in_place);
        const pw::PixLoadResult r = pw::LoadPixDocument(f.path, *doc);
        if (!r.ok() || doc->PixFrameCount != pw::kMaxPixFrames) {
            state.SkipWithError("the load failed");
            break;
        }
        benchmark::DoNotOptimize(doc->PixBytes.data());
        state.PauseTiming();  // giving the memory back is no part of the load
        doc.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * f.bytes));
}

// The floor of ColdLoad: the file's bytes copied into memory that was touched before.
void MemcpyFile(benchmark::State& state) {
    const BenchPixFile& f = BenchPixFileOf(512, 512);
    const std::size_t n = f.doc.PixBytes.size();
    pw::Bytes dst(n, 1);
    for (auto _ : state) {
        std::memcpy(dst.data(), f.doc.PixBytes.data(), n);
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * n));
}

void Sizes(benchmark::internal::Benchmark* b) { b->Args({64, 64})->Args({320, 200}); }
BENCHMARK(Memcpy)->Apply(Sizes);
BENCHMARK(ScanAndPictures)->Apply(Sizes);
BENCHMARK(ScanAndBmpImages)->Apply(Sizes);
BENCHMARK(MemcpyFile)->Unit(benchmark::kMillisecond);
BENCHMARK(ColdLoad)->Unit(benchmark::kMillisecond);

// Prints the ratios to memcpy measured in this run after the usual table.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    RatioReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular) {}
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        // With --benchmark_repetitions the median, reported after the repetitions, stands for the
        // benchmark; the other aggregates (mean, stddev, cv) are skipped.
        for (const Run& r : runs) {
            if (r.error_occurred) continue;
            std::string name = r.benchmark_name();
            if (r.run_type == Run::RT_Aggregate) {
                if (r.aggregate_name != "median") continue;
                name.erase(name.size() - std::string("_median").size());
            }
            perIteration_[name] = r.GetAdjustedRealTime();
        }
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
        const auto floor = perIteration_.find("MemcpyFile"), cold = perIteration_.find("ColdLoad");
        if (floor != perIteration_.end() && cold != perIteration_.end() && floor->second > 0) {
            char line[160];
            std::snprintf(line, sizeof line, "ColdLoad 512/512 x 250 (%.1f MB): %.2f ms, memcpy %.2f ms, %5.2fx memcpy  (goal <= 3x)\n",
                          static_cast<double>(BigFile().bytes) / 1e6, cold->second, floor->second,
                          cold->second / floor->second);
            GetOutputStream() << line;
        }
    }

private:
    std::map<std::string, double> perIteration_;
};

}  // namespace

int main(int argc, char** argv) {
    // ColdLoad's file, for timing a whole `pitwright-cli pix info` process.
    if (argc == 3 && std::string(argv[1]) == "--write-pix") {
        const BenchPixFile& f = BenchPixFileOf(512, 512);
        return pw::WriteFileAtomic(argv[2], f.doc.PixBytes.data(), f.doc.PixBytes.size()).ok() ? 0 : 1;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
