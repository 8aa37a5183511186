#pragma once
// Rearranging a loaded animation: frames inserted, duplicated, deleted and moved, and its speed set.
// Each operation works on the decoded frames (FliPixels stays one buffer, FliFrameStarts follows)
// and returns the step that takes it back and does it again. FliBytes are not touched: the file
// changes only when it is saved, which encodes the frames anew. Frames of an animation that loaded
// with damage are not inserted, deleted or moved (its damage report counts frames by their places);
// its speed may be set.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "base/bytes.h"
#include "base/result.h"
#include "fli/fli_document.h"

namespace pw {

// The slowest speed an animation may be given: over a minute per frame.
constexpr std::uint32_t kMaxFliSpeedMs = 65535;

// One rearrangement, with what it needs to be taken back and done again. The colour changes are
// kept as they stood before and after, so an undo gives back exactly the list the file had.
struct FliArrangeStep {
    enum class Kind { Insert, Delete, Move, Speed };
    Kind kind = Kind::Speed;
    int from = 0;  // Insert: where the new frame stands; Delete: the frame removed; Move: where it was
    int to = 0;    // Move: where it went
    Bytes pixels;  // Insert and Delete: the frame's pixels
    std::vector<FliPalette> palettesBefore, palettesAfter;
    std::uint16_t magicBefore = 0, magicAfter = 0;
    std::uint32_t speedBefore = 0, speedAfter = 0;
    int currentBefore = 0, currentAfter = 0;  // FliCurrentFrame
    int animBefore = 0, animAfter = 0;        // FliAnimFrame
    std::size_t bytes() const {
        return sizeof(*this) + pixels.size() +
               (palettesBefore.size() + palettesAfter.size()) * sizeof(FliPalette);
    }
};

// The step, or why the document was left as it was.
using FliArrangeResult = Result<FliArrangeStep>;

// A new frame at position `at` (1 to FliFrameCount + 1; the frames from `at` on move one place
// later) with `pixels` (frameBytes() of them, rows top-down), or all palette index 0 when null.
// It is shown in the colours of the frame before it (the first frame's when it becomes frame 1).
// The new frame becomes the current one.
FliArrangeResult InsertFliFrame(FliDocument& doc, int at, const std::uint8_t* pixels = nullptr);

// A copy of frame n, colours too, right after it; the copy becomes the current frame.
FliArrangeResult DuplicateFliFrame(FliDocument& doc, int n);

// Frame n goes; the frames after it move one place earlier. The last frame of an animation stays.
// The current frame stays at its place, or becomes the new last one.
FliArrangeResult DeleteFliFrame(FliDocument& doc, int n);

// Frame `from` moves to place `to` (both 1 to FliFrameCount), the frames between them shift by one,
// and each frame keeps its colours. The moved frame becomes the current one.
FliArrangeResult MoveFliFrame(FliDocument& doc, int from, int to);

// The animation plays at ms milliseconds per frame (1 to kMaxFliSpeedMs); the header then counts in
// milliseconds, as FLC files do.
FliArrangeResult SetFliSpeedMs(FliDocument& doc, std::uint32_t ms);

// Takes the step back (undo) or does it again, on the document it was made on (or one that has
// since been taken back to that state). False, with nothing changed, when the document does not
// fit the step (another frame size or count).
bool ApplyFliArrange(FliDocument& doc, const FliArrangeStep& step, bool undo);

}  // namespace pw
