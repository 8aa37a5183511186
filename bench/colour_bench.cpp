// Colour matching on a 1024 x 768 photo-like picture of our own making (gradients, noise, soft
// shapes), into the race palette: megapixels per second of each mode, and how close each looks to
// the source as the eye sees it (mean CIEDE2000 after a small blur in linear light), beside
// ImageMagick's -remap at the same settings in the same run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <string>

#include "base/file_io.h"
#include "imaging/colour_map.h"
#include "imaging/palette_sources.h"
#include "imaging/picture.h"
#include "imaging/png_io.h"

namespace pw {
namespace {

constexpr int W = 1024, H = 768;

Picture MakePhoto() {
    Picture p;
    p.width = W;
    p.height = H;
    p.frames.resize(1);
    Bytes& px = p.frames[0].pixels;
    px.resize(static_cast<std::size_t>(W) * H * 4);
    std::mt19937 rng(2024);
    std::normal_distribution<float> noise(0.0f, 6.0f);
    struct Disc {
        float x, y, r, cr, cg, cb;
    };
    std::vector<Disc> discs;
    for (int i = 0; i < 24; ++i)
        discs.push_back({float(rng() % W), float(rng() % H), float(20 + rng() % 140), float(rng() % 256), float(rng() % 256), float(rng() % 256)});
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            // A sky-to-ground gradient with a hue drift.
            const float t = float(y) / H, s = float(x) / W;
            float r = 40 + 180 * (1 - t) * (0.6f + 0.4f * s), g = 90 + 120 * (1 - t) - 40 * s, b = 200 * (1 - t) + 30 * t * s;
            if (t > 0.6f) {  // ground: browns and greens with texture
                const float tex = 20 * std::sin(x * 0.05f) * std::cos(y * 0.07f);
                r = 90 + 60 * s + tex, g = 80 + 50 * (1 - s) + tex, b = 40 + tex;
            }
            for (const Disc& d : discs) {
                const float dist = std::hypot(x - d.x, y - d.y);
                const float a = std::clamp((d.r - dist) / 6.0f, 0.0f, 1.0f) * 0.85f;  // soft edge
                if (a > 0) {
                    const float shade = 0.7f + 0.3f * (1 - dist / d.r);
                    r = r * (1 - a) + d.cr * shade * a;
                    g = g * (1 - a) + d.cg * shade * a;
                    b = b * (1 - a) + d.cb * shade * a;
                }
            }
            std::uint8_t* o = px.data() + (static_cast<std::size_t>(y) * W + x) * 4;
            o[0] = static_cast<std::uint8_t>(std::clamp(r + noise(rng), 0.0f, 255.0f));
            o[1] = static_cast<std::uint8_t>(std::clamp(g + noise(rng), 0.0f, 255.0f));
            o[2] = static_cast<std::uint8_t>(std::clamp(b + noise(rng), 0.0f, 255.0f));
            o[3] = 255;
        }
    return p;
}

const Picture& Photo() {
    static const Picture p = MakePhoto();
    return p;
}

const Palette256& Race() {
    static const Palette256 p = [] {
        const PaletteSourceResult r = ReadPaletteSource(PW_SOURCE_DIR "/assets/race.pal");
        if (!r.ok()) {
            std::fprintf(stderr, "%s\n", r.error().c_str());
            std::exit(1);
        }
        return r.value();
    }();
    return p;
}

// ---- The error measure: blur both in linear light, then CIEDE2000 per pixel ----

std::vector<float> BlurredLinear(const Bytes& rgba) {
    static const float kKernel[7] = {0.00443f, 0.05399f, 0.24197f, 0.39894f, 0.24197f, 0.05399f, 0.00443f};  // sigma 1
    std::vector<float> a(static_cast<std::size_t>(W) * H * 3), b(a.size());
    for (std::size_t i = 0; i < static_cast<std::size_t>(W) * H; ++i)
        for (int c = 0; c < 3; ++c) a[i * 3 + c] = SrgbToLinear(rgba[i * 4 + c]);
    auto pass = [](const std::vector<float>& in, std::vector<float>& out, bool horizontal) {
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                for (int c = 0; c < 3; ++c) {
                    float s = 0, wsum = 0;
                    for (int k = -3; k <= 3; ++k) {
                        const int xx = horizontal ? x + k : x, yy = horizontal ? y : y + k;
                        if (xx < 0 || yy < 0 || xx >= W || yy >= H) continue;
                        s += kKernel[k + 3] * in[(static_cast<std::size_t>(yy) * W + xx) * 3 + c];
                        wsum += kKernel[k + 3];
                    }
                    out[(static_cast<std::size_t>(y) * W + x) * 3 + c] = s / wsum;
                }
    };
    pass(a, b, true);
    pass(b, a, false);
    return a;
}

struct CieLab {
    double L, a, b;
};
CieLab ToCieLab(const float* lin) {
    const double X = (0.4124564 * lin[0] + 0.3575761 * lin[1] + 0.1804375 * lin[2]) / 0.95047;
    const double Y = 0.2126729 * lin[0] + 0.7151522 * lin[1] + 0.0721750 * lin[2];
    const double Z = (0.0193339 * lin[0] + 0.1191920 * lin[1] + 0.9503041 * lin[2]) / 1.08883;
    auto f = [](double t) { return t > 216.0 / 24389 ? std::cbrt(t) : (24389.0 / 27 * t + 16) / 116; };
    return {116 * f(Y) - 16, 500 * (f(X) - f(Y)), 200 * (f(Y) - f(Z))};
}

double Ciede2000(const CieLab& x, const CieLab& y) {
    constexpr double kPi = 3.14159265358979323846;
    auto deg = [](double r) { return r * 180 / kPi; };
    auto rad = [](double d) { return d * kPi / 180; };
    const double c1 = std::hypot(x.a, x.b), c2 = std::hypot(y.a, y.b), cm = (c1 + c2) / 2;
    const double g = 0.5 * (1 - std::sqrt(std::pow(cm, 7) / (std::pow(cm, 7) + std::pow(25.0, 7))));
    const double a1 = (1 + g) * x.a, a2 = (1 + g) * y.a;
    const double C1 = std::hypot(a1, x.b), C2 = std::hypot(a2, y.b);
    auto hue = [&](double b, double a) {
        if (a == 0 && b == 0) return 0.0;
        double h = deg(std::atan2(b, a));
        return h < 0 ? h + 360 : h;
    };
    const double h1 = hue(x.b, a1), h2 = hue(y.b, a2);
    const double dL = y.L - x.L, dC = C2 - C1;
    double dh = 0;
    if (C1 * C2 != 0) {
        dh = h2 - h1;
        if (dh > 180) dh -= 360;
        else if (dh < -180) dh += 360;
    }
    const double dH = 2 * std::sqrt(C1 * C2) * std::sin(rad(dh / 2));
    const double Lm = (x.L + y.L) / 2, Cm = (C1 + C2) / 2;
    double hm = h1 + h2;
    if (C1 * C2 != 0) {
        if (std::fabs(h1 - h2) <= 180) hm = (h1 + h2) / 2;
        else hm = (h1 + h2 < 360) ? (h1 + h2 + 360) / 2 : (h1 + h2 - 360) / 2;
    }
    const double T = 1 - 0.17 * std::cos(rad(hm - 30)) + 0.24 * std::cos(rad(2 * hm)) + 0.32 * std::cos(rad(3 * hm + 6)) -
                     0.20 * std::cos(rad(4 * hm - 63));
    const double dTheta = 30 * std::exp(-std::pow((hm - 275) / 25, 2));
    const double Rc = 2 * std::sqrt(std::pow(Cm, 7) / (std::pow(Cm, 7) + std::pow(25.0, 7)));
    const double Sl = 1 + 0.015 * std::pow(Lm - 50, 2) / std::sqrt(20 + std::pow(Lm - 50, 2));
    const double Sc = 1 + 0.045 * Cm, Sh = 1 + 0.015 * Cm * T;
    const double Rt = -std::sin(rad(2 * dTheta)) * Rc;
    return std::sqrt(std::pow(dL / Sl, 2) + std::pow(dC / Sc, 2) + std::pow(dH / Sh, 2) + Rt * (dC / Sc) * (dH / Sh));
}

double MeanError(const Bytes& mappedRgba) {
    static const std::vector<float> source = BlurredLinear(Photo().frames[0].pixels);
    const std::vector<float> mapped = BlurredLinear(mappedRgba);
    double sum = 0;
    for (std::size_t i = 0; i < static_cast<std::size_t>(W) * H; ++i)
        sum += Ciede2000(ToCieLab(&source[i * 3]), ToCieLab(&mapped[i * 3]));
    return sum / (static_cast<double>(W) * H);
}

Bytes ToRgba(const Bytes& indices, const Palette256& pal) {
    Bytes out(indices.size() * 4);
    for (std::size_t i = 0; i < indices.size(); ++i) {
        out[i * 4] = pal[indices[i]].r, out[i * 4 + 1] = pal[indices[i]].g, out[i * 4 + 2] = pal[indices[i]].b, out[i * 4 + 3] = 255;
    }
    return out;
}

// ---- ImageMagick ----

struct ImResult {
    double error = -1;
    double seconds = 0;
    std::string settings;
};

std::string TempDir() {
    static const std::string dir = [] {
        std::string t = "/tmp/pw-colour-bench-XXXXXX";
        return std::string(mkdtemp(t.data()));
    }();
    return dir;
}

void WriteInputs() {
    static bool done = false;
    if (done) return;
    done = true;
    // The source as an RGB PNG, and the palette as a 16 x 16 picture of its colours.
    const Picture& p = Photo();
    std::string ppm = "P6\n" + std::to_string(W) + " " + std::to_string(H) + "\n255\n";
    Bytes file(ppm.begin(), ppm.end());
    for (std::size_t i = 0; i < p.pixelCount(); ++i) file.insert(file.end(), &p.frames[0].pixels[i * 4], &p.frames[0].pixels[i * 4 + 3]);
    (void)WriteFileAtomic(TempDir() + "/src.ppm", file);
    Bytes idx(256), png;
    for (int i = 0; i < 256; ++i) idx[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i);
    if (!EncodeIndexedPng(16, 16, idx.data(), 16, Race(), png)) return;
    (void)WriteFileAtomic(TempDir() + "/palette.png", png);
}

ImResult RunIm(const std::string& settings) {
    WriteInputs();
    const std::string out = TempDir() + "/im.png";
    const std::string cmd = "convert " + TempDir() + "/src.ppm " + settings + " -remap " + TempDir() + "/palette.png " + out + " 2>/dev/null";
    const auto t0 = std::chrono::steady_clock::now();
    if (std::system(cmd.c_str()) != 0) return {};
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    const PictureResult r = ReadPictureFile(out);
    if (!r.ok()) return {};
    return {MeanError(FrameRgba(r.value(), 0)), s, settings};
}

// ImageMagick's best figure for a mode: ordered dithering before -remap needs a level count.
const ImResult& ImFor(Dither d) {
    static std::map<Dither, ImResult> cache;
    auto it = cache.find(d);
    if (it != cache.end()) return it->second;
    ImResult best;
    if (d == Dither::None) best = RunIm("-dither None");
    else if (d == Dither::Diffuse) best = RunIm("-dither FloydSteinberg");
    else
        for (const char* levels : {"o8x8,4", "o8x8,6", "o8x8,8", "o8x8,12"}) {
            const ImResult r = RunIm(std::string("-ordered-dither ") + levels + " -dither None");
            if (r.error >= 0 && (best.error < 0 || r.error < best.error)) best = r;
        }
    return cache[d] = best;
}

void BM_Map(benchmark::State& state) {
    const Dither d = static_cast<Dither>(state.range(0));
    const MapOptions options{d, {}, 0};
    MapResult r;
    for (auto _ : state) {
        r = MapPicture(Photo(), Race(), options);
        benchmark::DoNotOptimize(r->frames.data());
    }
    state.SetLabel(DitherName(d));
    state.counters["MP/s"] = benchmark::Counter(double(W) * H * double(state.iterations()) / 1e6, benchmark::Counter::kIsRate);
    state.counters["dE00"] = MeanError(ToRgba(r->frames[0], Race()));
    const ImResult& im = ImFor(d);
    state.counters["IM_dE00"] = im.error;
    state.counters["IM_MP/s"] = im.seconds > 0 ? double(W) * H / 1e6 / im.seconds : 0;  // with process start and file I/O
}
BENCHMARK(BM_Map)->Arg(int(Dither::None))->Arg(int(Dither::Diffuse))->Arg(int(Dither::Ordered))->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace pw

int main(int argc, char** argv) {
    std::FILE* v = popen("convert -version 2>/dev/null", "r");
    char line[256] = {};
    if (v && std::fgets(line, sizeof line, v)) std::printf("Compared with: %s", line);
    if (v) pclose(v);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
