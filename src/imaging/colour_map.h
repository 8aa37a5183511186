#pragma once
#include <array>
#include <bitset>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/bytes.h"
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
// A list of indices and ranges, "0,240-255"; empty string on success, else the reason.
std::string ParseIndexList(const std::string& text, IndexSet& out);

// The nearest palette colour in OKLab among the indices allowed, exactly as a search through all
// of them finds it (ties go to the lower index), but fast: the colour space is cut into cells,
// and each cell, when first asked, lists the few entries that can be nearest anywhere in it,
// nearest first, so a search stops as soon as no further entry can be nearer. A small cell's list
// is drawn from the list of the large cell around it. Not for use from two threads at once (the
// cells are filled on demand).
class PaletteMatcher {
public:
    PaletteMatcher(const Palette256& colours, const IndexSet& avoid);

    bool empty() const { return allowed_.empty(); }
    int nearest(const Lab& c) const;
    int nearestBruteForce(const Lab& c) const;
    const Lab& lab(int i) const { return lab_[static_cast<std::size_t>(i)]; }
    const Linear& linear(int i) const { return linear_[static_cast<std::size_t>(i)]; }

private:
    // Large cells of 1/16 and small ones of 1/64 over every colour sRGB holds.
    static constexpr float kLo[3] = {-0.01f, -0.25f, -0.33f};
    static constexpr int kCoarse[3] = {17, 9, 9};
    static constexpr int kSplit = 4;
    static constexpr float kCoarseSize = 1.0f / 16, kFineSize = kCoarseSize / kSplit;

    struct Candidate {
        Lab lab;
        float dmin;  // squared distance to the cell's nearest point
        int index;
    };
    struct List {
        std::int32_t start = -1;  // -1: not made yet
        std::int32_t count = 0;
    };
    // The entries that can be nearest somewhere in the box, drawn from `from`, nearest first.
    void listBox(const float lo[3], float size, const std::uint8_t* from, std::size_t n, std::vector<Candidate>& out) const;
    const Candidate* fineList(int fl, int fa, int fb, int& count) const;

    std::array<Lab, 256> lab_{};
    std::array<Linear, 256> linear_{};
    std::vector<std::uint8_t> allowed_;  // indices that may be chosen, ascending
    mutable std::vector<List> coarse_, fine_;
    mutable std::vector<std::uint8_t> coarseIndices_;
    mutable std::vector<Candidate> fineCandidates_;
    mutable std::vector<Candidate> scratch_;
};

struct MapOptions {
    Dither dither = Dither::Diffuse;
    IndexSet avoid;            // indices never chosen for a colour
    int transparentIndex = 0;  // for pixels at least half transparent
};

struct MapResult {
    std::vector<Bytes> frames;  // width x height indices each, top-down
    std::string error;
    bool ok() const { return error.empty(); }
};

// Maps every frame of the picture to `palette`. Pixels at least half transparent take the
// transparent index; the others are shown over black. In an animation a pixel whose colour is
// the same as in the frame before keeps the index it had there, so the dithering does not crawl.
// The same input always gives the same indices.
MapResult MapPicture(const Picture& picture, const Palette256& palette, const MapOptions& options);

}  // namespace pw
