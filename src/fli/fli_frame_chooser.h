#pragma once
// The per-frame chooser of the FLC writer: of the chunk kinds a frame may take, the smallest.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/bytes.h"
#include "fli/fli_chunk_writer.h"
#include "fli/fli_document.h"
#include "fli/fli_encode.h"
#include "fli/fli_line_planner.h"

namespace pw::fli_write {

// The picture of one frame as one chunk, whichever kind is smallest. Candidates are written into
// scratch buffers; each one stops as soon as it is no smaller than the best so far.
class FrameChooser {
public:
    FrameChooser(int w, int h, FliFrameKinds kinds)
        : w_(w), h_(h), fb_(static_cast<std::size_t>(w) * static_cast<std::size_t>(h)), kinds_(kinds) {}

    // Frame 1 (prev == nullptr) sets every pixel: a byte run, a literal copy or black. Later
    // frames may also be either delta; nothing at all when nothing changed.
    void choose(const std::uint8_t* prev, const std::uint8_t* cur);

    int type() const { return type_; }  // 0: an empty frame
    std::size_t chunkSize() const { return type_ ? kChunkHeaderSize + padded(size_) : 0; }
    void put(Bytes& out) const {
        if (type_) putChunk(out, type_, data_, size_);
    }

private:
    // When most lines changed, the data is written into `data` on the way (else it stays empty).
    // SIZE_MAX (and the line costs unfinished) once it cannot stay within `budget`.
    std::size_t byteRunSize(const std::uint8_t* prev, const std::uint8_t* cur, Bytes& data, std::size_t budget,
                            const std::size_t* rest);
    bool lastColumnChanged(const std::uint8_t* prev, const std::uint8_t* cur) const;
    // Of chunks of one size, the first in this order is taken.
    static int rank(int type) {
        switch (type) {
            case kFliChunkBlack: return 0;
            case kFliChunkCopy: return 1;
            case kFliChunkByteDelta: return 2;
            case kFliChunkWordDelta: return 3;
            default: return 4;
        }
    }
    // Whether a chunk of `type` with n bytes of data would replace the best so far.
    bool canWin(int type, std::size_t n) const {
        return !type_ || padded(n) < padded(size_) || (padded(n) == padded(size_) && rank(type) < rank(type_));
    }
    // Bytes a candidate may take and still replace the best so far (its pad included).
    std::size_t budget(int type) const {
        if (!type_) return SIZE_MAX;
        return padded(size_) - (rank(type) < rank(type_) ? 0 : 1);
    }
    // What a chunk of `type` takes at least (see fli_size_bounds.h), or SIZE_MAX once it is known
    // to take more than `limit`. Also fills rest_: what lines y.. take at least. The lines are
    // bounded in the order of their bounds in the frame before, largest first, so a kind that
    // cannot win is mostly found after a few lines.
    std::size_t lowerBound(int type, const std::uint8_t* prev, const std::uint8_t* cur, std::size_t limit);
    // A delta that passed its bound may still lose by far. Its lines are planned for their size
    // alone, those that exceeded their bounds most in the frames before first, until the bound
    // with the sizes known so far cannot win: a losing delta is mostly found after a few lines.
    // True when it may still win (it is then planned again, written).
    bool deltaMayWin(int kind, const std::uint8_t* prev, const std::uint8_t* cur, std::size_t bound);
    // The lines, largest weight first (of equal weights, top first). Sorted again only every few
    // frames: the order decides how soon a candidate that cannot win is found out, not whether.
    template <class W>
    const std::vector<int>& linesByWeight(int slot, const std::vector<W>& weight);
    void set(int type, const std::uint8_t* data, std::size_t n) {
        held_ = -1;
        type_ = type;
        data_ = data;
        size_ = n;
    }
    void take(int type, int slot) {
        if (!canWin(type, scratch_[slot].size())) return;
        set(type, scratch_[slot].data(), scratch_[slot].size());
        held_ = slot;
    }
    // The scratch buffer that does not hold the best so far.
    int free() const { return held_ == 0 ? 1 : 0; }

    int w_, h_;
    std::size_t fb_;
    FliFrameKinds kinds_;
    Planners pl_;
    std::vector<std::size_t> lineCosts_;  // byte-run bytes of each line of lineCostsOf_
    std::vector<std::uint8_t> changed_;
    std::vector<std::size_t> rest_;       // see lowerBound
    std::vector<std::int64_t> excess_[2]; // per line: what the byte (word) delta took beyond its bound
    std::vector<int> orders_[5];  // see linesByWeight: by bounds (byte run, byte delta, word delta), by excess (deltas)
    unsigned sortedAgo_[5] = {};
    std::vector<std::size_t> lineBounds_[3];  // per line: its last bound as a byte run, byte delta, word delta
    const std::uint8_t* lineCostsOf_ = nullptr;
    std::vector<LineSpan> spans_;            // where the lines of this frame changed, when its byte
    const std::uint8_t* spansOf_ = nullptr;  // delta was planned whole: then this frame
    Bytes scratch_[2];
    int held_ = -1;
    int lastWinner_ = 0;
    int type_ = 0;
    const std::uint8_t* data_ = nullptr;
    std::size_t size_ = 0;
};

}  // namespace pw::fli_write
