// What decoding an FLC animation costs beside copying its decoded bytes once: 200 frames of
// 640 x 480 with word deltas (sprites moving over a textured background), made by our encoder.
// Also the encoder's time and output size, and (in a separate process) the peak memory of a load.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>

#include "base/file_io.h"
#include "fli/fli_document.h"

extern char** environ;

namespace {

constexpr int kW = 640, kH = 480, kFrames = 200;
constexpr std::size_t kFrameBytes = std::size_t{kW} * kH;
constexpr std::size_t kAllBytes = kFrameBytes * kFrames;

pw::Palette256 GreyRamp() {
    pw::Palette256 p{};
    for (int i = 0; i < 256; ++i) p[i] = {std::uint8_t(i), std::uint8_t(i), std::uint8_t(i)};
    return p;
}

// Six textured 80 x 60 sprites bouncing over a background of gradients and texture.
const pw::Bytes& Frames() {
    static const pw::Bytes frames = [] {
        pw::Bytes all(kAllBytes);
        pw::Bytes bg(kFrameBytes);
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
                bg[std::size_t(y) * kW + x] = std::uint8_t((x / 5 + y / 3) % 64 + ((x * 7 + y * 13) % 17 == 0 ? 100 : 0));
        for (int k = 0; k < kFrames; ++k) {
            std::uint8_t* f = all.data() + std::size_t(k) * kFrameBytes;
            std::memcpy(f, bg.data(), kFrameBytes);
            for (int s = 0; s < 6; ++s) {
                const int span = kW - 80, spanY = kH - 60;
                int x = (40 + s * 97 + k * (3 + s)) % (2 * span), y = (s * 71 + k * (2 + s % 3)) % (2 * spanY);
                if (x > span) x = 2 * span - x;
                if (y > spanY) y = 2 * spanY - y;
                for (int yy = 0; yy < 60; ++yy)
                    for (int xx = 0; xx < 80; ++xx)
                        f[std::size_t(y + yy) * kW + x + xx] = std::uint8_t(160 + s * 15 + ((xx / 4 + yy / 4) & 7));
            }
        }
        return all;
    }();
    return frames;
}

const pw::Bytes& FileBytes() {
    static const pw::Bytes file = pw::EncodeFliAnimation(Frames().data(), kW, kH, kFrames, GreyRamp(), 33);
    return file;
}

void Memcpy(benchmark::State& state) {
    const pw::Bytes& src = Frames();
    pw::Bytes dst(kAllBytes, 1);
    for (auto _ : state) {
        std::memcpy(dst.data(), src.data(), kAllBytes);
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kAllBytes));
}

// The same, into a buffer made for the copy: the baseline of a whole load, which also has to
// take fresh memory for its frames.
void MemcpyFresh(benchmark::State& state) {
    const pw::Bytes& src = Frames();
    for (auto _ : state) {
        pw::Bytes dst(kAllBytes);
        std::memcpy(dst.data(), src.data(), kAllBytes);
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kAllBytes));
}

// Decoding every frame into the document's buffer (made once, as the load dialog makes it).
void Decode(benchmark::State& state) {
    pw::FliDocument doc;
    doc.FliBytes = FileBytes();
    if (pw::ReadFliHeader(doc)) {
        state.SkipWithError("header");
        return;
    }
    for (auto _ : state) {
        const pw::FliDecodeReport r = pw::DecodeFliFrames(doc);
        if (!r.clean()) state.SkipWithError(r.problem.c_str());
        benchmark::DoNotOptimize(doc.FliPixels.data());
        benchmark::ClobberMemory();
    }
    if (doc.FliPixels != Frames()) state.SkipWithError("decoded frames differ from the encoded ones");
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kAllBytes));
    state.counters["frames/s"] = benchmark::Counter(double(state.iterations()) * kFrames, benchmark::Counter::kIsRate);
}

// The cold load after the file is read: header, a fresh buffer of untouched pages, every frame.
void HeaderAllocateDecode(benchmark::State& state) {
    pw::FliDocument doc;
    for (auto _ : state) {
        state.PauseTiming();
        doc = pw::FliDocument();
        doc.FliBytes = FileBytes();
        state.ResumeTiming();
        if (pw::ReadFliHeader(doc)) state.SkipWithError("header");
        pw::DecodeFliFrames(doc);
        benchmark::DoNotOptimize(doc.FliPixels.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kAllBytes));
}

void Encode(benchmark::State& state) {
    std::size_t size = 0;
    for (auto _ : state) {
        const pw::Bytes out = pw::EncodeFliAnimation(Frames().data(), kW, kH, kFrames, GreyRamp(), 33);
        size = out.size();
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["file_bytes"] = double(size);
    state.counters["frames/s"] = benchmark::Counter(double(state.iterations()) * kFrames, benchmark::Counter::kIsRate);
}

BENCHMARK(Memcpy)->Unit(benchmark::kMillisecond);
BENCHMARK(MemcpyFresh)->Unit(benchmark::kMillisecond);
BENCHMARK(Decode)->Unit(benchmark::kMillisecond);
BENCHMARK(HeaderAllocateDecode)->Unit(benchmark::kMillisecond);
BENCHMARK(Encode)->Unit(benchmark::kMillisecond)->Iterations(2);

class RatioReporter : public benchmark::ConsoleReporter {
public:
    RatioReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular) {}
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            if (r.error_occurred) continue;
            // With --benchmark_repetitions the median stands for the benchmark.
            const std::string name = r.run_name.function_name;
            if (name == "Encode" && r.counters.count("file_bytes")) encodedBytes_ = r.counters.at("file_bytes").value;
            if (r.run_type == Run::RT_Iteration && !medians_.count(name)) {
                times_[name] = {r.GetAdjustedRealTime(), r.GetAdjustedCPUTime()};
            } else if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median") {
                times_[name] = {r.GetAdjustedRealTime(), r.GetAdjustedCPUTime()};
                medians_.insert(name);
            }
        }
    }
    // Wall time and CPU time: on a machine shared with other work the CPU-time ratio is steadier.
    void Finalize() override {
        ConsoleReporter::Finalize();
        for (auto [what, baseline] : {std::pair<const char*, const char*>{"Decode", "Memcpy"},
                                      {"HeaderAllocateDecode", "MemcpyFresh"},
                                      {"HeaderAllocateDecode", "Memcpy"}}) {
            const auto it = times_.find(what);
            const auto base = times_.find(baseline);
            if (it == times_.end() || base == times_.end() || base->second.first <= 0 || base->second.second <= 0)
                continue;
            char line[160];
            std::snprintf(line, sizeof line, "%-21s %5.2fx %s wall, %5.2fx CPU (%zu decoded bytes)%s\n", what,
                          it->second.first / base->second.first, baseline, it->second.second / base->second.second,
                          kAllBytes, std::string(what) == "Decode"     ? "  goal <= 1.5x"
                          : std::string(baseline) == "Memcpy" ? "  cold load, goal <= 3x"
                                                              : "");
            GetOutputStream() << line;
        }
        // The whole-animation save: its time, and the file beside the pixels it holds.
        if (const auto it = times_.find("Encode"); it != times_.end() && encodedBytes_ > 0) {
            char line[200];
            std::snprintf(line, sizeof line,
                          "Encode %d frames of %d x %d: %.0f ms wall, %.0f ms CPU (%.0f frames/s); file %.1f MiB beside "
                          "%.1f MiB decoded (%.1f%%)\n",
                          kFrames, kW, kH, it->second.first, it->second.second, kFrames * 1000.0 / it->second.first,
                          encodedBytes_ / 1048576.0, kAllBytes / 1048576.0, 100.0 * encodedBytes_ / double(kAllBytes));
            GetOutputStream() << line;
        }
    }

private:
    std::map<std::string, std::pair<double, double>> times_;
    std::set<std::string> medians_;
    double encodedBytes_ = 0;
};

// A /proc/self/status field in KiB (VmHWM: this process's peak resident memory since its exec;
// getrusage's figure would carry over the peak of the process that started it).
long StatusKiB(const char* field) {
    FILE* f = std::fopen("/proc/self/status", "r");
    if (!f) return 0;
    char line[256];
    long v = 0;
    const std::size_t n = std::strlen(field);
    while (std::fgets(line, sizeof line, f))
        if (std::strncmp(line, field, n) == 0 && line[n] == ':') v = std::atol(line + n + 1);
    std::fclose(f);
    return v;
}

// Child mode: load the file the way the editor does and report this process's peak memory.
int LoadPeak(const char* path) {
    const long before = StatusKiB("VmHWM");
    pw::FliDocument doc;
    const pw::FliLoadResult r = pw::LoadFliDocument(path, doc);
    if (!r.ok() || !r.report.clean()) {
        std::fprintf(stderr, "load failed\n");
        return 1;
    }
    const long peak = StatusKiB("VmHWM");
    std::printf("Load peak memory: %.1f MiB (%.1f MiB at start) for %.1f MiB of decoded pixels and a %.1f MiB file:"
                " %.2f bytes per decoded pixel\n",
                peak / 1024.0, before / 1024.0, kAllBytes / 1048576.0, doc.FliBytes.size() / 1048576.0,
                double(peak - before) * 1024.0 / double(kAllBytes));
    return 0;
}

// Writes the animation to a temporary file and loads it in a fresh process of this program.
void ReportLoadPeak(const char* self) {
    const std::string path = (std::filesystem::temp_directory_path() / ("fli_bench_" + std::to_string(getpid()) + ".fli")).string();
    if (!pw::WriteFileAtomic(path, FileBytes()).empty()) return;
    char mode[] = "--load-peak";
    std::string pathArg = path;
    std::string selfArg = self;
    char* argv[] = {selfArg.data(), mode, pathArg.data(), nullptr};
    pid_t pid = 0;
    std::fflush(stdout);
    if (posix_spawn(&pid, "/proc/self/exe", nullptr, nullptr, argv, environ) == 0) {
        int status = 0;
        waitpid(pid, &status, 0);
    }
    std::filesystem::remove(path);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--load-peak") return LoadPeak(argv[2]);
    // The benchmark's animation as a file, for timing a whole `pitwright-cli fli info` process.
    if (argc == 3 && std::string(argv[1]) == "--write-animation") return pw::WriteFileAtomic(argv[2], FileBytes()).empty() ? 0 : 1;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    std::printf("FLC fixture: %d frames of %d x %d, %zu bytes\n", kFrames, kW, kH, FileBytes().size());
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    ReportLoadPeak(argv[0]);
    return 0;
}
