#include "imaging/colour_space.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

namespace pw {

const std::array<float, 256>& SrgbToLinearTable() {
    static const std::array<float, 256> kTable = [] {
        std::array<float, 256> t{};
        for (int i = 0; i < 256; ++i) {
            const double v = i / 255.0;
            t[static_cast<std::size_t>(i)] =
                static_cast<float>(v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4));
        }
        return t;
    }();
    return kTable;
}

std::uint8_t LinearToSrgb(float v) {
    if (!(v > 0.0f)) return 0;
    if (v >= 1.0f) return 255;
    const double s = v <= 0.0031308 ? 12.92 * v : 1.055 * std::pow(static_cast<double>(v), 1.0 / 2.4) - 0.055;
    return static_cast<std::uint8_t>(std::lround(s * 255.0));
}

namespace {

// The conversion is written once for a float and for a vector of floats, so that a picture
// converted four pixels at a time gets exactly the values one pixel at a time gives (the fast
// search is checked against a search through every entry with the latter). No step may be fused
// or reordered, which is why this file is built without floating-point contraction.
template <typename F>
struct Lanes;
template <>
struct Lanes<float> {
    using Int = std::int32_t;
    static float ToFloat(Int v) { return static_cast<float>(v); }
    static Int ToInt(float v) { return static_cast<Int>(v); }
    static Int Positive(Int v) { return v > 0 ? -1 : 0; }
};
typedef float Float4 __attribute__((vector_size(4 * sizeof(float))));
typedef std::int32_t Int4 __attribute__((vector_size(4 * sizeof(std::int32_t))));
template <>
struct Lanes<Float4> {
    using Int = Int4;
    static Float4 ToFloat(Int v) { return __builtin_convertvector(v, Float4); }
    static Int ToInt(Float4 v) { return __builtin_convertvector(v, Int4); }
    static Int Positive(Int v) { return v > 0; }
};
constexpr int kBatch = 4;

// The cube root of x, as exact as a float holds: a first guess from the bits of |x|, then two
// Halley steps, and x's sign. No branch, so it runs on a vector as on a float. A negative x (a
// colour beyond the gamut, as error diffusion may ask for) has the negative root, so that such
// colours lie beyond the gamut's edge in OKLab too, in the direction they left it.
template <typename F>
inline F CubeRoot(F x) {
    using L = Lanes<F>;
    using Int = typename L::Int;
    const Int sign = std::bit_cast<Int>(x) & std::numeric_limits<std::int32_t>::min();
    const Int bits = std::bit_cast<Int>(x) ^ sign;
    const F ax = std::bit_cast<F>(bits);
    F y = std::bit_cast<F>(L::ToInt(L::ToFloat(bits) * (1.0f / 3)) + 709921077);
    for (int i = 0; i < 2; ++i) {
        const F y3 = y * y * y;
        y = y * (y3 + 2.0f * ax) / (2.0f * y3 + ax);
    }
    return std::bit_cast<F>((std::bit_cast<Int>(y) & L::Positive(bits)) | sign);
}

template <typename F>
inline void CubeRoots(F r, F g, F b, F& l, F& m, F& s) {
    l = CubeRoot<F>(0.4122214708f * r + 0.5363325363f * g + 0.0514459929f * b);
    m = CubeRoot<F>(0.2119034982f * r + 0.6806995451f * g + 0.1073969566f * b);
    s = CubeRoot<F>(0.0883024619f * r + 0.2817188376f * g + 0.6299787005f * b);
}

template <typename F>
inline void ToOklab(F r, F g, F b, F& L, F& A, F& B) {
    F l, m, s;
    CubeRoots<F>(r, g, b, l, m, s);
    L = 0.2104542553f * l + 0.7936177850f * m - 0.0040720468f * s;
    A = 1.9779984951f * l - 2.4285922050f * m + 0.4505937099f * s;
    B = 0.0259040371f * l + 0.7827717662f * m - 0.8086757660f * s;
}

// Built for the processor the rest is built for: helpers that an unoptimised build leaves as
// calls must pass their vectors the same way on both sides.
void OklabBatches(float* __restrict r, float* __restrict g, float* __restrict b, std::size_t batches) {
    for (std::size_t k = 0; k < batches; ++k) {
        Float4 vr, vg, vb;
        __builtin_memcpy(&vr, r + k * kBatch, sizeof vr);
        __builtin_memcpy(&vg, g + k * kBatch, sizeof vg);
        __builtin_memcpy(&vb, b + k * kBatch, sizeof vb);
        Float4 L, A, B;
        ToOklab<Float4>(vr, vg, vb, L, A, B);
        __builtin_memcpy(r + k * kBatch, &L, sizeof L);
        __builtin_memcpy(g + k * kBatch, &A, sizeof A);
        __builtin_memcpy(b + k * kBatch, &B, sizeof B);
    }
}

}  // namespace

// One colour: l, m and s side by side in one vector, each lane computed as ToOklab computes it
// (x - k * y is x + (-k) * y to the last bit).
inline Float4 CubeRootsOf(const Linear& c) {
    const Float4 lms = (Float4{0.4122214708f, 0.2119034982f, 0.0883024619f, 0} * c.r +
                        Float4{0.5363325363f, 0.6806995451f, 0.2817188376f, 0} * c.g) +
                       Float4{0.0514459929f, 0.1073969566f, 0.6299787005f, 0} * c.b;
    return CubeRoot<Float4>(lms);
}

Lab LinearToOklab(const Linear& c) {
    const Float4 roots = CubeRootsOf(c);
    const Float4 lab = (Float4{0.2104542553f, 1.9779984951f, 0.0259040371f, 0} * roots[0] +
                        Float4{0.7936177850f, -2.4285922050f, 0.7827717662f, 0} * roots[1]) +
                       Float4{-0.0040720468f, 0.4505937099f, -0.8086757660f, 0} * roots[2];
    return {lab[0], lab[1], lab[2]};
}

OklabSlope OklabWithSlope(const Linear& c) {
    const Float4 roots = CubeRootsOf(c);
    const Float4 lab = (Float4{0.2104542553f, 1.9779984951f, 0.0259040371f, 0} * roots[0] +
                        Float4{0.7936177850f, -2.4285922050f, 0.7827717662f, 0} * roots[1]) +
                       Float4{-0.0040720468f, 0.4505937099f, -0.8086757660f, 0} * roots[2];
    // d root / d lms = 1 / (3 root^2); near black the slope stays where a cone response of 1e-4
    // has it, for there the eye tells no more apart.
    Float4 r = roots < 0 ? -roots : roots;
    r = r > 0.0464159f ? r : Float4{0.0464159f, 0.0464159f, 0.0464159f, 0.0464159f};
    const Float4 gain = 1.0f / (3.0f * r * r);
    return {{lab[0], lab[1], lab[2]}, {gain[0], gain[1], gain[2]}};
}

Lab OklabStep(const OklabSlope& s, const Linear& d) {
    const Float4 lms = (Float4{0.4122214708f, 0.2119034982f, 0.0883024619f, 0} * d.r +
                        Float4{0.5363325363f, 0.6806995451f, 0.2817188376f, 0} * d.g) +
                       Float4{0.0514459929f, 0.1073969566f, 0.6299787005f, 0} * d.b;
    const Float4 u = lms * Float4{s.gain[0], s.gain[1], s.gain[2], 0};
    const Float4 step = (Float4{0.2104542553f, 1.9779984951f, 0.0259040371f, 0} * u[0] +
                         Float4{0.7936177850f, -2.4285922050f, 0.7827717662f, 0} * u[1]) +
                        Float4{-0.0040720468f, 0.4505937099f, -0.8086757660f, 0} * u[2];
    return {s.at.L + step[0], s.at.a + step[1], s.at.b + step[2]};
}

void LinearToOklabInPlace(float* r, float* g, float* b, std::size_t n) {
    const std::size_t whole = n / kBatch;
    OklabBatches(r, g, b, whole);
    for (std::size_t i = whole * kBatch; i < n; ++i) ToOklab<float>(r[i], g[i], b[i], r[i], g[i], b[i]);
}

}  // namespace pw
