#pragma once
// The line planner of the FLC writer: the cheapest packets of one line of a byte run or a delta,
// and their bytes.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/bytes.h"

namespace pw::fli_write {

// ---- Packets of one line ------------------------------------------------------------------------
//
// A line is a row of units (pixels, or pixel pairs in word deltas). Its packets are literal
// stretches or runs of one unit; in deltas each packet first skips units that stay as they were.
// The cheapest set of packets comes from a dynamic programme over the unit positions:
//   best[i]  = cheapest packets covering exactly what must be written of [0, i), the last one
//              ending at i;
//   ready[i] = cheapest way to stand at i with a packet about to start: best[j] for a j from which
//              one skip reaches i over unchanged units (without skips: best[i] itself).
// A literal from s to i costs ready[s] + header + (i - s) units, so best[i] takes the minimum of
// ready[s] - s over the last maxLiteral positions (a sliding-window minimum); the skip is another
// window. A run only needs trying at its longest from each start: a shorter one never saves a byte.
// Both windows keep the line linear in its width. Costs are counted in 1/4096 bytes with one
// 4096th per packet, so of plans of equal size the one of fewest packets wins.

struct PacketRules {
    int header;      // bytes of a packet before its units (count; and the skip byte in deltas)
    int unit;        // bytes per unit
    int maxSkip;     // units one skip byte passes; 0: no skips, every unit is written
    int maxLiteral;  // units of one literal packet
    int maxRun;      // units of one run packet
    int maxPackets;  // what the line's packet count field holds
};

// Byte run: count byte, then packets of a signed count (run: 1..127, literal: 1..128 as negative).
constexpr PacketRules kByteRunRules{1, 1, 0, 128, 127, 255};
// Byte delta: count byte, packets of a skip byte and a signed count (literal 1..127, run 1..128).
constexpr PacketRules kByteDeltaRules{2, 1, 255, 127, 128, 255};
// Word delta: a count word (no practical limit), packets of a skip byte counting bytes (so 127
// words at most, keeping the words on even columns) and a signed count of words.
constexpr PacketRules kWordDeltaRules{2, 2, 127, 127, 128, 0xFFFF};

struct Packet {
    int skip;   // units passed before it
    int start;  // first unit
    int len;
    bool run;
};

// The packets of a line, in storage kept from line to line (grown, never shrunk, before each
// plan): adding one is a store, not a call.
class PacketList {
public:
    void clear() { n_ = 0; }
    void clear_from(std::size_t n) { n_ = n; }
    void reserve(std::size_t n) {
        if (store_.size() < n) store_.resize(n);
    }
    void push_back(const Packet& p) { store_[n_++] = p; }
    std::size_t size() const { return n_; }
    bool empty() const { return n_ == 0; }
    const Packet* begin() const { return store_.data(); }
    const Packet* end() const { return store_.data() + n_; }
    Packet* begin() { return store_.data(); }
    Packet* end() { return store_.data() + n_; }
    Packet& operator[](std::size_t i) { return store_[i]; }
    Packet& front() { return store_[0]; }
    Packet& back() { return store_[n_ - 1]; }

private:
    std::vector<Packet> store_;
    std::size_t n_ = 0;
};

// Where a line changed: its first changed unit, and its last plus one (0 when none is).
struct LineSpan {
    int first = 0, end = 0;
};

template <class U>
class LinePlanner {
public:
    // Plans the packets of units [0, n) of `cur`; with `prev`, only units that differ must be
    // written and n must end at the last of them. Appends the packets to `out`, their starts moved
    // by `offset`, and returns their bytes (line header not included). When the cheapest plan has
    // more packets than the count field holds, each packet is charged extra until it fits.
    std::int64_t plan(const U* prev, const U* cur, int n, const PacketRules& r, PacketList& out, int offset) {
        const std::size_t before = out.size();
        std::int64_t end = solve(prev, cur, n, r, 0);
        const int packets = putPackets(n, out, offset);
        if (packets <= r.maxPackets) return bytesOf(end, packets, 0);
        out.clear_from(before);
        std::int64_t lo = 0, hi = 1;
        for (;;) {
            end = solve(prev, cur, n, r, hi);
            if (countPackets(n) <= r.maxPackets) break;
            lo = hi;
            hi *= 2;
        }
        while (hi - lo > 1) {
            const std::int64_t mid = (lo + hi) / 2;
            solve(prev, cur, n, r, mid);
            (countPackets(n) <= r.maxPackets ? hi : lo) = mid;
        }
        end = solve(prev, cur, n, r, hi);
        return bytesOf(end, putPackets(n, out, offset), hi);
    }
    // Scratch of planDeltaLine: which units of the line changed, and where their stretches start
    // and end; and where the line it planned last changed.
    std::vector<std::uint64_t> changed, edges;
    LineSpan span;

private:
    static constexpr std::int64_t kInf = std::int64_t{1} << 60;
    static constexpr std::int64_t kScale = 4096;  // more than the packets of any line

    // The cost of the cheapest plan (bytes and packets, with `extra` charged a packet), and how it
    // reaches each position in from_, readyFrom_ and isRun_.
    std::int64_t solve(const U* prev, const U* cur, int n, const PacketRules& r, std::int64_t extra) {
        const std::size_t size = static_cast<std::size_t>(n) + 1;
        if (best_.size() < size) {
            best_.resize(size);
            key_.resize(size);
            from_.resize(size);
            readyFrom_.resize(size);
            isRun_.resize(size);
            litQ_.resize(size);
            skipQ_.resize(size);
        }
        if (sufKey_.empty()) {
            sufKey_.resize(static_cast<std::size_t>(r.maxLiteral) + 2);
            sufArg_.resize(static_cast<std::size_t>(r.maxLiteral) + 2);
        }
        const std::int64_t header = (r.header + extra) * kScale + 1, unit = r.unit * kScale;
        std::int64_t end = -1;
        if (prev && n <= r.maxLiteral) {
            end = solveInRegisters<false>(prev, cur, n, r, header, unit);
        } else if (prev && n <= r.maxSkip && n < 2 * (r.maxLiteral + 1)) {
            end = solveInRegisters<true>(prev, cur, n, r, header, unit);
        }
        if (end < 0) end = solveWindows(prev, cur, n, r, header, unit);
        return end;
    }
    // The bytes of a plan from what it cost with `extra` charged a packet.
    static std::int64_t bytesOf(std::int64_t end, int packets, std::int64_t extra) {
        return (end - static_cast<std::int64_t>(packets) * (extra * kScale + 1)) / kScale;
    }
    // The packets of the plan solve() found, back from n.
    int countPackets(int n) const {
        int packets = 0;
        for (int j = n; j > 0; ++packets) j = readyFrom_[static_cast<std::size_t>(from_[static_cast<std::size_t>(j)])];
        return packets;
    }
    int putPackets(int n, PacketList& out, int offset) const {
        const std::size_t before = out.size();
        out.reserve(before + static_cast<std::size_t>(n));
        for (int j = n; j > 0;) {
            const int s = from_[static_cast<std::size_t>(j)];
            const int ready = readyFrom_[static_cast<std::size_t>(s)];
            out.push_back({s - ready, s + offset, j - s, isRun_[static_cast<std::size_t>(j)] != 0});
            j = ready;
        }
        std::reverse(out.begin() + before, out.end());
        return static_cast<int>(out.size() - before);
    }

    // Delta pieces no longer than one skip passes (the commonest by far). The skip window never
    // drops a position, and the runs offered from one stretch of equal units all end where it ends,
    // before the next stretch offers any; so what the programme looks back at stays in registers
    // (best[] is never read back), which keeps the chain from one unit to the next short. Where the
    // piece is longer than one literal, the literal window [i - maxLiteral, i) is the smaller of
    // two minima: of the first maxLiteral + 1 keys from its start on (taken backwards once), and
    // of the keys since. Ties go to the later position, as in the windows below. Returns -1 when
    // a stretch of equal units is longer than one run.
    template <bool longerThanALiteral>
    std::int64_t solveInRegisters(const U* prev, const U* cur, int n, const PacketRules& r, std::int64_t header,
                                  std::int64_t unit) {
        int* __restrict from = from_.data();
        int* __restrict readyFrom = readyFrom_.data();
        std::uint8_t* __restrict isRun = isRun_.data();
        std::int64_t* __restrict key = key_.data();
        const int block = r.maxLiteral + 1;
        std::int64_t* __restrict sufKey = sufKey_.data();
        int* __restrict sufArg = sufArg_.data();
        int runEnd = 0;
        std::int64_t runKey = kInf, skipBest = 0;  // runKey: the least key of the block at hand so far
        int runArg = 0, skipArg = 0;
        int pendEnd = -1, pendFrom = 0;  // the best run offered to end at pendEnd
        std::int64_t pendCost = kInf;
        for (int i = 0;; ++i) {
            std::int64_t bestI = 0;
            if (i > 0) {
                std::int64_t litKey = runKey;
                int litArg = runArg;
                if (longerThanALiteral && i >= block) {
                    const bool first = sufKey[i - r.maxLiteral] < runKey;
                    litKey = first ? sufKey[i - r.maxLiteral] : litKey;
                    litArg = first ? sufArg[i - r.maxLiteral] : litArg;
                }
                const bool arrives = i == pendEnd;
                bestI = arrives ? pendCost : kInf;
                const std::int64_t c = litKey + header + i * unit;
                const bool literal = c <= bestI;
                bestI = literal ? c : bestI;
                from[i] = literal ? litArg : pendFrom;
                isRun[i] = literal ? std::uint8_t{0} : std::uint8_t{1};
            }
            if (i == n) return bestI;
            // At i == 0 bestI and skipBest are both 0: a restart.
            const bool restart = (i > 0 && prev[i - 1] != cur[i - 1]) | (bestI <= skipBest);
            skipArg = restart ? i : skipArg;
            skipBest = restart ? bestI : skipBest;
            readyFrom[i] = skipArg;
            const std::int64_t k = skipBest - i * unit;
            const bool lower = k <= runKey;
            runKey = lower ? k : runKey;
            runArg = lower ? i : runArg;
            if (longerThanALiteral && i < block) {
                key[i] = k;
                if (i + 1 == block) {  // the first block is complete: its minima from each position
                    std::int64_t m = kInf;
                    int arg = 0;
                    sufKey[block] = m;
                    for (int j = block; j-- > 0;) {
                        const bool less = key[j] < m;
                        m = less ? key[j] : m;
                        arg = less ? j : arg;
                        sufKey[j] = m;
                        sufArg[j] = arg;
                    }
                    runKey = kInf;
                }
            }
            if (i + 1 < n && cur[i + 1] == cur[i]) {
                if (i >= runEnd) {
                    runEnd = i + 1;
                    while (runEnd < n && cur[runEnd] == cur[i]) ++runEnd;
                    if (runEnd - i > r.maxRun) return -1;
                }
                const std::int64_t c = skipBest + header + unit;
                const bool take = runEnd != pendEnd || c < pendCost;
                pendEnd = runEnd;
                pendCost = take ? c : pendCost;
                pendFrom = take ? i : pendFrom;
            }
        }
    }

    std::int64_t solveWindows(const U* prev, const U* cur, int n, const PacketRules& r, std::int64_t header,
                              std::int64_t unit) {
        // Plain pointers: stores through them do not make the compiler reload the vectors.
        std::int64_t* __restrict best = best_.data();
        std::int64_t* __restrict key = key_.data();
        int* __restrict from = from_.data();
        int* __restrict readyFrom = readyFrom_.data();
        int* __restrict litQ = litQ_.data();
        int* __restrict skipQ = skipQ_.data();
        std::uint8_t* __restrict isRun = isRun_.data();
        const std::size_t size = static_cast<std::size_t>(n) + 1;
        std::fill_n(best, size, kInf);
        best[0] = 0;
        const int maxRun = r.maxRun, maxLiteral = r.maxLiteral, maxSkip = r.maxSkip;
        int litHead = 0, litTail = 0, skipHead = 0, skipTail = 0;
        int runEnd = 0;
        // The run from i, as long as it can be, after the best way to reach i (costing base).
        // A run of one unit costs what a literal of it does, and the literal wins such ties, so
        // only runs of two or more are offered.
        auto offerRun = [&](int i, std::int64_t base) {
            if (i + 1 >= n || cur[i + 1] != cur[i]) return;
            if (i >= runEnd) {
                runEnd = i + 1;
                while (runEnd < n && cur[runEnd] == cur[i]) ++runEnd;
            }
            const int e = i + std::min(maxRun, runEnd - i);
            const std::int64_t c = base + header + unit;
            // Stored either way, chosen without a branch: which wins is data, not pattern.
            const bool better = c < best[e];
            best[e] = better ? c : best[e];
            from[e] = better ? i : from[e];
            isRun[e] = better ? std::uint8_t{1} : isRun[e];
        };
        for (int i = 0;; ++i) {
            // Literals ending at i.
            if (i > 0) {
                while (litQ[litHead] < i - maxLiteral) ++litHead;
                const int s = litQ[litHead];
                const std::int64_t c = key[s] + header + i * unit;
                if (c <= best[i]) {  // on a tie the run comes first in the line
                    best[i] = c;
                    from[i] = s;
                    isRun[i] = 0;
                }
            }
            if (i == n) break;
            int ready = i;
            if (prev) {
                if (i > 0 && prev[i - 1] != cur[i - 1]) skipHead = skipTail = 0;
                while (skipTail > skipHead && best[skipQ[skipTail - 1]] >= best[i]) --skipTail;
                skipQ[skipTail++] = i;
                while (skipQ[skipHead] < i - maxSkip) ++skipHead;
                ready = skipQ[skipHead];
            }
            readyFrom[i] = ready;
            const std::int64_t base = best[ready];
            key[i] = base - i * unit;
            while (litTail > litHead && key[litQ[litTail - 1]] >= key[i]) --litTail;
            litQ[litTail++] = i;
            offerRun(i, base);
        }
        return best[n];
    }

    std::vector<std::int64_t> best_, key_, sufKey_;
    std::vector<int> from_, readyFrom_, litQ_, skipQ_, sufArg_;
    std::vector<std::uint8_t> isRun_;
};

// Scratch space of one encoder run.
struct Planners {
    LinePlanner<std::uint8_t> bytes;
    LinePlanner<std::uint16_t> words;
    std::vector<std::uint16_t> prevWords, curWords;
    PacketList packets;  // the plan of the line at hand, starts absolute
    struct Step {                 // a stretch of equal pixels in the byte-run planner
        int start, len;
        bool closedFromOpen, openFromOpen;
        bool literal = false;
    };
    std::vector<Step> steps;
    std::vector<std::uint64_t> stretchStarts;  // scratch of the byte-run planner
    // The last byte-run plan: its stretches in steps (SIZE_MAX: its packets, planned pixel by
    // pixel), and its bytes and packets.
    std::size_t runSteps = 0, runBytes = 0;
    int runPackets = 0;
};

// Plans the byte-run packets of a whole line (putByteRunLine writes them); returns their bytes
// (count byte not included). See fli_line_planner.cpp for how.
std::int64_t planByteRunLine(Planners& pl, const std::uint8_t* px, int w);

// Writes the line planByteRunLine planned last (px and w as given to it): its count byte and its
// packets, straight from the stretches it chose.
void putByteRunLine(const Planners& pl, const std::uint8_t* px, int w, Bytes& out);

// Delta packets of a line of `w` units into `out` (none when nothing changed). Pieces are planned
// exactly; where unchanged units between them are more than one skip passes, they are bridged
// with packets of their own, which may take a packet more than the fewest possible. For bytes
// (byte deltas) and pixel pairs (word deltas).
template <class U>
std::int64_t planDeltaLine(LinePlanner<U>& planner, const U* a, const U* b, int w, const PacketRules& r,
                           PacketList& out);

// The packets of a delta line, each a skip byte (in bytes), a signed count (negative: a run) and
// its units, from `line` of `w` units (`unit` bytes a unit, 1 or 2): `n` bytes in all, as their
// plan counted them.
template <int unit>
void putDeltaPackets(const std::uint8_t* line, int w, const PacketList& packets, std::size_t n, Bytes& out);

// The word-delta packets of one changed line of w pixels into pl.packets (none when only an odd
// last pixel changed). Returns the line's bytes: its packet count, the last-pixel word when that
// pixel changed, and the packets.
std::int64_t planWordDeltaLine(Planners& pl, const std::uint8_t* a, const std::uint8_t* b, int w);

}  // namespace pw::fli_write
