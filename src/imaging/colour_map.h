#pragma once
#include <array>
#include <bitset>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/bytes.h"
#include "base/result.h"
#include "imaging/colour_space.h"
#include "imaging/palette.h"
#include "imaging/picture.h"

namespace pw {

// How colours between the palette's are shown.
enum class Dither {
    None,     // every pixel the nearest colour
    Diffuse,  // error diffusion (serpentine Floyd-Steinberg), the error carried in linear light
    Ordered,  // an 8 x 8 Bayer pattern over a mix of palette colours chosen for each source colour
};
// "none", "diffuse" or "ordered"; nothing for any other word.
std::optional<Dither> ParseDither(const std::string& word);
const char* DitherName(Dither d);

using IndexSet = std::bitset<256>;
// A list of indices and ranges, "0,240-255".
Result<IndexSet> ParseIndexList(const std::string& text);

// A measure of differences of linear light: the length of U d, for U upper triangular (its
// entries row by row: u00 u01 u02, u11 u12, u22).
struct LightMetric {
    std::array<float, 6> u{};
};
// The measure that gives the length of J d, for J a 3 x 3 map (its rows in order) that loses no
// dimension.
LightMetric MetricOf(const std::array<float, 9>& J);

// The nearest palette colour in OKLab among the indices allowed, exactly as a search through all
// of them finds it (ties go to the lower index), but fast: the colour space is cut into cells,
// and each cell, when first asked, lists the few entries that can be nearest anywhere in it, the
// entry nearest its centre first; in most cells of a photo that is two or three, in many just
// one, and then no distance is measured at all. A small cell's list is drawn from the list of the
// large cell around it. Not for use from two threads at once (the cells are filled on demand).
class PaletteMatcher {
public:
    PaletteMatcher(const Palette256& colours, const IndexSet& avoid);

    bool empty() const { return allowed_.empty(); }
    // The indices that may be chosen, ascending.
    const std::vector<std::uint8_t>& allowed() const { return allowed_; }
    int nearest(const Lab& c) const;
    int nearestBruteForce(const Lab& c) const;
    // The entry nearest c as `metric` measures linear light (the slope of OKLab at some colour):
    // an entry far from c is judged by the light it gives there, not by how far OKLab bends on
    // the way. Ties go to the lower index. It measures every entry, eight at a time.
    int nearestThrough(const LightMetric& metric, const Linear& c) const;
    const Lab& lab(int i) const { return lab_[static_cast<std::size_t>(i)]; }
    const Linear& linear(int i) const { return linear_[static_cast<std::size_t>(i)]; }

private:
    // Large cells of 1/16 and small ones of 1/64 over every colour sRGB holds.
    static constexpr float kLo[3] = {-0.01f, -0.25f, -0.33f};
    static constexpr int kCoarse[3] = {17, 9, 9};
    static constexpr int kSplit = 4;
    static constexpr int kFine[3] = {kCoarse[0] * kSplit, kCoarse[1] * kSplit, kCoarse[2] * kSplit};
    static constexpr float kCoarseSize = 1.0f / 16, kFinePerUnit = 64, kFineSize = 1.0f / kFinePerUnit;

    struct List {
        std::uint32_t start = 0;
        std::uint32_t count = 0;  // 0: not made yet
    };
    // Up to four entries of a small cell's list, their distances measured side by side.
    using Group = std::array<std::uint8_t, 4>;
    // A small cell: 0 until made; kDecided plus the entry where one entry is nearest in all of
    // it; else its groups (where they start, how many). kBruteForce where there are too many.
    static constexpr std::uint32_t kDecided = 0x80000000u, kGroupBits = 7, kBruteForce = 0x7fffffffu;

    // The entries of `from` that can be nearest somewhere in the box.
    void listBox(const float lo[3], float size, const std::uint8_t* from, std::size_t n, std::vector<std::uint8_t>& out) const;
    std::uint32_t makeFine(std::size_t at) const;
    // The small cell of c, or -1 outside them all.
    std::ptrdiff_t fineCell(const Lab& c) const;
    int nearestInCell(const Lab& c, std::ptrdiff_t at) const;
    friend void MapNearestRun(const PaletteMatcher&, const float*, const float*, const float*, const std::uint8_t*,
                              const std::uint8_t*, const std::uint8_t*, std::uint8_t*, std::size_t, std::uint8_t);

    std::array<Lab, 256> lab_{};
    std::array<float, 256> norm2_{};  // squared length of each entry's Lab
    std::array<float, 256> labL_{}, labA_{}, labB_{};  // the same Lab values, each in an array of its own
    std::array<Linear, 256> linear_{};
    std::vector<std::uint8_t> allowed_;   // indices that may be chosen, ascending
    std::vector<std::uint8_t> distinct_;  // of those, the first of each colour (a later twin never wins a tie)
    // Their linear light, each channel in an array of its own, filled up to a multiple of eight
    // with the first again (which never beats itself).
    std::vector<float> distinctR_, distinctG_, distinctB_;
    mutable std::vector<List> coarse_;
    mutable std::vector<std::uint8_t> coarseIndices_;
    mutable std::vector<std::uint32_t> fine_;
    mutable std::vector<Group> groups_;
    mutable std::vector<std::uint8_t> scratch_;
};

struct MapOptions {
    Dither dither = Dither::Diffuse;
    IndexSet avoid;            // indices never chosen for a colour
    int transparentIndex = 0;  // for pixels at least half transparent
};

struct MappedPicture {
    std::vector<Bytes> frames;  // width x height indices each, top-down
};
using MapResult = Result<MappedPicture>;

// Maps every frame of the picture to `palette`. Pixels at least half transparent take the
// transparent index; the others are shown over black. In an animation a pixel whose colour is
// the same as in the frame before keeps the index it had there, so the dithering does not crawl.
// The same input always gives the same indices.
MapResult MapPicture(const Picture& picture, const Palette256& palette, const MapOptions& options);

// The frames of an animation mapped one at a time, exactly as MapPicture maps them all: it keeps
// the frame before (its colours and indices) and nothing more, so an animation of any length
// takes the memory of two frames.
class FrameMapper {
public:
    FrameMapper();
    FrameMapper(FrameMapper&&) noexcept;
    FrameMapper& operator=(FrameMapper&&) noexcept;
    ~FrameMapper();

    // The indices of the next frame, w x h RGBA pixels (as FrameRgba gives them). Every frame of
    // one animation has the same size.
    Bytes map(Bytes rgba, int width, int height);

private:
    friend Result<FrameMapper> MakeFrameMapper(const Palette256& palette, const MapOptions& options);
    struct State;
    std::unique_ptr<State> state_;
};

// A mapper for frames to `palette`, or why no frame can be mapped with these options.
Result<FrameMapper> MakeFrameMapper(const Palette256& palette, const MapOptions& options);

}  // namespace pw
