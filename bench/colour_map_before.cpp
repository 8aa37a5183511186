#include "colour_map_before.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

namespace pw::before {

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

void MapDiffused(const PaletteMatcher& m, const Bytes& rgba, const Bytes* prevRgba, const Bytes* prevOut, Bytes& out,
                 int w, int h, std::uint8_t transparent) {
    // Two rows of carried error, with a spare pixel at each end so no step needs a bounds test.
    std::vector<Linear> cur(static_cast<std::size_t>(w) + 2), next(static_cast<std::size_t>(w) + 2);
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
            const Linear src = OverBlack(px);
            const Linear& e = cur[static_cast<std::size_t>(x) + 1];
            const Linear c = {std::clamp(src.r + e.r, 0.0f, 1.0f), std::clamp(src.g + e.g, 0.0f, 1.0f),
                              std::clamp(src.b + e.b, 0.0f, 1.0f)};
            int k;
            if (prevRgba && std::memcmp(px, prevRgba->data() + i * 4, 4) == 0) k = (*prevOut)[i];
            else k = m.nearest(LinearToOklab(c));
            out[i] = static_cast<std::uint8_t>(k);
            const Linear& p = m.linear(k);
            const Linear d = {c.r - p.r, c.g - p.g, c.b - p.b};
            auto give = [&d](Linear& to, float f) {
                to.r += d.r * f;
                to.g += d.g * f;
                to.b += d.b * f;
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

}  // namespace

struct FrameMapper::State {
    State(const Palette256& palette, const MapOptions& o) : matcher(palette, o.avoid), options(o) {
        if (o.dither == Dither::Ordered) mixCache = std::make_unique<ColourCache<Mix>>();
    }
    PaletteMatcher matcher;
    MapOptions options;
    std::unique_ptr<ColourCache<Mix>> mixCache;
    Bytes prevRgba, prevOut;  // the frame before; empty before the first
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
    switch (s.options.dither) {
    case Dither::None: MapNearest(s.matcher, rgba, prev, prevOut, out, transparent); break;
    case Dither::Ordered: MapOrdered(s.matcher, rgba, prev, prevOut, out, width, transparent, *s.mixCache); break;
    case Dither::Diffuse: MapDiffused(s.matcher, rgba, prev, prevOut, out, width, height, transparent); break;
    }
    s.prevRgba = std::move(rgba);
    s.prevOut = out;
    return out;
}

MapResult MapPicture(const Picture& picture, const Palette256& palette, const MapOptions& options) {
    Result<FrameMapper> mapper = before::MakeFrameMapper(palette, options);
    if (!mapper) return Failure(mapper.error());
    MappedPicture r;
    for (std::size_t f = 0; f < picture.frames.size(); ++f)
        r.frames.push_back(mapper->map(FrameRgba(picture, f), picture.width, picture.height));
    return r;
}

}  // namespace pw::before
