/*
 * Builds three demo FLI animations and their shared 256-colour palette by drawing indexed pixels
 * onto small canvases and passing them to the FLI encoders. Canvas holds one frame of palette
 * indices, and its drawing calls clip silently at the edges. roadScene gives a background that the
 * scene builders copy and draw over, frame by frame. Frames are concatenated top-down into one
 * buffer before encoding. The palette's ramps start at the k* indices, so ramp(first, count, t)
 * picks a shade within a ramp that DemoFliPalette fills.
 */
#include "fli/demo_fli.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "base/file_io.h"
#include "fli/fli_document.h"
#include "fli/fli_encode.h"
#include "shell/paths.h"

namespace pw {
namespace {

constexpr double kPi = 3.14159265358979323846;

// Index ramps: 16 greys, then blues (sky), greens (grass), greys (road), reds and yellows (fire).
constexpr int kSky = 144, kGrass = 176, kRoad = 16, kFire = 112, kCar = 240;

// Clamps t, then rounds it onto the ramp. For example, ramp(kSky, 32, 0.2) = 144 + lround(6.2) =
// 150, and any t above 1 gives the ramp's last index, 175.
std::uint8_t ramp(int first, int count, double t) {
    t = std::clamp(t, 0.0, 1.0);
    return static_cast<std::uint8_t>(first + static_cast<int>(std::lround(t * (count - 1))));
}

// One frame of palette indices, row-major with stride w, zero-filled at construction.
struct Canvas {
    int w, h;
    Bytes px;
    Canvas(int w_, int h_) : w(w_), h(h_), px(static_cast<std::size_t>(w_ * h_), 0) {}
    // Out-of-range points are dropped, so rect and disc may run past the edges without guarding.
    void set(int x, int y, std::uint8_t v) {
        if (x >= 0 && x < w && y >= 0 && y < h) px[static_cast<std::size_t>(y * w + x)] = v;
    }
    void rect(int x0, int y0, int rw, int rh, std::uint8_t v) {
        for (int y = y0; y < y0 + rh; ++y)
            for (int x = x0; x < x0 + rw; ++x) set(x, y, v);
    }
    void disc(int cx, int cy, int r, std::uint8_t v) {
        for (int y = cy - r; y <= cy + r; ++y)
            for (int x = cx - r; x <= cx + r; ++x)
                if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r) set(x, y, v);
    }
};

// Sky gradient, hills, a road with its centre line.
Canvas roadScene(int w, int h) {
    Canvas c(w, h);
    // At 200 rows the horizon is row 110; rows above it are sky or hill, and rows below it are
    // road or grass.
    const int horizon = h * 11 / 20;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint8_t v;
            if (y < horizon) {
                // A sine wave of two periods across the width, at most 12 rows up or down, around
                // 18 rows above the horizon; sky pixels below it become grass.
                const double hill = horizon - 18 - 12 * std::sin(x * 2 * kPi / w * 2.0);
                v = y > hill ? ramp(kGrass, 32, 0.3) : ramp(kSky, 32, 0.2 + 0.7 * y / horizon);
            } else {
                const double t = double(y - horizon) / (h - horizon);
                // The road widens with depth: at t = 0 its half width is 0.08 w (25 px at 320),
                // and near the bottom it approaches 0.5 w, the whole width.
                const int half = static_cast<int>(w * (0.08 + 0.42 * t));
                const int d = std::abs(x - w / 2);
                v = d < half ? ramp(kRoad, 16, 0.35 + 0.2 * t) : ramp(kGrass, 32, 0.4 + 0.5 * t);
                // The centre line widens from 2 to 5 px and is dashed in alternating bands of 6
                // rows; 255 is white.
                if (d < 2 + static_cast<int>(3 * t) && ((y - horizon) / 6) % 2 == 0) v = 255;
            }
            c.px[static_cast<std::size_t>(y * w + x)] = v;
        }
    return c;
}

// Body, cabin, two windows and two wheels, drawn over whatever lies under the 40 x 20 box. Index 1
// is the dark grey that DemoFliPalette sets for the wheels.
void car(Canvas& c, int x, int y) {
    c.rect(x, y + 6, 40, 10, static_cast<std::uint8_t>(kCar + 8));
    c.rect(x + 8, y, 22, 7, static_cast<std::uint8_t>(kCar + 12));
    c.rect(x + 11, y + 2, 7, 4, ramp(kSky, 32, 0.9));
    c.rect(x + 20, y + 2, 7, 4, ramp(kSky, 32, 0.9));
    c.disc(x + 8, y + 16, 4, 1);
    c.disc(x + 31, y + 16, 4, 1);
}

Bytes title1() {
    Canvas c = roadScene(320, 200);
    c.disc(250, 40, 18, ramp(kFire, 32, 0.95));
    car(c, 140, 150);
    return BuildFliFrameFile({}, c.px.data(), c.w, c.h, DemoFliPalette());
}

// A waving flag: every pixel of a column shifts with the wave, so every frame changes.
Bytes flag30() {
    constexpr int w = 64, h = 40, n = 30;
    Bytes frames;
    for (int k = 0; k < n; ++k) {
        Canvas c(w, h);
        for (int x = 0; x < w; ++x) {
            // The vertical shift runs from -3 to 3 rows. The phase steps by 2π/30 per frame, so
            // frame 30 would equal frame 0 and the animation loops without a jump.
            const int dy = static_cast<int>(std::lround(3 * std::sin((x / 10.0) - k * 2 * kPi / n)));
            for (int y = 0; y < h; ++y) {
                // The flag is 32 rows tall, starting 4 rows down and shifted by dy. Columns 0 and
                // 1 are the pole, and the cloth is a checker of 6 x 6 squares.
                const int fy = y - dy - 4;
                std::uint8_t v = ramp(kSky, 32, 0.3);
                if (x < 2) v = ramp(kRoad, 16, 0.2);
                else if (fy >= 0 && fy < 32)
                    v = ((x / 6) + (fy / 6)) % 2 ? ramp(kRoad, 16, 0.95) : 0;
                c.px[static_cast<std::size_t>(y * w + x)] = v;
            }
        }
        frames.insert(frames.end(), c.px.begin(), c.px.end());
    }
    return EncodeFliAnimation(frames.data(), w, h, n, DemoFliPalette(), 70);
}

// A car drives up the road (deltas), waits (empty frames), and crashes in a flash of fire
// that fills the screen (a byte run beats a delta there), which then fades.
Bytes crash24() {
    constexpr int w = 320, h = 200, n = 24;
    const Canvas scene = roadScene(w, h);
    Bytes frames;
    for (int k = 0; k < n; ++k) {
        Canvas c = scene;
        if (k < 10) {
            // The car moves 14 px right and 3 px up per frame; at k = 9 it stands at (146, 123).
            car(c, 20 + 14 * k, 150 - 3 * k);
        } else if (k < 14) {
            car(c, 20 + 14 * 9, 150 - 27);  // waiting: the same picture four times
        } else if (k < 18) {
            // The flash: flat bands of fire, whole lines of one colour.
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    c.px[static_cast<std::size_t>(y * w + x)] = ramp(kFire, 32, 1.0 - (y / 40) * 0.15 - (k - 14) * 0.1);
        } else {
            // The fire disc shrinks from radius 40 to 15 over frames 18 to 23.
            c.disc(166, 128, 40 - 5 * (k - 18), ramp(kFire, 32, 0.8));
        }
        frames.insert(frames.end(), c.px.begin(), c.px.end());
    }
    return EncodeFliAnimation(frames.data(), w, h, n, DemoFliPalette(), 80);
}

}  // namespace

Palette256 DemoFliPalette() {
    Palette256 p{};
    // Blends dark to light linearly over count entries; a ramp of count 1 would give only the dark
    // colour.
    auto fill = [&p](int first, int count, Rgb dark, Rgb light) {
        for (int i = 0; i < count; ++i) {
            const double t = count > 1 ? double(i) / (count - 1) : 0;
            auto mix = [t](int a, int b) { return static_cast<std::uint8_t>(std::lround(a + (b - a) * t)); };
            p[static_cast<std::size_t>(first + i)] = Rgb{mix(dark.r, light.r), mix(dark.g, light.g), mix(dark.b, light.b)};
        }
    };
    fill(0, 16, {0, 0, 0}, {255, 255, 255});
    // Overrides the second entry of the grey ramp with the near-black that car() uses for wheels.
    p[1] = {20, 20, 20};
    fill(16, 32, {10, 10, 10}, {240, 240, 240});
    fill(48, 32, {60, 30, 20}, {250, 210, 180});
    fill(80, 32, {30, 40, 50}, {200, 210, 220});
    fill(112, 32, {90, 0, 0}, {255, 240, 80});
    fill(144, 32, {10, 30, 120}, {170, 210, 255});
    fill(176, 32, {10, 50, 10}, {140, 230, 110});
    fill(208, 32, {40, 10, 60}, {220, 160, 250});
    // The car ramp has 15 entries, 240 to 254, so that index 255 can stay pure white for the
    // road's centre line.
    fill(240, 15, {80, 0, 0}, {255, 90, 70});
    p[255] = {255, 255, 255};
    return p;
}

std::vector<std::pair<std::string, Bytes>> DemoFliFiles() {
    return {{"TITLE1.FLI", title1()}, {"FLAG30.FLI", flag30()}, {"CRASH24.FLI", crash24()}};
}

Result<void> WriteDemoFliFiles(const std::string& animDir) {
    for (const auto& [name, bytes] : DemoFliFiles()) {
        // Stops at the first failed write and returns its failure; files written before it stay on
        // disk.
        if (auto written = WriteFileAtomic(PaneJoin(animDir, name), bytes); !written) return written;
    }
    return {};
}

}  // namespace pw
