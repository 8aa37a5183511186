/*
 * Inserts, duplicates, deletes and moves decoded frames, and sets the speed, of an FliDocument,
 * recording each change in an FliArrangeStep that ApplyFliArrange replays or reverts. Each public
 * operation checks the document and its arguments, calls Begin to snapshot the state, edits
 * FliPixels through InsertPixels, ErasePixels or MovePixels, and calls Finish to record the state
 * afterwards. Colour changes are handled by expanding them to one palette per frame
 * (ColoursPerFrame), editing that list in step with the pixels, and compressing it back
 * (ChangesOf). FliFrameStarts is rebuilt after every change in frame count.
 */
#include "fli/fli_arrange.h"
#include "fli/fli_palette.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <utility>

namespace pw {
namespace {

std::string FramesText(int count) { return std::to_string(count) + (count == 1 ? " frame" : " frames"); }

std::string NoFrame(const FliDocument& doc, int n) {
    return "The animation has " + FramesText(doc.FliFrameCount) + "; there is no frame " + std::to_string(n) + ".";
}

// Checks the shape these functions rely on: at least one frame, a nonzero frame size, every frame
// present in the file, enough pixel bytes for all frames, and count + 1 start offsets.
bool Loaded(const FliDocument& doc) {
    return doc.FliFrameCount >= 1 && doc.frameBytes() > 0 && doc.FliFramesInFile == doc.FliFrameCount &&
           doc.FliPixels.size() >= doc.frameBytes() * static_cast<std::size_t>(doc.FliFrameCount) &&
           doc.FliFrameStarts.size() >= static_cast<std::size_t>(doc.FliFrameCount) + 1;
}

// Frames move only in an animation that was read whole: the damage report counts frames by their
// places, and frames the file could not hold share one picture.
std::optional<std::string> NotWhole(const FliDocument& doc) {
    // The damage check comes before Loaded, so a damaged file gets the reason from its report
    // instead of "not loaded".
    if (doc.FliFrameCount < 1) return std::string("No animation is loaded.");
    if (doc.FliDamage.damaged || doc.FliFramesInFile != doc.FliFrameCount)
        return "The animation is damaged, so its frames cannot be inserted, deleted or moved: " + doc.FliDamage.problem;
    if (!Loaded(doc)) return std::string("No animation is loaded.");
    return std::nullopt;
}

// Indexed by 1-based frame number, so frame k starts at (k - 1) × fb, and entries 0 and 1 are both
// 0. With fb = 64000 and three frames, the result is {0, 0, 64000, 128000}.
void SetFrameStarts(FliDocument& doc) {
    const std::size_t fb = doc.frameBytes();
    doc.FliFrameStarts.assign(static_cast<std::size_t>(doc.FliFrameCount) + 1, 0);
    for (int k = 1; k <= doc.FliFrameCount; ++k)
        doc.FliFrameStarts[static_cast<std::size_t>(k)] = static_cast<std::int32_t>(static_cast<std::size_t>(k - 1) * fb);
}

// The frames as pixels only; the callers have checked the numbers. Inserting may fail for memory,
// and then changes nothing.
bool InsertPixels(FliDocument& doc, int at, const Bytes& px) {
    const std::size_t fb = doc.frameBytes();
    try {
        doc.FliPixels.insert(doc.FliPixels.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(at - 1) * fb),
                             px.begin(), px.end());
        // Reserves room for the one extra start that SetFrameStarts will assign, so that later
        // assign does not need to allocate outside this try block.
        doc.FliFrameStarts.reserve(static_cast<std::size_t>(doc.FliFrameCount) + 2);
    } catch (const std::bad_alloc&) {
        return false;
    }
    ++doc.FliFrameCount;
    doc.FliFramesInFile = doc.FliFrameCount;
    SetFrameStarts(doc);
    return true;
}

void ErasePixels(FliDocument& doc, int n) {
    const std::size_t fb = doc.frameBytes();
    const auto first = doc.FliPixels.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(n - 1) * fb);
    doc.FliPixels.erase(first, first + static_cast<std::ptrdiff_t>(fb));
    --doc.FliFrameCount;
    doc.FliFramesInFile = doc.FliFrameCount;
    SetFrameStarts(doc);
}

void MovePixels(FliDocument& doc, int from, int to) {
    const std::size_t fb = doc.frameBytes();
    // Makes the iterator for the start of 1-based frame k.
    auto at = [&](int k) { return doc.FliPixels.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(k - 1) * fb); };
    // For from = 2 and to = 4, frames 1 2 3 4 5 become 1 3 4 2 5. For from = 4 and to = 2, they
    // become 1 4 2 3 5.
    if (from < to)
        std::rotate(at(from), at(from + 1), at(to + 1));
    else if (from > to)
        std::rotate(at(to), at(from), at(from + 1));
}

// The colours each frame is shown in, frame 1 first: the last change at or before it. Frames before
// the first change are shown in its colours, as a save writes them. Empty when the file set none.
std::vector<Palette256> ColoursPerFrame(const FliDocument& doc) {
    std::vector<Palette256> out;
    if (doc.FliPalettes.empty()) return out;
    out.reserve(static_cast<std::size_t>(doc.FliFrameCount));
    // FliPalettes is not empty here, and the value at each frame is dereferenced directly.
    for (int k = 1; k <= doc.FliFrameCount; ++k) out.push_back(*FliPaletteAt(doc, k));
    return out;
}

// The list of colour changes for frames shown in `colours`: frame 1's, then one wherever a frame's
// colours differ from those of the frame before.
std::vector<FliPalette> ChangesOf(const std::vector<Palette256>& colours) {
    std::vector<FliPalette> out;
    for (std::size_t i = 0; i < colours.size(); ++i)
        if (i == 0 || colours[i] != colours[i - 1]) out.push_back({static_cast<int>(i) + 1, colours[i]});
    return out;
}

FliArrangeStep Begin(const FliDocument& doc, FliArrangeStep::Kind kind) {
    FliArrangeStep s;
    s.kind = kind;
    s.palettesBefore = doc.FliPalettes;
    // The after-values default to the before-values, so only SetFliSpeedMs alters magic or speed.
    s.magicBefore = s.magicAfter = doc.FliMagic;
    s.speedBefore = s.speedAfter = doc.FliSpeed;
    s.currentBefore = doc.FliCurrentFrame;
    s.animBefore = doc.FliAnimFrame;
    return s;
}

// Fills in what the document now is and sets the frames on show.
FliArrangeResult Finish(FliDocument& doc, FliArrangeStep step, int current) {
    const int count = doc.FliFrameCount;
    // Deleting may leave a current or playing frame past the new end; clamping pulls it back to
    // the last frame.
    doc.FliCurrentFrame = std::clamp(current, 1, count);
    doc.FliAnimFrame = std::clamp(doc.FliAnimFrame, 1, count);
    step.palettesAfter = doc.FliPalettes;
    step.currentAfter = doc.FliCurrentFrame;
    step.animAfter = doc.FliAnimFrame;
    return step;
}

FliArrangeResult Refused(std::string why) { return Failure(std::move(why)); }

}  // namespace

FliArrangeResult InsertFliFrame(FliDocument& doc, int at, const std::uint8_t* pixels) {
    if (auto why = NotWhole(doc)) return Refused(std::move(*why));
    if (at < 1 || at > doc.FliFrameCount + 1)
        return Refused("The animation has " + FramesText(doc.FliFrameCount) + "; a new frame can stand at 1 to " +
                                 std::to_string(doc.FliFrameCount + 1) + ", not at " + std::to_string(at) + ".");
    const std::size_t fb = doc.frameBytes();
    // The frame count is capped at 65535; the size check computes in 64 bits so the product of
    // frame size and count does not wrap.
    if (doc.FliFrameCount >= 0xFFFF) return Refused("An animation holds at most 65535 frames.");
    if (fb * static_cast<std::uint64_t>(doc.FliFrameCount + 1) > kMaxFliDecodedBytes)
        return Refused("Another frame would make the animation larger than the 1024 MB allowed.");

    FliArrangeStep step = Begin(doc, FliArrangeStep::Kind::Insert);
    step.from = at;
    std::vector<Palette256> colours = ColoursPerFrame(doc);
    try {
        // Copied first: the source may be a frame of the buffer that grows.
        step.pixels = pixels ? Bytes(pixels, pixels + fb) : Bytes(fb, 0);
        if (!colours.empty())
            colours.insert(colours.begin() + (at - 1), colours[static_cast<std::size_t>(at > 1 ? at - 2 : 0)]);
    } catch (const std::bad_alloc&) {
        return Refused("There is not enough memory for another frame.");
    }
    if (!InsertPixels(doc, at, step.pixels)) return Refused("There is not enough memory for another frame.");
    doc.FliPalettes = ChangesOf(colours);
    return Finish(doc, std::move(step), at);
}

FliArrangeResult DuplicateFliFrame(FliDocument& doc, int n) {
    if (auto why = NotWhole(doc)) return Refused(std::move(*why));
    if (n < 1 || n > doc.FliFrameCount) return Refused(NoFrame(doc, n));
    // The copy takes the colours of the frame before it, which is its original.
    return InsertFliFrame(doc, n + 1, doc.frame(n));
}

FliArrangeResult DeleteFliFrame(FliDocument& doc, int n) {
    if (auto why = NotWhole(doc)) return Refused(std::move(*why));
    if (n < 1 || n > doc.FliFrameCount) return Refused(NoFrame(doc, n));
    // The last remaining frame cannot be deleted.
    if (doc.FliFrameCount == 1) return Refused("An animation keeps at least one frame; frame 1 is its last.");
    FliArrangeStep step = Begin(doc, FliArrangeStep::Kind::Delete);
    step.from = n;
    std::vector<Palette256> colours = ColoursPerFrame(doc);
    try {
        const std::uint8_t* px = doc.frame(n);
        // The pixels are kept so that an undo can put the frame back.
        step.pixels.assign(px, px + doc.frameBytes());
    } catch (const std::bad_alloc&) {
        return Refused("There is not enough memory to keep the frame for Undo.");
    }
    ErasePixels(doc, n);
    if (!colours.empty()) colours.erase(colours.begin() + (n - 1));
    doc.FliPalettes = ChangesOf(colours);
    return Finish(doc, std::move(step), doc.FliCurrentFrame);
}

FliArrangeResult MoveFliFrame(FliDocument& doc, int from, int to) {
    if (auto why = NotWhole(doc)) return Refused(std::move(*why));
    if (from < 1 || from > doc.FliFrameCount) return Refused(NoFrame(doc, from));
    if (to < 1 || to > doc.FliFrameCount) return Refused(NoFrame(doc, to));
    FliArrangeStep step = Begin(doc, FliArrangeStep::Kind::Move);
    step.from = from;
    step.to = to;
    std::vector<Palette256> colours = ColoursPerFrame(doc);
    MovePixels(doc, from, to);
    // Rotates the per-frame colours the same way as the pixels, so each frame keeps its own
    // colours and ChangesOf rebuilds the list to match.
    if (!colours.empty()) {
        const auto at = [&](int k) { return colours.begin() + (k - 1); };
        if (from < to)
            std::rotate(at(from), at(from + 1), at(to + 1));
        else if (from > to)
            std::rotate(at(to), at(from), at(from + 1));
    }
    doc.FliPalettes = ChangesOf(colours);
    return Finish(doc, std::move(step), to);
}

FliArrangeResult SetFliSpeedMs(FliDocument& doc, std::uint32_t ms) {
    // Damage is not checked, since setting the speed leaves frames untouched.
    if (doc.FliFrameCount < 1) return Refused("No animation is loaded.");
    if (ms < 1 || ms > kMaxFliSpeedMs)
        return Refused("The speed is 1 to " + std::to_string(kMaxFliSpeedMs) + " milliseconds per frame, not " +
                                 std::to_string(ms) + ".");
    FliArrangeStep step = Begin(doc, FliArrangeStep::Kind::Speed);
    // The magic is switched to the FLC value so the stored speed is read as milliseconds.
    doc.FliMagic = step.magicAfter = kFlcMagic;
    doc.FliSpeed = step.speedAfter = ms;
    return Finish(doc, std::move(step), doc.FliCurrentFrame);
}

bool ApplyFliArrange(FliDocument& doc, const FliArrangeStep& step, bool undo) {
    // Every check below comes before the first change, so a false return leaves the document as it
    // was, unless InsertPixels fails.
    if (doc.FliFrameCount < 1 || (step.kind != FliArrangeStep::Kind::Speed && !Loaded(doc))) return false;
    const int count = doc.FliFrameCount;
    const std::size_t fb = doc.frameBytes();
    using Kind = FliArrangeStep::Kind;
    // Whether a frame goes in (true) or out (false); an undo of an insert deletes, and so on.
    const bool inserting = (step.kind == Kind::Insert) != undo;
    switch (step.kind) {
    case Kind::Insert:
    case Kind::Delete:
        // The kept frame must match the current frame size, which guards against a document with
        // other dimensions.
        if (step.pixels.size() != fb) return false;
        if (inserting) {
            if (step.from < 1 || step.from > count + 1 || count >= 0xFFFF) return false;
            if (!InsertPixels(doc, step.from, step.pixels)) return false;
        } else {
            if (step.from < 1 || step.from > count || count < 2) return false;
            ErasePixels(doc, step.from);
        }
        break;
    case Kind::Move:
        if (step.from < 1 || step.from > count || step.to < 1 || step.to > count) return false;
        // Moving back from to to from is the exact inverse of the forward rotation.
        if (undo)
            MovePixels(doc, step.to, step.from);
        else
            MovePixels(doc, step.from, step.to);
        break;
    case Kind::Speed:
        break;
    }
    // Palettes, magic, speed and frame positions are restored whole from the snapshot rather than
    // recomputed.
    doc.FliPalettes = undo ? step.palettesBefore : step.palettesAfter;
    doc.FliMagic = undo ? step.magicBefore : step.magicAfter;
    doc.FliSpeed = undo ? step.speedBefore : step.speedAfter;
    doc.FliCurrentFrame = std::clamp(undo ? step.currentBefore : step.currentAfter, 1, doc.FliFrameCount);
    doc.FliAnimFrame = std::clamp(undo ? step.animBefore : step.animAfter, 1, doc.FliFrameCount);
    return true;
}

}  // namespace pw
