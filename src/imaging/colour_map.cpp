#include "imaging/colour_map.h"

#include "imaging/palette_hull.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

namespace pw {

std::optional<Dither> ParseDither(const std::string& word) {
    if (word == "none") return Dither::None;
    if (word == "diffuse") return Dither::Diffuse;
    if (word == "ordered") return Dither::Ordered;
    return std::nullopt;
}

const char* DitherName(Dither d) {
    switch (d) {
    case Dither::None: return "none";
    case Dither::Diffuse: return "diffuse";
    case Dither::Ordered: return "ordered";
    }
    return "";
}

Result<IndexSet> ParseIndexList(const std::string& text) {
    IndexSet set;
    auto number = [](const std::string& s, int& v) {
        if (s.empty() || s.size() > 3 || !std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; }))
            return false;
        v = std::stoi(s);
        return v <= 255;
    };
    std::size_t at = 0;
    for (;;) {
        const std::size_t comma = text.find(',', at);
        const std::string item = text.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
        const std::size_t dash = item.find('-');
        int lo = 0, hi = 0;
        const bool good = dash == std::string::npos
                              ? number(item, lo) && number(item, hi)
                              : number(item.substr(0, dash), lo) && number(item.substr(dash + 1), hi) && lo <= hi;
        if (!good) return Failure("'" + item + "' is no index (0 to 255) or range of them (such as 240-255)");
        for (int i = lo; i <= hi; ++i) set.set(static_cast<std::size_t>(i));
        if (comma == std::string::npos) break;
        at = comma + 1;
    }
    return set;
}

// ---- PaletteMatcher ----

// Entry k can be nearer than entry e somewhere in a box when |x-e|^2 - |x-k|^2, which is linear in
// x, can reach 0 there. The box is widened a little and the test given some slack, so that float
// rounding in a pixel's colour or in the distances never lets an entry left out win.
constexpr float kBoxMargin = 1e-5f, kSlack = 1e-5f;

PaletteMatcher::PaletteMatcher(const Palette256& colours, const IndexSet& avoid) {
    for (int i = 0; i < 256; ++i) {
        const auto at = static_cast<std::size_t>(i);
        linear_[at] = ToLinear(colours[at]);
        lab_[at] = LinearToOklab(linear_[at]);
        norm2_[at] = lab_[at].L * lab_[at].L + lab_[at].a * lab_[at].a + lab_[at].b * lab_[at].b;
        labL_[at] = lab_[at].L, labA_[at] = lab_[at].a, labB_[at] = lab_[at].b;
        if (avoid.test(at)) continue;
        allowed_.push_back(static_cast<std::uint8_t>(i));
        const bool twin = std::any_of(distinct_.begin(), distinct_.end(), [&](std::uint8_t k) {
            return lab_[k].L == lab_[at].L && lab_[k].a == lab_[at].a && lab_[k].b == lab_[at].b;
        });
        if (!twin) distinct_.push_back(static_cast<std::uint8_t>(i));
    }
    for (std::size_t k = 0; k < (distinct_.size() + 7) / 8 * 8; ++k) {
        const Linear& c = linear_[distinct_[k < distinct_.size() ? k : 0]];
        distinctR_.push_back(c.r), distinctG_.push_back(c.g), distinctB_.push_back(c.b);
    }
    coarse_.assign(static_cast<std::size_t>(kCoarse[0]) * kCoarse[1] * kCoarse[2], List{});
    fine_.assign(static_cast<std::size_t>(kFine[0]) * kFine[1] * kFine[2], 0);
}

int PaletteMatcher::nearestBruteForce(const Lab& c) const {
    int best = -1;
    float bestD = std::numeric_limits<float>::infinity();
    for (const std::uint8_t i : allowed_) {
        const float d = LabDistance2(c, lab_[i]);
        if (d < bestD || best < 0) {
            bestD = d;
            best = i;
        }
    }
    return best;
}

LightMetric MetricOf(const std::array<float, 9>& J) {
    // |J d|^2 = d' Q d with Q = J'J; Q = U'U (Cholesky) gives the same with half the products.
    double q[3][3];
    for (int i = 0; i < 3; ++i)
        for (int k = 0; k < 3; ++k)
            q[i][k] = double(J[0 + i]) * J[0 + k] + double(J[3 + i]) * J[3 + k] + double(J[6 + i]) * J[6 + k];
    constexpr double kTiny = 1e-12;  // a map that all but loses a dimension still gives a measure
    const double u00 = std::sqrt(std::max(q[0][0], kTiny));
    const double u01 = q[0][1] / u00, u02 = q[0][2] / u00;
    const double u11 = std::sqrt(std::max(q[1][1] - u01 * u01, kTiny));
    const double u12 = (q[1][2] - u01 * u02) / u11;
    const double u22 = std::sqrt(std::max(q[2][2] - u02 * u02 - u12 * u12, kTiny));
    return {{float(u00), float(u01), float(u02), float(u11), float(u12), float(u22)}};
}

namespace {

// Where a processor has them, eight lanes at once; the products are the same either way (no
// fused multiply-add), so every machine picks the same entries.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && defined(__ELF__)
#define PW_EIGHT_LANES __attribute__((target_clones("avx2", "default")))
#else
#define PW_EIGHT_LANES
#endif

// The position (in r, g, b, n a multiple of 8) of the colour nearest c by the metric u.
PW_EIGHT_LANES std::size_t NearestThrough(const float* R, const float* G, const float* B, std::size_t n,
                                          const std::array<float, 6>& u, const Linear& c) {
    typedef float F8 __attribute__((vector_size(32)));
    typedef std::int32_t I8 __attribute__((vector_size(32)));
    const F8 zero = {};  // a scalar added to it fills every lane
    const F8 u00 = zero + u[0], u01 = zero + u[1], u02 = zero + u[2], u11 = zero + u[3], u12 = zero + u[4], u22 = zero + u[5];
    const F8 cr = zero + c.r, cg = zero + c.g, cb = zero + c.b;
    F8 best = zero + std::numeric_limits<float>::infinity();
    I8 bestAt = {0, 1, 2, 3, 4, 5, 6, 7}, at = bestAt;
    for (std::size_t k = 0; k < n; k += 8, at += 8) {
        F8 r, g, b;
        std::memcpy(&r, R + k, sizeof r);
        std::memcpy(&g, G + k, sizeof g);
        std::memcpy(&b, B + k, sizeof b);
        const F8 dr = cr - r, dg = cg - g, db = cb - b;
        const F8 x = u00 * dr + u01 * dg + u02 * db, y = u11 * dg + u12 * db, z = u22 * db;
        const F8 d = x * x + y * y + z * z;
        const I8 nearer = d < best;  // strictly: in each lane the first of equal distances stays
        best = reinterpret_cast<F8>((nearer & reinterpret_cast<I8>(d)) | (~nearer & reinterpret_cast<I8>(best)));
        bestAt = (nearer & at) | (~nearer & bestAt);
    }
    // Of the lanes' winners, the nearest; of equals, the first in the list.
    int winner = 0;
    for (int lane = 1; lane < 8; ++lane)
        if (best[lane] < best[winner] || (best[lane] == best[winner] && bestAt[lane] < bestAt[winner])) winner = lane;
    return static_cast<std::size_t>(bestAt[winner]);
}

}  // namespace

int PaletteMatcher::nearestThrough(const LightMetric& metric, const Linear& c) const {
    return distinct_[NearestThrough(distinctR_.data(), distinctG_.data(), distinctB_.data(), distinctR_.size(), metric.u, c)];
}

void PaletteMatcher::listBox(const float lo[3], float size, const std::uint8_t* from, std::size_t n,
                             std::vector<std::uint8_t>& out) const {
    const float half = size / 2 + kBoxMargin;
    const Lab centre = {lo[0] + size / 2, lo[1] + size / 2, lo[2] + size / 2};
    std::uint8_t first = from[0];
    float firstD = LabDistance2(centre, lab_[first]);
    for (std::size_t k = 1; k < n; ++k) {
        const float d = LabDistance2(centre, lab_[from[k]]);
        if (d < firstD) {
            firstD = d;
            first = from[k];
        }
    }
    out.clear();
    out.push_back(first);
    const Lab& e = lab_[first];
    for (std::size_t k = 0; k < n; ++k) {
        if (from[k] == first) continue;
        const Lab& o = lab_[from[k]];
        const float wl = 2 * (o.L - e.L), wa = 2 * (o.a - e.a), wb = 2 * (o.b - e.b);
        const float most = norm2_[first] - norm2_[from[k]] + wl * centre.L + wa * centre.a + wb * centre.b +
                           (std::fabs(wl) + std::fabs(wa) + std::fabs(wb)) * half;
        if (most > -kSlack) out.push_back(from[k]);
    }
}

std::uint32_t PaletteMatcher::makeFine(std::size_t at) const {
    const int fb = static_cast<int>(at % kFine[2]), fa = static_cast<int>(at / kFine[2] % kFine[1]),
              fl = static_cast<int>(at / kFine[2] / kFine[1]);
    const int cl = fl / kSplit, ca = fa / kSplit, cb = fb / kSplit;
    List& c = coarse_[(static_cast<std::size_t>(cl) * kCoarse[1] + static_cast<std::size_t>(ca)) * kCoarse[2] +
                      static_cast<std::size_t>(cb)];
    if (c.count == 0) {
        const float lo[3] = {kLo[0] + cl * kCoarseSize, kLo[1] + ca * kCoarseSize, kLo[2] + cb * kCoarseSize};
        listBox(lo, kCoarseSize, distinct_.data(), distinct_.size(), scratch_);
        c.start = static_cast<std::uint32_t>(coarseIndices_.size());
        c.count = static_cast<std::uint32_t>(scratch_.size());
        coarseIndices_.insert(coarseIndices_.end(), scratch_.begin(), scratch_.end());
    }
    // Every entry that can be nearest in the small cell can be nearest in the large one.
    const float lo[3] = {kLo[0] + fl * kFineSize, kLo[1] + fa * kFineSize, kLo[2] + fb * kFineSize};
    listBox(lo, kFineSize, coarseIndices_.data() + c.start, c.count, scratch_);
    std::uint32_t& f = fine_[at];
    if (scratch_.size() == 1) return f = kDecided | scratch_[0];
    // In index order, so that of equal distances the first measured wins, as in a full search;
    // the last group is filled up with the first entry again, which never beats itself.
    std::sort(scratch_.begin(), scratch_.end());
    const std::size_t count = (scratch_.size() + 3) / 4;
    if (groups_.size() + count >= (std::size_t{1} << (31 - kGroupBits))) return f = kBruteForce;
    const auto start = static_cast<std::uint32_t>(groups_.size());
    for (std::size_t g = 0; g < count; ++g) {
        Group group;
        for (std::size_t k = 0; k < 4; ++k) group[k] = g * 4 + k < scratch_.size() ? scratch_[g * 4 + k] : scratch_[0];
        groups_.push_back(group);
    }
    return f = start << kGroupBits | static_cast<std::uint32_t>(count);
}

inline __attribute__((always_inline)) std::ptrdiff_t PaletteMatcher::fineCell(const Lab& c) const {
    const float fl = (c.L - kLo[0]) * kFinePerUnit, fa = (c.a - kLo[1]) * kFinePerUnit, fb = (c.b - kLo[2]) * kFinePerUnit;
    if (!(fl >= 0 && fa >= 0 && fb >= 0 && fl < kFine[0] && fa < kFine[1] && fb < kFine[2])) return -1;
    return (static_cast<int>(fl) * kFine[1] + static_cast<int>(fa)) * kFine[2] + static_cast<int>(fb);
}

int PaletteMatcher::nearest(const Lab& c) const {
    const std::ptrdiff_t at = fineCell(c);
    // Outside the cells lie no colours a picture can hold; they come from a hand-made Lab.
    return at < 0 ? nearestBruteForce(c) : nearestInCell(c, at);
}

inline __attribute__((always_inline)) int PaletteMatcher::nearestInCell(const Lab& c, std::ptrdiff_t at) const {
    std::uint32_t f = fine_[static_cast<std::size_t>(at)];
    if (f == 0) f = makeFine(static_cast<std::size_t>(at));
    if (f & kDecided) return static_cast<int>(f & 0xff);
    if (f == kBruteForce) return nearestBruteForce(c);
    const Group* group = groups_.data() + (f >> kGroupBits);
    const Group* const end = group + (f & ((1u << kGroupBits) - 1));
    float bestD = std::numeric_limits<float>::infinity();
    int best = 0;
    for (; group != end; ++group) {
#if defined(__SSE2__)
        // Four distances at once, each as LabDistance2 measures it; then the first of the
        // nearest without a branch (which entry wins follows no pattern a processor could learn).
        const Group& g = *group;
        const __m128 dl = _mm_sub_ps(_mm_set1_ps(c.L), _mm_setr_ps(labL_[g[0]], labL_[g[1]], labL_[g[2]], labL_[g[3]]));
        const __m128 da = _mm_sub_ps(_mm_set1_ps(c.a), _mm_setr_ps(labA_[g[0]], labA_[g[1]], labA_[g[2]], labA_[g[3]]));
        const __m128 db = _mm_sub_ps(_mm_set1_ps(c.b), _mm_setr_ps(labB_[g[0]], labB_[g[1]], labB_[g[2]], labB_[g[3]]));
        const __m128 d = _mm_add_ps(_mm_add_ps(_mm_mul_ps(dl, dl), _mm_mul_ps(da, da)), _mm_mul_ps(db, db));
        __m128 least = _mm_min_ps(d, _mm_shuffle_ps(d, d, _MM_SHUFFLE(2, 3, 0, 1)));
        least = _mm_min_ps(least, _mm_shuffle_ps(least, least, _MM_SHUFFLE(1, 0, 3, 2)));
        const int lane = __builtin_ctz(static_cast<unsigned>(_mm_movemask_ps(_mm_cmpeq_ps(d, least))));
        const float groupD = _mm_cvtss_f32(least);
        if (groupD < bestD) {
            bestD = groupD;
            best = g[static_cast<std::size_t>(lane)];
        }
#else
        for (int k = 0; k < 4; ++k) {
            const float d = LabDistance2(c, lab_[(*group)[static_cast<std::size_t>(k)]]);
            if (d < bestD) {
                bestD = d;
                best = (*group)[static_cast<std::size_t>(k)];
            }
        }
#endif
    }
    return best;
}

// ---- Mapping pictures ----

namespace {

constexpr std::uint8_t kHalfTransparent = 128;  // alpha below this: the transparent index
constexpr std::size_t kRun = 512;               // pixels converted to OKLab at a time

// A pixel shown over black, in linear light.
inline Linear OverBlack(const std::uint8_t* px) {
    const Linear c = {SrgbToLinear(px[0]), SrgbToLinear(px[1]), SrgbToLinear(px[2])};
    if (px[3] == 255) return c;
    const float a = px[3] / 255.0f;
    return {c.r * a, c.g * a, c.b * a};
}

inline std::uint32_t Key(const std::uint8_t* px) {
    return static_cast<std::uint32_t>(px[0]) << 24 | static_cast<std::uint32_t>(px[1]) << 16 |
           static_cast<std::uint32_t>(px[2]) << 8 | px[3];
}

// Remembers the answer for recently seen source colours (RGBA): pictures repeat colours a lot.
template <typename Value>
class ColourCache {
public:
    static constexpr int kBits = 16;
    ColourCache() : keys_(std::size_t{1} << kBits, kEmpty), values_(std::size_t{1} << kBits) {}
    // The value kept for key, if it is still kept.
    Value* find(std::uint32_t key) {
        const std::size_t at = Slot(key);
        return keys_[at] == key ? &values_[at] : nullptr;
    }
    // Where key's value goes (it pushes out whatever colour had the slot).
    Value& claim(std::uint32_t key) {
        const std::size_t at = Slot(key);
        keys_[at] = key;
        return values_[at];
    }

private:
    static std::size_t Slot(std::uint32_t key) { return (key * 2654435761u) >> (32 - kBits); }
    // A key with alpha 0 never reaches the cache (such pixels take the transparent index).
    static constexpr std::uint32_t kEmpty = 0;
    std::vector<std::uint32_t> keys_;
    std::vector<Value> values_;
};

// Thomas Knoll's pattern method: for a colour, a list of palette entries whose average (in linear
// light) is the colour, sorted by lightness; the Bayer threshold of a pixel picks one of them.
constexpr int kMixSize = 16;
using Mix = std::array<std::uint8_t, kMixSize>;

// Darkest first; of equal lightness, in the order found. A mix holds only a few entries, so
// they are sorted once each and then written out as many times as they came.
void SortMix(const PaletteMatcher& m, Mix& mix) {
    std::uint8_t entry[kMixSize], count[kMixSize] = {};
    std::size_t distinct = 0;
    for (const std::uint8_t k : mix) {
        std::size_t at = 0;
        while (at < distinct && entry[at] != k) ++at;
        if (at == distinct) entry[distinct++] = k;
        ++count[at];
    }
    for (std::size_t i = 1; i < distinct; ++i)
        for (std::size_t k = i; k > 0 && m.lab(entry[k]).L <= m.lab(entry[k - 1]).L; --k) {
            if (m.lab(entry[k]).L == m.lab(entry[k - 1]).L) {
                // Two entries of one lightness stay interleaved as found.
                std::stable_sort(mix.begin(), mix.end(), [&m](std::uint8_t x, std::uint8_t y) { return m.lab(x).L < m.lab(y).L; });
                return;
            }
            std::swap(entry[k], entry[k - 1]);
            std::swap(count[k], count[k - 1]);
        }
    std::size_t out = 0;
    for (std::size_t i = 0; i < distinct; ++i)
        for (std::uint8_t c = 0; c < count[i]; ++c) mix[out++] = entry[i];
}

// The mixes of many colours at once: the rounds run side by side for all of them, so that the
// colours go to OKLab several at a time and the searches of different colours overlap. A colour
// gets the same mix whatever others it comes with.
void MakeMixes(const PaletteMatcher& m, const std::vector<Linear>& colours, std::vector<Mix>& mixes) {
    const std::size_t n = colours.size();
    mixes.resize(n);
    std::vector<Linear> err(n);
    std::vector<float> tr(n), tg(n), tb(n);
    for (std::size_t i = 0; i < kMixSize; ++i) {
        for (std::size_t j = 0; j < n; ++j) {
            const Linear& c = colours[j];
            tr[j] = std::clamp(c.r + err[j].r, 0.0f, 1.0f);
            tg[j] = std::clamp(c.g + err[j].g, 0.0f, 1.0f);
            tb[j] = std::clamp(c.b + err[j].b, 0.0f, 1.0f);
        }
        LinearToOklabInPlace(tr.data(), tg.data(), tb.data(), n);
        for (std::size_t j = 0; j < n; ++j) {
            const int k = m.nearest({tr[j], tg[j], tb[j]});
            mixes[j][i] = static_cast<std::uint8_t>(k);
            const Linear& c = colours[j];
            const Linear& p = m.linear(k);
            err[j].r += c.r - p.r;
            err[j].g += c.g - p.g;
            err[j].b += c.b - p.b;
        }
    }
    for (Mix& mix : mixes) SortMix(m, mix);
}

constexpr std::uint8_t kBayer8[8][8] = {
    {0, 32, 8, 40, 2, 34, 10, 42},  {48, 16, 56, 24, 50, 18, 58, 26}, {12, 44, 4, 36, 14, 46, 6, 38},
    {60, 28, 52, 20, 62, 30, 54, 22}, {3, 35, 11, 43, 1, 33, 9, 41},  {51, 19, 59, 27, 49, 17, 57, 25},
    {15, 47, 7, 39, 13, 45, 5, 37},  {63, 31, 55, 23, 61, 29, 53, 21}};

}  // namespace

// One run of pixels whose colours are already in OKLab.
void MapNearestRun(const PaletteMatcher& m, const float* L, const float* A, const float* B, const std::uint8_t* px,
                   const std::uint8_t* prevPx, const std::uint8_t* prevOut, std::uint8_t* out, std::size_t count,
                   std::uint8_t transparent) {
    // The cells first, so that each can be asked of the memory a few pixels before it is needed.
    std::ptrdiff_t cells[kRun];
    for (std::size_t k = 0; k < count; ++k) cells[k] = m.fineCell({L[k], A[k], B[k]});
    constexpr std::size_t kAhead = 8;
    std::uint32_t lastKey = 0;  // alpha 0 never gets here: no pixel matches it
    std::uint8_t last = 0;
    for (std::size_t k = 0; k < count; ++k) {
        if (k + kAhead < count && cells[k + kAhead] >= 0) __builtin_prefetch(m.fine_.data() + cells[k + kAhead]);
        const std::uint8_t* p = px + k * 4;
        if (p[3] < kHalfTransparent) {
            out[k] = transparent;
            continue;
        }
        if (prevPx && std::memcmp(p, prevPx + k * 4, 4) == 0) {
            out[k] = prevOut[k];
            continue;
        }
        const std::uint32_t key = Key(p);
        if (key != lastKey) {  // runs of one colour are common
            lastKey = key;
            const Lab c = {L[k], A[k], B[k]};
            last = static_cast<std::uint8_t>(cells[k] < 0 ? m.nearestBruteForce(c) : m.nearestInCell(c, cells[k]));
        }
        out[k] = last;
    }
}

namespace {

void MapNearest(const PaletteMatcher& m, const Bytes& rgba, const Bytes* prevRgba, const Bytes* prevOut, Bytes& out,
                std::uint8_t transparent) {
    // A run of pixels at a time goes to OKLab in vector steps, then each finds its entry.
    float r[kRun], g[kRun], b[kRun];
    const float* linear = SrgbToLinearTable().data();
    const std::size_t n = out.size();
    for (std::size_t first = 0; first < n; first += kRun) {
        const std::size_t count = std::min(kRun, n - first);
        const std::uint8_t* px = rgba.data() + first * 4;
        for (std::size_t k = 0; k < count; ++k) {
            const std::uint8_t* p = px + k * 4;
            // Shown over black, as OverBlack does it (times 1 where opaque changes nothing).
            const float a = p[3] / 255.0f;
            r[k] = linear[p[0]] * a, g[k] = linear[p[1]] * a, b[k] = linear[p[2]] * a;
        }
        LinearToOklabInPlace(r, g, b, count);
        MapNearestRun(m, r, g, b, px, prevRgba ? prevRgba->data() + first * 4 : nullptr,
                      prevOut ? prevOut->data() + first : nullptr, out.data() + first, count, transparent);
    }
}

void MapOrdered(const PaletteMatcher& m, const Bytes& rgba, const Bytes* prevRgba, const Bytes* prevOut, Bytes& out,
                int w, std::uint8_t transparent, ColourCache<Mix>& cache) {
    const std::size_t n = out.size();
    const auto width = static_cast<std::size_t>(w);
    auto keeps = [&](std::size_t i) {  // transparent, or as in the frame before
        const std::uint8_t* px = rgba.data() + i * 4;
        if (px[3] < kHalfTransparent) {
            out[i] = transparent;
            return true;
        }
        if (prevRgba && std::memcmp(px, prevRgba->data() + i * 4, 4) == 0) {
            out[i] = (*prevOut)[i];
            return true;
        }
        return false;
    };
    std::vector<std::uint32_t> keys;
    std::vector<Linear> colours;
    std::vector<Mix> mixes;
    for (std::size_t first = 0; first < n; first += kRun) {
        const std::size_t end = std::min(n, first + kRun);
        // The colours of the run that have no mix yet, made together.
        keys.clear();
        colours.clear();
        for (std::size_t i = first; i < end; ++i) {
            if (keeps(i)) continue;
            const std::uint32_t key = Key(rgba.data() + i * 4);
            if (cache.find(key) || (!keys.empty() && keys.back() == key)) continue;
            keys.push_back(key);
            colours.push_back(OverBlack(rgba.data() + i * 4));
        }
        MakeMixes(m, colours, mixes);
        for (std::size_t j = 0; j < keys.size(); ++j) cache.claim(keys[j]) = mixes[j];
        for (std::size_t i = first; i < end; ++i) {
            if (keeps(i)) continue;
            const std::uint8_t* px = rgba.data() + i * 4;
            const std::uint32_t key = Key(px);
            const Mix* mix = cache.find(key);
            if (!mix) {  // pushed out by another colour of the run
                colours.assign(1, OverBlack(px));
                MakeMixes(m, colours, mixes);
                mix = &(cache.claim(key) = mixes[0]);
            }
            const std::size_t x = i % width, y = i / width;
            out[i] = (*mix)[kBayer8[y & 7][x & 7] * kMixSize / 64];
        }
    }
}

// The palette's own colours, opaque, each with the entry the nearest search gives it (the first
// allowed one of that colour): one look-up for a source colour tells whether the palette shows it
// exactly.
class ExactColours {
public:
    ExactColours(const Palette256& palette, const std::vector<std::uint8_t>& allowed) {
        keys_.fill(0);  // alpha 0: no opaque colour's key
        for (const std::uint8_t k : allowed) {
            const Rgb& c = palette[k];
            const std::uint8_t px[4] = {c.r, c.g, c.b, 255};
            const std::uint32_t key = Key(px);
            std::size_t at = Slot(key);
            while (keys_[at] != 0 && keys_[at] != key) at = (at + 1) & (kSlots - 1);
            if (keys_[at] == key) continue;  // a later twin: the first is the one chosen
            keys_[at] = key;
            entries_[at] = k;
        }
    }
    // The entry of the pixel's colour (as Key gives it), or -1 where the palette has none.
    int find(std::uint32_t key) const {
        for (std::size_t at = Slot(key);; at = (at + 1) & (kSlots - 1)) {
            if (keys_[at] == key) return entries_[at];
            if (keys_[at] == 0) return -1;
        }
    }

private:
    static constexpr std::size_t kSlots = 1024;  // 256 colours at most: a quarter full
    static std::size_t Slot(std::uint32_t key) { return (key * 2654435761u) >> 22; }
    std::array<std::uint32_t, kSlots> keys_;
    std::array<std::uint8_t, kSlots> entries_{};
};

// What error diffusion needs of a source colour, worked out once for each colour met.
struct DiffuseColour {
    Linear linear;    // shown over black
    int exact;        // the entry that is the colour itself, or -1
    // Worked out only once the light owed leaves the gamut, where alone they matter:
    bool known;       // reachable, and for a reachable colour mixed and slope too
    bool reachable;   // inside the hull of the palette: light owed there can be paid back
    // No entry shows the colour within a just noticeable difference; only a mix of entries does,
    // and that needs the light owed beyond the gamut too.
    bool mixed;
    LightMetric slope;  // how far OKLab moves with linear light around the colour
};

// OKLab distance within which an entry passes for the colour itself.
constexpr float kJustNoticeable = 0.02f;

void WorkOutReach(const PaletteMatcher& m, const PaletteHull& hull, DiffuseColour& colour) {
    colour.known = true;
    colour.reachable = hull.solid() && hull.holds(colour.linear);
    if (!colour.reachable) return;
    OklabSlope s = OklabWithSlope(colour.linear);
    const Lab at = s.at;
    colour.mixed = LabDistance2(at, m.lab(m.nearest(at))) > kJustNoticeable * kJustNoticeable;
    s.at = {};
    const Lab r = OklabStep(s, {1, 0, 0}), g = OklabStep(s, {0, 1, 0}), b = OklabStep(s, {0, 0, 1});
    colour.slope = MetricOf({r.L, g.L, b.L, r.a, g.a, b.a, r.b, g.b, b.b});
}

void MapDiffused(const PaletteMatcher& m, const PaletteHull& hull, const ExactColours& exact, const Bytes& rgba,
                 const Bytes* prevRgba, const Bytes* prevOut, Bytes& out, int w, int h, std::uint8_t transparent) {
    // Two rows of carried error, with a spare pixel at each end so no step needs a bounds test.
    std::vector<Linear> cur(static_cast<std::size_t>(w) + 2), next(static_cast<std::size_t>(w) + 2);
    std::uint32_t lastKey = 0;  // alpha 0 never gets here: no pixel matches it
    DiffuseColour colour{};
    for (int y = 0; y < h; ++y) {
        std::fill(next.begin(), next.end(), Linear{});
        const bool rightward = (y & 1) == 0;
        const int dir = rightward ? 1 : -1;
        for (int step = 0; step < w; ++step) {
            const int x = rightward ? step : w - 1 - step;
            const std::size_t i = static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x);
            const std::uint8_t* px = rgba.data() + i * 4;
            if (px[3] < kHalfTransparent) {
                out[i] = transparent;
                continue;  // a hole takes no error and gives none
            }
            if (const std::uint32_t key = Key(px); key != lastKey) {  // runs of one colour are common
                lastKey = key;
                const Linear src = OverBlack(px);
                colour.linear = src;
                colour.exact = exact.find(key);
                colour.known = false;
            }
            if (colour.exact >= 0) {
                // A colour the palette holds is shown as it is, and the light owed to it is
                // dropped: a dot of another colour in an area shown exactly (a black background, a
                // flat fill) is seen far more than the little light lost at its edge.
                out[i] = static_cast<std::uint8_t>(colour.exact);
                continue;
            }
            const Linear& src = colour.linear;
            const Linear& e = cur[static_cast<std::size_t>(x) + 1];
            const Linear c = {src.r + e.r, src.g + e.g, src.b + e.b};
            const Linear clamped = {std::clamp(c.r, 0.0f, 1.0f), std::clamp(c.g, 0.0f, 1.0f), std::clamp(c.b, 0.0f, 1.0f)};
            // Where the light owed leaves the gamut but mixes of the palette reach the source, the
            // entry is chosen by the light it gives, measured through the source's slope in OKLab:
            // OKLab itself bends beyond the gamut and would never pick the distant entries such a
            // mix needs (a saturated green that only green, yellow and black make).
            const bool beyond = c.r != clamped.r || c.g != clamped.g || c.b != clamped.b;
            if (beyond && !colour.known) WorkOutReach(m, hull, colour);
            const bool throughSlope = beyond && colour.reachable;
            int k;
            if (prevRgba && std::memcmp(px, prevRgba->data() + i * 4, 4) == 0) k = (*prevOut)[i];
            else if (throughSlope) k = m.nearestThrough(colour.slope, c);
            else k = m.nearest(LinearToOklab(clamped));
            out[i] = static_cast<std::uint8_t>(k);
            // The light owed from here on: all of it within the gamut; beyond it only for a colour
            // that takes a mix to show. Where an entry already shows the colour, light owed beyond
            // the gamut would only stir up noise (in the dark, say, below the darkest entries).
            const Linear carry = throughSlope && colour.mixed ? c : clamped;
            const Linear& p = m.linear(k);
            const Linear owed = {carry.r - p.r, carry.g - p.g, carry.b - p.b};
            auto give = [&owed](Linear& to, float f) {
                to.r += owed.r * f;
                to.g += owed.g * f;
                to.b += owed.b * f;
            };
            const std::size_t at = static_cast<std::size_t>(x) + 1;
            give(cur[at + static_cast<std::size_t>(dir)], 7.0f / 16);
            give(next[at - static_cast<std::size_t>(dir)], 3.0f / 16);
            give(next[at], 5.0f / 16);
            give(next[at + static_cast<std::size_t>(dir)], 1.0f / 16);
        }
        cur.swap(next);
    }
}

// How far the content moved since the frame before, when it moved as a whole (a pan, a scroll):
// the shift, within kReach pixels each way, under which most of a sample of pixels find their
// exact colour in the frame before. (0, 0) when nothing matches better than staying in place.
constexpr int kReach = 8;

struct Shift {
    int dx = 0, dy = 0;
};

inline std::uint32_t Pixel(const Bytes& rgba, std::size_t i) {
    std::uint32_t v;
    std::memcpy(&v, rgba.data() + i * 4, 4);
    return v;
}

Shift FindShift(const Bytes& rgba, const Bytes& prev, int w, int h) {
    // A sample of a few thousand pixels away from the edges tells a shift apart well enough.
    const int step = std::max(4, static_cast<int>(std::sqrt(static_cast<double>(w) * h / 4096)));
    auto matches = [&](int dx, int dy) {
        int count = 0;
        for (int y = kReach; y < h - kReach; y += step)
            for (int x = kReach; x < w - kReach; x += step) {
                const std::size_t i = static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x);
                const std::size_t from = static_cast<std::size_t>(y + dy) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x + dx);
                count += Pixel(rgba, i) == Pixel(prev, from);
            }
        return count;
    };
    Shift best;
    int bestCount = matches(0, 0);
    const int samples = ((h - 2 * kReach + step - 1) / step) * ((w - 2 * kReach + step - 1) / step);
    if (samples <= 0 || bestCount * 10 >= samples * 9) return best;  // still, or nearly so
    for (int dy = -kReach; dy <= kReach; ++dy)
        for (int dx = -kReach; dx <= kReach; ++dx) {
            if (dx == 0 && dy == 0) continue;
            if (const int c = matches(dx, dy); c > bestCount) bestCount = c, best = {dx, dy};
        }
    return best;
}

// The frame before as seen from this one: for each pixel, the previous pixel at the same place
// when that has the same colour, else the one the content moved from when that has it; else a
// colour that cannot match. A dither then keeps the indices of content that only moved, instead
// of laying a pattern fixed to the screen over it anew, which crawls.
void AlignPrevious(const Bytes& rgba, const Bytes& prev, const Bytes& prevOut, Shift s, int w, int h, Bytes& alignedRgba,
                   Bytes& alignedOut) {
    alignedRgba.resize(rgba.size());
    alignedOut.resize(prevOut.size());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const std::size_t i = static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x);
            const std::uint32_t now = Pixel(rgba, i);
            const int sx = x + s.dx, sy = y + s.dy;
            std::size_t from = i;
            if (now != Pixel(prev, i) && sx >= 0 && sy >= 0 && sx < w && sy < h)
                from = static_cast<std::size_t>(sy) * static_cast<std::size_t>(w) + static_cast<std::size_t>(sx);
            const std::uint32_t was = Pixel(prev, from);
            const std::uint32_t seen = now == was ? was : ~now;
            std::memcpy(alignedRgba.data() + i * 4, &seen, 4);
            alignedOut[i] = prevOut[from];
        }
}

}  // namespace

struct FrameMapper::State {
    State(const Palette256& palette, const MapOptions& o) : matcher(palette, o.avoid), options(o) {
        if (o.dither == Dither::Ordered) mixCache = std::make_unique<ColourCache<Mix>>();
        if (o.dither == Dither::Diffuse) {
            std::vector<Linear> colours;
            for (const std::uint8_t k : matcher.allowed()) colours.push_back(matcher.linear(k));
            hull = std::make_unique<PaletteHull>(colours);
            exact = std::make_unique<ExactColours>(palette, matcher.allowed());
        }
    }
    PaletteMatcher matcher;
    MapOptions options;
    std::unique_ptr<ColourCache<Mix>> mixCache;
    std::unique_ptr<PaletteHull> hull;
    std::unique_ptr<ExactColours> exact;
    Bytes prevRgba, prevOut;  // the frame before; empty before the first
    Bytes alignedRgba, alignedOut;  // the frame before, moved with the content (kept to reuse)
};

FrameMapper::FrameMapper() = default;
FrameMapper::FrameMapper(FrameMapper&&) noexcept = default;
FrameMapper& FrameMapper::operator=(FrameMapper&&) noexcept = default;
FrameMapper::~FrameMapper() = default;

Result<FrameMapper> MakeFrameMapper(const Palette256& palette, const MapOptions& options) {
    if (options.transparentIndex < 0 || options.transparentIndex > 255)
        return Failure("The transparent index must be 0 to 255.");
    FrameMapper m;
    m.state_ = std::make_unique<FrameMapper::State>(palette, options);
    if (m.state_->matcher.empty())
        return Failure("Every colour of the palette is kept out of the matching; there is none left to choose.");
    return m;
}

Bytes FrameMapper::map(Bytes rgba, int width, int height) {
    State& s = *state_;
    const auto transparent = static_cast<std::uint8_t>(s.options.transparentIndex);
    Bytes out(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), transparent);
    const bool first = s.prevOut.size() != out.size();
    const Bytes* prev = first ? nullptr : &s.prevRgba;
    const Bytes* prevOut = first ? nullptr : &s.prevOut;
    if (!first && s.options.dither != Dither::None) {  // nearest needs no help: it follows the colour
        const Shift shift = FindShift(rgba, s.prevRgba, width, height);
        if (shift.dx != 0 || shift.dy != 0) {
            AlignPrevious(rgba, s.prevRgba, s.prevOut, shift, width, height, s.alignedRgba, s.alignedOut);
            prev = &s.alignedRgba;
            prevOut = &s.alignedOut;
        }
    }
    switch (s.options.dither) {
    case Dither::None: MapNearest(s.matcher, rgba, prev, prevOut, out, transparent); break;
    case Dither::Ordered: MapOrdered(s.matcher, rgba, prev, prevOut, out, width, transparent, *s.mixCache); break;
    case Dither::Diffuse: MapDiffused(s.matcher, *s.hull, *s.exact, rgba, prev, prevOut, out, width, height, transparent); break;
    }
    s.prevRgba = std::move(rgba);
    s.prevOut = out;
    return out;
}

MapResult MapPicture(const Picture& picture, const Palette256& palette, const MapOptions& options) {
    Result<FrameMapper> mapper = MakeFrameMapper(palette, options);
    if (!mapper) return Failure(mapper.error());
    MappedPicture r;
    for (std::size_t f = 0; f < picture.frames.size(); ++f)
        r.frames.push_back(mapper->map(FrameRgba(picture, f), picture.width, picture.height));
    return r;
}

}  // namespace pw
