#include "imaging/colour_map.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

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

std::string ParseIndexList(const std::string& text, IndexSet& out) {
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
        if (!good) return "'" + item + "' is no index (0 to 255) or range of them (such as 240-255)";
        for (int i = lo; i <= hi; ++i) set.set(static_cast<std::size_t>(i));
        if (comma == std::string::npos) break;
        at = comma + 1;
    }
    out = set;
    return {};
}

// ---- PaletteMatcher ----

// A margin for rounding: a candidate too many costs a comparison, one too few a wrong colour.
static inline float Widened(float d) { return d * 1.0001f + 1e-7f; }

PaletteMatcher::PaletteMatcher(const Palette256& colours, const IndexSet& avoid) {
    for (int i = 0; i < 256; ++i) {
        linear_[static_cast<std::size_t>(i)] = ToLinear(colours[static_cast<std::size_t>(i)]);
        lab_[static_cast<std::size_t>(i)] = LinearToOklab(linear_[static_cast<std::size_t>(i)]);
        if (!avoid.test(static_cast<std::size_t>(i))) allowed_.push_back(static_cast<std::uint8_t>(i));
    }
    coarse_.assign(static_cast<std::size_t>(kCoarse[0]) * kCoarse[1] * kCoarse[2], List{});
    fine_.assign(coarse_.size() * kSplit * kSplit * kSplit, List{});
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
                             std::vector<Candidate>& out) const {
    // The entry nearest to any point of the box is no farther than the smallest "farthest
    // distance" of an entry to the box; entries whose nearest distance exceeds it never win.
    out.clear();
    float threshold = std::numeric_limits<float>::infinity();
    for (std::size_t k = 0; k < n; ++k) {
        const Lab& e = lab_[from[k]];
        const float v[3] = {e.L, e.a, e.b};
        float in = 0, far = 0;
        for (int d = 0; d < 3; ++d) {
            const float below = lo[d] - v[d], above = v[d] - (lo[d] + size);
            const float gap = below > 0 ? below : above > 0 ? above : 0;
            const float reach = std::max(std::fabs(v[d] - lo[d]), std::fabs(v[d] - lo[d] - size));
            in += gap * gap;
            far += reach * reach;
        }
        threshold = std::min(threshold, far);
        out.push_back({e, in, from[k]});
    }
    threshold = Widened(threshold);
    out.erase(std::remove_if(out.begin(), out.end(), [threshold](const Candidate& c) { return c.dmin > threshold; }), out.end());
    std::stable_sort(out.begin(), out.end(), [](const Candidate& x, const Candidate& y) { return x.dmin < y.dmin; });
}

const PaletteMatcher::Candidate* PaletteMatcher::fineList(int fl, int fa, int fb, int& count) const {
    const std::size_t fine = (static_cast<std::size_t>(fl) * (kCoarse[1] * kSplit) + static_cast<std::size_t>(fa)) *
                                 (kCoarse[2] * kSplit) + static_cast<std::size_t>(fb);
    List& f = fine_[fine];
    if (f.start < 0) {
        const int cl = fl / kSplit, ca = fa / kSplit, cb = fb / kSplit;
        List& c = coarse_[(static_cast<std::size_t>(cl) * kCoarse[1] + static_cast<std::size_t>(ca)) * kCoarse[2] +
                          static_cast<std::size_t>(cb)];
        if (c.start < 0) {
            const float lo[3] = {kLo[0] + cl * kCoarseSize, kLo[1] + ca * kCoarseSize, kLo[2] + cb * kCoarseSize};
            listBox(lo, kCoarseSize, allowed_.data(), allowed_.size(), scratch_);
            c.start = static_cast<std::int32_t>(coarseIndices_.size());
            c.count = static_cast<std::int32_t>(scratch_.size());
            // Kept in index order: the small cells' lists are drawn from it.
            std::vector<std::uint8_t> ids;
            for (const Candidate& k : scratch_) ids.push_back(static_cast<std::uint8_t>(k.index));
            std::sort(ids.begin(), ids.end());
            coarseIndices_.insert(coarseIndices_.end(), ids.begin(), ids.end());
        }
        // Every entry that can be nearest in the small cell can be nearest in the large one.
        const float lo[3] = {kLo[0] + fl * kFineSize, kLo[1] + fa * kFineSize, kLo[2] + fb * kFineSize};
        listBox(lo, kFineSize, coarseIndices_.data() + c.start, static_cast<std::size_t>(c.count), scratch_);
        f.start = static_cast<std::int32_t>(fineCandidates_.size());
        f.count = static_cast<std::int32_t>(scratch_.size());
        fineCandidates_.insert(fineCandidates_.end(), scratch_.begin(), scratch_.end());
    }
    count = f.count;
    return fineCandidates_.data() + f.start;
}

int PaletteMatcher::nearest(const Lab& c) const {
    const float fl = (c.L - kLo[0]) / kFineSize, fa = (c.a - kLo[1]) / kFineSize, fb = (c.b - kLo[2]) / kFineSize;
    if (!(fl >= 0 && fa >= 0 && fb >= 0 && fl < kCoarse[0] * kSplit && fa < kCoarse[1] * kSplit && fb < kCoarse[2] * kSplit))
        return nearestBruteForce(c);  // outside every colour a picture can hold
    int n = 0;
    const Candidate* list = fineList(static_cast<int>(fl), static_cast<int>(fa), static_cast<int>(fb), n);
    int best = list[0].index;
    float bestD = LabDistance2(c, list[0].lab);
    for (int k = 1; k < n; ++k) {
        if (list[k].dmin > Widened(bestD)) break;  // nearest first: no later entry can be nearer
        const float d = LabDistance2(c, list[k].lab);
        if (d < bestD || (d == bestD && list[k].index < best)) {
            bestD = d;
            best = list[k].index;
        }
    }
    return best;
}

// ---- Mapping pictures ----

namespace {

constexpr std::uint8_t kHalfTransparent = 128;  // alpha below this: the transparent index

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
    // The slot for key; `hit` tells whether it holds key's value already.
    Value& slot(std::uint32_t key, bool& hit) {
        const std::size_t at = (key * 2654435761u) >> (32 - kBits);
        hit = keys_[at] == key;
        if (!hit) keys_[at] = key;
        return values_[at];
    }

private:
    // A key with alpha 0 never reaches the cache (such pixels take the transparent index).
    static constexpr std::uint32_t kEmpty = 0;
    std::vector<std::uint32_t> keys_;
    std::vector<Value> values_;
};

// Thomas Knoll's pattern method: for a colour, a list of palette entries whose average (in linear
// light) is the colour, sorted by lightness; the Bayer threshold of a pixel picks one of them.
constexpr int kMixSize = 16;
using Mix = std::array<std::uint8_t, kMixSize>;

Mix MakeMix(const PaletteMatcher& m, const Linear& c) {
    Mix mix{};
    Linear err{};
    for (int i = 0; i < kMixSize; ++i) {
        const Linear t = {std::clamp(c.r + err.r, 0.0f, 1.0f), std::clamp(c.g + err.g, 0.0f, 1.0f),
                          std::clamp(c.b + err.b, 0.0f, 1.0f)};
        const int k = m.nearest(LinearToOklab(t));
        mix[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(k);
        const Linear& p = m.linear(k);
        err.r += c.r - p.r;
        err.g += c.g - p.g;
        err.b += c.b - p.b;
    }
    std::stable_sort(mix.begin(), mix.end(), [&m](std::uint8_t x, std::uint8_t y) { return m.lab(x).L < m.lab(y).L; });
    return mix;
}

constexpr std::uint8_t kBayer8[8][8] = {
    {0, 32, 8, 40, 2, 34, 10, 42},  {48, 16, 56, 24, 50, 18, 58, 26}, {12, 44, 4, 36, 14, 46, 6, 38},
    {60, 28, 52, 20, 62, 30, 54, 22}, {3, 35, 11, 43, 1, 33, 9, 41},  {51, 19, 59, 27, 49, 17, 57, 25},
    {15, 47, 7, 39, 13, 45, 5, 37},  {63, 31, 55, 23, 61, 29, 53, 21}};

void MapNearest(const PaletteMatcher& m, const Bytes& rgba, const Bytes* prevRgba, const Bytes* prevOut, Bytes& out,
                std::uint8_t transparent, ColourCache<std::uint8_t>& cache) {
    const std::size_t n = out.size();
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint8_t* px = rgba.data() + i * 4;
        if (px[3] < kHalfTransparent) {
            out[i] = transparent;
            continue;
        }
        const std::uint32_t key = Key(px);
        if (prevRgba && std::memcmp(px, prevRgba->data() + i * 4, 4) == 0) {
            out[i] = (*prevOut)[i];
            continue;
        }
        bool hit = false;
        std::uint8_t& v = cache.slot(key, hit);
        if (!hit) v = static_cast<std::uint8_t>(m.nearest(LinearToOklab(OverBlack(px))));
        out[i] = v;
    }
}

void MapOrdered(const PaletteMatcher& m, const Bytes& rgba, const Bytes* prevRgba, const Bytes* prevOut, Bytes& out,
                int w, std::uint8_t transparent, ColourCache<Mix>& cache) {
    const std::size_t n = out.size();
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint8_t* px = rgba.data() + i * 4;
        if (px[3] < kHalfTransparent) {
            out[i] = transparent;
            continue;
        }
        if (prevRgba && std::memcmp(px, prevRgba->data() + i * 4, 4) == 0) {
            out[i] = (*prevOut)[i];
            continue;
        }
        bool hit = false;
        Mix& mix = cache.slot(Key(px), hit);
        if (!hit) mix = MakeMix(m, OverBlack(px));
        const std::size_t x = i % static_cast<std::size_t>(w), y = i / static_cast<std::size_t>(w);
        out[i] = mix[kBayer8[y & 7][x & 7] * kMixSize / 64];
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

MapResult MapPicture(const Picture& picture, const Palette256& palette, const MapOptions& options) {
    MapResult r;
    if (options.transparentIndex < 0 || options.transparentIndex > 255) {
        r.error = "The transparent index must be 0 to 255.";
        return r;
    }
    const PaletteMatcher matcher(palette, options.avoid);
    if (matcher.empty()) {
        r.error = "Every colour of the palette is kept out of the matching; there is none left to choose.";
        return r;
    }
    const auto transparent = static_cast<std::uint8_t>(options.transparentIndex);
    ColourCache<std::uint8_t> nearestCache;
    std::unique_ptr<ColourCache<Mix>> mixCache;
    if (options.dither == Dither::Ordered) mixCache = std::make_unique<ColourCache<Mix>>();
    Bytes prevRgba;
    for (std::size_t f = 0; f < picture.frames.size(); ++f) {
        Bytes rgba = FrameRgba(picture, f);
        Bytes out(picture.pixelCount(), transparent);
        const Bytes* prev = f > 0 ? &prevRgba : nullptr;
        const Bytes* prevOut = f > 0 ? &r.frames.back() : nullptr;
        switch (options.dither) {
        case Dither::None: MapNearest(matcher, rgba, prev, prevOut, out, transparent, nearestCache); break;
        case Dither::Ordered: MapOrdered(matcher, rgba, prev, prevOut, out, picture.width, transparent, *mixCache); break;
        case Dither::Diffuse: MapDiffused(matcher, rgba, prev, prevOut, out, picture.width, picture.height, transparent); break;
        }
        r.frames.push_back(std::move(out));
        prevRgba = std::move(rgba);
    }
    return r;
}

}  // namespace pw
