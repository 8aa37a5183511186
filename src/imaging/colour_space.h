#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

#include "imaging/palette.h"

namespace pw {

// OKLab: a perceptual colour space in which plain distance follows how different colours look.
struct Lab {
    float L = 0, a = 0, b = 0;
};

// Linear light, each channel 0..1.
struct Linear {
    float r = 0, g = 0, b = 0;
};

// The 256 sRGB values in linear light.
const std::array<float, 256>& SrgbToLinearTable();
inline float SrgbToLinear(std::uint8_t v) { return SrgbToLinearTable()[v]; }
inline Linear ToLinear(Rgb c) { return {SrgbToLinear(c.r), SrgbToLinear(c.g), SrgbToLinear(c.b)}; }
// Back to an sRGB value, rounded; values outside 0..1 are clamped.
std::uint8_t LinearToSrgb(float v);

// Colours in linear light 0..1 (a channel below 0 counts as 0).
Lab LinearToOklab(const Linear& c);
// Many colours at once, several to a vector instruction, with exactly the values LinearToOklab
// gives: r, g and b in linear light go in, L, a and b come out in their place.
void LinearToOklabInPlace(float* r, float* g, float* b, std::size_t n);
inline Lab SrgbToOklab(Rgb c) { return LinearToOklab(ToLinear(c)); }

// The squared distance the colour matching minimises.
inline float LabDistance2(const Lab& x, const Lab& y) {
    const float dl = x.L - y.L, da = x.a - y.a, db = x.b - y.b;
    return dl * dl + da * da + db * db;
}

}  // namespace pw
