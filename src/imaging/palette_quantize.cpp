/*
 * Counts the colours of pictures into a bounded hash histogram and has libimagequant choose a
 * palette for the palette indices left free. ColourHistogram::add folds each opaque pixel into a
 * table that coarsens its keys when there are too many colours, entries gives each bucket's mean
 * colour and pixel count, and OptimalPalette hands those to libimagequant, sorts the result dark
 * to light and places it into the allowed slots in order.
 */
#include "imaging/palette_quantize.h"

#include <libimagequant.h>

#include <algorithm>
#include <memory>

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

// Multiplicative hashing by 2654435761; the mask is the table size minus one, so the size must
// stay a power of two, as 1024 and its doublings are.
std::size_t Slot(std::uint32_t key, std::size_t mask) { return (key * 2654435761u) & mask; }

}  // namespace

std::uint32_t ColourHistogram::keyOf(std::uint32_t rgb) const {
    if (shift_ == 0) return rgb;
    // With shift_ 2, keep is 0xFC, so colours that differ only in the two low bits of each channel
    // share a key.
    const std::uint32_t keep = (0xFFu >> shift_) << shift_;
    return rgb & (keep << 16 | keep << 8 | keep);
}

void ColourHistogram::put(std::uint32_t rgb, std::uint64_t count, const std::uint64_t sum[3]) {
    if (table_.empty()) table_.resize(1024);
    const std::uint32_t key = keyOf(rgb);
    const std::size_t mask = table_.size() - 1;
    std::size_t at = Slot(key, mask);
    while (table_[at].key != kEmpty && table_[at].key != key) at = (at + 1) & mask;
    Entry& e = table_[at];
    if (e.key == kEmpty) {
        e.key = key;
        ++used_;
    }
    e.count += count;
    for (int c = 0; c < 3; ++c) e.sum[c] += sum[c];
    // Over half full: rehash into a doubled table, or, once more than kMaxColours keys are used,
    // into one of the same size with one more low bit dropped per channel; the re-put keys pass
    // through keyOf with the new shift_, merging keys that now coincide.
    if (2 * used_ > table_.size()) {
        // Grown while the colours fit, else coarsened until they do.
        std::vector<Entry> old;
        old.swap(table_);
        if (used_ > kMaxColours) ++shift_;
        table_.assign(used_ > kMaxColours ? old.size() : old.size() * 2, Entry{});
        used_ = 0;
        for (const Entry& o : old)
            if (o.key != kEmpty) put(o.key, o.count, o.sum);
    }
}

void ColourHistogram::add(const Bytes& rgba) {
    for (std::size_t i = 0; i + 3 < rgba.size(); i += 4) {
        const std::uint8_t a = rgba[i + 3];
        // Pixels with alpha below 128 are not counted; they only record that a transparent index
        // is needed.
        if (a < 128) {
            anyTransparent_ = true;
            continue;
        }
        std::uint8_t c[3] = {rgba[i], rgba[i + 1], rgba[i + 2]};
        if (a < 255)
            for (std::uint8_t& v : c) v = LinearToSrgb(SrgbToLinear(v) * (a / 255.0f));
        const std::uint64_t sum[3] = {c[0], c[1], c[2]};
        put(static_cast<std::uint32_t>(c[0]) << 16 | static_cast<std::uint32_t>(c[1]) << 8 | c[2], 1, sum);
    }
}

std::vector<std::pair<Rgb, std::uint64_t>> ColourHistogram::entries() const {
    std::vector<const Entry*> used;
    for (const Entry& e : table_)
        if (e.key != kEmpty) used.push_back(&e);
    // Sorting by key makes the order independent of where entries landed in the table.
    std::sort(used.begin(), used.end(), [](const Entry* a, const Entry* b) { return a->key < b->key; });
    std::vector<std::pair<Rgb, std::uint64_t>> out;
    out.reserve(used.size());
    for (const Entry* e : used) {
        // The mean of the pixels counted (the exact colour while nothing is coarsened).
        const std::uint64_t pixels = std::max<std::uint64_t>(1, e->count);
        auto mean = [&](int c) { return static_cast<std::uint8_t>((e->sum[c] + pixels / 2) / pixels); };
        out.push_back({Rgb{mean(0), mean(1), mean(2)}, e->count});
    }
    return out;
}

QuantizeResult OptimalPalette(const ColourHistogram& histogram, const MapOptions& options) {
    Palette256 chosen{};
    std::vector<std::uint8_t> slots;
    for (int i = 0; i < 256; ++i)
        if (!options.avoid.test(static_cast<std::size_t>(i)) && !(histogram.anyTransparent() && i == options.transparentIndex))
            slots.push_back(static_cast<std::uint8_t>(i));
    if (slots.empty()) return Failure("Every index is kept out of the matching; there is no room for the colours.");
    const auto counted = histogram.entries();
    if (counted.empty()) return chosen;  // nothing opaque: every pixel takes the transparent index

    std::vector<liq_histogram_entry> entries(counted.size());
    for (std::size_t i = 0; i < counted.size(); ++i) {
        const Rgb c = counted[i].first;
        entries[i].color = {c.r, c.g, c.b, 255};
        // libimagequant counts are unsigned, so counts above 0xFFFFFFFF are capped.
        entries[i].count = static_cast<unsigned>(std::min<std::uint64_t>(counted[i].second, 0xFFFFFFFFu));
    }
    std::unique_ptr<liq_attr, AttrDeleter> attr(liq_attr_create());
    if (!attr) {
        return Failure("There is not enough memory to make a palette.");
    }
    // At most one colour per free slot.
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
    // Only as many colours as there are slots are taken; slots are in ascending order, so the
    // darkest colour gets the lowest free index.
    for (unsigned i = 0; i < pal->count && i < slots.size(); ++i)
        colours.push_back({pal->entries[i].r, pal->entries[i].g, pal->entries[i].b});
    std::stable_sort(colours.begin(), colours.end(),
                     [](const Rgb& x, const Rgb& y) { return SrgbToOklab(x).L < SrgbToOklab(y).L; });
    for (std::size_t i = 0; i < colours.size(); ++i) chosen[slots[i]] = colours[i];
    return chosen;
}

QuantizeResult OptimalPalette(const std::vector<const Picture*>& pictures, const MapOptions& options) {
    ColourHistogram histogram;
    for (const Picture* p : pictures)
        for (std::size_t f = 0; f < p->frames.size(); ++f) histogram.add(FrameRgba(*p, f));
    return OptimalPalette(histogram, options);
}

}  // namespace pw
