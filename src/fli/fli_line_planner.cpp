#include "fli/fli_line_planner.h"

#include <bit>
#include <cstring>

#include "fli/fli_byte_scan.h"

namespace pw::fli_write {

namespace {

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

}  // namespace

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

std::int64_t planWordDeltaLine(Planners& pl, const std::uint8_t* a, const std::uint8_t* b, int w) {
    const int words = w / 2;
    pl.prevWords.resize(static_cast<std::size_t>(words) + 1);
    pl.curWords.resize(static_cast<std::size_t>(words) + 1);
    std::memcpy(pl.prevWords.data(), a, 2 * static_cast<std::size_t>(words));
    std::memcpy(pl.curWords.data(), b, 2 * static_cast<std::size_t>(words));
    const std::int64_t cost = 2 + ((w & 1) && a[w - 1] != b[w - 1] ? 2 : 0);
    return cost + planDeltaLine(pl.words, pl.prevWords.data(), pl.curWords.data(), words, kWordDeltaRules, pl.packets);
}

template std::int64_t planDeltaLine(LinePlanner<std::uint8_t>&, const std::uint8_t*, const std::uint8_t*, int,
                                    const PacketRules&, PacketList&);
template void putDeltaPackets<1>(const std::uint8_t*, int, const PacketList&, std::size_t, Bytes&);
template void putDeltaPackets<2>(const std::uint8_t*, int, const PacketList&, std::size_t, Bytes&);

}  // namespace pw::fli_write
