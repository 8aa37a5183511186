// Writers of FLI data: the one-frame file of the save, and whole FLC animations.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <utility>
#if defined(__SSE2__) && defined(__x86_64__)
#include <emmintrin.h>
#endif

#include "fli/fli_document.h"
#include "base/little_endian.h"

namespace pw {

namespace {

constexpr std::size_t kHeaderSize = 128;
constexpr std::size_t kFrameHeaderSize = 16;
constexpr std::size_t kChunkHeaderSize = 6;
constexpr std::size_t kPaletteChunkSize = kChunkHeaderSize + 2 + 2 + 768;  // 778
constexpr std::size_t kFixedDataStart = 928;  // byte-run data of the one-frame layout

void put16(Bytes& out, std::uint32_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void put32(Bytes& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// How many bytes of a nonZeroBytes mask are set (without a popcount instruction, which the
// build does not assume).
inline int countBytes(std::uint64_t m) { return static_cast<int>(((m >> 7) * 0x0101010101010101ull) >> 56); }
// How many lanes of a nonZeroWords mask are set.
inline int countWords(std::uint64_t m) { return static_cast<int>(((m >> 15) * 0x0001000100010001ull) >> 48); }

inline std::uint64_t load64(const std::uint8_t* p) {
    std::uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}

#if defined(__SSE2__) && defined(__x86_64__)
#define PW_FLI_SSE2 1
// Sixteen bytes a step where the build has SSE2 (every x86-64 does).
inline __m128i at16(const std::uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
// Bit k set where byte k of the sixteen at x and y differs.
inline unsigned diff16(const std::uint8_t* x, const std::uint8_t* y) {
    return ~static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(at16(x), at16(y)))) & 0xFFFFu;
}
#endif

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

// ---- Lines in independent pieces ----------------------------------------------------------------
//
// The planner's work grows with the units it looks at, but most of a line decides itself. Where
// some cheapest plan must have a packet boundary, the line falls into pieces planned apart:
//  - In byte runs, a stretch of L >= 4 equal pixels whose last run packet holds at least 3 of them
//    is written as runs of its own: a literal through it costs at least L bytes against the runs'
//    2 or 3 (a new literal header after them included), and handing its first or last pixels to a
//    neighbouring literal saves a run packet only when the last one holds 1 or 2 pixels.
//  - In deltas, a stretch of unchanged units that one skip passes, longer than a packet header in
//    bytes and not inside one run of equal units: a literal through it costs more than a new
//    packet's header, and a packet that only writes unchanged units there can go.
// Both keep the plan exactly as small (and of as few packets) as planning the whole line. Byte
// runs go further (planByteRunLine); deltas plan each piece with the planner above, and carry the
// plan over unchanged stretches longer than one skip with packets of their own (bridge).

// Appends the plan of units [s, e) of the line (planned on its own) to `out`, starts made absolute;
// `gap` more units are skipped before its first packet. Returns its bytes.
template <class U>
std::int64_t planPiece(LinePlanner<U>& planner, const U* prev, const U* cur, int s, int e, int gap,
                       const PacketRules& r, PacketList& out) {
    const int n = e - s;
    if (prev && n <= 2 && prev[s] != cur[s] && prev[e - 1] != cur[e - 1]) {
        // One or two changed units, the commonest piece: one packet, as the planner would make it.
        const bool run = n == 2 && cur[s] == cur[s + 1];
        out.push_back({gap, s, n, run});
        return r.header + r.unit * (run ? 1 : n);
    }
    const std::size_t first = out.size();
    const std::int64_t cost = planner.plan(prev ? prev + s : nullptr, cur + s, n, r, out, s);
    out[first].skip += gap;
    return cost;
}

// Plans the byte-run packets of a whole line (putByteRunLine writes them); returns their bytes
// (count byte not included).
//
// Packet boundaries are needed only between stretches of equal pixels: a stretch of 1..3 is one
// run or goes whole into a literal (a literal may be split anywhere, at the same cost), and a
// longer one is written as runs of its own (see above). So the plan is a dynamic programme over
// the stretches with two states after each: all packets closed, or a literal open with its bytes
// and the room left in its packet. One open state is enough: a literal that is a byte cheaper
// needs at most one header (one byte) more later, and of equal ones the roomier wins. Stretches
// of 128 or 129 (or 255, 256, ...) pixels, where handing one or two to a literal can save a run,
// and lines that would need more packets than their count byte holds go to the pixel planner.
std::int64_t planByteRunLine(Planners& pl, const std::uint8_t* px, int w) {
    const PacketRules& r = kByteRunRules;
    if (pl.steps.size() < static_cast<std::size_t>(w)) pl.steps.resize(static_cast<std::size_t>(w));
    std::size_t steps = 0;
    // A state in one number: its bytes, then (open states only) the room its literal's packet
    // lacks, then its packets. Of two states the smaller wins: fewer bytes, then the roomier
    // literal, then fewer packets (a line has fewer than 8192). A closed state has no room field,
    // and an open one compares with it by bytes and packets alone.
    constexpr std::int64_t kByte = std::int64_t{1} << 21, kLacks = std::int64_t{1} << 13, kPacket = 1;
    constexpr std::int64_t kRoomField = kByte - kLacks;
    constexpr std::int64_t kNone = std::int64_t{1} << 60;
    std::int64_t closed = 0, open = kNone;
    int openRoom = 0;
    bool pixelPlan = false;
    // Where each stretch starts: bit i set where pixel i differs from the one before (and at w),
    // found sixteen pixels a step; the walk below takes them one after the other.
    const std::size_t words = static_cast<std::size_t>(w) / 64 + 1;
    pl.stretchStarts.assign(words + 1, 0);
    std::uint64_t* starts = pl.stretchStarts.data();
    int x = 1;
#ifdef PW_FLI_SSE2
    for (; x < 16 && x < w; ++x)
        if (px[x] != px[x - 1]) starts[0] |= std::uint64_t{1} << x;
    for (; x + 16 <= w; x += 16) starts[x >> 6] |= static_cast<std::uint64_t>(diff16(px + x, px + x - 1)) << (x & 63);
#endif
    for (; x < w; ++x)
        if (px[x] != px[x - 1]) starts[x >> 6] |= std::uint64_t{1} << (x & 63);
    starts[static_cast<std::size_t>(w) >> 6] |= std::uint64_t{1} << (w & 63);
    std::size_t word = 0;
    std::uint64_t pending = starts[0];
    for (int i = 0; i < w;) {
        int e;  // the start of the next stretch
        for (;;) {
            if (pending) {
                e = static_cast<int>(word * 64) + std::countr_zero(pending);
                pending &= pending - 1;
                break;
            }
            pending = starts[++word];
        }
        const int len = e - i;
        // Filled in place: a Step built aside and copied in was read back before its stores landed.
        Planners::Step& step = pl.steps[steps];
        step.start = i;
        step.len = len;
        step.openFromOpen = false;
        // Written as runs, after whatever came before.
        const std::int64_t openAsClosed = open & ~kRoomField;
        const bool fromOpen = openAsClosed < closed;
        std::int64_t c = fromOpen ? openAsClosed : closed;
        step.closedFromOpen = fromOpen;
        std::int64_t o = kNone;
        int oRoom = 0;
        if (len <= 3) {
            c += (r.header + r.unit) * kByte + kPacket;
            // Into the open literal, or a new one after closed packets.
            const bool newPacket = openRoom < len;
            const std::int64_t more =
                open + (newPacket ? (len + r.header) * kByte + (len - r.maxLiteral) * kLacks + kPacket
                                  : len * (kByte + kLacks));
            const int moreRoom = openRoom + (newPacket ? r.maxLiteral : 0) - len;
            const std::int64_t fresh = closed + (r.header + len) * kByte + (255 - r.maxLiteral + len) * kLacks + kPacket;
            const bool extend = more <= fresh;
            o = extend ? more : fresh;
            oRoom = extend ? moreRoom : r.maxLiteral - len;
            step.openFromOpen = extend;
        } else if ((len - 1) % r.maxRun + 1 < 3) {
            pixelPlan = true;
            break;
        } else {
            const int runs = (len + r.maxRun - 1) / r.maxRun;
            c += runs * ((r.header + r.unit) * kByte + kPacket);
        }
        closed = c;
        open = o;
        openRoom = oRoom;
        ++steps;
        i = e;
    }
    std::int64_t cost = 0, packetsOfEnd = 0;
    if (!pixelPlan) {
        // Back from the end: which stretches went into literals.
        const std::int64_t openAsClosed = open & ~kRoomField;
        bool inOpen = !(closed < openAsClosed);  // on a tie a lone last pixel stays a literal
        const std::int64_t end = inOpen ? openAsClosed : closed;
        cost = end / kByte;
        packetsOfEnd = end & (kLacks - 1);
        if (packetsOfEnd > r.maxPackets) pixelPlan = true;
        for (std::size_t k = steps; k-- > 0;) {
            Planners::Step& st = pl.steps[k];
            const bool wasOpen = inOpen;
            inOpen = wasOpen ? st.openFromOpen : st.closedFromOpen;
            st.literal = wasOpen;
        }
    }
    if (pixelPlan) {
        pl.packets.clear();
        cost = pl.bytes.plan(nullptr, px, w, r, pl.packets, 0);
        pl.runSteps = SIZE_MAX;
        return cost;
    }
    pl.runSteps = steps;
    pl.runBytes = static_cast<std::size_t>(cost);
    pl.runPackets = static_cast<int>(packetsOfEnd);
    return cost;
}

// Writes the line planByteRunLine planned last (px and w as given to it): its count byte and its
// packets, straight from the stretches it chose.
void putByteRunLine(const Planners& pl, const std::uint8_t* px, int w, Bytes& out) {
    const PacketRules& r = kByteRunRules;
    if (pl.runSteps == SIZE_MAX) {
        std::size_t n = 1;
        for (const Packet& p : pl.packets) n += 1 + static_cast<std::size_t>(p.run ? 1 : p.len);
        const std::size_t at = out.size();
        out.resize(at + n);
        std::uint8_t* o = out.data() + at;
        *o++ = static_cast<std::uint8_t>(pl.packets.size());
        for (const Packet& p : pl.packets) {
            if (p.run) {
                o[0] = static_cast<std::uint8_t>(p.len);
                o[1] = px[p.start];
                o += 2;
            } else {
                o[0] = static_cast<std::uint8_t>(256 - p.len);
                std::memcpy(o + 1, px + p.start, static_cast<std::size_t>(p.len));
                o += 1 + p.len;
            }
        }
        return;
    }
    const std::size_t at = out.size();
    out.resize(at + 1 + pl.runBytes);
    std::uint8_t* o = out.data() + at;
    *o++ = static_cast<std::uint8_t>(pl.runPackets);
    const std::size_t steps = pl.runSteps;
    for (std::size_t k = 0; k < steps;) {
        const Planners::Step& st = pl.steps[k];
        if (!st.literal) {
            for (int at = st.start, end = st.start + st.len; at < end; at += r.maxRun) {
                o[0] = static_cast<std::uint8_t>(std::min(r.maxRun, end - at));
                o[1] = px[st.start];
                o += 2;
            }
            ++k;
            continue;
        }
        const int from = st.start;
        while (k < steps && pl.steps[k].literal) ++k;
        const int to = k < steps ? pl.steps[k].start : w;
        for (int at = from; at < to; at += r.maxLiteral) {
            const int len = std::min(r.maxLiteral, to - at);
            o[0] = static_cast<std::uint8_t>(256 - len);
            std::memcpy(o + 1, px + at, static_cast<std::size_t>(len));
            o += 1 + len;
        }
    }
}

// The first unit in [from, to) where `a` and `b` differ (`to` when none does).
template <class U>
int firstDiff(const U* a, const U* b, int from, int to) {
    const auto* x = reinterpret_cast<const std::uint8_t*>(a);
    const auto* y = reinterpret_cast<const std::uint8_t*>(b);
    std::size_t i = from * sizeof(U);
    const std::size_t end = to * sizeof(U);
#ifdef PW_FLI_SSE2
    for (; i + 16 <= end; i += 16)
        if (const unsigned d = diff16(x + i, y + i)) return static_cast<int>((i + std::countr_zero(d)) / sizeof(U));
#endif
    for (; i + 8 <= end; i += 8) {
        const std::uint64_t d = load64(x + i) ^ load64(y + i);
        if (d) return static_cast<int>((i + std::countr_zero(d) / 8) / sizeof(U));
    }
    for (; i < end; ++i)
        if (x[i] != y[i]) return static_cast<int>(i / sizeof(U));
    return to;
}

// The last unit of `n` that differs, plus one (0 when none does).
template <class U>
int changedEnd(const U* a, const U* b, int n) {
    const auto* x = reinterpret_cast<const std::uint8_t*>(a);
    const auto* y = reinterpret_cast<const std::uint8_t*>(b);
    std::size_t i = n * sizeof(U);
#ifdef PW_FLI_SSE2
    for (; i >= 16; i -= 16)
        if (const unsigned d = diff16(x + i - 16, y + i - 16))
            return static_cast<int>((i - 16 + 31 - std::countl_zero(d)) / sizeof(U)) + 1;
#endif
    for (; i >= 8; i -= 8) {
        const std::uint64_t d = load64(x + i - 8) ^ load64(y + i - 8);
        if (d) return static_cast<int>((i - std::countl_zero(d) / 8 - 1) / sizeof(U)) + 1;
    }
    for (; i > 0; --i)
        if (x[i - 1] != y[i - 1]) return static_cast<int>((i - 1) / sizeof(U)) + 1;
    return 0;
}

// Packets that carry the plan over `from`..`to` of unchanged units when one skip does not reach
// (`from` moves to where they end):
// each starts as late as it may and still reaches furthest (a run over equal units reaches
// further than one unit, for the same bytes). Returns their bytes.
// Only the stretch of equal units around the latest start can reach past it, so each packet is
// found from that stretch alone: a run through it, starting where it can still reach its end.
template <class U>
std::int64_t bridge(const U* b, int& from, int to, const PacketRules& r, PacketList& out) {
    std::int64_t cost = 0;
    while (to - from > r.maxSkip) {
        const int last = from + r.maxSkip;  // the latest start
        int rs = last, re = last + 1;
        while (rs > from && b[rs - 1] == b[last]) --rs;
        while (re < to && b[re] == b[last]) ++re;
        const int start = std::clamp(re - r.maxRun, rs, last);
        const int reach = std::min(re, start + r.maxRun);
        out.push_back({start - from, start, reach - start, reach - start > 1});
        cost += r.header + r.unit;
        from = reach;
    }
    return cost;
}

// Sets bit i of `bits` where unit i of `a` and `b` differ, for the `w` units of a line (and
// clears the rest, with one word more so a scan may look one word past the line). Returns the
// last changed unit plus one (0 when none is).
template <class U>
int markChanged(const U* a, const U* b, int w, std::vector<std::uint64_t>& bits) {
    const std::size_t words = (static_cast<std::size_t>(w) + 63) / 64;
    bits.assign(words + 1, 0);
    std::uint64_t* out = bits.data();
    int i = 0;
#ifdef PW_FLI_SSE2
    const auto* x = reinterpret_cast<const std::uint8_t*>(a);
    const auto* y = reinterpret_cast<const std::uint8_t*>(b);
    auto sixteen = [x, y](int at) -> std::uint64_t {  // bits of units at .. at + 15
        if constexpr (sizeof(U) == 1) {
            return diff16(x + at, y + at);
        } else {
            const __m128i lo = _mm_cmpeq_epi16(at16(x + 2 * at), at16(y + 2 * at));
            const __m128i hi = _mm_cmpeq_epi16(at16(x + 2 * at + 16), at16(y + 2 * at + 16));
            return ~static_cast<unsigned>(_mm_movemask_epi8(_mm_packs_epi16(lo, hi))) & 0xFFFFu;
        }
    };
    for (; i + 64 <= w; i += 64)
        out[i >> 6] = sixteen(i) | sixteen(i + 16) << 16 | sixteen(i + 32) << 32 | sixteen(i + 48) << 48;
    for (; i + 16 <= w; i += 16) out[i >> 6] |= sixteen(i) << (i & 63);  // i % 64 is 0, 16 or 32
#endif
    for (; i < w; ++i)
        if (a[i] != b[i]) out[i >> 6] |= std::uint64_t{1} << (i & 63);
    for (std::size_t k = words; k-- > 0;)
        if (out[k]) return static_cast<int>(k * 64 + 64 - std::countl_zero(out[k]));
    return 0;
}

// Delta packets of a line of `w` units into `out` (none when nothing changed). Pieces are planned
// exactly; where unchanged units between them are more than one skip passes, they are bridged as
// above, which may take a packet more than the fewest possible.
template <class U>
std::int64_t planDeltaLine(LinePlanner<U>& planner, const U* a, const U* b, int w, const PacketRules& r,
                           PacketList& out) {
    out.clear();
    const int n = markChanged(a, b, w, planner.changed);  // the line ends at its last change
    planner.span = {};
    if (n == 0) return 0;
    // Where stretches of changed units start and end: bit i set where unit i is changed and unit
    // i - 1 is not, or the other way round (bits past n are clear, so the last one is at n).
    // They are walked one after the other: the first change, the end of its stretch, the next...
    const std::uint64_t* bits = planner.changed.data();
    const std::size_t words = static_cast<std::size_t>(n) / 64 + 1;
    planner.edges.resize(words);
    std::uint64_t* edges = planner.edges.data();
    for (std::size_t k = 0, carry = 0; k < words; ++k) {
        edges[k] = bits[k] ^ (bits[k] << 1 | carry);
        carry = bits[k] >> 63;
    }
    std::size_t word = 0;
    std::uint64_t pending = edges[0];
    auto nextEdge = [&] {
        while (!pending) pending = edges[++word];
        const int at = static_cast<int>(word * 64) + std::countr_zero(pending);
        pending &= pending - 1;
        return at;
    };
    out.reserve(static_cast<std::size_t>(n) + static_cast<std::size_t>(n / (r.maxSkip + 1)) + 2);
    const int lead = nextEdge();
    planner.span = {lead, n};
    std::int64_t cost = 0;
    int at = 0;  // where the last packet ended: the next skip counts from here
    // Plans [s, e); the first unit changed. `next`: the first changed unit after it.
    auto piece = [&](int s, int e, int next) {
        cost += bridge(b, at, s, r, out);
        cost += planPiece(planner, a, b, s, e, s - at, r, out);
        at = e;
        // A run may go on over unchanged units of its value for free: the next skip is shorter.
        Packet& last = out.back();
        if (last.run)
            while (at < next && last.len < r.maxRun && b[at] == b[last.start]) {
                ++last.len;
                ++at;
            }
    };
    const int minGap = r.header / r.unit + 1;  // units whose literal costs more than a header
    // From one stretch of changed units to the next: `end` is where one ends, `j` where the next
    // starts.
    int pieceStart = lead, end = nextEdge();
    while (end < n) {
        const int j = nextEdge();
        const int gap = j - end;
        auto oneRun = [&] {
            for (int k = end; k <= j; ++k)
                if (b[k] != b[end - 1]) return false;
            return true;
        };
        if (gap > r.maxSkip || (gap >= minGap && !oneRun())) {
            piece(pieceStart, end, j);
            pieceStart = j;
        }
        end = nextEdge();
    }
    piece(pieceStart, n, n);
    if (static_cast<int>(out.size()) > r.maxPackets) {  // rare: the count must be bought with bytes
        const int shift = lead <= r.maxSkip ? lead : 0;
        out.clear();
        cost = planner.plan(a + shift, b + shift, n - shift, r, out, shift);
        out.front().skip += shift;
    }
    return cost;
}

// The packets of a delta line, each a skip byte (in bytes), a signed count (negative: a run) and
// its units, from `line` of `w` units (`unit` bytes a unit): `n` bytes in all, as their plan
// counted them, written in place. Most literals are short; those whose sixteen bytes from their
// start lie within the line are copied sixteen bytes at once (what lands past a packet is
// overwritten by the next, or cut off).
template <int unit>
void putDeltaPackets(const std::uint8_t* line, int w, const PacketList& packets, std::size_t n, Bytes& out) {
    const std::size_t at = out.size();
    out.resize(at + n + 16);
    std::uint8_t* o = out.data() + at;
    const int lineBytes = unit * w;
    for (const Packet& p : packets) {
        o[0] = static_cast<std::uint8_t>(unit * p.skip);
        const std::uint8_t* src = line + unit * p.start;
        if (p.run) {
            o[1] = static_cast<std::uint8_t>(256 - p.len);
            std::memcpy(o + 2, src, unit);
            o += 2 + unit;
            continue;
        }
        o[1] = static_cast<std::uint8_t>(p.len);
        const int bytes = unit * p.len;
#ifdef PW_FLI_SSE2
        if (bytes <= 16 && unit * p.start + 16 <= lineBytes) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(o + 2), at16(src));
        } else
#endif
        {
            std::memcpy(o + 2, src, static_cast<std::size_t>(bytes));
        }
        o += 2 + bytes;
    }
    out.resize(at + n);
}

// Byte-run data of a whole frame; false (and `out` unfinished) once it would take more than
// `budget` bytes.
bool encodeByteRun(Planners& pl, const std::uint8_t* px, int w, int h, Bytes& out, std::size_t budget) {
    const std::size_t start = out.size();
    for (int y = 0; y < h; ++y) {
        const std::uint8_t* line = px + static_cast<std::size_t>(y) * static_cast<std::size_t>(w);
        planByteRunLine(pl, line, w);
        putByteRunLine(pl, line, w, out);
        if (out.size() - start > budget) return false;
    }
    return true;
}


// With `rest` (what lines y.. take at least, by line), a delta stops as soon as it cannot stay
// within its budget.

// Byte-delta data of `cur` against `prev`, which differ: the first changed line, the number of
// lines from it to the last changed one, and each of those lines as a count byte and packets.
// With `spans`, where each line changed is kept there.
bool encodeByteDelta(Planners& pl, const std::uint8_t* prev, const std::uint8_t* cur, int w, int h, Bytes& out,
                     std::size_t budget, const std::size_t* rest, std::vector<LineSpan>* spans = nullptr) {
    const std::size_t start = out.size();
    const std::size_t uw = static_cast<std::size_t>(w);
    int first = 0, last = h - 1;
    while (first < h && std::memcmp(prev + first * uw, cur + first * uw, uw) == 0) ++first;
    while (last > first && std::memcmp(prev + last * uw, cur + last * uw, uw) == 0) --last;
    put16(out, static_cast<std::uint32_t>(first));
    put16(out, static_cast<std::uint32_t>(last - first + 1));
    if (spans) spans->assign(static_cast<std::size_t>(h), LineSpan{});
    for (int y = first; y <= last; ++y) {
        const std::uint8_t* a = prev + y * uw;
        const std::uint8_t* b = cur + y * uw;
        const std::int64_t bytes = planDeltaLine(pl.bytes, a, b, w, kByteDeltaRules, pl.packets);
        if (spans) (*spans)[static_cast<std::size_t>(y)] = pl.bytes.span;
        out.push_back(static_cast<std::uint8_t>(pl.packets.size()));
        putDeltaPackets<1>(b, w, pl.packets, static_cast<std::size_t>(bytes), out);
        if (out.size() - start + (rest ? rest[y + 1] : 0) > budget) return false;
    }
    return true;
}

// The word-delta packets of one changed line of w pixels into pl.packets (none when only an odd
// last pixel changed). Returns the line's bytes: its packet count, the last-pixel word when that
// pixel changed, and the packets.
std::int64_t planWordDeltaLine(Planners& pl, const std::uint8_t* a, const std::uint8_t* b, int w) {
    const int words = w / 2;
    pl.prevWords.resize(static_cast<std::size_t>(words) + 1);
    pl.curWords.resize(static_cast<std::size_t>(words) + 1);
    std::memcpy(pl.prevWords.data(), a, 2 * static_cast<std::size_t>(words));
    std::memcpy(pl.curWords.data(), b, 2 * static_cast<std::size_t>(words));
    const std::int64_t cost = 2 + ((w & 1) && a[w - 1] != b[w - 1] ? 2 : 0);
    return cost + planDeltaLine(pl.words, pl.prevWords.data(), pl.curWords.data(), words, kWordDeltaRules, pl.packets);
}

// Word-delta data of `cur` against `prev`. Each changed line: a skip-lines word when unchanged
// lines come before it, the last-pixel word when the width is odd and that pixel changed, the
// packet count, the packets. Words stay on even columns; lines follow each other by the width.
bool encodeWordDelta(Planners& pl, const std::uint8_t* prev, const std::uint8_t* cur, int w, int h, Bytes& out,
                     std::size_t budget, const std::size_t* rest) {
    const std::size_t start = out.size();
    const std::size_t uw = static_cast<std::size_t>(w);
    const std::size_t linesAt = out.size();
    put16(out, 0);
    std::size_t lines = 0, skipLines = 0;
    for (int y = 0; y < h; ++y) {
        const std::uint8_t* a = prev + y * uw;
        const std::uint8_t* b = cur + y * uw;
        if (std::memcmp(a, b, uw) == 0) {
            ++skipLines;
            continue;
        }
        if (skipLines > 0) {  // h <= 4096, so one skip word always does
            put16(out, static_cast<std::uint32_t>(0x10000 - skipLines));
            skipLines = 0;
        }
        const bool lastPixel = (w & 1) && a[w - 1] != b[w - 1];
        const std::int64_t bytes = planWordDeltaLine(pl, a, b, w) - 2 - (lastPixel ? 2 : 0);  // the packets'
        if (lastPixel) put16(out, 0x8000u | b[w - 1]);
        put16(out, static_cast<std::uint32_t>(pl.packets.size()));
        putDeltaPackets<2>(b, w / 2, pl.packets, static_cast<std::size_t>(bytes), out);
        ++lines;
        if (out.size() - start + (rest ? rest[y + 1] : 0) > budget) return false;
    }
    putLe16(out.data() + linesAt, static_cast<std::uint32_t>(lines));
    return true;
}

// Appends a chunk of `type` holding `data`, padded to an even size as other readers expect.
void putChunk(Bytes& out, int type, const std::uint8_t* data, std::size_t n) {
    const std::size_t size = kChunkHeaderSize + n + (n & 1);
    put32(out, static_cast<std::uint32_t>(size));
    put16(out, static_cast<std::uint32_t>(type));
    out.insert(out.end(), data, data + n);
    if (n & 1) out.push_back(0);
}


void putPaletteChunk(Bytes& out, const Palette256& palette) {
    put32(out, kPaletteChunkSize);
    put16(out, kFliChunkColour256);
    put16(out, 1);     // one packet
    out.push_back(0);  // skip no colours
    out.push_back(0);  // 0 stands for 256 colours
    for (const Rgb& c : palette) {
        out.push_back(c.r);
        out.push_back(c.g);
        out.push_back(c.b);
    }
}

void putFrameHeader(Bytes& out, std::size_t frameSize, int chunks) {
    put32(out, static_cast<std::uint32_t>(frameSize));
    put16(out, kFliFrameMagic);
    put16(out, static_cast<std::uint32_t>(chunks));
    out.insert(out.end(), 8, 0);
}

// A 128-byte FLC header; the file size and frame offsets are filled in by the caller.
Bytes flcHeader(int w, int h, int frames, std::uint32_t speedMs) {
    Bytes hd(kHeaderSize, 0);
    putLe16(&hd[4], kFlcMagic);
    putLe16(&hd[6], static_cast<std::uint32_t>(frames));
    putLe16(&hd[8], static_cast<std::uint32_t>(w));
    putLe16(&hd[10], static_cast<std::uint32_t>(h));
    putLe16(&hd[12], 8);  // bits per pixel
    putLe16(&hd[14], 3);  // flags: written completely, ring frame present
    putLe32(&hd[16], speedMs);
    putLe16(&hd[38], 1);  // aspect ratio 1:1
    putLe16(&hd[40], 1);
    return hd;
}

bool allZero(const std::uint8_t* p, std::size_t n) {
    if (n == 0 || p[0] != 0) return false;
    return std::memcmp(p, p + 1, n - 1) == 0;
}

std::size_t padded(std::size_t n) { return n + (n & 1); }

// ---- Lower bounds ---------------------------------------------------------------------------------
//
// Before a candidate is planned, a bound it cannot go below tells whether it can still win. Each
// pixel (or word) a packet must write costs a byte (two) in a literal, and a run of any length
// costs what the first two (byte run) or three (byte delta) pixels, or two words, cost there; so
// a chunk takes at least its headers plus one unit per pixel to write that is not the third (or
// fourth) of equal ones in a row. Counted eight bytes at a time.

// Per byte of a word: 0x80 where that byte is not zero.
inline std::uint64_t nonZeroBytes(std::uint64_t z) {
    constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Full;
    return (((z & kLow7) + kLow7) | z) & ~kLow7;
}
// Per 16-bit lane: 0x8000 where that lane is not zero.
inline std::uint64_t nonZeroWords(std::uint64_t z) {
    constexpr std::uint64_t kLow15 = 0x7FFF7FFF7FFF7FFFull;
    return (((z & kLow15) + kLow15) | z) & ~kLow15;
}

#ifdef PW_FLI_SSE2
// Lanes holding 1 where a pixel counts, summed by _mm_sad_epu8 into two 64-bit totals.
inline __m128i addCounts(__m128i acc, __m128i ones) {
    return _mm_add_epi64(acc, _mm_sad_epu8(ones, _mm_setzero_si128()));
}
inline std::size_t totalOf(__m128i acc) {
    return static_cast<std::size_t>(_mm_cvtsi128_si64(acc) + _mm_cvtsi128_si64(_mm_unpackhi_epi64(acc, acc)));
}
#endif

// Byte run of one line: count byte, and the pixels that are not the third or later of equal ones.
std::size_t byteRunBound(const std::uint8_t* b, int w) {
    std::size_t n = 1;
    int i = 0;
    for (; i < std::min(w, 2); ++i) ++n;
#ifdef PW_FLI_SSE2
    if (i + 16 <= w) {
        __m128i acc = _mm_setzero_si128();
        const __m128i one = _mm_set1_epi8(1);
        for (; i + 16 <= w; i += 16) {
            const __m128i x1 = at16(b + i - 1);
            const __m128i same = _mm_and_si128(_mm_cmpeq_epi8(at16(b + i), x1), _mm_cmpeq_epi8(x1, at16(b + i - 2)));
            acc = addCounts(acc, _mm_andnot_si128(same, one));
        }
        n += totalOf(acc);
    }
#endif
    for (; i + 8 <= w; i += 8) {
        const std::uint64_t x0 = load64(b + i), x1 = load64(b + i - 1), x2 = load64(b + i - 2);
        n += static_cast<std::size_t>(countBytes(nonZeroBytes(x0 ^ x1) | nonZeroBytes(x1 ^ x2)));
    }
    for (; i < w; ++i) n += !(b[i] == b[i - 1] && b[i - 1] == b[i - 2]);
    return n;
}

// Deltas have a second bound, for lines of short changes: the first packet's header and unit;
// then, per changed unit that differs from the one before, its byte (or word); and where that
// unit also follows an unchanged one, the packet it starts (a header) or the unchanged units a
// packet writes to reach it (a run cannot: the values differ), at most a header's worth. The
// larger of the two bounds holds.

// Byte delta of one line, from its first changed pixel `from` to `n` (count byte not included).
std::size_t byteDeltaBound(const std::uint8_t* a, const std::uint8_t* b, int from, int n) {
    std::size_t runs = 0, starts = 3;  // the first unit's packet: header and byte
    auto changed = [&](int k) { return a[k] != b[k]; };
    auto one = [&](int k) {
        if (!changed(k)) return;
        runs += !(k >= 3 && b[k] == b[k - 1] && b[k - 1] == b[k - 2] && b[k - 2] == b[k - 3]);
        if (k > from && b[k] != b[k - 1]) starts += 1 + (!changed(k - 1) ? 1 + !changed(k - 2) : 0);
    };
    one(from);
    int i = from + 1;
    for (; i < std::min(n, 3); ++i) one(i);
#ifdef PW_FLI_SSE2
    if (i + 16 <= n) {
        __m128i runAcc = _mm_setzero_si128(), startAcc = _mm_setzero_si128();
        const __m128i one = _mm_set1_epi8(1);
        for (; i + 16 <= n; i += 16) {
            const __m128i x0 = at16(b + i), x1 = at16(b + i - 1), x2 = at16(b + i - 2), x3 = at16(b + i - 3);
            const __m128i eq0 = _mm_cmpeq_epi8(x0, at16(a + i)), eq1 = _mm_cmpeq_epi8(x1, at16(a + i - 1)),
                          eq2 = _mm_cmpeq_epi8(x2, at16(a + i - 2));
            const __m128i s01 = _mm_cmpeq_epi8(x0, x1);
            const __m128i fourSame = _mm_and_si128(s01, _mm_and_si128(_mm_cmpeq_epi8(x1, x2), _mm_cmpeq_epi8(x2, x3)));
            runAcc = addCounts(runAcc, _mm_andnot_si128(_mm_or_si128(eq0, fourSame), one));
            const __m128i t = _mm_andnot_si128(_mm_or_si128(eq0, s01), one);
            const __m128i after = _mm_and_si128(t, eq1);
            startAcc = addCounts(startAcc, _mm_add_epi8(t, _mm_add_epi8(after, _mm_and_si128(after, eq2))));
        }
        runs += totalOf(runAcc);
        starts += totalOf(startAcc);
    }
#endif
    for (; i + 8 <= n; i += 8) {
        const std::uint64_t x0 = load64(b + i), x1 = load64(b + i - 1), x2 = load64(b + i - 2),
                            x3 = load64(b + i - 3);
        const std::uint64_t ch0 = nonZeroBytes(x0 ^ load64(a + i)), ch1 = nonZeroBytes(x1 ^ load64(a + i - 1)),
                            ch2 = nonZeroBytes(x2 ^ load64(a + i - 2));
        const std::uint64_t differs = nonZeroBytes(x0 ^ x1);
        runs += static_cast<std::size_t>(countBytes(ch0 & (differs | nonZeroBytes(x1 ^ x2) | nonZeroBytes(x2 ^ x3))));
        const std::uint64_t t = ch0 & differs, after = t & ~ch1;
        starts += static_cast<std::size_t>(countBytes(t) + countBytes(after) + countBytes(after & ~ch2));
    }
    for (; i < n; ++i) one(i);
    return std::max(runs, starts);
}

// Word delta of one line of `words` words (its count word included); `firstByte` and `changedBytes`:
// its first changed byte and its last plus one, as firstDiff and changedEnd give them (a change).
std::size_t wordDeltaBound(const std::uint8_t* a, const std::uint8_t* b, int words, int changedBytes, int firstByte) {
    auto word = [](const std::uint8_t* p, int k) { return p[2 * k] | p[2 * k + 1] << 8; };
    auto changed = [&](int k) { return word(a, k) != word(b, k); };
    // Only the words from the first changed one to the last count.
    const int from = std::min(firstByte, 2 * words) / 2;
    if (from == words) return 2;
    words = std::min(words, (changedBytes + 1) / 2);
    std::size_t runs = 0, starts = 1;  // in words: the first packet's header (its word below)
    auto one = [&](int k) {
        if (!changed(k)) return;
        runs += !(k >= 2 && word(b, k) == word(b, k - 1) && word(b, k - 1) == word(b, k - 2));
        if (k == from || word(b, k) != word(b, k - 1)) starts += 1 + (k > from && !changed(k - 1));
    };
    one(from);
    int i = from + 1;
    for (; i < std::min(words, 2); ++i) one(i);
#ifdef PW_FLI_SSE2
    if (i + 8 <= words) {
        __m128i runAcc = _mm_setzero_si128(), startAcc = _mm_setzero_si128();
        const __m128i one = _mm_set1_epi16(1);
        for (; i + 8 <= words; i += 8) {
            const std::uint8_t* p = b + 2 * i;
            const std::uint8_t* q = a + 2 * i;
            const __m128i x0 = at16(p), x1 = at16(p - 2), x2 = at16(p - 4);
            const __m128i eq0 = _mm_cmpeq_epi16(x0, at16(q)), eq1 = _mm_cmpeq_epi16(x1, at16(q - 2));
            const __m128i s01 = _mm_cmpeq_epi16(x0, x1);
            const __m128i threeSame = _mm_and_si128(s01, _mm_cmpeq_epi16(x1, x2));
            runAcc = addCounts(runAcc, _mm_andnot_si128(_mm_or_si128(eq0, threeSame), one));
            const __m128i t = _mm_andnot_si128(_mm_or_si128(eq0, s01), one);
            startAcc = addCounts(startAcc, _mm_add_epi16(t, _mm_and_si128(t, eq1)));
        }
        runs += totalOf(runAcc);
        starts += totalOf(startAcc);
    }
#endif
    for (; i + 4 <= words; i += 4) {
        const std::uint8_t* p = b + 2 * i;
        const std::uint8_t* q = a + 2 * i;
        const std::uint64_t x0 = load64(p), x1 = load64(p - 2), x2 = load64(p - 4);
        const std::uint64_t ch0 = nonZeroWords(x0 ^ load64(q)), ch1 = nonZeroWords(x1 ^ load64(q - 2));
        const std::uint64_t differs = nonZeroWords(x0 ^ x1);
        runs += static_cast<std::size_t>(countWords(ch0 & (differs | nonZeroWords(x1 ^ x2))));
        const std::uint64_t t = ch0 & differs;
        starts += static_cast<std::size_t>(countWords(t) + countWords(t & ~ch1));
    }
    for (; i < words; ++i) one(i);
    return 2 + 2 * std::max(runs, starts);
}

// The picture of one frame as one chunk, whichever kind is smallest. Candidates are written into
// scratch buffers; each one stops as soon as it is no smaller than the best so far.
class FrameChooser {
public:
    FrameChooser(int w, int h, FliFrameKinds kinds)
        : w_(w), h_(h), fb_(static_cast<std::size_t>(w) * static_cast<std::size_t>(h)), kinds_(kinds) {}

    // Frame 1 (prev == nullptr) sets every pixel: a byte run, a literal copy or black. Later
    // frames may also be either delta; nothing at all when nothing changed.
    void choose(const std::uint8_t* prev, const std::uint8_t* cur) {
        type_ = 0;
        data_ = nullptr;
        size_ = 0;
        held_ = -1;
        spansOf_ = nullptr;
        if (prev && std::memcmp(prev, cur, fb_) == 0) {
            if (prev == lineCostsOf_) lineCostsOf_ = cur;  // the same picture, the same lines
            return;
        }
        if (!prev || kinds_ == FliFrameKinds::Smallest) {
            if (allZero(cur, fb_)) {  // a chunk of its header alone: nothing else is as small
                type_ = kFliChunkBlack;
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
        int order[3] = {kFliChunkByteDelta, kFliChunkWordDelta, kFliChunkByteRun};
        if (!prev) order[0] = order[1] = 0;
        if (prev && !any) order[2] = 0;
        if (kinds_ == FliFrameKinds::WordDeltaOnly) order[0] = 0;
        if (kinds_ == FliFrameKinds::ByteDeltaOnly) order[1] = 0;
        // FFmpeg writes a word delta's last-pixel word at the end of the line's padded row, past
        // the picture: where a frame of odd width changes its last column, the byte delta tells it.
        if (order[1] && lastColumnChanged(prev, cur)) {
            order[1] = 0;
            if (kinds_ == FliFrameKinds::WordDeltaOnly) order[0] = kFliChunkByteDelta;
        }
        for (int& k : order)
            if (k && k == lastWinner_) std::swap(k, order[0]);
        int firstKind = 0;
        for (const int k : order)
            if (!firstKind) firstKind = k;
        bool runPlanned = false;
        for (const int kind : order) {
            if (!kind) continue;
            const bool bounded = kind != firstKind;
            if (bounded) {
                const std::size_t bound = lowerBound(kind, prev, cur, budget(kind));
                if (bound == SIZE_MAX || !canWin(kind, bound)) continue;
                if (kind != kFliChunkByteRun && !deltaMayWin(kind, prev, cur, bound)) continue;
            }
            const std::size_t* rest = bounded ? rest_.data() : nullptr;
            Bytes& s = scratch_[free()];
            s.clear();
            if (kind == kFliChunkByteDelta) {
                if (encodeByteDelta(pl_, prev, cur, w_, h_, s, budget(kind), rest, &spans_)) {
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
                    if (s.empty()) encodeByteRun(pl_, cur, w_, h_, s, SIZE_MAX);
                    take(kind, free());
                }
            }
        }
        lineCostsOf_ = runPlanned ? cur : nullptr;
        if (type_ == kFliChunkByteDelta || type_ == kFliChunkWordDelta || type_ == kFliChunkByteRun) lastWinner_ = type_;
    }

    int type() const { return type_; }  // 0: an empty frame
    std::size_t chunkSize() const { return type_ ? kChunkHeaderSize + padded(size_) : 0; }
    void put(Bytes& out) const {
        if (type_) putChunk(out, type_, data_, size_);
    }

private:
    // When most lines changed, the data is written into `data` on the way (else it stays empty).
    // SIZE_MAX (and the line costs unfinished) once it cannot stay within `budget`.
    std::size_t byteRunSize(const std::uint8_t* prev, const std::uint8_t* cur, Bytes& data, std::size_t budget,
                            const std::size_t* rest) {
        const std::size_t uw = static_cast<std::size_t>(w_), h = static_cast<std::size_t>(h_);
        const bool known = prev && prev == lineCostsOf_;
        changed_.assign(h, 1);
        std::size_t changedLines = h;
        if (known)
            for (std::size_t y = 0; y < h; ++y)
                if (std::memcmp(prev + y * uw, cur + y * uw, uw) == 0) {
                    changed_[y] = 0;
                    --changedLines;
                }
        const bool write = 2 * changedLines > h;
        lineCosts_.resize(h);
        std::size_t total = 0;
        for (std::size_t y = 0; y < h; ++y) {
            if (write || changed_[y]) {
                const std::uint8_t* line = cur + y * uw;
                lineCosts_[y] = static_cast<std::size_t>(1 + planByteRunLine(pl_, line, w_));
                if (write) putByteRunLine(pl_, line, w_, data);
            }
            total += lineCosts_[y];
            if (total + (rest ? rest[y + 1] : 0) > budget) return SIZE_MAX;
        }
        return total;
    }
    bool lastColumnChanged(const std::uint8_t* prev, const std::uint8_t* cur) const {
        if (!(w_ & 1)) return false;
        const std::size_t uw = static_cast<std::size_t>(w_);
        for (std::size_t at = uw - 1; at < fb_; at += uw)
            if (prev[at] != cur[at]) return true;
        return false;
    }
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
    // What a chunk of `type` takes at least (see the bounds above), or SIZE_MAX once it is known
    // to take more than `limit`. Also fills rest_: what lines y.. take at least. The lines are
    // bounded in the order of their bounds in the frame before, largest first, so a kind that
    // cannot win is mostly found after a few lines.
    std::size_t lowerBound(int type, const std::uint8_t* prev, const std::uint8_t* cur, std::size_t limit) {
        const std::size_t uw = static_cast<std::size_t>(w_), h = static_cast<std::size_t>(h_);
        const bool known = prev && prev == lineCostsOf_;
        const bool spansKnown = prev && spansOf_ == cur;  // the byte delta found where lines changed
        std::vector<std::size_t>& before = lineBounds_[type == kFliChunkByteRun ? 0 : type == kFliChunkByteDelta ? 1 : 2];
        before.resize(h, 0);
        rest_.assign(h + 1, 0);
        std::size_t partial = type == kFliChunkByteDelta ? 4 : type == kFliChunkWordDelta ? 2 : 0;
        for (const int y : linesByWeight(type == kFliChunkByteRun ? 0 : type == kFliChunkByteDelta ? 1 : 2, before)) {
            const std::uint8_t* a = prev ? prev + y * uw : nullptr;
            const std::uint8_t* b = cur + y * uw;
            std::size_t& line = rest_[static_cast<std::size_t>(y)];
            if (type == kFliChunkByteRun) {
                const bool same = known && std::memcmp(a, b, uw) == 0;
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
            if (partial > limit) return SIZE_MAX;
        }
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
    // A delta that passed its bound may still lose by far. Its lines are planned for their size
    // alone, those that exceeded their bounds most in the frames before first, until the bound
    // with the sizes known so far cannot win: a losing delta is mostly found after a few lines.
    // True when it may still win (it is then planned again, written).
    bool deltaMayWin(int kind, const std::uint8_t* prev, const std::uint8_t* cur, std::size_t bound) {
        const std::size_t uw = static_cast<std::size_t>(w_), h = static_cast<std::size_t>(h_);
        std::vector<std::int64_t>& excess = excess_[kind == kFliChunkByteDelta ? 0 : 1];
        excess.resize(h, 0);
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
            const std::int64_t over = cost - static_cast<std::int64_t>(rest_[static_cast<std::size_t>(y)] -
                                                                       rest_[static_cast<std::size_t>(y) + 1]);
            excess[static_cast<std::size_t>(y)] = over;
            total += over;
            if (total > limit) return false;
        }
        return true;
    }
    // The lines, largest weight first (of equal weights, top first). Sorted again only every few
    // frames: the order decides how soon a candidate that cannot win is found out, not whether.
    template <class W>
    const std::vector<int>& linesByWeight(int slot, const std::vector<W>& weight) {
        std::vector<int>& order = orders_[slot];
        if (order.size() != weight.size() || sortedAgo_[slot]++ % 8 == 0) {
            order.resize(weight.size());
            for (std::size_t y = 0; y < order.size(); ++y) order[y] = static_cast<int>(y);
            std::stable_sort(order.begin(), order.end(), [&weight](int a, int b) {
                return weight[static_cast<std::size_t>(a)] > weight[static_cast<std::size_t>(b)];
            });
        }
        return order;
    }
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
    if (doc.FliSpeed != 0 && (doc.FliMagic == kFliMagic || doc.FliMagic == kFlcMagic)) {
        putLe16(&out[4], doc.FliMagic);
        putLe32(&out[16], doc.FliSpeed);
    }
    doc.FliBytes = std::move(out);
    doc.FliFileLength = static_cast<std::int32_t>(doc.FliBytes.size());
    return {};
}

std::uint32_t FliSpeedMs(std::uint16_t magic, std::uint32_t speed) {
    if (speed == 0) return 70;
    if (magic == kFliMagic) return static_cast<std::uint32_t>((std::uint64_t{speed} * 1000 + 35) / 70);
    return speed;
}

std::uint32_t FliSpeedMs(const FliDocument& doc) { return FliSpeedMs(doc.FliMagic, doc.FliSpeed); }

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
