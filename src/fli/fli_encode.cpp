// Writers of FLI data: the one-frame file of the save, and whole FLC animations. The work is done
// by the line planner (fli_line_planner), the size bounds (fli_size_bounds), the per-frame chooser
// (fli_frame_chooser) and the chunk writer (fli_chunk_writer).
#include "fli/fli_encode.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "base/little_endian.h"
#include "fli/fli_chunk_writer.h"
#include "fli/fli_frame_chooser.h"

namespace pw {

using namespace fli_write;

namespace {

// A later frame (or the ring frame): first a palette chunk when the frame changes the colours,
// then the picture's chunk unless nothing changed.
void putFrame(Bytes& out, FrameChooser& chooser, const std::uint8_t* prev, const std::uint8_t* cur,
              const Palette256* palette) {
    chooser.choose(prev, cur);
    const int chunks = (palette ? 1 : 0) + (chooser.type() ? 1 : 0);
    putFrameHeader(out, kFrameHeaderSize + (palette ? kPaletteChunkSize : 0) + chooser.chunkSize(), chunks);
    if (palette) putPaletteChunk(out, *palette);
    chooser.put(out);
}

bool hasFixedLayout(const Bytes& f, int w, int h) {
    return f.size() >= kFixedDataStart && getLe16(&f[6]) == 1 && static_cast<int>(getLe16(&f[8])) == w &&
           static_cast<int>(getLe16(&f[10])) == h && getLe16(&f[132]) == kFliFrameMagic &&
           getLe16(&f[134]) == 2 && getLe32(&f[144]) == kPaletteChunkSize &&
           (getLe16(&f[148]) == kFliChunkColour256 || getLe16(&f[148]) == kFliChunkColour64) &&
           getLe16(&f[150]) == 1 && f[152] == 0 && f[153] == 0 && getLe16(&f[926]) == kFliChunkByteRun;
}

}  // namespace

void EncodeByteRunFrame(const std::uint8_t* pixels, int width, int height, Bytes& out) {
    Planners pl;
    encodeByteRun(pl, pixels, width, height, out, SIZE_MAX);
}

Bytes BuildFliFrameFile(const Bytes& loaded, const std::uint8_t* pixels, int width, int height,
                        const Palette256& palette) {
    Bytes data;
    EncodeByteRunFrame(pixels, width, height, data);
    const std::size_t n = data.size();
    Bytes out;
    out.reserve(kFixedDataStart + n + 1);
    if (hasFixedLayout(loaded, width, height)) {
        out.assign(loaded.begin(), loaded.begin() + kFixedDataStart);
    } else {
        // Another tool's layout: a well-formed file of the fixed layout, with the file's palette.
        out = flcHeader(width, height, 1, 70);
        putLe16(&out[14], 1);  // written completely; this layout has no ring frame
        putLe32(&out[80], kHeaderSize);
        putFrameHeader(out, 0, 2);
        putPaletteChunk(out, palette);
        put32(out, 0);
        put16(out, kFliChunkByteRun);
    }
    out.insert(out.end(), data.begin(), data.end());
    // The pad byte: whatever stood there before, as the loaded file had it.
    out.push_back(loaded.size() > kFixedDataStart + n && hasFixedLayout(loaded, width, height)
                      ? loaded[kFixedDataStart + n]
                      : 0);
    putLe32(&out[0], static_cast<std::uint32_t>(929 + n));
    putLe32(&out[128], static_cast<std::uint32_t>(801 + n));
    putLe32(&out[922], static_cast<std::uint32_t>(7 + n));
    return out;
}

namespace {

// The palette a save writes: the file's first one, or a grey ramp when it has none.
Palette256 savePalette(const FliDocument& doc) {
    Palette256 palette{};
    if (!doc.FliPalettes.empty()) {
        palette = doc.FliPalettes.front().colours;
    } else {
        for (int i = 0; i < 256; ++i) {
            const auto v = static_cast<std::uint8_t>(i);
            palette[static_cast<std::size_t>(i)] = Rgb{v, v, v};
        }
    }
    return palette;
}

}  // namespace

Result<void> EncodeFliFrame(FliDocument& doc) {
    const std::uint8_t* px = doc.frame(1);
    if (doc.FliFrameCount != 1 || !px)
        return Failure("Only an animation of exactly one frame can be saved.");
    const Palette256 palette = savePalette(doc);
    Bytes out = BuildFliFrameFile(doc.FliBytes, px, doc.FliWidth, doc.FliHeight, palette);
    // The header plays at the document's speed, in the unit its magic names: the loaded file's as it
    // was, or the speed the user set since (or the frames of a longer animation left when it had
    // no one-frame header to keep).
    if (doc.FliSpeed != 0 && IsFliMagic(doc.FliMagic)) {
        putLe16(&out[4], doc.FliMagic);
        putLe32(&out[16], doc.FliSpeed);
    }
    doc.FliBytes = std::move(out);
    doc.FliFileLength = static_cast<std::int32_t>(doc.FliBytes.size());
    return {};
}

Result<void> EncodeFliDocument(FliDocument& doc) {
    if (doc.FliFrameCount == 1) return EncodeFliFrame(doc);
    if (doc.FliFrameCount < 1 || !doc.frame(1) || !doc.frame(doc.FliFrameCount))
        return Failure("There is no animation to save.");
    const std::uint32_t speed = FliSpeedMs(doc);
    // Frames are taken where the document keeps them: those the loaded file could not hold share
    // one black frame.
    Bytes out = EncodeFliAnimation([&doc](int k) { return doc.frame(k + 1); }, doc.FliWidth, doc.FliHeight,
                                   doc.FliFrameCount, savePalette(doc), speed, doc.FliPalettes);
    if (out.empty() || out.size() > 0x7FFFFFFFu) return Failure("The animation is too large to be saved as one file.");
    // The header fields now describe the new file.
    doc.FliMagic = kFlcMagic;
    doc.FliSpeed = speed;
    doc.FliBytes = std::move(out);
    doc.FliFileLength = static_cast<std::int32_t>(doc.FliBytes.size());
    return {};
}

Bytes EncodeFliAnimation(const std::uint8_t* frames, int width, int height, int frameCount,
                         const Palette256& palette, std::uint32_t speedMs, const std::vector<FliPalette>& changes,
                         FliFrameKinds kinds) {
    if (!frames) return {};
    const std::size_t fb = static_cast<std::size_t>(std::max(width, 0)) * static_cast<std::size_t>(std::max(height, 0));
    return EncodeFliAnimation([frames, fb](int k) { return frames + static_cast<std::size_t>(k) * fb; }, width, height,
                              frameCount, palette, speedMs, changes, kinds);
}

Bytes EncodeFliAnimation(const FliFrameSource& frame, int width, int height, int frameCount,
                         const Palette256& palette, std::uint32_t speedMs, const std::vector<FliPalette>& changes,
                         FliFrameKinds kinds) {
    if (!frame || width < 1 || width > kMaxFliSide || height < 1 || height > kMaxFliSide || frameCount < 1 ||
        frameCount > 0xFFFF)
        return {};
    for (int k = 0; k < frameCount; ++k)
        if (!frame(k)) return {};
    FliAnimationWriter writer(width, height, palette, kinds);
    writer.add(frame(0));
    // Colours that change later in the animation change in the same frame of the new file.
    auto change = changes.begin();
    for (int k = 1; k < frameCount; ++k) {
        const Palette256* set = nullptr;
        for (; change != changes.end() && change->frame <= k + 1; ++change)
            if (change->frame == k + 1) set = &change->colours;
        writer.add(frame(k), set);
    }
    return writer.finish(speedMs);
}

struct FliAnimationWriter::State {
    State(int w, int h, const Palette256& colours, FliFrameKinds kinds)
        : width(w), height(h), palette(colours), shown(colours), chooser(w, h, kinds) {}
    int width, height;
    Palette256 palette, shown;  // the first frame's colours, and those in effect
    FrameChooser chooser;
    Bytes out;
    int frames = 0;
    const std::uint8_t* first = nullptr;
    const std::uint8_t* last = nullptr;
};

FliAnimationWriter::FliAnimationWriter(int width, int height, const Palette256& palette, FliFrameKinds kinds) {
    if (width >= 1 && width <= kMaxFliSide && height >= 1 && height <= kMaxFliSide)
        state_ = std::make_unique<State>(width, height, palette, kinds);
}

FliAnimationWriter::~FliAnimationWriter() = default;

int FliAnimationWriter::frames() const { return state_ ? state_->frames : 0; }

bool FliAnimationWriter::add(const std::uint8_t* frame, const Palette256* colours) {
    if (!state_ || !frame || state_->frames >= 0xFFFF) return false;
    State& s = *state_;
    if (s.frames == 0) {
        // The frame count and speed are known at the end; frame 1 is the palette, then a picture
        // that sets every pixel.
        s.out = flcHeader(s.width, s.height, 1, 70);
        putLe32(&s.out[80], static_cast<std::uint32_t>(s.out.size()));
        s.chooser.choose(nullptr, frame);
        putFrameHeader(s.out, kFrameHeaderSize + kPaletteChunkSize + s.chooser.chunkSize(), 2);
        putPaletteChunk(s.out, s.palette);
        s.chooser.put(s.out);
        putLe32(&s.out[84], static_cast<std::uint32_t>(s.out.size()));
        s.first = frame;
    } else {
        const Palette256* set = colours && *colours != s.shown ? colours : nullptr;
        if (set) s.shown = *set;
        putFrame(s.out, s.chooser, s.last, frame, set);
    }
    s.last = frame;
    ++s.frames;
    return true;
}

Bytes FliAnimationWriter::finish(std::uint32_t speedMs) {
    if (!state_ || state_->frames == 0) return {};
    State& s = *state_;
    // The ring frame takes the last frame back to the first, so players can loop smoothly.
    putFrame(s.out, s.chooser, s.last, s.first, s.shown == s.palette ? nullptr : &s.palette);
    putLe16(&s.out[6], static_cast<std::uint32_t>(s.frames));
    putLe32(&s.out[16], speedMs);
    putLe32(&s.out[0], static_cast<std::uint32_t>(s.out.size()));
    Bytes out = std::move(s.out);
    state_.reset();
    return out;
}

}  // namespace pw
