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

// Colours in linear light; outside 0..1 (beyond the gamut) OKLab goes on smoothly, a negative
// mix of cone responses having a negative cube root.
Lab LinearToOklab(const Linear& c);
// Many colours at once, several to a vector instruction, with exactly the values LinearToOklab
// gives: r, g and b in linear light go in, L, a and b come out in their place.
void LinearToOklabInPlace(float* r, float* g, float* b, std::size_t n);
inline Lab SrgbToOklab(Rgb c) { return LinearToOklab(ToLinear(c)); }

// A colour in OKLab and how OKLab changes with linear light there (the slope of each cube root
// of the conversion), so that Lab(c + d) is close to OklabStep(OklabWithSlope(c), d) for small d.
// A step taken this way keeps growing in proportion to d, where the cube roots of the whole
// conversion would flatten it beyond the gamut.
struct OklabSlope {
    Lab at;
    float gain[3] = {};
};
OklabSlope OklabWithSlope(const Linear& c);
Lab OklabStep(const OklabSlope& s, const Linear& d);

// The squared distance the colour matching minimises.
inline float LabDistance2(const Lab& x, const Lab& y) {
    const float dl = x.L - y.L, da = x.a - y.a, db = x.b - y.b;
    return dl * dl + da * da + db * db;
}

}  // namespace pw
