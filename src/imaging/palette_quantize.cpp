#include "imaging/palette_quantize.h"

#include <libimagequant.h>

#include <algorithm>
#include <memory>
#include <unordered_map>

namespace pw {

namespace {

struct AttrDeleter {
    void operator()(liq_attr* a) const { liq_attr_destroy(a); }
};
struct HistogramDeleter {
    void operator()(liq_histogram* h) const { liq_histogram_destroy(h); }
};
struct ResultDeleter {
    void operator()(liq_result* r) const { liq_result_destroy(r); }
};

}  // namespace

QuantizeResult OptimalPalette(const std::vector<const Picture*>& pictures, const MapOptions& options) {
    Palette256 chosen{};
    // The histogram of every opaque colour, as it shows over black.
    std::unordered_map<std::uint32_t, std::uint32_t> counts;
    bool anyTransparent = false;
    for (const Picture* p : pictures)
        for (std::size_t f = 0; f < p->frames.size(); ++f) {
            const Bytes rgba = FrameRgba(*p, f);
            for (std::size_t i = 0; i + 3 < rgba.size(); i += 4) {
                const std::uint8_t a = rgba[i + 3];
                if (a < 128) {
                    anyTransparent = true;
                    continue;
                }
                std::uint8_t c[3] = {rgba[i], rgba[i + 1], rgba[i + 2]};
                if (a < 255)
                    for (std::uint8_t& v : c) v = LinearToSrgb(SrgbToLinear(v) * (a / 255.0f));
                ++counts[static_cast<std::uint32_t>(c[0]) << 16 | static_cast<std::uint32_t>(c[1]) << 8 | c[2]];
            }
        }
    std::vector<std::uint8_t> slots;
    for (int i = 0; i < 256; ++i)
        if (!options.avoid.test(static_cast<std::size_t>(i)) && !(anyTransparent && i == options.transparentIndex))
            slots.push_back(static_cast<std::uint8_t>(i));
    if (slots.empty()) return Failure("Every index is kept out of the matching; there is no room for the colours.");
    if (counts.empty()) return chosen;  // nothing opaque: every pixel takes the transparent index

    // In a fixed order, so the same pictures always give the same palette.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> sorted(counts.begin(), counts.end());
    std::sort(sorted.begin(), sorted.end());
    std::vector<liq_histogram_entry> entries(sorted.size());
    for (std::size_t i = 0; i < sorted.size(); ++i) {
        const std::uint32_t c = sorted[i].first;
        entries[i].color = {static_cast<unsigned char>(c >> 16), static_cast<unsigned char>(c >> 8),
                            static_cast<unsigned char>(c), 255};
        entries[i].count = sorted[i].second;
    }
    std::unique_ptr<liq_attr, AttrDeleter> attr(liq_attr_create());
    if (!attr) {
        return Failure("There is not enough memory to make a palette.");
    }
    liq_set_max_colors(attr.get(), static_cast<int>(std::min<std::size_t>(slots.size(), 256)));
    liq_set_speed(attr.get(), 3);
    std::unique_ptr<liq_histogram, HistogramDeleter> hist(liq_histogram_create(attr.get()));
    liq_result* raw = nullptr;
    if (!hist || liq_histogram_add_colors(hist.get(), attr.get(), entries.data(), static_cast<int>(entries.size()), 0) != LIQ_OK ||
        liq_histogram_quantize(hist.get(), attr.get(), &raw) != LIQ_OK || !raw) {
        return Failure("No palette could be made for these pictures.");
    }
    std::unique_ptr<liq_result, ResultDeleter> result(raw);
    const liq_palette* pal = liq_get_palette(result.get());
    // Darkest first, so the palette reads as a ramp in a palette view.
    std::vector<Rgb> colours;
    for (unsigned i = 0; i < pal->count && i < slots.size(); ++i)
        colours.push_back({pal->entries[i].r, pal->entries[i].g, pal->entries[i].b});
    std::stable_sort(colours.begin(), colours.end(),
                     [](const Rgb& x, const Rgb& y) { return SrgbToOklab(x).L < SrgbToOklab(y).L; });
    for (std::size_t i = 0; i < colours.size(); ++i) chosen[slots[i]] = colours[i];
    return chosen;
}

}  // namespace pw
