#pragma once
// What the FLC writer's parts share for comparing pixel rows: eight and (where the build has SSE2)
// sixteen bytes a step.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#if defined(__SSE2__) && defined(__x86_64__)
#include <emmintrin.h>
#endif

namespace pw::fli_write {

inline std::uint64_t load64(const std::uint8_t* p) {
    std::uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}

#if defined(__SSE2__) && defined(__x86_64__)
#define PW_FLI_SSE2 1
// Sixteen bytes a step where the build has SSE2 (every x86-64 does).
inline __m128i at16(const std::uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
// Bit k set where byte k of the sixteen at x and y differs.
inline unsigned diff16(const std::uint8_t* x, const std::uint8_t* y) {
    return ~static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(at16(x), at16(y)))) & 0xFFFFu;
}
#endif

// The first unit in [from, to) where `a` and `b` differ (`to` when none does).
template <class U>
int firstDiff(const U* a, const U* b, int from, int to) {
    const auto* x = reinterpret_cast<const std::uint8_t*>(a);
    const auto* y = reinterpret_cast<const std::uint8_t*>(b);
    std::size_t i = from * sizeof(U);
    const std::size_t end = to * sizeof(U);
#ifdef PW_FLI_SSE2
    for (; i + 16 <= end; i += 16)
        if (const unsigned d = diff16(x + i, y + i)) return static_cast<int>((i + std::countr_zero(d)) / sizeof(U));
#endif
    for (; i + 8 <= end; i += 8) {
        const std::uint64_t d = load64(x + i) ^ load64(y + i);
        if (d) return static_cast<int>((i + std::countr_zero(d) / 8) / sizeof(U));
    }
    for (; i < end; ++i)
        if (x[i] != y[i]) return static_cast<int>(i / sizeof(U));
    return to;
}

// The last unit of `n` that differs, plus one (0 when none does).
template <class U>
int changedEnd(const U* a, const U* b, int n) {
    const auto* x = reinterpret_cast<const std::uint8_t*>(a);
    const auto* y = reinterpret_cast<const std::uint8_t*>(b);
    std::size_t i = n * sizeof(U);
#ifdef PW_FLI_SSE2
    for (; i >= 16; i -= 16)
        if (const unsigned d = diff16(x + i - 16, y + i - 16))
            return static_cast<int>((i - 16 + 31 - std::countl_zero(d)) / sizeof(U)) + 1;
#endif
    for (; i >= 8; i -= 8) {
        const std::uint64_t d = load64(x + i - 8) ^ load64(y + i - 8);
        if (d) return static_cast<int>((i - std::countl_zero(d) / 8 - 1) / sizeof(U)) + 1;
    }
    for (; i > 0; --i)
        if (x[i - 1] != y[i - 1]) return static_cast<int>((i - 1) / sizeof(U)) + 1;
    return 0;
}

}  // namespace pw::fli_write
