/*
 * Picks, for one frame, the smallest chunk among black, literal copy, byte delta, word delta and
 * byte run, and keeps a pointer to its data. choose clears the last choice and returns with none
 * when the picture did not change. It then tries the delta and run kinds, the last winner first.
 * Each later kind must pass a whole-frame lower bound (lowerBound, which also fills rest_), and a
 * delta must also pass deltaMayWin, before it is encoded into the free scratch buffer, where it
 * stops once over budget. Across frames it keeps the byte-run line costs, the byte delta's line
 * spans, per-line bounds and excesses, and the last winner; the cached costs are found by pointer,
 * so each call's prev should be the previous call's cur.
 */
#include "fli/fli_frame_chooser.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "fli/fli_byte_scan.h"
#include "fli/fli_size_bounds.h"

namespace pw::fli_write {

namespace {

// Comparing the buffer with itself shifted by one byte holds only when each byte equals the next,
// so with p[0] == 0 all are zero; for example {0,0,0} compares {0,0} with {0,0}. An empty buffer
// gives false.
bool allZero(const std::uint8_t* p, std::size_t n) {
    if (n == 0 || p[0] != 0) return false;
    return std::memcmp(p, p + 1, n - 1) == 0;
}

}  // namespace

void FrameChooser::choose(const std::uint8_t* prev, const std::uint8_t* cur) {
    type_ = 0;
    data_ = nullptr;
    size_ = 0;
    // With no slot held, free() gives slot 0.
    held_ = -1;
    spansOf_ = nullptr;
    if (prev && std::memcmp(prev, cur, fb_) == 0) {
        // The cached line costs describe pixels, not a buffer, so they carry over to cur for the
        // next frame's byteRunSize.
        if (prev == lineCostsOf_) lineCostsOf_ = cur;  // the same picture, the same lines
        return;
    }
    if (!prev || kinds_ == FliFrameKinds::Smallest) {
        if (allZero(cur, fb_)) {  // a chunk of its header alone: nothing else is as small
            type_ = kFliChunkBlack;
            // No line costs were planned for this picture, so the cache is dropped.
            lineCostsOf_ = nullptr;
            return;
        }
        // Other readers agree on the literal frame only at 320 x 200 (one pads its lines to
        // four bytes, another reads it at no other size); elsewhere a byte run takes its place.
        if (w_ == 320 && h_ == 200) set(kFliChunkCopy, cur, fb_);
    }
    // The kind that won the frame before goes first: it most likely wins again, and the others
    // are then often ruled out by their bounds without being planned.
    const bool any = kinds_ == FliFrameKinds::Smallest;
    // A zero entry is skipped. Without prev only the byte run stays; with prev and any mode but
    // Smallest only the deltas stay.
    int order[3] = {kFliChunkByteDelta, kFliChunkWordDelta, kFliChunkByteRun};
    if (!prev) order[0] = order[1] = 0;
    if (prev && !any) order[2] = 0;
    if (kinds_ == FliFrameKinds::WordDeltaOnly) order[0] = 0;
    if (kinds_ == FliFrameKinds::ByteDeltaOnly) order[1] = 0;
    // FFmpeg writes a word delta's last-pixel word at the end of the line's padded row, past
    // the picture: where a frame of odd width changes its last column, the byte delta tells it.
    if (order[1] && lastColumnChanged(prev, cur)) {
        order[1] = 0;
        // Word delta alone was allowed and is now ruled out, so the byte delta takes its place and
        // the frame still gets a delta.
        if (kinds_ == FliFrameKinds::WordDeltaOnly) order[0] = kFliChunkByteDelta;
    }
    // The last winner is swapped to the front; for example, {byte delta, word delta, byte run}
    // with the byte run last winning becomes {byte run, word delta, byte delta}.
    for (int& k : order)
        if (k && k == lastWinner_) std::swap(k, order[0]);
    int firstKind = 0;
    for (const int k : order)
        if (!firstKind) firstKind = k;
    bool runPlanned = false;
    for (const int kind : order) {
        if (!kind) continue;
        // The first kind left is encoded without a bound and without rest_, since it is expected
        // to win anyway.
        const bool bounded = kind != firstKind;
        if (bounded) {
            const std::size_t bound = lowerBound(kind, prev, cur, budget(kind));
            // lowerBound just filled rest_ for this kind, which the encoders below read through
            // `rest` to stop as soon as bytes so far plus the least the remaining lines take
            // exceed the budget.
            if (bound == SIZE_MAX || !canWin(kind, bound)) continue;
            if (kind != kFliChunkByteRun && !deltaMayWin(kind, prev, cur, bound)) continue;
        }
        const std::size_t* rest = bounded ? rest_.data() : nullptr;
        // take marks this slot as held on success, so the next candidate writes into the other
        // buffer and the best so far stays intact.
        Bytes& s = scratch_[free()];
        s.clear();
        if (kind == kFliChunkByteDelta) {
            if (encodeByteDelta(pl_, prev, cur, w_, h_, s, budget(kind), rest, &spans_)) {
                // Marks spans_ as this frame's, so a later bound in this frame reads where lines
                // changed instead of scanning them again.
                spansOf_ = cur;
                take(kind, free());
            }
        } else if (kind == kFliChunkWordDelta) {
            if (encodeWordDelta(pl_, prev, cur, w_, h_, s, budget(kind), rest)) take(kind, free());
        } else {
            // The byte run's size first, line by line: a line that did not change costs what
            // it cost in the frame before, so only changed lines are planned. Written only if
            // smallest.
            const std::size_t runSize = byteRunSize(prev, cur, s, budget(kind), rest);
            runPlanned = runSize != SIZE_MAX;
            if (runPlanned && canWin(kind, runSize)) {
                // An empty buffer means byteRunSize only sized the lines (half or fewer changed),
                // so the run is written now that it wins.
                if (s.empty()) encodeByteRun(pl_, cur, w_, h_, s, SIZE_MAX);
                take(kind, free());
            }
        }
    }
    // The line costs are only complete when byteRunSize got through every line; otherwise they are
    // dropped.
    lineCostsOf_ = runPlanned ? cur : nullptr;
    if (type_ == kFliChunkByteDelta || type_ == kFliChunkWordDelta || type_ == kFliChunkByteRun) lastWinner_ = type_;
}

std::size_t FrameChooser::byteRunSize(const std::uint8_t* prev, const std::uint8_t* cur, Bytes& data, std::size_t budget,
                                      const std::size_t* rest) {
    const std::size_t uw = static_cast<std::size_t>(w_), h = static_cast<std::size_t>(h_);
    // The costs of prev's lines are known only when the previous call planned them for this same
    // picture.
    const bool known = prev && prev == lineCostsOf_;
    changed_.assign(h, 1);
    std::size_t changedLines = h;
    if (known)
        for (std::size_t y = 0; y < h; ++y)
            if (std::memcmp(prev + y * uw, cur + y * uw, uw) == 0) {
                changed_[y] = 0;
                --changedLines;
            }
    // When more than half the lines changed, each line is written as it is planned, since a second
    // pass would cost more; for example, h = 200 with 101 changed lines gives 202 > 200.
    const bool write = 2 * changedLines > h;
    lineCosts_.resize(h);
    std::size_t total = 0;
    for (std::size_t y = 0; y < h; ++y) {
        if (write || changed_[y]) {
            const std::uint8_t* line = cur + y * uw;
            // One more byte for the line's packet count.
            lineCosts_[y] = static_cast<std::size_t>(1 + planByteRunLine(pl_, line, w_));
            if (write) putByteRunLine(pl_, line, w_, data);
        }
        total += lineCosts_[y];
        // rest[y + 1] is the least the lines below can take, so the frame is given up as soon as
        // it cannot fit.
        if (total + (rest ? rest[y + 1] : 0) > budget) return SIZE_MAX;
    }
    return total;
}

bool FrameChooser::lastColumnChanged(const std::uint8_t* prev, const std::uint8_t* cur) const {
    if (!(w_ & 1)) return false;
    const std::size_t uw = static_cast<std::size_t>(w_);
    // Visits the last pixel of each line: with w = 3 and h = 2 it checks bytes 2 and 5.
    for (std::size_t at = uw - 1; at < fb_; at += uw)
        if (prev[at] != cur[at]) return true;
    return false;
}

std::size_t FrameChooser::lowerBound(int type, const std::uint8_t* prev, const std::uint8_t* cur, std::size_t limit) {
    const std::size_t uw = static_cast<std::size_t>(w_), h = static_cast<std::size_t>(h_);
    const bool known = prev && prev == lineCostsOf_;
    const bool spansKnown = prev && spansOf_ == cur;  // the byte delta found where lines changed
    // The bounds this kind's lines got last time; they set the order in which lines are bounded
    // now and are updated below.
    std::vector<std::size_t>& before = lineBounds_[type == kFliChunkByteRun ? 0 : type == kFliChunkByteDelta ? 1 : 2];
    before.resize(h, 0);
    rest_.assign(h + 1, 0);
    // Starts with the fixed bytes that are added to the total again below.
    std::size_t partial = type == kFliChunkByteDelta ? 4 : type == kFliChunkWordDelta ? 2 : 0;
    for (const int y : linesByWeight(type == kFliChunkByteRun ? 0 : type == kFliChunkByteDelta ? 1 : 2, before)) {
        const std::uint8_t* a = prev ? prev + y * uw : nullptr;
        const std::uint8_t* b = cur + y * uw;
        std::size_t& line = rest_[static_cast<std::size_t>(y)];
        if (type == kFliChunkByteRun) {
            const bool same = known && std::memcmp(a, b, uw) == 0;
            // An unchanged line whose exact cost is cached costs just that; otherwise the byte
            // run's own bound is used.
            line = same ? lineCosts_[static_cast<std::size_t>(y)] : byteRunBound(b, w_);
        } else if (const int e = spansKnown ? spans_[static_cast<std::size_t>(y)].end : changedEnd(a, b, w_); e > 0) {
            const int f = spansKnown ? spans_[static_cast<std::size_t>(y)].first : firstDiff(a, b, 0, e);
            if (type == kFliChunkByteDelta) {
                line = 1 + byteDeltaBound(a, b, f, e);
            } else {
                line = wordDeltaBound(a, b, w_ / 2, e, f) + ((w_ & 1) && a[w_ - 1] != b[w_ - 1] ? 2 : 0);
            }
        }
        before[static_cast<std::size_t>(y)] = line;
        partial += line;
        // Lines not reached keep their older bounds, which only affects the order next time.
        if (partial > limit) return SIZE_MAX;
    }
    // Turns the per-line bounds into suffix sums: bounds {3,0,5} become rest_ {8,5,5,0}.
    for (int y = h_; y-- > 0;) rest_[static_cast<std::size_t>(y)] += rest_[static_cast<std::size_t>(y) + 1];
    std::size_t n = rest_[0] + (type == kFliChunkByteDelta ? 4 : type == kFliChunkWordDelta ? 2 : 0);
    if (type == kFliChunkByteDelta) {  // a count byte also for unchanged lines between changed ones
        int first = 0, last = h_ - 1;
        while (first < h_ && rest_[static_cast<std::size_t>(first)] == rest_[static_cast<std::size_t>(first) + 1]) ++first;
        while (last > first && rest_[static_cast<std::size_t>(last)] == rest_[static_cast<std::size_t>(last) + 1]) --last;
        for (int y = first; y <= last; ++y) n += rest_[static_cast<std::size_t>(y)] == rest_[static_cast<std::size_t>(y) + 1];
    }
    return n;
}

bool FrameChooser::deltaMayWin(int kind, const std::uint8_t* prev, const std::uint8_t* cur, std::size_t bound) {
    const std::size_t uw = static_cast<std::size_t>(w_), h = static_cast<std::size_t>(h_);
    std::vector<std::int64_t>& excess = excess_[kind == kFliChunkByteDelta ? 0 : 1];
    excess.resize(h, 0);
    // An unlimited budget is clamped so it fits the signed total.
    const std::int64_t limit = static_cast<std::int64_t>(std::min<std::size_t>(budget(kind), INT64_MAX));
    std::int64_t total = static_cast<std::int64_t>(bound);
    for (const int y : linesByWeight(kind == kFliChunkByteDelta ? 3 : 4, excess)) {
        if (rest_[static_cast<std::size_t>(y)] == rest_[static_cast<std::size_t>(y) + 1]) continue;  // unchanged
        const std::uint8_t* a = prev + static_cast<std::size_t>(y) * uw;
        const std::uint8_t* b = cur + static_cast<std::size_t>(y) * uw;
        std::int64_t cost = 0;
        if (kind == kFliChunkByteDelta) {
            cost = 1 + planDeltaLine(pl_.bytes, a, b, w_, kByteDeltaRules, pl_.packets);
        } else {
            cost = planWordDeltaLine(pl_, a, b, w_);
        }
        // The line's own bound is its suffix-sum difference; the total grows by how far its
        // planned size exceeds it (the result can be negative).
        const std::int64_t over = cost - static_cast<std::int64_t>(rest_[static_cast<std::size_t>(y)] -
                                                                   rest_[static_cast<std::size_t>(y) + 1]);
        // Kept so that next frame plans first the lines that exceeded their bound most.
        excess[static_cast<std::size_t>(y)] = over;
        total += over;
        if (total > limit) return false;
    }
    return true;
}

template <class W>
const std::vector<int>& FrameChooser::linesByWeight(int slot, const std::vector<W>& weight) {
    std::vector<int>& order = orders_[slot];
    // The post-increment sorts on the first call of each slot and then on every eighth; a change
    // of size always re-sorts.
    if (order.size() != weight.size() || sortedAgo_[slot]++ % 8 == 0) {
        order.resize(weight.size());
        for (std::size_t y = 0; y < order.size(); ++y) order[y] = static_cast<int>(y);
        std::stable_sort(order.begin(), order.end(), [&weight](int a, int b) {
            return weight[static_cast<std::size_t>(a)] > weight[static_cast<std::size_t>(b)];
        });
    }
    return order;
}

}  // namespace pw::fli_write
