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

PaletteMatcher::PaletteMatcher(const Palette256& colours, const IndexSet& avoid) {
    for (int i = 0; i < 256; ++i) {
        linear_[static_cast<std::size_t>(i)] = ToLinear(colours[static_cast<std::size_t>(i)]);
        lab_[static_cast<std::size_t>(i)] = LinearToOklab(linear_[static_cast<std::size_t>(i)]);
        if (!avoid.test(static_cast<std::size_t>(i))) allowed_.push_back(static_cast<std::uint8_t>(i));
    }
    const std::size_t cells = static_cast<std::size_t>(kCells[0]) * kCells[1] * kCells[2];
    cellStart_.assign(cells, -1);
    cellCount_.assign(cells, 0);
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

void PaletteMatcher::buildCell(std::size_t cell, int cl, int ca, int cb) const {
    const float lo[3] = {kLo[0] + cl * kCell, kLo[1] + ca * kCell, kLo[2] + cb * kCell};
    const float hi[3] = {lo[0] + kCell, lo[1] + kCell, lo[2] + kCell};
    // The nearest entry to any point of the cell is no farther than the smallest "farthest
    // distance" of an entry to the cell; entries whose nearest distance exceeds it never win.
    float threshold = std::numeric_limits<float>::infinity();
    std::array<float, 256> dmin{};
    for (const std::uint8_t i : allowed_) {
        const float v[3] = {lab_[i].L, lab_[i].a, lab_[i].b};
        float in = 0, out = 0;
        for (int k = 0; k < 3; ++k) {
            const float below = lo[k] - v[k], above = v[k] - hi[k];
            const float n = below > 0 ? below : above > 0 ? above : 0;
            const float f = std::max(std::fabs(v[k] - lo[k]), std::fabs(v[k] - hi[k]));
            in += n * n;
            out += f * f;
        }
        dmin[i] = in;
        threshold = std::min(threshold, out);
    }
    // A margin for rounding: a candidate too many costs a comparison, one too few a wrong colour.
    threshold = threshold * 1.0001f + 1e-7f;
    cellStart_[cell] = static_cast<std::int32_t>(candidates_.size());
    for (const std::uint8_t i : allowed_)
        if (dmin[i] <= threshold) candidates_.push_back(i);
    cellCount_[cell] = static_cast<std::uint16_t>(candidates_.size() - static_cast<std::size_t>(cellStart_[cell]));
}

int PaletteMatcher::nearest(const Lab& c) const {
    const float fl = (c.L - kLo[0]) / kCell, fa = (c.a - kLo[1]) / kCell, fb = (c.b - kLo[2]) / kCell;
    if (!(fl >= 0 && fa >= 0 && fb >= 0 && fl < kCells[0] && fa < kCells[1] && fb < kCells[2]))
        return nearestBruteForce(c);  // outside every colour a picture can hold
    const int cl = static_cast<int>(fl), ca = static_cast<int>(fa), cb = static_cast<int>(fb);
    const std::size_t cell = (static_cast<std::size_t>(cl) * kCells[1] + static_cast<std::size_t>(ca)) * kCells[2] +
                             static_cast<std::size_t>(cb);
    if (cellStart_[cell] < 0) buildCell(cell, cl, ca, cb);
    const std::uint8_t* list = candidates_.data() + cellStart_[cell];
    const int n = cellCount_[cell];
    int best = list[0];
    float bestD = LabDistance2(c, lab_[best]);
    for (int k = 1; k < n; ++k) {
        const float d = LabDistance2(c, lab_[list[k]]);
        if (d < bestD) {
            bestD = d;
            best = list[k];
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
