/*
 * Supplies the colour benchmarks with pictures, palettes, error measures and process helpers.
 * BenchPictures gathers the skimage photos through SkimagePhoto and ReadRgba, then draws three
 * pictures of its own; anything partly transparent is shown over black in linear light by
 * OverBlack, so every picture comes out opaque. ErrorMeasure turns the source into CIELAB once,
 * blurred when asked, and mean does the same to a mapped picture before averaging CIEDE2000 over
 * its pixels. GamePalette and ScratchDir keep state in statics: a palette is read once per name,
 * and one scratch directory is made per process and removed at exit.
 */
#include "colour_bench_support.h"

#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <map>

#include "base/file_io.h"
#include "imaging/colour_space.h"
#include "imaging/palette_sources.h"
#include "imaging/picture.h"
#include "imaging/png_io.h"
#include "support/colour_difference.h"
#include "support/png_fixture.h"

namespace pw::bench {

using test::CieLab;
using test::De2000;
using test::ToCieLab;

namespace {

constexpr const char* kSkimage = "/usr/lib/python3/dist-packages/skimage/data/";

// Rounds to nearest, then clamps: 255.6 gives 256 and then 255, and -0.4 gives 0.
std::uint8_t Byte(double v) { return static_cast<std::uint8_t>(std::clamp(std::lround(v), 0L, 255L)); }

// Shown over black in linear light, as the mapping shows a partly transparent pixel.
void OverBlack(std::uint8_t* px) {
    // Opaque pixels are left exactly as they are, with no trip through linear light.
    if (px[3] == 255) return;
    const float a = px[3] / 255.0f;
    // Scaling happens in linear light, not on the sRGB bytes. Alpha 128 scales the linear value by
    // about 0.502, which lands well above half the byte once it is back in sRGB.
    for (int c = 0; c < 3; ++c) px[c] = LinearToSrgb(SrgbToLinear(px[c]) * a);
    px[3] = 255;
}

BenchPicture Blank(const std::string& name, int w, int h, Rgb fill) {
    // The size is widened before multiplying so the product is not formed in int; the trailing {}
    // leaves the picture with no patches.
    BenchPicture p{name, w, h, Bytes(static_cast<std::size_t>(w) * h * 4), {}};
    for (std::size_t i = 0; i < p.pixels(); ++i) {
        p.rgba[i * 4] = fill.r, p.rgba[i * 4 + 1] = fill.g, p.rgba[i * 4 + 2] = fill.b, p.rgba[i * 4 + 3] = 255;
    }
    return p;
}

// Smooth ramps where banding and false contours show: hues at full saturation running across,
// darker downwards, and a grey ramp and a skin-to-sky ramp below.
BenchPicture Gradients() {
    BenchPicture p = Blank("made: gradients", 512, 256, {0, 0, 0});
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 512; ++x) {
            double r, g, b;
            if (y < 160) {
                // Hue runs from 0 to 6 across the width. Brightness falls from 1 at the top to 1 -
                // 159/200 = 0.205 on row 159, so these rows never reach black.
                const double hue = x / 512.0 * 6, v = 1 - y / 200.0;
                const double f = hue - std::floor(hue);
                const int sector = static_cast<int>(hue) % 6;
                const double rise = f, fall = 1 - f;
                // Each row is one sixth of the hue wheel, with one channel rising or falling. For
                // example x = 128 gives hue 1.5, sector 1 and f 0.5, so (0.5, 1, 0), a
                // yellow-green.
                const double rgb[6][3] = {{1, rise, 0}, {fall, 1, 0}, {0, 1, rise}, {0, fall, 1}, {rise, 0, 1}, {1, 0, fall}};
                r = rgb[sector][0] * v * 255, g = rgb[sector][1] * v * 255, b = rgb[sector][2] * v * 255;
            } else if (y < 208) {
                // Dividing by 511 rather than 512 lets the last column reach 255 exactly.
                r = g = b = x / 511.0 * 255;
            } else {
                const double t = x / 511.0;
                // A straight blend in sRGB from (235, 190, 160) at the left to (90, 160, 230) at
                // the right.
                r = 235 * (1 - t) + 90 * t, g = 190 * (1 - t) + 160 * t, b = 160 * (1 - t) + 230 * t;
            }
            // Alpha is already 255 from Blank, so only the colour is written.
            std::uint8_t* o = &p.rgba[(static_cast<std::size_t>(y) * 512 + x) * 4];
            o[0] = Byte(r), o[1] = Byte(g), o[2] = Byte(b);
        }
    return p;
}

// Icons as a desktop draws them: shapes with shading, soft edges and a shadow of partial
// transparency, then shown over black.
BenchPicture Icons() {
    BenchPicture p = Blank("made: icons with alpha", 384, 192, {0, 0, 0});
    // Alpha starts at 0 everywhere, so pixels outside every shape and shadow end up black after
    // OverBlack.
    for (std::size_t i = 0; i < p.pixels(); ++i) p.rgba[i * 4 + 3] = 0;
    struct Shape {
        double cx, cy, r;
        Rgb inner, outer;
        bool square;
    };
    const Shape shapes[] = {{96, 96, 70, {120, 220, 255}, {10, 90, 200}, false},
                            {288, 96, 64, {255, 210, 90}, {200, 60, 20}, true}};
    for (int y = 0; y < 192; ++y)
        for (int x = 0; x < 384; ++x) {
            std::uint8_t* o = &p.rgba[(static_cast<std::size_t>(y) * 384 + x) * 4];
            // A later shape would overwrite an earlier one's pixel. These two are far enough apart
            // that neither reaches the other, shadow included.
            for (const Shape& s : shapes) {
                const double dx = x + 0.5 - s.cx, dy = y + 0.5 - s.cy;
                // For the square the distance is the larger of the two offsets, so radius r gives
                // a square of side 2r.
                const double d = s.square ? std::max(std::fabs(dx), std::fabs(dy)) : std::hypot(dx, dy);
                const double shadowD = s.square ? std::max(std::fabs(dx - 6), std::fabs(dy - 8)) : std::hypot(dx - 6, dy - 8);
                // Cover is 1 up to d = r - 0.5 and falls to 0 at d = r + 0.5.
                const double cover = std::clamp(s.r - d + 0.5, 0.0, 1.0);            // anti-aliased edge
                // The shadow is offset 6 right and 8 down. Its alpha is 0.45 inside distance r - 6
                // and ramps to 0 at r + 6.
                const double shadow = std::clamp((s.r + 6 - shadowD) / 12, 0.0, 1.0) * 0.45;  // soft, half transparent
                if (cover <= 0 && shadow <= 0) continue;
                // The distance from a point r/3 up and left of the centre, over 1.6 r, blends from
                // the inner colour at that highlight to the outer one.
                const double t = std::clamp(std::hypot(dx + s.r / 3, dy + s.r / 3) / (1.6 * s.r), 0.0, 1.0);  // lit from the top left
                const double c[3] = {s.inner.r * (1 - t) + s.outer.r * t, s.inner.g * (1 - t) + s.outer.g * t,
                                     s.inner.b * (1 - t) + s.outer.b * t};
                // The shape is laid over its own shadow. With cover 0.5 and shadow 0.45, a = 0.5 +
                // 0.45 × 0.5 = 0.725.
                const double a = cover + shadow * (1 - cover);
                // The shadow adds only opacity, not colour, so the colour is scaled by cover / a.
                // In the example above that is 0.69 of the shape's colour.
                for (int k = 0; k < 3; ++k) o[k] = Byte(a > 0 ? c[k] * cover / a : 0);
                o[3] = Byte(a * 255);
            }
        }
    for (std::size_t i = 0; i < p.pixels(); ++i) OverBlack(&p.rgba[i * 4]);
    return p;
}

// Alpha is dropped; the result holds 3 floats per pixel.
std::vector<float> Linear(const Bytes& rgba, std::size_t n) {
    std::vector<float> out(n * 3);
    for (std::size_t i = 0; i < n; ++i)
        for (int c = 0; c < 3; ++c) out[i * 3 + c] = SrgbToLinear(rgba[i * 4 + c]);
    return out;
}

void Blur(std::vector<float>& a, int w, int h) {
    // Near a border, missing taps are skipped and the remaining weights are renormalised by wsum,
    // so border pixels are not darkened.
    static const float kKernel[7] = {0.00443f, 0.05399f, 0.24197f, 0.39894f, 0.24197f, 0.05399f, 0.00443f};  // sigma 1
    std::vector<float> b(a.size());
    auto pass = [w, h](const std::vector<float>& in, std::vector<float>& out, bool across) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                float s[3] = {}, wsum = 0;
                for (int k = -3; k <= 3; ++k) {
                    const int xx = across ? x + k : x, yy = across ? y : y + k;
                    if (xx < 0 || yy < 0 || xx >= w || yy >= h) continue;
                    const float* v = &in[(static_cast<std::size_t>(yy) * w + xx) * 3];
                    for (int c = 0; c < 3; ++c) s[c] += kKernel[k + 3] * v[c];
                    wsum += kKernel[k + 3];
                }
                for (int c = 0; c < 3; ++c) out[(static_cast<std::size_t>(y) * w + x) * 3 + c] = s[c] / wsum;
            }
    };
    // The blur is separable: a horizontal pass into b, then a vertical pass back into a, so the
    // result replaces the input.
    pass(a, b, true);
    pass(b, a, false);
}

}  // namespace

BenchPicture SkimagePhoto(const std::string& file) {
    int w = 0, h = 0;
    // On failure ReadRgba returns empty bytes, and that empty picture is what marks a photo as
    // missing.
    Bytes rgba = ReadRgba(kSkimage + file, w, h);
    if (rgba.empty()) return {};
    // The name is the file up to its first dot, for example "motorcycle_left.png" gives
    // "motorcycle_left".
    BenchPicture p{file.substr(0, file.find('.')), w, h, std::move(rgba), {}};
    for (std::size_t i = 0; i < p.pixels(); ++i) OverBlack(&p.rgba[i * 4]);
    return p;
}

BenchPicture FlatShapes() {
    // The green, crimson and teal that error diffusion once could not reach, and other colours
    // far from any grey, each as a 96 x 96 square on white.
    const Rgb colours[8] = {{46, 194, 126}, {220, 20, 60}, {0, 150, 136}, {255, 140, 26},
                            {120, 60, 200}, {30, 144, 255}, {160, 210, 40}, {230, 60, 150}};
    BenchPicture p = Blank("made: flat saturated shapes", 464, 240, {255, 255, 255});
    for (int k = 0; k < 8; ++k) {
        // Four squares to a row at a pitch of 112: x = 16, 128, 240, 352, with the last ending at
        // 448 and a 16-pixel margin to 464. Rows start at y = 16 and 128, and the second ends at
        // 224, 16 short of 240.
        const FlatPatch patch{16 + (k % 4) * 112, 16 + (k / 4) * 112, 96, 96, colours[k]};
        for (int y = patch.y; y < patch.y + patch.h; ++y)
            for (int x = patch.x; x < patch.x + patch.w; ++x) {
                std::uint8_t* o = &p.rgba[(static_cast<std::size_t>(y) * p.width + x) * 4];
                o[0] = patch.colour.r, o[1] = patch.colour.g, o[2] = patch.colour.b;
            }
        p.patches.push_back(patch);
    }
    return p;
}

std::vector<BenchPicture> BenchPictures(std::vector<std::string>& skipped) {
    // Photos in colour and in grey, a painted logo with transparency, a microscope slide, the
    // night sky, textures.
    static const char* const kPhotos[] = {"astronaut.png", "chelsea.png", "coffee.png",         "color.png",
                                          "ihc.png",       "logo.png",    "motorcycle_left.png", "rocket.jpg",
                                          "hubble_deep_field.jpg", "retina.jpg", "camera.png", "coins.png",
                                          "moon.png",      "gravel.png"};
    std::vector<BenchPicture> out;
    for (const char* f : kPhotos) {
        BenchPicture p = SkimagePhoto(f);
        // Missing photos are reported by full path.
        if (p.rgba.empty()) skipped.push_back(std::string(kSkimage) + f);
        else out.push_back(std::move(p));
    }
    // The three drawn pictures are always added, so the set is never empty even with no photos
    // installed.
    out.push_back(FlatShapes());
    out.push_back(Gradients());
    out.push_back(Icons());
    return out;
}

const Palette256& GamePalette(const std::string& name) {
    // Each palette is read once per name. References into a std::map stay valid as later names are
    // inserted.
    static std::map<std::string, Palette256> cache;
    auto it = cache.find(name);
    if (it != cache.end()) return it->second;
    const PaletteSourceResult r = ReadPaletteSource(PW_SOURCE_DIR "/assets/" + name + ".pal");
    if (!r.ok()) {
        std::fprintf(stderr, "%s\n", r.error().c_str());
        // An unreadable palette ends the program with status 1 instead of returning.
        std::exit(1);
    }
    return cache[name] = r.value();
}

Bytes IndicesToRgba(const Bytes& indices, const Palette256& pal) {
    Bytes out(indices.size() * 4);
    for (std::size_t i = 0; i < indices.size(); ++i) {
        const Rgb& c = pal[indices[i]];
        // Alpha is always 255, since mapped output is opaque.
        out[i * 4] = c.r, out[i * 4 + 1] = c.g, out[i * 4 + 2] = c.b, out[i * 4 + 3] = 255;
    }
    return out;
}

// The source goes through the same linear conversion and blur as each mapped picture will in mean,
// so the two sides are compared alike.
ErrorMeasure::ErrorMeasure(const Bytes& sourceRgba, int width, int height, bool blur) : w_(width), h_(height), blur_(blur) {
    const std::size_t n = static_cast<std::size_t>(w_) * h_;
    std::vector<float> lin = Linear(sourceRgba, n);
    if (blur_) Blur(lin, w_, h_);
    sourceLab_.resize(n * 3);
    for (std::size_t i = 0; i < n; ++i) {
        const CieLab c = ToCieLab(&lin[i * 3]);
        sourceLab_[i * 3] = static_cast<float>(c.L), sourceLab_[i * 3 + 1] = static_cast<float>(c.a),
        sourceLab_[i * 3 + 2] = static_cast<float>(c.b);
    }
}

double ErrorMeasure::mean(const Bytes& rgba) const {
    const std::size_t n = static_cast<std::size_t>(w_) * h_;
    // -1 reports a size mismatch; a real mean difference is never negative.
    if (rgba.size() != n * 4) return -1;
    std::vector<float> lin = Linear(rgba, n);
    if (blur_) Blur(lin, w_, h_);
    double sum = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const CieLab s{sourceLab_[i * 3], sourceLab_[i * 3 + 1], sourceLab_[i * 3 + 2]};
        sum += De2000(s, ToCieLab(&lin[i * 3]));
    }
    return sum / static_cast<double>(n);
}

double PatchError(const FlatPatch& patch, const Bytes& rgba, int width) {
    // The 3-pixel edge is left out on each side, so a 96 × 96 patch averages its inner 90 × 90 =
    // 8100 pixels.
    constexpr int kEdge = 3;
    double sum[3] = {};
    std::size_t n = 0;
    for (int y = patch.y + kEdge; y < patch.y + patch.h - kEdge; ++y)
        for (int x = patch.x + kEdge; x < patch.x + patch.w - kEdge; ++x, ++n)
            for (int c = 0; c < 3; ++c) sum[c] += SrgbToLinear(rgba[(static_cast<std::size_t>(y) * width + x) * 4 + c]);
    // The mean is taken in linear light, which is the colour a dithered area blends to.
    const float mean[3] = {static_cast<float>(sum[0] / n), static_cast<float>(sum[1] / n), static_cast<float>(sum[2] / n)};
    const float source[3] = {SrgbToLinear(patch.colour.r), SrgbToLinear(patch.colour.g), SrgbToLinear(patch.colour.b)};
    return De2000(ToCieLab(source), ToCieLab(mean));
}

double Ciede2000(Rgb x, Rgb y) {
    const float a[3] = {SrgbToLinear(x.r), SrgbToLinear(x.g), SrgbToLinear(x.b)};
    const float b[3] = {SrgbToLinear(y.r), SrgbToLinear(y.g), SrgbToLinear(y.b)};
    return De2000(ToCieLab(a), ToCieLab(b));
}

double ProcessCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + t.tv_nsec / 1e9;
}

double ChildrenCpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_CHILDREN, &u);
    // User plus system time, counting only children that have ended and been waited for.
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

bool WriteRgbPng(const std::string& path, const Bytes& rgba, int width, int height) {
    // Alpha is dropped; each row gets 3 bytes per pixel.
    const Bytes png = test::WriteForeignPng(PNG_COLOR_TYPE_RGB, 8, width, height, [&](int y, std::vector<std::uint8_t>& row) {
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c) row[static_cast<std::size_t>(x * 3 + c)] = rgba[(static_cast<std::size_t>(y) * width + x) * 4 + c];
    });
    return WriteFileAtomic(path, png).ok();
}

bool WritePalettePngs(const std::string& rgbPath, const std::string& indexedPath, const Palette256& palette) {
    Bytes idx(256), rgba(256 * 4), png;
    for (int i = 0; i < 256; ++i) {
        idx[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i);
        const Rgb& c = palette[static_cast<std::size_t>(i)];
        rgba[i * 4] = c.r, rgba[i * 4 + 1] = c.g, rgba[i * 4 + 2] = c.b, rgba[i * 4 + 3] = 255;
    }
    // Each of the 256 pixels holds its own index, in order, 16 to a row.
    if (!EncodeIndexedPng(16, 16, idx.data(), 16, palette, png)) return false;
    // The RGB file is written only if the indexed one succeeded.
    return WriteFileAtomic(indexedPath, png).ok() && WriteRgbPng(rgbPath, rgba, 16, 16);
}

Bytes ReadRgba(const std::string& path, int& width, int& height) {
    const PictureResult r = ReadPictureFile(path);
    // Only the first frame is read; a picture with no frames counts as unreadable.
    if (!r.ok() || r->frames.empty()) return {};
    width = r->width, height = r->height;
    return FrameRgba(r.value(), 0);
}

std::string ScratchDir() {
    static const std::string dir = [] {
        // mkdtemp replaces the XXXXXX in place, which is why the buffer must be writable.
        std::string t = "/tmp/pw-colour-bench-XXXXXX";
        if (!mkdtemp(t.data())) {
            std::perror("mkdtemp");
            std::exit(1);
        }
        // The handler calls ScratchDir again, which by then just returns the stored path.
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(ScratchDir(), ec);
        });
        return t;
    }();
    return dir;
}

std::string FirstLineOf(const std::string& command) {
    // Stderr is discarded, so only what the command prints to stdout is read.
    std::FILE* p = popen((command + " 2>/dev/null").c_str(), "r");
    if (!p) return "";
    char line[512] = {};
    // At most 511 characters are read; a longer line is cut there.
    const bool got = std::fgets(line, sizeof line, p) != nullptr;
    pclose(p);
    std::string s = got ? line : "";
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
    return s;
}

}  // namespace pw::bench
