#pragma once
// The writers of FLI data: the one-frame file of the FLI save, and whole FLC animations.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "base/bytes.h"
#include "base/result.h"
#include "fli/fli_document.h"
#include "imaging/palette.h"

namespace pw {

// The one-frame file of the FLI save: 128-byte header, frame header at 128, a 778-byte palette
// chunk at 144, the byte-run chunk header at 922 and its data from 928, one pad byte, nothing
// after. When `loaded` already has that layout (a one-frame file with a 256-colour palette chunk
// at 144 and type 15 at 926), its first 928 bytes are kept and only the sizes and the data are
// new; otherwise a well-formed FLC header and a type 4 palette chunk with `palette` are written.
// Every line's packet count fits in its byte (longer literal packets when needed).
Bytes BuildFliFrameFile(const Bytes& loaded, const std::uint8_t* pixels, int width, int height,
                        const Palette256& palette);

// Replaces doc.FliBytes and FliFileLength by the one-frame file of frame 1 (BuildFliFrameFile
// with the file's first palette, or a grey ramp if it has none). An error (and nothing changed)
// when the document does not hold exactly one decoded frame.
Result<void> EncodeFliFrame(FliDocument& doc);

// Replaces doc.FliBytes and FliFileLength by the file a save writes: a one-frame animation as
// EncodeFliFrame makes it, two or more frames as EncodeFliAnimation of the decoded frames with the
// file's first palette (a grey ramp if it has none), the colour changes of its later frames and
// its speed. An error (and nothing changed) when no frames are decoded.
Result<void> EncodeFliDocument(FliDocument& doc);

// Which chunk kinds a whole-animation save may use for the frames after the first. Saves use
// all of them; the single-kind modes are there to compare against.
enum class FliFrameKinds {
    Smallest,       // per frame the smallest of word delta, byte delta, byte run, black and (at
                    // 320 x 200 only) copy
    WordDeltaOnly,  // word deltas only (byte deltas where a frame of odd width changes its last column)
    ByteDeltaOnly,  // byte deltas only
};

// A whole FLC animation (magic 0xAF12) of frameCount frames stored one after the other in
// `frames` (width x height bytes each, rows top-down): frame 1 is a palette chunk and the smallest
// chunk that sets every pixel (byte run, black, or at 320 x 200 a literal copy); each later frame is the smallest
// chunk `kinds` allows against the frame before, or a 16-byte empty frame when nothing changed.
// Byte-run lines take the fewest bytes they can; so do delta lines, except that unchanged stretches
// longer than one skip are crossed by packets chosen on their own, which may take a packet more
// than the fewest there; then the ring frame back to frame 1. speedMs
// goes into the header. Sizes must be 1..4096 and frameCount 1..65535 (else the result is empty).
// `changes` (in frame order, as a load fills FliPalettes) are colours set from a later frame on:
// that frame gets a palette chunk when they differ from those in effect, and the ring frame then
// sets `palette` again.
Bytes EncodeFliAnimation(const std::uint8_t* frames, int width, int height, int frameCount,
                         const Palette256& palette, std::uint32_t speedMs = 70,
                         const std::vector<FliPalette>& changes = {},
                         FliFrameKinds kinds = FliFrameKinds::Smallest);

// The same with frame k (0-based) wherever `frame` finds it; no result if any is missing.
using FliFrameSource = std::function<const std::uint8_t*(int k)>;
Bytes EncodeFliAnimation(const FliFrameSource& frame, int width, int height, int frameCount,
                         const Palette256& palette, std::uint32_t speedMs = 70,
                         const std::vector<FliPalette>& changes = {},
                         FliFrameKinds kinds = FliFrameKinds::Smallest);

// An FLC animation written frame after frame, exactly as EncodeFliAnimation writes it, for an
// animation made one frame at a time: it holds the bytes written so far and no frame of its own.
// A frame given to add() must stay where it is, unchanged, until the next add() (the first frame
// until finish()).
class FliAnimationWriter {
public:
    FliAnimationWriter(int width, int height, const Palette256& palette, FliFrameKinds kinds = FliFrameKinds::Smallest);
    ~FliAnimationWriter();
    FliAnimationWriter(const FliAnimationWriter&) = delete;
    FliAnimationWriter& operator=(const FliAnimationWriter&) = delete;

    // Appends the next frame (width x height indices). `colours`, when given and unlike those in
    // effect, are set from this frame on (the first frame shows `palette`). False, and nothing
    // added, once 65535 frames are written or when the sizes are outside 1..4096.
    bool add(const std::uint8_t* frame, const Palette256* colours = nullptr);
    int frames() const;
    // The file, playing at speedMs a frame, with the ring frame back to the first; empty when no
    // frame was added. The writer is spent.
    Bytes finish(std::uint32_t speedMs);

private:
    struct State;
    std::unique_ptr<State> state_;
};

// Byte-run data of one frame (every line: packet count byte, then run and literal packets
// covering exactly `width` pixels, as few bytes as the line can take with a count that fits its
// byte). Appended to `out`.
void EncodeByteRunFrame(const std::uint8_t* pixels, int width, int height, Bytes& out);

}  // namespace pw
