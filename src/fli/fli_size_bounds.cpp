/*
 * Computes cheap line-size bounds for the FLC writer from neighbour comparisons alone, without
 * planning any packets: one for a byte-run line, one for a byte-delta piece and one for a
 * word-delta line. Each function walks its line in four stages: a short scalar head, 16-byte SSE2
 * blocks when PW_FLI_SSE2 is defined, 8-byte blocks in a 64-bit word, then a scalar tail. The
 * stages count the same conditions, so the result does not depend on which of them ran. The
 * helpers turn per-byte or per-lane differences into high-bit masks and count the set bits.
 */
#include "fli/fli_size_bounds.h"

#include <algorithm>

#include "fli/fli_byte_scan.h"

namespace pw::fli_write {

namespace {

// How many bytes of a nonZeroBytes mask are set (without a popcount instruction, which the
// build does not assume).
inline int countBytes(std::uint64_t m) { return static_cast<int>(((m >> 7) * 0x0101010101010101ull) >> 56); }
// How many lanes of a nonZeroWords mask are set.
inline int countWords(std::uint64_t m) { return static_cast<int>(((m >> 15) * 0x0001000100010001ull) >> 48); }

// Per byte of a word: 0x80 where that byte is not zero.
inline std::uint64_t nonZeroBytes(std::uint64_t z) {
    constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Full;
    // Adding 0x7F to the low seven bits sets bit 7 exactly when they are nonzero, and OR with z
    // catches a set bit 7 itself. For example, 0x01 gives 0x80 and 0x00 gives 0. The sum is at
    // most 0xFE, so no carry crosses into the next byte.
    return (((z & kLow7) + kLow7) | z) & ~kLow7;
}
// Per 16-bit lane: 0x8000 where that lane is not zero.
inline std::uint64_t nonZeroWords(std::uint64_t z) {
    constexpr std::uint64_t kLow15 = 0x7FFF7FFF7FFF7FFFull;
    // The same trick works per 16-bit lane: the low fifteen bits plus 0x7FFF stay below 0x10000,
    // so lanes never carry into each other.
    return (((z & kLow15) + kLow15) | z) & ~kLow15;
}

#ifdef PW_FLI_SSE2
// Lanes holding 1 where a pixel counts, summed by _mm_sad_epu8 into two 64-bit totals.
inline __m128i addCounts(__m128i acc, __m128i ones) {
    // The sum of absolute differences against zero adds the eight bytes of each half. Each 16-bit
    // lane holding 1 has a zero high byte, so it counts once here too.
    return _mm_add_epi64(acc, _mm_sad_epu8(ones, _mm_setzero_si128()));
}
inline std::size_t totalOf(__m128i acc) {
    // Adds the two 64-bit half totals into one count.
    return static_cast<std::size_t>(_mm_cvtsi128_si64(acc) + _mm_cvtsi128_si64(_mm_unpackhi_epi64(acc, acc)));
}
#endif

}  // namespace

std::size_t byteRunBound(const std::uint8_t* b, int w) {
    // Starts at 1 for the count byte, and the first two pixels add one each.
    std::size_t n = 1;
    int i = 0;
    // Leaves i at 2 or more before any block loop, so the loads at b + i - 2 stay inside the line.
    for (; i < std::min(w, 2); ++i) ++n;
#ifdef PW_FLI_SSE2
    if (i + 16 <= w) {
        __m128i acc = _mm_setzero_si128();
        const __m128i one = _mm_set1_epi8(1);
        for (; i + 16 <= w; i += 16) {
            const __m128i x1 = at16(b + i - 1);
            // A pixel is `same` when it equals both of the two pixels before it, and each pixel
            // that is not same adds one byte.
            const __m128i same = _mm_and_si128(_mm_cmpeq_epi8(at16(b + i), x1), _mm_cmpeq_epi8(x1, at16(b + i - 2)));
            acc = addCounts(acc, _mm_andnot_si128(same, one));
        }
        n += totalOf(acc);
    }
#endif
    for (; i + 8 <= w; i += 8) {
        const std::uint64_t x0 = load64(b + i), x1 = load64(b + i - 1), x2 = load64(b + i - 2);
        // ORing the two difference masks marks each pixel where either neighbour pair differs,
        // which is the same test as the tail.
        n += static_cast<std::size_t>(countBytes(nonZeroBytes(x0 ^ x1) | nonZeroBytes(x1 ^ x2)));
    }
    for (; i < w; ++i) n += !(b[i] == b[i - 1] && b[i - 1] == b[i - 2]);
    return n;
}

std::size_t byteDeltaBound(const std::uint8_t* a, const std::uint8_t* b, int from, int n) {
    // runs counts the changed bytes that are not the fourth of four equal bytes in b. starts
    // counts 1 per changed byte whose value differs from the byte before, plus one more when that
    // byte is unchanged and another when the byte before it is unchanged too.
    std::size_t runs = 0, starts = 3;  // the first unit's packet: header and byte
    auto changed = [&](int k) { return a[k] != b[k]; };
    auto one = [&](int k) {
        if (!changed(k)) return;
        runs += !(k >= 3 && b[k] == b[k - 1] && b[k - 1] == b[k - 2] && b[k - 2] == b[k - 3]);
        // For example, a changed byte after two unchanged ones, with a new value, adds 3, while
        // after a changed one it adds 1.
        if (k > from && b[k] != b[k - 1]) starts += 1 + (!changed(k - 1) ? 1 + !changed(k - 2) : 0);
    };
    one(from);
    int i = from + 1;
    // Brings i to at least 3, or from + 1 when that is larger, before the block loops read b + i -
    // 3.
    for (; i < std::min(n, 3); ++i) one(i);
#ifdef PW_FLI_SSE2
    if (i + 16 <= n) {
        __m128i runAcc = _mm_setzero_si128(), startAcc = _mm_setzero_si128();
        const __m128i one = _mm_set1_epi8(1);
        for (; i + 16 <= n; i += 16) {
            const __m128i x0 = at16(b + i), x1 = at16(b + i - 1), x2 = at16(b + i - 2), x3 = at16(b + i - 3);
            const __m128i eq0 = _mm_cmpeq_epi8(x0, at16(a + i)), eq1 = _mm_cmpeq_epi8(x1, at16(a + i - 1)),
                          eq2 = _mm_cmpeq_epi8(x2, at16(a + i - 2));
            const __m128i s01 = _mm_cmpeq_epi8(x0, x1);
            const __m128i fourSame = _mm_and_si128(s01, _mm_and_si128(_mm_cmpeq_epi8(x1, x2), _mm_cmpeq_epi8(x2, x3)));
            runAcc = addCounts(runAcc, _mm_andnot_si128(_mm_or_si128(eq0, fourSame), one));
            const __m128i t = _mm_andnot_si128(_mm_or_si128(eq0, s01), one);
            const __m128i after = _mm_and_si128(t, eq1);
            // t marks changed bytes with a new value, and `after` marks those whose previous byte
            // is unchanged. Their sum, plus the bytes whose two previous bytes are both unchanged,
            // matches the scalar starts.
            startAcc = addCounts(startAcc, _mm_add_epi8(t, _mm_add_epi8(after, _mm_and_si128(after, eq2))));
        }
        runs += totalOf(runAcc);
        starts += totalOf(startAcc);
    }
#endif
    for (; i + 8 <= n; i += 8) {
        const std::uint64_t x0 = load64(b + i), x1 = load64(b + i - 1), x2 = load64(b + i - 2),
                            x3 = load64(b + i - 3);
        const std::uint64_t ch0 = nonZeroBytes(x0 ^ load64(a + i)), ch1 = nonZeroBytes(x1 ^ load64(a + i - 1)),
                            ch2 = nonZeroBytes(x2 ^ load64(a + i - 2));
        const std::uint64_t differs = nonZeroBytes(x0 ^ x1);
        runs += static_cast<std::size_t>(countBytes(ch0 & (differs | nonZeroBytes(x1 ^ x2) | nonZeroBytes(x2 ^ x3))));
        const std::uint64_t t = ch0 & differs, after = t & ~ch1;
        starts += static_cast<std::size_t>(countBytes(t) + countBytes(after) + countBytes(after & ~ch2));
    }
    for (; i < n; ++i) one(i);
    return std::max(runs, starts);
}

std::size_t wordDeltaBound(const std::uint8_t* a, const std::uint8_t* b, int words, int changedBytes, int firstByte) {
    auto word = [](const std::uint8_t* p, int k) { return p[2 * k] | p[2 * k + 1] << 8; };
    auto changed = [&](int k) { return word(a, k) != word(b, k); };
    // Only the words from the first changed one to the last count.
    const int from = std::min(firstByte, 2 * words) / 2;
    // When no word changed, only the 2-byte count word is left.
    if (from == words) return 2;
    // Words from (changedBytes + 1) / 2 on are not scanned: changedBytes 7 keeps words 0 to 3.
    words = std::min(words, (changedBytes + 1) / 2);
    std::size_t runs = 0, starts = 1;  // in words: the first packet's header (its word below)
    auto one = [&](int k) {
        if (!changed(k)) return;
        runs += !(k >= 2 && word(b, k) == word(b, k - 1) && word(b, k - 1) == word(b, k - 2));
        // The word at `from` and each changed word with a new value add one. They add one more
        // when the word before is unchanged.
        if (k == from || word(b, k) != word(b, k - 1)) starts += 1 + (k > from && !changed(k - 1));
    };
    one(from);
    int i = from + 1;
    // Leaves i at 2 or more, so the loads at p - 4 stay inside the line.
    for (; i < std::min(words, 2); ++i) one(i);
#ifdef PW_FLI_SSE2
    if (i + 8 <= words) {
        __m128i runAcc = _mm_setzero_si128(), startAcc = _mm_setzero_si128();
        const __m128i one = _mm_set1_epi16(1);
        for (; i + 8 <= words; i += 8) {
            const std::uint8_t* p = b + 2 * i;
            const std::uint8_t* q = a + 2 * i;
            const __m128i x0 = at16(p), x1 = at16(p - 2), x2 = at16(p - 4);
            const __m128i eq0 = _mm_cmpeq_epi16(x0, at16(q)), eq1 = _mm_cmpeq_epi16(x1, at16(q - 2));
            const __m128i s01 = _mm_cmpeq_epi16(x0, x1);
            const __m128i threeSame = _mm_and_si128(s01, _mm_cmpeq_epi16(x1, x2));
            runAcc = addCounts(runAcc, _mm_andnot_si128(_mm_or_si128(eq0, threeSame), one));
            const __m128i t = _mm_andnot_si128(_mm_or_si128(eq0, s01), one);
            startAcc = addCounts(startAcc, _mm_add_epi16(t, _mm_and_si128(t, eq1)));
        }
        runs += totalOf(runAcc);
        starts += totalOf(startAcc);
    }
#endif
    for (; i + 4 <= words; i += 4) {
        const std::uint8_t* p = b + 2 * i;
        const std::uint8_t* q = a + 2 * i;
        const std::uint64_t x0 = load64(p), x1 = load64(p - 2), x2 = load64(p - 4);
        const std::uint64_t ch0 = nonZeroWords(x0 ^ load64(q)), ch1 = nonZeroWords(x1 ^ load64(q - 2));
        const std::uint64_t differs = nonZeroWords(x0 ^ x1);
        runs += static_cast<std::size_t>(countWords(ch0 & (differs | nonZeroWords(x1 ^ x2))));
        const std::uint64_t t = ch0 & differs;
        starts += static_cast<std::size_t>(countWords(t) + countWords(t & ~ch1));
    }
    for (; i < words; ++i) one(i);
    // Converts the word counts to bytes and adds 2 for the count word. With runs 3 and starts 5,
    // this gives 2 + 2 * 5 = 12.
    return 2 + 2 * std::max(runs, starts);
}

}  // namespace pw::fli_write
