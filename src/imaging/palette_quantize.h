#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "base/result.h"
#include "imaging/colour_map.h"
#include "imaging/palette.h"
#include "imaging/picture.h"

namespace pw {

using QuantizeResult = Result<Palette256>;

// The colours of pictures counted frame by frame for an optimal palette, each opaque pixel as it
// shows over black (as MapPicture sees it), in memory bounded whatever the pictures: up to
// kMaxColours colours are counted exactly; beyond that, every colour counted and to come loses
// the lowest bit of each channel (and so on, until they fit), each group of colours standing for
// the mean of its pixels. A palette of 256 colours cannot tell such neighbours apart anyway.
class ColourHistogram {
public:
    static constexpr std::size_t kMaxColours = std::size_t{1} << 17;

    // Counts a frame's w x h RGBA pixels (as FrameRgba gives them).
    void add(const Bytes& rgba);
    // Whether some pixel counted was at least half transparent.
    bool anyTransparent() const { return anyTransparent_; }
    std::size_t colours() const { return used_; }
    // Bits dropped from each channel so far (0 while every colour is counted exactly).
    int coarseness() const { return shift_; }

    // The colours counted, in the order of their keys (so the same pictures give the same list):
    // each the mean of its pixels, with its count.
    std::vector<std::pair<Rgb, std::uint64_t>> entries() const;

private:
    static constexpr std::uint32_t kEmpty = 0xFFFFFFFFu;
    struct Entry {
        std::uint32_t key = kEmpty;  // the colour (RGB) with the dropped bits of each channel 0
        std::uint64_t count = 0;
        std::uint64_t sum[3] = {};   // of the pixels counted in it
    };
    void put(std::uint32_t rgb, std::uint64_t count, const std::uint64_t sum[3]);
    std::uint32_t keyOf(std::uint32_t rgb) const;

    std::vector<Entry> table_;  // open addressing, at most half full
    std::size_t used_ = 0;
    int shift_ = 0;
    bool anyTransparent_ = false;
};

// One palette made for all frames counted (libimagequant), for a new animation. Its colours take
// the indices that are neither avoided nor the transparent index (which is kept free only when
// some pixel is at least half transparent); those stay black.
QuantizeResult OptimalPalette(const ColourHistogram& histogram, const MapOptions& options);

// The same for all frames of the pictures together.
QuantizeResult OptimalPalette(const std::vector<const Picture*>& pictures, const MapOptions& options);

}  // namespace pw
