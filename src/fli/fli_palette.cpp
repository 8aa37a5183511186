#include "fli/fli_palette.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <vector>

#include "imaging/bmp.h"

namespace pw {

namespace {

// A 6-bit value widened to 8 bits lands up to 3 away from the 8-bit value it was taken from.
constexpr int kSixBitStep = 3;

bool SameColour(Rgb a, Rgb b) {
    return std::abs(a.r - b.r) <= kSixBitStep && std::abs(a.g - b.g) <= kSixBitStep &&
           std::abs(a.b - b.b) <= kSixBitStep;
}

using UsedColours = std::array<bool, 256>;

// For each palette the animation sets, the indices that the frames shown in it use. Frames the
// file is too short to hold have no pixels of their own and count for nothing.
std::vector<UsedColours> ColoursUsed(const FliDocument& doc) {
    std::vector<UsedColours> used(doc.FliPalettes.size(), UsedColours{});
    const std::size_t bytes = doc.frameBytes();
    const int frames = std::min(doc.FliFramesInFile, doc.FliFrameCount);
    for (int k = 1; k <= frames; ++k) {
        const int i = FliPaletteIndexAt(doc, k);
        const std::uint8_t* px = doc.frame(k);
        if (i < 0 || !px) continue;
        UsedColours& u = used[static_cast<std::size_t>(i)];
        for (std::size_t j = 0; j < bytes; ++j) u[px[j]] = true;
    }
    return used;
}

bool ShownAs(const FliDocument& doc, const std::vector<UsedColours>& used, const Palette256& game) {
    for (std::size_t i = 0; i < used.size(); ++i)
        for (std::size_t c = 0; c < 256; ++c)
            if (used[i][c] && !SameColour(doc.FliPalettes[i].colours[c], game[c])) return false;
    return true;
}

}  // namespace

int FliPaletteIndexAt(const FliDocument& doc, int k) {
    if (doc.FliPalettes.empty() || k < 1 || k > doc.FliFrameCount) return -1;
    const auto after = std::upper_bound(doc.FliPalettes.begin(), doc.FliPalettes.end(), k,
                                        [](int frame, const FliPalette& p) { return frame < p.frame; });
    return after == doc.FliPalettes.begin() ? 0 : static_cast<int>(after - doc.FliPalettes.begin()) - 1;
}

const Palette256* FliPaletteAt(const FliDocument& doc, int k) {
    const int i = FliPaletteIndexAt(doc, k);
    return i < 0 ? nullptr : &doc.FliPalettes[static_cast<std::size_t>(i)].colours;
}

bool FliHasOwnColours(const FliDocument& doc, const Palette256& race, const Palette256& menu) {
    if (doc.FliPalettes.empty()) return false;
    const std::vector<UsedColours> used = ColoursUsed(doc);
    return !ShownAs(doc, used, race) && !ShownAs(doc, used, menu);
}

Result<void> BuildFliOwnColoursBmp(const FliDocument& doc, const BmpExportFrame& frame, Bytes& image) {
    if (frame.width > 0xFFFF || frame.height > 0xFFFF) return Failure("the frame is larger than 65535 pixels on a side");
    // Which frame the pixels are: the frames lie one after the other in FliPixels.
    const std::size_t bytes = doc.frameBytes();
    const std::uint8_t* first = doc.FliPixels.data();
    int k = 0;
    if (bytes > 0 && frame.pixels >= first && frame.pixels < first + doc.FliPixels.size())
        k = static_cast<int>(static_cast<std::size_t>(frame.pixels - first) / bytes) + 1;
    if (k < 1 || k > doc.FliFrameCount || doc.frame(k) != frame.pixels)
        return Failure("the frame is not one of the animation's");
    const Palette256* colours = FliPaletteAt(doc, k);
    if (!colours) return Failure("the animation has no colours of its own");
    const auto block = MakeBmpHeaderBlock(*colours);
    image.assign(block.begin(), block.end());
    BuildBmpImage(image, frame.width, frame.height, frame.pixels);
    return {};
}

}  // namespace pw
