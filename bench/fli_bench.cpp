// What decoding an FLC animation costs beside copying its decoded bytes once: 200 frames of
// 640 x 480 (sprites moving over a textured background), as our encoder writes them (byte deltas).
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
#include <string>
#include <vector>

#include "base/file_io.h"
#include "fli/fli_document.h"
#include "fli/fli_encode.h"
#include "fli_encode_before.h"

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
    if (!pw::ReadFliHeader(doc).ok()) {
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

// A load without reading the file (its bytes are already in memory): header, a fresh buffer of
// untouched pages, every frame. A fresh `pitwright-cli fli info` process measures the whole load.
void HeaderAllocateDecode(benchmark::State& state) {
    pw::FliDocument doc;
    for (auto _ : state) {
        state.PauseTiming();
        doc = pw::FliDocument();
        doc.FliBytes = FileBytes();
        state.ResumeTiming();
        if (!pw::ReadFliHeader(doc).ok()) state.SkipWithError("header");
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


// ---- Encoding clips of three kinds, in each mode --------------------------------------------------

struct Clip {
    const char* name;
    int w, h, frames;
    pw::Bytes pixels;
};

// A still scene: sky rows of one colour each, textured ground below; `period` is its width
// before it repeats, so a pan can slide over it.
std::uint8_t Scenery(int x, int y, int h) {
    const int horizon = h * 2 / 5;
    if (y < horizon) return std::uint8_t(144 + y * 24 / horizon);  // sky: one colour per row
    const int hill = horizon + int(12 + 10 * ((x / 37) % 3)) - int((x % 37) * ((x / 37) % 2 ? 1 : -1) / 4);
    if (y < hill) return std::uint8_t(144 + 24);
    // Grass with tufts, then a road with stripes.
    if (y < h * 3 / 4) return std::uint8_t(176 + ((x / 3 + y / 2) % 5) + ((x * 7 + y * 13) % 23 == 0 ? 9 : 0));
    return std::uint8_t((y + x / 8) % 16 == 0 ? 255 : 16 + ((x / 16 + y) % 3));
}

// A textured sprite pixel (a car: body, windows, wheels), 0 outside its shape.
std::uint8_t SpritePixel(int s, int xx, int yy, int sw, int sh) {
    if (yy < sh / 3 && (xx < sw / 4 || xx >= sw * 3 / 4)) return 0;
    if (yy >= sh * 3 / 4 && ((xx > sw / 8 && xx < sw * 3 / 8) || (xx > sw * 5 / 8 && xx < sw * 7 / 8))) return 1;
    if (yy < sh / 3 && (xx / 3) % 3 == 1) return 150;
    return std::uint8_t(240 + (s % 8) + ((xx + yy) % 5 == 0 ? 4 : 0));
}

void DrawSprites(pw::Bytes& f, int w, int h, int k, int count, int sw, int sh, int speed) {
    for (int s = 0; s < count; ++s) {
        const int spanX = w - sw, spanY = h - sh;
        int x = (s * 53 + k * (speed + s % 3)) % (2 * spanX), y = (s * 37 + k * (s % 2)) % (2 * spanY);
        if (x > spanX) x = 2 * spanX - x;
        if (y > spanY) y = 2 * spanY - y;
        for (int yy = 0; yy < sh; ++yy)
            for (int xx = 0; xx < sw; ++xx)
                if (const std::uint8_t v = SpritePixel(s, xx, yy, sw, sh)) f[std::size_t(y + yy) * w + x + xx] = v;
    }
}

const std::vector<Clip>& Clips() {
    static const std::vector<Clip> clips = [] {
        std::vector<Clip> v;
        {  // a few cars over a still background
            Clip c{"sprites 320x200", 320, 200, 100, {}};
            for (int k = 0; k < c.frames; ++k) {
                pw::Bytes f(std::size_t(c.w) * c.h);
                for (int y = 0; y < c.h; ++y)
                    for (int x = 0; x < c.w; ++x) f[std::size_t(y) * c.w + x] = Scenery(x, y, c.h);
                DrawSprites(f, c.w, c.h, k, 5, 32, 16, 3);
                c.pixels.insert(c.pixels.end(), f.begin(), f.end());
            }
            v.push_back(std::move(c));
        }
        {  // many cars of two sizes, and a flickering fire
            Clip c{"busy 640x480", 640, 480, 40, {}};
            std::uint32_t seed = 1;
            for (int k = 0; k < c.frames; ++k) {
                pw::Bytes f(std::size_t(c.w) * c.h);
                for (int y = 0; y < c.h; ++y)
                    for (int x = 0; x < c.w; ++x) f[std::size_t(y) * c.w + x] = Scenery(x, y, c.h);
                DrawSprites(f, c.w, c.h, k, 30, 32, 16, 4);
                DrawSprites(f, c.w, c.h, 2 * k + 7, 10, 80, 40, 2);
                for (int y = 300; y < 380; ++y)
                    for (int x = 420; x < 560; ++x) {
                        seed = seed * 1103515245u + 12345u;
                        f[std::size_t(y) * c.w + x] = std::uint8_t(112 + ((seed >> 16) % 8) + (380 - y) / 4);
                    }
                c.pixels.insert(c.pixels.end(), f.begin(), f.end());
            }
            v.push_back(std::move(c));
        }
        {  // the camera pans right over the scenery, two pixels a frame
            Clip c{"pan 320x200", 320, 200, 100, {}};
            for (int k = 0; k < c.frames; ++k)
                for (int y = 0; y < c.h; ++y)
                    for (int x = 0; x < c.w; ++x) c.pixels.push_back(Scenery(x + 2 * k, y, c.h));
            v.push_back(std::move(c));
        }
        return v;
    }();
    return clips;
}

enum Mode { kBefore, kWordDelta, kByteDelta, kBest };
const char* const kModeNames[] = {"before", "word-delta", "byte-delta", "best-of"};

pw::Bytes EncodeClip(const Clip& c, Mode mode) {
    if (mode == kBefore) return pw::before::EncodeFliAnimationBefore(c.pixels.data(), c.w, c.h, c.frames, GreyRamp(), 70);
    const pw::FliFrameKinds kinds = mode == kWordDelta   ? pw::FliFrameKinds::WordDeltaOnly
                                    : mode == kByteDelta ? pw::FliFrameKinds::ByteDeltaOnly
                                                         : pw::FliFrameKinds::Smallest;
    return pw::EncodeFliAnimation(c.pixels.data(), c.w, c.h, c.frames, GreyRamp(), 70, {}, kinds);
}

void EncodeClipBench(benchmark::State& state, int clip, Mode mode) {
    const Clip& c = Clips()[std::size_t(clip)];
    std::size_t size = 0;
    for (auto _ : state) {
        const pw::Bytes out = EncodeClip(c, mode);
        size = out.size();
        benchmark::DoNotOptimize(out.data());
    }
    // Every mode's file must decode to the clip.
    pw::FliDocument doc;
    doc.FliBytes = EncodeClip(c, mode);
    if (!pw::ReadFliHeader(doc).ok() || !pw::DecodeFliFrames(doc).clean() || doc.FliPixels != c.pixels)
        state.SkipWithError("the file does not decode to the clip");
    state.counters["file_bytes"] = double(size);
}

BENCHMARK(Memcpy)->Unit(benchmark::kMillisecond);
BENCHMARK(MemcpyFresh)->Unit(benchmark::kMillisecond);
BENCHMARK(Decode)->Unit(benchmark::kMillisecond);
BENCHMARK(HeaderAllocateDecode)->Unit(benchmark::kMillisecond);
BENCHMARK(Encode)->Unit(benchmark::kMillisecond)->Iterations(2);
const bool kClipBenchmarks = [] {
    for (int clip = 0; clip < 3; ++clip)
        for (Mode mode : {kBefore, kWordDelta, kByteDelta, kBest})
            benchmark::RegisterBenchmark(("EncodeClip/" + std::to_string(clip) + "/" + kModeNames[mode]).c_str(),
                                         EncodeClipBench, clip, mode)
                ->Unit(benchmark::kMillisecond)
                ->MinTime(0.3);
    return true;
}();

class RatioReporter : public benchmark::ConsoleReporter {
public:
    RatioReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular) {}
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            if (r.error_occurred) continue;
            // With --benchmark_repetitions the median stands for the benchmark.
            const std::string name = r.run_name.function_name;
            // Aggregates other than the median (stddev, cv) carry no size.
            const bool sized = r.run_type == Run::RT_Iteration || r.aggregate_name == "median";
            if (sized && name == "Encode" && r.counters.count("file_bytes")) encodedBytes_ = r.counters.at("file_bytes").value;
            if (sized && r.counters.count("file_bytes")) sizes_[name] = r.counters.at("file_bytes").value;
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
            char line[224];
            std::snprintf(line, sizeof line, "%-21s %5.2fx %s wall, %5.2fx CPU (%zu decoded bytes)%s\n", what,
                          it->second.first / base->second.first, baseline, it->second.second / base->second.second,
                          kAllBytes, std::string(what) == "Decode" ? "  goal <= 1.5x"
                          : std::string(baseline) == "Memcpy"
                              ? "  decode into fresh memory (a load without reading the file), goal <= 3x"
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
        // Each clip in each mode: the file and the CPU time, and best-of beside the encoder before.
        for (int clip = 0; clip < 3; ++clip) {
            const Clip& c = Clips()[std::size_t(clip)];
            auto key = [clip](Mode m) { return "EncodeClip/" + std::to_string(clip) + "/" + kModeNames[m]; };
            if (!sizes_.count(key(kBest)) || !sizes_.count(key(kBefore))) continue;
            char line[200];
            std::snprintf(line, sizeof line, "Clip %s, %d frames (%.1f MiB decoded):\n", c.name, c.frames,
                          c.pixels.size() / 1048576.0);
            GetOutputStream() << line;
            for (Mode m : {kBefore, kWordDelta, kByteDelta, kBest}) {
                if (!sizes_.count(key(m))) continue;
                std::snprintf(line, sizeof line, "  %-10s %10.0f bytes %8.1f ms CPU %8.1f ms wall\n", kModeNames[m],
                              sizes_[key(m)], times_[key(m)].second, times_[key(m)].first);
                GetOutputStream() << line;
            }
            const double before = sizes_[key(kBefore)], best = sizes_[key(kBest)];
            std::snprintf(line, sizeof line, "  best-of is %.1f%% smaller than before, in %.2fx its CPU time%s\n",
                          100.0 * (before - best) / before, times_[key(kBest)].second / times_[key(kBefore)].second,
                          clip == 0 ? "  goal: >= 10% smaller, <= 1x the time" : "  goal: not larger, <= 1x the time");
            GetOutputStream() << line;
        }
    }

private:
    std::map<std::string, double> sizes_;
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
    if (!r.ok() || !r->clean()) {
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
    if (!pw::WriteFileAtomic(path, FileBytes()).ok()) return;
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
    if (argc == 3 && std::string(argv[1]) == "--write-animation") return pw::WriteFileAtomic(argv[2], FileBytes()).ok() ? 0 : 1;
    // Every clip as every mode writes it, for checking that a change to the encoder keeps its bytes.
    if (argc == 3 && std::string(argv[1]) == "--write-clips") {
        for (int clip = 0; clip < 3; ++clip)
            for (Mode mode : {kWordDelta, kByteDelta, kBest}) {
                const std::string name = std::string(argv[2]) + "/clip" + std::to_string(clip) + "-" + kModeNames[mode] + ".flc";
                if (!pw::WriteFileAtomic(name, EncodeClip(Clips()[std::size_t(clip)], mode)).ok()) return 1;
            }
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    std::printf("FLC fixture: %d frames of %d x %d, %zu bytes\n", kFrames, kW, kH, FileBytes().size());
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    ReportLoadPeak(argv[0]);
    return 0;
}
