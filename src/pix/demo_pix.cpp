/*
 * Draws the frames of four demo pixelmap files and writes the files. A Canvas holds one frame's
 * palette indices and drops every write outside it, so the drawing code can run off any edge. The
 * frame builders (cars, gradients, centred text and the Demo3, Cars9, Hud12 and Mixed30 sets) each
 * finish a canvas with std::move(cv).frame(name), which hands over its pixels. ComposePixFile
 * turns a list of frames into the file's bytes. DemoPixFiles names the four files and pairs each
 * with its bytes, and WriteDemoPixFiles writes them into one directory.
 */
#include "pix/demo_pix.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "imaging/bmp.h"
#include "pix/pix_compose.h"
#include "base/file_io.h"
#include "shell/paths.h"

namespace pw {
namespace {

// Writes the low 16 bits of v, high byte first; 600 gives 0x02 then 0x58.
void PutBe16(Bytes& out, int v) {
    out.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
    out.push_back(static_cast<std::uint8_t>(v & 0xFF));
}

// Writes all four bytes of v, most significant first.
void PutBe32(Bytes& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}

// Colour ramps that read well in the usual 256-colour game palettes (ours included): runs of
// indices going from dark to light.
struct Ramp {
    int first, count;
    // Maps t from 0 to 1 onto the ramp's indices, clamping first and rounding half away from zero.
    // kGreys.at(0.5) is 16 + lround(15.5) = 32, and kCarRed.at(1.0) is 240 + 14 = 254.
    std::uint8_t at(double t) const {
        t = std::clamp(t, 0.0, 1.0);
        return static_cast<std::uint8_t>(first + static_cast<int>(std::lround(t * (count - 1))));
    }
};
// The first seven ramps cover 16 to 239 in blocks of 32 and kCarRed covers 240 to 254, so kWhite
// (255) lies in none of them.
constexpr Ramp kGreys{16, 32}, kSkin{48, 32}, kMetal{80, 32}, kFire{112, 32}, kSky{144, 32},
    kGreen{176, 32}, kPurple{208, 32}, kCarRed{240, 15};
constexpr std::uint8_t kBlack = 0, kWhite = 255, kYellow = 4, kBrightRed = 1;

// 5 x 7 glyphs, one byte per row, bit 4 the leftmost column.
struct Glyph {
    char c;
    std::array<std::uint8_t, 7> rows;
};
// Holds only digits, capital letters and four punctuation marks; any other character, a space
// included, has no entry.
constexpr Glyph kFont[] = {
    {'0', {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E}}, {'1', {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E}},
    {'2', {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F}}, {'3', {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E}},
    {'4', {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02}}, {'5', {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E}},
    {'6', {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E}}, {'7', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08}},
    {'8', {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E}}, {'9', {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C}},
    {'A', {0x0E, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}}, {'B', {0x1E, 0x11, 0x11, 0x1E, 0x11, 0x11, 0x1E}},
    {'C', {0x0E, 0x11, 0x10, 0x10, 0x10, 0x11, 0x0E}}, {'D', {0x1C, 0x12, 0x11, 0x11, 0x11, 0x12, 0x1C}},
    {'E', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F}}, {'F', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x10}},
    {'G', {0x0E, 0x11, 0x10, 0x17, 0x11, 0x11, 0x0F}}, {'H', {0x11, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}},
    {'I', {0x0E, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0E}}, {'J', {0x07, 0x02, 0x02, 0x02, 0x02, 0x12, 0x0C}},
    {'K', {0x11, 0x12, 0x14, 0x18, 0x14, 0x12, 0x11}}, {'L', {0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x1F}},
    {'M', {0x11, 0x1B, 0x15, 0x15, 0x11, 0x11, 0x11}}, {'N', {0x11, 0x11, 0x19, 0x15, 0x13, 0x11, 0x11}},
    {'O', {0x0E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}}, {'P', {0x1E, 0x11, 0x11, 0x1E, 0x10, 0x10, 0x10}},
    {'Q', {0x0E, 0x11, 0x11, 0x11, 0x15, 0x12, 0x0D}}, {'R', {0x1E, 0x11, 0x11, 0x1E, 0x14, 0x12, 0x11}},
    {'S', {0x0F, 0x10, 0x10, 0x0E, 0x01, 0x01, 0x1E}}, {'T', {0x1F, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04}},
    {'U', {0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}}, {'V', {0x11, 0x11, 0x11, 0x11, 0x11, 0x0A, 0x04}},
    {'W', {0x11, 0x11, 0x11, 0x15, 0x15, 0x15, 0x0A}}, {'X', {0x11, 0x11, 0x0A, 0x04, 0x0A, 0x11, 0x11}},
    {'Y', {0x11, 0x11, 0x11, 0x0A, 0x04, 0x04, 0x04}}, {'Z', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x10, 0x1F}},
    {'-', {0x00, 0x00, 0x00, 0x1F, 0x00, 0x00, 0x00}}, {'!', {0x04, 0x04, 0x04, 0x04, 0x04, 0x00, 0x04}},
    {':', {0x00, 0x0C, 0x0C, 0x00, 0x0C, 0x0C, 0x00}}, {'%', {0x18, 0x19, 0x02, 0x04, 0x08, 0x13, 0x03}},
};

// A linear search of kFont. A null result makes text leave a blank cell of the same advance, which
// is how the spaces in "WELCOME TO THE PIT" come out.
const Glyph* FindGlyph(char c) {
    for (const Glyph& g : kFont)
        if (g.c == c) return &g;
    return nullptr;  // a blank
}

// A frame being drawn; every write is clipped to it.
struct Canvas {
    int w, h;
    Bytes px;
    // Pixels are row-major, w x h of them, all starting at fill; the size is multiplied in size_t.
    Canvas(int width, int height, std::uint8_t fill = kBlack)
        : w(width), h(height), px(static_cast<std::size_t>(width) * height, fill) {}

    // Writes outside the frame are dropped, which is what lets shapes, wheels and spikes reach
    // past any edge.
    void set(int x, int y, std::uint8_t c) {
        if (x >= 0 && y >= 0 && x < w && y < h) px[static_cast<std::size_t>(y) * w + x] = c;
    }
    // A non-positive rw or rh draws nothing.
    void rect(int x, int y, int rw, int rh, std::uint8_t c) {
        for (int j = y; j < y + rh; ++j)
            for (int i = x; i < x + rw; ++i) set(i, j, c);
    }
    // t runs from 0 on the first row to 1 on the last, and one row takes the ramp's start. With
    // lightOnTop false the top row is the dark end: rh 44 puts ramp.at(0) on row 0 and ramp.at(1)
    // on row 43.
    void vgradient(int x, int y, int rw, int rh, Ramp ramp, bool lightOnTop) {
        for (int j = 0; j < rh; ++j) {
            const double t = rh > 1 ? double(j) / (rh - 1) : 0.0;
            rect(x, y + j, rw, 1, ramp.at(lightOnTop ? 1.0 - t : t));
        }
    }
    void hgradient(int x, int y, int rw, int rh, Ramp ramp) {
        for (int i = 0; i < rw; ++i) rect(x + i, y, 1, rh, ramp.at(rw > 1 ? double(i) / (rw - 1) : 0.0));
    }
    // Fills each pixel whose centre (x + 0.5, y + 0.5) lies within the radius. The scan box
    // reaches one pixel past the rounded bounds on every side so that no edge pixel is missed.
    void disc(double cx, double cy, double radius, std::uint8_t c) {
        for (int y = int(cy - radius) - 1; y <= int(cy + radius) + 1; ++y)
            for (int x = int(cx - radius) - 1; x <= int(cx + radius) + 1; ++x)
                if ((x + 0.5 - cx) * (x + 0.5 - cx) + (y + 0.5 - cy) * (y + 0.5 - cy) <= radius * radius)
                    set(x, y, c);
    }
    // A band between two lines whose x runs linearly from top to bottom (cabins, windows).
    void trapezoid(int y0, int y1, double topL, double topR, double botL, double botR, std::uint8_t c) {
        // t goes from 0 at y0 to 1 at y1, and stays 0 when y0 == y1 so only the top edges count.
        // Each row covers the rounded left to the rounded right inclusive; a row whose right ends
        // up left of its left draws nothing.
        for (int y = y0; y <= y1; ++y) {
            const double t = y1 > y0 ? double(y - y0) / (y1 - y0) : 0.0;
            const int l = int(std::lround(topL + (botL - topL) * t));
            const int r = int(std::lround(topR + (botR - topR) * t));
            rect(l, y, r - l + 1, 1, c);
        }
    }
    // Each glyph is 5 columns plus a 1-column gap, all scaled, less the gap after the last one.
    // "PITWRIGHT" at scale 2 is 9 * 12 - 2 = 106 pixels.
    static int textWidth(const std::string& s, int scale) { return int(s.size()) * 6 * scale - scale; }
    // Bit 0x10 >> col tests column col, and each set bit becomes a scale x scale square.
    void text(int x, int y, const std::string& s, std::uint8_t c, int scale = 1) {
        for (char ch : s) {
            if (const Glyph* g = FindGlyph(ch))
                for (int row = 0; row < 7; ++row)
                    for (int col = 0; col < 5; ++col)
                        if (g->rows[row] & (0x10 >> col)) rect(x + col * scale, y + row * scale, scale, scale, c);
            x += 6 * scale;
        }
    }
    // The shadow goes first, offset by half the scale (at least 1), so the ink covers it.
    // "PITWRIGHT" at scale 2 in 160 x 24 gives x = 27, y = 5, with a shadow one pixel down and
    // right.
    void centredText(const std::string& s, std::uint8_t c, int scale, std::uint8_t shadow) {
        const int x = (w - textWidth(s, scale)) / 2, y = (h - 7 * scale) / 2;
        text(x + std::max(1, scale / 2), y + std::max(1, scale / 2), s, shadow, scale);
        text(x, y, s, c, scale);
    }
    // Rvalue-qualified because it moves px out, leaving the canvas spent; callers use
    // std::move(cv).frame(...).
    PixFrameData frame(std::string name) && { return {std::move(name), w, h, std::move(px)}; }
};

// A side view of an armoured car filling (x, y, cw, ch) of the canvas, painted from `paint`.
void DrawCar(Canvas& cv, int x, int y, int cw, int ch, Ramp paint) {
    // For CarFrame at 96 x 48 the box is 84 x 36 at (6, 6), so bodyTop = 20 and bodyBottom = 34.
    // Body rows fade from paint.at(0.85) down to paint.at(0.25), and the max(1, ...) keeps the
    // divisor above zero when top and bottom meet. The cabin trapezoid widens down to bodyTop, and
    // the sky-coloured window inside it stops a few rows short of the body.
    const double W = cw, H = ch;
    const int bodyTop = y + int(H * 0.40), bodyBottom = y + int(H * 0.78);
    for (int j = bodyTop; j <= bodyBottom; ++j) {
        const double t = double(j - bodyTop) / std::max(1, bodyBottom - bodyTop);
        cv.rect(x + int(W * 0.03), j, int(W * 0.94), 1, paint.at(0.85 - 0.6 * t));
    }
    cv.trapezoid(y + int(H * 0.12), bodyTop, x + W * 0.32, x + W * 0.62, x + W * 0.22, x + W * 0.76,
                 paint.at(0.35));
    cv.trapezoid(y + int(H * 0.17), bodyTop - std::max(1, int(H * 0.04)), x + W * 0.35, x + W * 0.60,
                 x + W * 0.28, x + W * 0.71, kSky.at(0.8));
    // Spikes on the front bumper: this is a car for the arena.
    const int spikes = std::max(1, ch / 12);
    // Draws ch / 12 spikes (at least one), spaced down the body. Each is max(2, cw / 16) one-pixel
    // columns from 97% of the width, and column i starts i / 2 rows lower and is i rows shorter,
    // so it tapers to the right and may run past cw. For 84 x 36 that is 3 spikes of heights 5
    // down to 1.
    for (int s = 0; s < spikes; ++s) {
        const int sy = bodyTop + (s * (bodyBottom - bodyTop)) / spikes + 1;
        for (int i = 0; i < std::max(2, cw / 16); ++i)
            cv.rect(x + int(W * 0.97) + i, sy + i / 2, 1, std::max(1, std::max(2, cw / 16) - i), kMetal.at(0.9));
    }
    // A yellow light near the front and a red one at the rear, both just under bodyTop.
    cv.rect(x + int(W * 0.93), bodyTop + 1, std::max(1, cw / 25), std::max(1, ch / 10), kYellow);
    cv.rect(x + int(W * 0.03), bodyTop + 1, std::max(1, cw / 30), std::max(1, ch / 10), kBrightRed);
    // Wheels are centred on the body's bottom row at 22% and 78% of the width, with radius 0.2 x
    // the height and a lighter hub of 0.08. They hang below the body but stay inside the box.
    for (double fx : {0.22, 0.78}) {
        cv.disc(x + W * fx, bodyBottom, H * 0.2, kGreys.at(0.1));
        cv.disc(x + W * fx, bodyBottom, H * 0.08, kGreys.at(0.6));
    }
}

// Sky takes h * 2 / 3 rows and ground the rest, so the two always add up to h: for h 17 that is 11
// and 6.
PixFrameData CarFrame(const std::string& name, int w, int h, Ramp paint) {
    Canvas cv(w, h);
    cv.vgradient(0, 0, w, h * 2 / 3, kSky, true);
    cv.vgradient(0, h * 2 / 3, w, h - h * 2 / 3, kGreys, false);
    DrawCar(cv, w / 16, h / 8, w - w / 8, h - h / 4, paint);
    return std::move(cv).frame(name);
}

PixFrameData GradientFrame(const std::string& name, int w, int h, Ramp ramp) {
    Canvas cv(w, h);
    cv.vgradient(0, 0, w, h, ramp, true);
    return std::move(cv).frame(name);
}

// The background is dark at the top, and the text gets a black shadow.
PixFrameData TextFrame(const std::string& name, int w, int h, const std::string& text, int scale,
                       Ramp background, std::uint8_t ink) {
    Canvas cv(w, h);
    cv.vgradient(0, 0, w, h, background, false);
    cv.centredText(text, ink, scale, kBlack);
    return std::move(cv).frame(name);
}

// SUNSET draws the sun disc before the ground gradient from row 44, which then covers the sun's
// lower part.
std::vector<PixFrameData> Demo3() {
    std::vector<PixFrameData> f;
    {
        Canvas cv(64, 64);
        cv.vgradient(0, 0, 64, 44, kFire, false);
        cv.disc(32, 40, 12, kFire.at(1.0));
        cv.vgradient(0, 44, 64, 20, kGreys, false);
        f.push_back(std::move(cv).frame("SUNSET"));
    }
    f.push_back(CarFrame("CAR", 96, 48, kCarRed));
    f.push_back(TextFrame("TITLE", 160, 24, "PITWRIGHT", 2, kSky, kWhite));
    return f;
}

// One frame per entry, in array order, each with its own size and paint ramp.
std::vector<PixFrameData> Cars9() {
    struct Car {
        const char* name;
        int w, h;
        Ramp paint;
    };
    const Car cars[] = {{"RAZORBACK", 64, 40, kCarRed}, {"BRUISER", 72, 44, kMetal},
                        {"HORNET", 80, 48, kFire},      {"DUSTDEVIL", 84, 84, kSkin},
                        {"IRONHIDE", 90, 50, kGreys},   {"VIPER", 64, 32, kGreen},
                        {"MAULER", 100, 60, kPurple},   {"SCORCHER", 48, 30, kFire},
                        {"WIDOW", 120, 70, kSky}};
    std::vector<PixFrameData> f;
    for (const Car& c : cars) f.push_back(CarFrame(c.name, c.w, c.h, c.paint));
    return f;
}

// Twelve frames: the digits 0 to 9 as DIGIT0 to DIGIT9, then SPEEDBAR and DAMAGE.
std::vector<PixFrameData> Hud12() {
    std::vector<PixFrameData> f;
    for (int d = 0; d <= 9; ++d) {
        Canvas cv(16, 24);
        // A single digit at scale 2 is 10 x 14, so it lands at (3, 5) in the 16 x 24 cell.
        cv.centredText(std::to_string(d), kFire.at(0.95), 2, kFire.at(0.2));
        f.push_back(std::move(cv).frame("DIGIT" + std::to_string(d)));
    }
    {
        Canvas cv(128, 16);
        cv.hgradient(0, 2, 64, 12, kGreen);
        cv.hgradient(64, 2, 64, 12, kFire);
        // The ticks are drawn after the gradients so they run the full 16 rows across them, at x =
        // 0, 16, ..., 112.
        for (int x = 0; x < 128; x += 16) cv.rect(x, 0, 1, 16, kWhite);
        f.push_back(std::move(cv).frame("SPEEDBAR"));
    }
    {
        Canvas cv(96, 24);
        cv.text(2, 2, "DAMAGE", kWhite);
        cv.hgradient(2, 13, 92, 8, kCarRed);
        // Drawn after the bar, the dark block covers its right 24 columns (x 70 to 93).
        cv.rect(70, 13, 24, 8, kGreys.at(0.2));
        f.push_back(std::move(cv).frame("DAMAGE"));
    }
    return f;
}

// Thirty frames, matching the MIXED30 file name.
std::vector<PixFrameData> Mixed30() {
    std::vector<PixFrameData> f;
    {  // larger than the canvas both ways
        Canvas cv(600, 450);
        cv.vgradient(0, 0, 600, 450, kGreen, false);
        for (int y = 0; y < 450; ++y)
            for (int x = 0; x < 600; ++x) {
                // d is the squared distance in a 270 x 200 ellipse centred on the map. Pixels with
                // d from 0.55 to 1 form a ring, chequered in 8 x 8 cells of kGreys.at(0.35) (index
                // 27) and kGreys.at(0.45) (index 30).
                const double dx = (x - 300) / 270.0, dy = (y - 225) / 200.0, d = dx * dx + dy * dy;
                if (d >= 0.55 && d <= 1.0) cv.set(x, y, kGreys.at(0.35 + 0.1 * ((x / 8 + y / 8) % 2)));
            }
        // "ARENA" at scale 8 is 232 x 56, so it sits at (184, 197) with a shadow offset of 4.
        cv.centredText("ARENA", kWhite, 8, kGreys.at(0.1));
        DrawCar(cv, 60, 20, 96, 48, kCarRed);
        DrawCar(cv, 440, 380, 96, 48, kSky);
        f.push_back(std::move(cv).frame("BIGMAP"));
    }
    {
        Canvas cv(320, 200);
        cv.vgradient(0, 0, 320, 120, kSky, true);
        cv.vgradient(0, 120, 320, 80, kGreys, false);
        DrawCar(cv, 60, 70, 200, 100, kCarRed);
        // "ROADWRATH" at scale 3 is 159 wide, giving x = 80.
        cv.text((320 - Canvas::textWidth("ROADWRATH", 3)) / 2, 12, "ROADWRATH", kWhite, 3);
        f.push_back(std::move(cv).frame("SCREEN"));
    }
    // Frames built directly: name, width, height, then pixels row by row.
    f.push_back({"DOT", 1, 1, {kWhite}});
    f.push_back({"TINY", 3, 2, {1, 2, 3, 4, 5, 6}});
    f.push_back(TextFrame("BANNER", 300, 50, "WELCOME TO THE PIT", 2, kPurple, kWhite));
    f.push_back(GradientFrame("TOWER", 85, 200, kMetal));
    f.push_back(CarFrame("SQUARE84", 84, 84, kGreen));
    {
        Canvas cv(256, 16);  // every palette index once, left to right
        for (int x = 0; x < 256; ++x) cv.rect(x, 0, 1, 16, static_cast<std::uint8_t>(x));
        f.push_back(std::move(cv).frame("STRIP256"));
    }
    {
        Canvas cv(261, 5);
        cv.hgradient(0, 0, 261, 5, kFire);
        f.push_back(std::move(cv).frame("W261"));
    }
    f.push_back(GradientFrame("ODD17", 17, 13, kSkin));
    {
        Canvas cv(255, 1);
        cv.hgradient(0, 0, 255, 1, kGreys);
        f.push_back(std::move(cv).frame("HLINE"));
    }
    f.push_back(GradientFrame("VLINE", 1, 255, kSky));
    f.push_back(CarFrame("CAR", 96, 48, kCarRed));
    f.push_back(CarFrame("CARSMALL", 33, 17, kPurple));
    f.push_back(GradientFrame("SKY", 64, 64, kSky));
    f.push_back(GradientFrame("FIRE", 64, 64, kFire));
    f.push_back(GradientFrame("GRASS", 64, 64, kGreen));
    f.push_back(GradientFrame("METAL", 64, 64, kMetal));
    f.push_back(GradientFrame("PURPLE", 64, 64, kPurple));
    {
        Canvas cv(40, 40);
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 40; ++x) cv.set(x, y, ((x / 5 + y / 5) % 2) ? kWhite : kGreys.at(0.2));
        f.push_back(std::move(cv).frame("CHECKER"));
    }
    {
        Canvas cv(63, 47);
        // The discs go from radius 24 down to 4, each smaller one over the last, red for odd r and
        // white for even. The largest passes the 47-row height and is clipped.
        for (int r = 6; r >= 1; --r) cv.disc(31.5, 23.5, r * 4.0, (r % 2) ? kCarRed.at(1.0) : kWhite);
        f.push_back(std::move(cv).frame("TARGET"));
    }
    {
        Canvas cv(31, 31);
        cv.rect(4, 12, 14, 7, kYellow);
        // With all four x at 17 this draws a one-pixel column at x 17 from row 3 to row 27.
        cv.trapezoid(3, 27, 17, 17, 17, 17, kYellow);
        // The head's rows grow by one pixel towards the middle from both ends; both loops reach
        // row 15 at i = 12, 13 pixels wide (x 17 to 29).
        for (int i = 0; i <= 12; ++i) {
            cv.rect(17, 3 + i, i + 1, 1, kYellow);
            cv.rect(17, 27 - i, i + 1, 1, kYellow);
        }
        f.push_back(std::move(cv).frame("ARROW"));
    }
    f.push_back(TextFrame("LABEL", 90, 11, "MIXED", 1, kMetal, kWhite));
    {
        Canvas cv(128, 128);  // the palette as a 16 x 16 grid
        for (int i = 0; i < 256; ++i) cv.rect((i % 16) * 8, (i / 16) * 8, 8, 8, static_cast<std::uint8_t>(i));
        f.push_back(std::move(cv).frame("PALETTE"));
    }
    {
        Canvas cv(7, 100);
        for (int y = 0; y < 100; ++y) cv.rect(0, y, 7, 1, (y / 10) % 2 ? kYellow : kBlack);
        f.push_back(std::move(cv).frame("STRIPE"));
    }
    {
        Canvas cv(70, 70);
        cv.disc(35, 35, 33, kGreys.at(0.8));
        cv.disc(35, 35, 30, kGreys.at(0.1));
        for (int i = 0; i < 24; ++i) {
            // Twenty-four tick dots at radius 26, from 2.4 radians down to -2.2 in steps of 0.2. y
            // subtracts the sine because rows grow downwards, and int() truncates towards zero.
            const double a = 2.4 - i * 0.2;
            cv.set(int(35 + 26 * std::cos(a)), int(35 - 26 * std::sin(a)), kWhite);
        }
        // The needle is 24 pixels from the centre at 0.6 radians.
        for (int i = 0; i < 24; ++i) cv.set(int(35 + i * std::cos(0.6)), int(35 - i * std::sin(0.6)), kCarRed.at(1.0));
        f.push_back(std::move(cv).frame("GAUGE"));
    }
    {
        Canvas cv(48, 32);
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 48; ++x) cv.set(x, y, ((x / 6 + y / 6) % 2) ? kBlack : kWhite);
        f.push_back(std::move(cv).frame("FLAG"));
    }
    f.push_back(TextFrame("NUM30", 24, 16, "30", 1, kSky, kWhite));
    // 10 x 10 black, given as 100 bytes.
    f.push_back({"BLANK", 10, 10, Bytes(100, kBlack)});
    f.push_back(TextFrame("LAST", 50, 20, "END", 2, kGreys, kYellow));
    return f;
}

}  // namespace

// Writes a 16-byte header and then one record per frame, in order. Each record is: byte 3; a
// big-endian 32-bit record length; bits per pixel; width, row length (equal to width at one byte
// per pixel), height and a zero hot spot, all big-endian 16-bit; the name as raw bytes with ".PIX"
// and 13 zeros; byte 1; and width x height pixels. The file ends with "PWEND".
Bytes ComposePixFile(const std::vector<PixFrameData>& frames) {
    Bytes out;
    // The file header is text (no byte 3 in it), so the scan cannot take it for a frame.
    char head[17];
    // The formatted header is 15 characters, so the 16 bytes copied include snprintf's terminating
    // zero. The count is taken modulo 10000 so it always fills exactly four zero-padded digits.
    std::snprintf(head, sizeof head, "PWPIX1\x1A%04zuFRMS", frames.size() % 10000);
    out.insert(out.end(), head, head + 16);
    for (const PixFrameData& f : frames) {
        const std::size_t recordStart = out.size();
        out.push_back(3);  // frame marker
        PutBe32(out, 0);   // record length, filled in below
        out.push_back(8);  // bits per pixel
        PutBe16(out, f.width);
        PutBe16(out, f.width);  // row length
        PutBe16(out, f.height);
        PutBe16(out, 0);  // hot spot x
        PutBe16(out, 0);  // hot spot y
        out.insert(out.end(), f.name.begin(), f.name.end());
        for (char c : std::string(".PIX")) out.push_back(static_cast<std::uint8_t>(c));
        out.insert(out.end(), 13, 0);  // the 16 bytes past the dot: "PIX" and padding
        out.push_back(1);              // the pixels follow
        const std::size_t n = static_cast<std::size_t>(f.width) * static_cast<std::size_t>(f.height);
        // Takes at most width x height pixels and pads any shortfall with index 0, so the record
        // always holds exactly n pixel bytes.
        out.insert(out.end(), f.pixels.begin(), f.pixels.begin() + static_cast<std::ptrdiff_t>(std::min(n, f.pixels.size())));
        out.insert(out.end(), n - std::min(n, f.pixels.size()), 0);
        // The length covers the whole record, from the marker byte to the last pixel. The 1 x 1
        // "DOT" record is 1 + 4 + 1 + 10 + 3 + 4 + 13 + 1 + 1 = 38 bytes.
        const std::uint32_t length = static_cast<std::uint32_t>(out.size() - recordStart);
        for (int i = 0; i < 4; ++i) out[recordStart + 1 + i] = static_cast<std::uint8_t>(length >> (24 - 8 * i));
    }
    // Five bytes with no terminating zero, since iterating a std::string stops before it.
    for (char c : std::string("PWEND")) out.push_back(static_cast<std::uint8_t>(c));
    return out;
}

// The frame counts in the names match what the builders return: 3, 9, 12 and 30.
std::vector<std::pair<std::string, Bytes>> DemoPixFiles() {
    return {{"DEMO3.PIX", ComposePixFile(Demo3())},
            {"CARS9.PIX", ComposePixFile(Cars9())},
            {"HUD12.PIX", ComposePixFile(Hud12())},
            {"MIXED30.PIX", ComposePixFile(Mixed30())}};
}

// Writes each file to the path PaneJoin builds from the directory and its name, in the order
// listed. It returns the first failure at once, and files already written stay.
Result<void> WriteDemoPixFiles(const std::string& pixelmapDir) {
    for (const auto& [name, bytes] : DemoPixFiles()) {
        if (auto written = WriteFileAtomic(PaneJoin(pixelmapDir, name), bytes); !written) return written;
    }
    return {};
}

}  // namespace pw
