#include "imaging/raster_tools.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <utility>

#include "imaging/pixel_edit.h"

namespace pw {
namespace {

// Coordinates are any ints, so sums, differences and the ellipse's products are taken in 64 or
// 128 bits, where they cannot overflow.
using i64 = std::int64_t;
using i128 = __int128;
using u128 = unsigned __int128;

int ClampToInt(i64 v) { return static_cast<int>(std::clamp<i64>(v, INT_MIN, INT_MAX)); }

// A rectangle given by its corner pixels, both included; empty when x0 > x1 or y0 > y1.
struct Box {
    i64 x0 = 0, y0 = 0, x1 = -1, y1 = -1;
};

Box BoxOf(RasterPoint a, RasterPoint b) {
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

RasterRect ClipBox(Box b, int w, int h) {
    const i64 x0 = std::max<i64>(b.x0, 0), y0 = std::max<i64>(b.y0, 0);
    const i64 x1 = std::min<i64>(b.x1, i64{w} - 1), y1 = std::min<i64>(b.y1, i64{h} - 1);
    if (x0 > x1 || y0 > y1) return {};
    return {static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1 - x0 + 1), static_cast<int>(y1 - y0 + 1)};
}

bool Usable(const PixelSpan& f) {
    return f.data && f.w > 0 && f.h > 0 && f.stride >= static_cast<std::size_t>(f.w);
}

std::uint8_t* RowOf(const PixelSpan& f, i64 y) { return f.data + static_cast<std::size_t>(y) * f.stride; }

// Fills the box, clipped to the frame.
void PaintBox(const PixelSpan& f, Box b, std::uint8_t colour) {
    const RasterRect r = ClipBox(b, f.w, f.h);
    for (int y = r.y; y < r.y + r.h; ++y) std::memset(RowOf(f, y) + r.x, colour, static_cast<std::size_t>(r.w));
}

// ---- Lines ------------------------------------------------------------------------------------

// A line seen along its longer axis (the major one) from the end where that coordinate is smaller.
struct LineAxes {
    bool xMajor = true;
    i64 pM = 0, pm = 0;  // that end: major and minor coordinate
    i64 dM = 0, dm = 0;  // to the other end; 0 <= |dm| <= dM
};

LineAxes AxesOf(RasterPoint a, RasterPoint b) {
    const i64 dx = i64{b.x} - a.x, dy = i64{b.y} - a.y;
    LineAxes l;
    l.xMajor = std::abs(dx) >= std::abs(dy);
    i64 aM = l.xMajor ? a.x : a.y, am = l.xMajor ? a.y : a.x;
    i64 bM = l.xMajor ? b.x : b.y, bm = l.xMajor ? b.y : b.x;
    if (bM < aM) {
        std::swap(aM, bM);
        std::swap(am, bm);
    }
    l.pM = aM;
    l.pm = am;
    l.dM = bM - aM;
    l.dm = bm - am;
    return l;
}

// The minor coordinate of the line's pixel at each major one: the exact value rounded to the nearest
// pixel, a half rounded up. The rule looks only at where the exact line lies, not at which end it
// was drawn from, so a line and its reverse are the same pixels. Kept as pm + floor(n / d) with
// n = 2 (M - pM) dm + dM and d = 2 dM, as quotient and remainder, so a step costs an addition.
class MinorWalk {
public:
    MinorWalk(const LineAxes& l, i64 major) {
        if (l.dM == 0) {  // a single pixel
            q_ = l.pm;
            return;
        }
        d_ = 2 * l.dM;
        step_ = 2 * l.dm;
        const i128 n = i128{2} * (major - l.pM) * l.dm + l.dM;
        i128 q = n / d_, r = n % d_;
        if (r < 0) {
            r += d_;
            q -= 1;
        }
        q_ = l.pm + static_cast<i64>(q);
        r_ = static_cast<i64>(r);
    }
    i64 minor() const { return q_; }
    void forward() { settle(r_ + step_); }
    void backward() { settle(r_ - step_); }

private:
    // |step_| <= d_, so one correction brings the remainder back into [0, d_).
    void settle(i64 r) {
        if (r >= d_) {
            r -= d_;
            ++q_;
        } else if (r < 0) {
            r += d_;
            --q_;
        }
        r_ = r;
    }
    i64 q_ = 0, r_ = 0, d_ = 1, step_ = 0;
};

// Only the part of the line whose pen squares can reach the frame is walked, so far-off ends cost
// nothing. Pixels in a row along the major axis paint one rectangle together.
void DrawLine(const PixelSpan& f, RasterPoint a, RasterPoint b, i64 r, std::uint8_t colour) {
    const LineAxes l = AxesOf(a, b);
    const i64 majorEnd = (l.xMajor ? f.w : f.h) - 1 + r;
    const i64 from = std::max(l.pM, -r), to = std::min(l.pM + l.dM, majorEnd);
    if (from > to) return;
    MinorWalk walk(l, from);
    i64 runStart = from, runMinor = walk.minor();
    auto paintRun = [&](i64 runEnd) {
        if (l.xMajor)
            PaintBox(f, {runStart - r, runMinor - r, runEnd + r, runMinor + r}, colour);
        else
            PaintBox(f, {runMinor - r, runStart - r, runMinor + r, runEnd + r}, colour);
    };
    for (i64 major = from + 1; major <= to; ++major) {
        walk.forward();
        if (walk.minor() != runMinor) {
            paintRun(major - 1);
            runStart = major;
            runMinor = walk.minor();
        }
    }
    paintRun(to);
}

// ---- Rectangles and ellipses, row by row --------------------------------------------------------

// One row of a filled shape: its pixels left..right; those of them not on its outline are
// holeLeft..holeRight (none when holeLeft > holeRight).
struct ShapeRow {
    i64 left = 0, right = -1;
    i64 holeLeft = 0, holeRight = -1;
    bool empty() const { return left > right; }
};

i64 ISqrt(std::uint64_t n) {
    u128 r = static_cast<std::uint64_t>(std::sqrt(static_cast<long double>(n)));
    while (r * r > n) --r;
    while ((r + 1) * (r + 1) <= n) ++r;
    return static_cast<i64>(r);
}

// The ellipse in the box x0..x1, y0..y1, in coordinates doubled about its centre (u = 2x - (x0 +
// x1), v = 2y - (y0 + y1)), where every pixel centre is a whole number: the pixels on or inside
// are those with P u^2 + Q v^2 <= K. It runs through the middle pixels of the box's four edges:
// one per edge where the edge has an odd number of pixels, two where it has an even number (for
// an odd-sized box that is P = B^2, Q = A^2, K = A^2 B^2, the ellipse of radii A/2 and B/2 through
// the edge pixels' centres; with P, Q, K as below, an even-sized box also touches all four edges).
class Ellipse {
public:
    explicit Ellipse(Box box) : cx2_(box.x0 + box.x1), cy2_(box.y0 + box.y1), a_(box.x1 - box.x0), b_(box.y1 - box.y0) {
        const u128 a = static_cast<u128>(a_), b = static_cast<u128>(b_);
        const u128 eu = a & 1, ev = b & 1;  // the middle pixels' offset: 1 for an even-sized edge
        p_ = b * b - ev;
        q_ = a * a - eu;
        k_ = a * a * b * b - eu * ev;  // A, B < 2^32: fits
    }

    ShapeRow row(i64 y) const {
        const i64 v = 2 * y - cy2_;
        const i64 m = halfWidth(v);
        if (m < 0) return {};
        ShapeRow r{(cx2_ - m) / 2, (cx2_ + m) / 2};
        // A pixel is on the outline when the row above or below does not reach it, or it ends its row.
        const i64 inner = std::min({m - 2, halfWidth(v - 2), halfWidth(v + 2)});
        if (inner >= 0) {
            r.holeLeft = (cx2_ - inner) / 2;
            r.holeRight = (cx2_ + inner) / 2;
        }
        return r;
    }

private:
    // The largest |u| on or inside the ellipse in row v (u of A's parity, as pixel centres are);
    // -1 when the row has no pixel.
    i64 halfWidth(i64 v) const {
        if (v < -b_ || v > b_) return -1;
        const u128 av = static_cast<u128>(v < 0 ? -v : v);
        const u128 used = q_ * av * av;
        if (used > k_) return -1;
        const u128 left = k_ - used;
        const u128 a = static_cast<u128>(a_);
        if (p_ == 0 || left / p_ >= a * a) return a_;
        i64 m = ISqrt(static_cast<std::uint64_t>(left / p_));  // < A^2 < 2^64
        if ((m ^ a_) & 1) --m;
        return m;
    }

    i64 cx2_, cy2_, a_, b_;
    u128 p_ = 0, q_ = 0, k_ = 0;
};

ShapeRow RectangleRow(const Box& b, i64 y) {
    ShapeRow r{b.x0, b.x1};
    if (y != b.y0 && y != b.y1) {
        r.holeLeft = b.x0 + 1;
        r.holeRight = b.x1 - 1;
    }
    return r;
}

template <class RowAt>
std::vector<RasterPoint> RowPixels(const Box& box, bool filled, RowAt rowAt) {
    std::vector<RasterPoint> out;
    auto put = [&](i64 from, i64 to, i64 y) {
        for (i64 x = from; x <= to; ++x) out.push_back({static_cast<int>(x), static_cast<int>(y)});
    };
    for (i64 y = box.y0; y <= box.y1; ++y) {
        const ShapeRow r = rowAt(y);
        if (filled || r.holeLeft > r.holeRight) {
            put(r.left, r.right, y);
        } else {
            put(r.left, r.holeLeft - 1, y);
            put(r.holeRight + 1, r.right, y);
        }
    }
    return out;
}

// The pen's squares on every pixel of a filled shape cover the shape and the squares on its outline
// (from any pixel of the shape, a straight path to a point of its square leaves the shape, if at
// all, at an outline pixel whose square holds that point). So only the outline is stamped, and
// the rest is filled a row at a time.
template <class RowAt>
void DrawRows(const PixelSpan& f, const Box& box, bool filled, i64 r, std::uint8_t colour, RowAt rowAt) {
    const i64 from = std::max(box.y0, -r), to = std::min(box.y1, i64{f.h} - 1 + r);
    for (i64 y = from; y <= to; ++y) {
        const ShapeRow row = rowAt(y);
        if (row.empty()) continue;
        if (filled) PaintBox(f, {row.left, y, row.right, y}, colour);
        if (row.holeLeft > row.holeRight) {
            PaintBox(f, {row.left - r, y - r, row.right + r, y + r}, colour);
        } else {
            PaintBox(f, {row.left - r, y - r, row.holeLeft - 1 + r, y + r}, colour);
            PaintBox(f, {row.holeRight + 1 - r, y - r, row.right + r, y + r}, colour);
        }
    }
}

}  // namespace

RasterRect RectFromCorners(RasterPoint a, RasterPoint b) {
    const Box box = BoxOf(a, b);
    return {static_cast<int>(box.x0), static_cast<int>(box.y0), ClampToInt(box.x1 - box.x0 + 1),
            ClampToInt(box.y1 - box.y0 + 1)};
}

RasterRect ClipRect(RasterRect r, int w, int h) {
    if (r.empty()) return {};
    return ClipBox({r.x, r.y, i64{r.x} + r.w - 1, i64{r.y} + r.h - 1}, w, h);
}

RasterRect UniteRects(RasterRect a, RasterRect b) {
    if (a.empty()) return b.empty() ? RasterRect{} : b;
    if (b.empty()) return a;
    const int x = std::min(a.x, b.x), y = std::min(a.y, b.y);
    const i64 right = std::max(i64{a.x} + a.w, i64{b.x} + b.w), bottom = std::max(i64{a.y} + a.h, i64{b.y} + b.h);
    return {x, y, ClampToInt(right - x), ClampToInt(bottom - y)};
}

std::vector<RasterPoint> LinePixels(RasterPoint a, RasterPoint b) {
    const LineAxes l = AxesOf(a, b);
    const i64 aMajor = l.xMajor ? a.x : a.y;
    const bool fromStart = aMajor == l.pM;  // a is the end the walk counts from
    MinorWalk walk(l, aMajor);
    std::vector<RasterPoint> out;
    out.reserve(static_cast<std::size_t>(l.dM) + 1);
    for (i64 i = 0; i <= l.dM; ++i) {
        const int major = static_cast<int>(fromStart ? aMajor + i : aMajor - i);
        const int minor = static_cast<int>(walk.minor());
        out.push_back(l.xMajor ? RasterPoint{major, minor} : RasterPoint{minor, major});
        if (fromStart)
            walk.forward();
        else
            walk.backward();
    }
    return out;
}

RasterPoint SnapTo15Degrees(RasterPoint a, RasterPoint b) {
    if (a == b) return b;
    const i64 dx = i64{b.x} - a.x, dy = i64{b.y} - a.y;
    // Worked out in the first quadrant and mirrored back, from one table of cosines, so that mirror
    // images snap to mirror images and the axes and diagonals come out exact.
    static const double kCos[7] = {1.0,
                                   (std::sqrt(6.0) + std::sqrt(2.0)) / 4,
                                   std::sqrt(3.0) / 2,
                                   std::sqrt(0.5),
                                   0.5,
                                   (std::sqrt(6.0) - std::sqrt(2.0)) / 4,
                                   0.0};
    const double ax = static_cast<double>(std::abs(dx)), ay = static_cast<double>(std::abs(dy));
    const double length = std::hypot(ax, ay);
    const int step = static_cast<int>(std::lround(std::atan2(ay, ax) / (std::acos(-1.0) / 12)));
    const i64 sx = std::llround(length * kCos[step]), sy = std::llround(length * kCos[6 - step]);
    return {ClampToInt(a.x + (dx < 0 ? -sx : sx)), ClampToInt(a.y + (dy < 0 ? -sy : sy))};
}

std::vector<RasterPoint> RectanglePixels(RasterPoint a, RasterPoint b, bool filled) {
    const Box box = BoxOf(a, b);
    return RowPixels(box, filled, [&](i64 y) { return RectangleRow(box, y); });
}

std::vector<RasterPoint> EllipsePixels(RasterPoint a, RasterPoint b, bool filled) {
    const Box box = BoxOf(a, b);
    const Ellipse e(box);
    return RowPixels(box, filled, [&](i64 y) { return e.row(y); });
}

RasterRect DrawShape(const PixelSpan& f, const ShapeSpec& s) {
    if (!Usable(f) || s.penRadius < 0) return {};
    const i64 r = s.penRadius;
    const Box box = BoxOf(s.a, s.b);
    const RasterRect reach = ClipBox({box.x0 - r, box.y0 - r, box.x1 + r, box.y1 + r}, f.w, f.h);
    if (reach.empty()) return {};
    switch (s.kind) {
        case ShapeKind::Line:
            DrawLine(f, s.a, s.b, r, s.colour);
            break;
        case ShapeKind::Rectangle:
            DrawRows(f, box, s.filled, r, s.colour, [&](i64 y) { return RectangleRow(box, y); });
            break;
        case ShapeKind::Ellipse: {
            const Ellipse e(box);
            DrawRows(f, box, s.filled, r, s.colour, [&](i64 y) { return e.row(y); });
            break;
        }
    }
    return reach;
}

RasterRect FillIndex(const PixelSpan& f, RasterPoint at, std::uint8_t colour, FillMode mode) {
    if (!Usable(f) || at.x < 0 || at.y < 0 || at.x >= f.w || at.y >= f.h) return {};
    const std::uint8_t old = RowOf(f, at.y)[at.x];
    if (old == colour) return {};
    Box changed{at.x, at.y, at.x, at.y};
    auto took = [&](int left, int right, int y) {
        changed = {std::min<i64>(changed.x0, left), std::min<i64>(changed.y0, y), std::max<i64>(changed.x1, right),
                   std::max<i64>(changed.y1, y)};
    };
    if (mode == FillMode::Everywhere) {
        for (int y = 0; y < f.h; ++y) {
            std::uint8_t* row = RowOf(f, y);
            for (int x = 0; x < f.w; ++x)
                if (row[x] == old) {
                    row[x] = colour;
                    took(x, x, y);
                }
        }
        return ClipBox(changed, f.w, f.h);
    }
    // Scan-line fill: each seed grows into the whole run of `old` around it, then leaves one seed
    // for every run of `old` touching that run in the rows above and below. The seeds wait on a
    // stack on the heap, so a winding area needs no deep recursion.
    const int corners = mode == FillMode::Touching8 ? 1 : 0;
    std::vector<RasterPoint> seeds{at};
    while (!seeds.empty()) {
        const RasterPoint s = seeds.back();
        seeds.pop_back();
        std::uint8_t* row = RowOf(f, s.y);
        if (row[s.x] != old) continue;  // filled since it was left
        int left = s.x, right = s.x;
        while (left > 0 && row[left - 1] == old) --left;
        while (right < f.w - 1 && row[right + 1] == old) ++right;
        std::memset(row + left, colour, static_cast<std::size_t>(right - left + 1));
        took(left, right, s.y);
        const int from = std::max(0, left - corners), to = std::min(f.w - 1, right + corners);
        for (const int y : {s.y - 1, s.y + 1}) {
            if (y < 0 || y >= f.h) continue;
            const std::uint8_t* next = RowOf(f, y);
            for (int x = from; x <= to; ++x)
                if (next[x] == old && (x == from || next[x - 1] != old)) seeds.push_back({x, y});
        }
    }
    return ClipBox(changed, f.w, f.h);
}

IndexClip CopyClip(const PixelSpan& f, RasterRect r) {
    if (!Usable(f)) return {};
    const RasterRect c = ClipRect(r, f.w, f.h);
    if (c.empty()) return {};
    IndexClip clip{c.w, c.h, Bytes(static_cast<std::size_t>(c.w) * static_cast<std::size_t>(c.h))};
    for (int y = 0; y < c.h; ++y)
        std::memcpy(clip.pixels.data() + static_cast<std::size_t>(y) * c.w, RowOf(f, c.y + y) + c.x,
                    static_cast<std::size_t>(c.w));
    return clip;
}

RasterRect PasteClip(const PixelSpan& f, const IndexClip& clip, RasterPoint at) {
    if (!Usable(f) || clip.empty() ||
        clip.pixels.size() < static_cast<std::size_t>(clip.w) * static_cast<std::size_t>(clip.h))
        return {};
    const RasterRect d = ClipBox({at.x, at.y, i64{at.x} + clip.w - 1, i64{at.y} + clip.h - 1}, f.w, f.h);
    if (d.empty()) return {};
    const i64 sx = i64{d.x} - at.x, sy = i64{d.y} - at.y;  // where in the clip the written part starts
    for (int y = 0; y < d.h; ++y)
        std::memcpy(RowOf(f, d.y + y) + d.x,
                    clip.pixels.data() + static_cast<std::size_t>(sy + y) * static_cast<std::size_t>(clip.w) +
                        static_cast<std::size_t>(sx),
                    static_cast<std::size_t>(d.w));
    return d;
}

RasterRect FillRect(const PixelSpan& f, RasterRect r, std::uint8_t index) {
    if (!Usable(f)) return {};
    const RasterRect c = ClipRect(r, f.w, f.h);
    if (c.empty()) return {};
    PaintBox(f, {c.x, c.y, i64{c.x} + c.w - 1, i64{c.y} + c.h - 1}, index);
    return c;
}

void MirrorClip(IndexClip& clip, bool leftToRight) {
    if (leftToRight)
        MirrorLeftRight(clip.pixels, clip.w, clip.h);
    else
        MirrorUpsideDown(clip.pixels, clip.w, clip.h);
}

}  // namespace pw
