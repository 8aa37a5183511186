/*
 * Checks the raster helpers against slow, independent references: rectangle clipping and union,
 * line, rectangle and ellipse pixel lists, 15-degree snapping, pen drawing, index fills and clip
 * copy, fill, paste and mirror. Frame holds a padded byte buffer whose row ends are guard bytes,
 * so comparing whole buffers also catches writes outside the pixels. ChangedRect finds the box of
 * pixels that really differ, and the tests check it against the rectangle each drawing or fill
 * call returns. The references work in 64- and 128-bit integers, so cases at the ends of the int
 * range can be traced exactly.
 */
#include "imaging/raster_tools.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <functional>
#include <ostream>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "imaging/pixel_edit.h"

namespace pw {

// Readable failures.
void PrintTo(const RasterRect& r, std::ostream* os) { *os << "{" << r.x << "," << r.y << " " << r.w << "x" << r.h << "}"; }
// These overloads sit in pw itself, not in the unnamed namespace, because gtest finds PrintTo by
// argument-dependent lookup, which looks in the type's namespace and ignores using-directives.
void PrintTo(const RasterPoint& p, std::ostream* os) { *os << "(" << p.x << "," << p.y << ")"; }

namespace {

using i64 = std::int64_t;
using i128 = __int128;
using PointSet = std::set<std::pair<int, int>>;  // (x, y)

// Compares which pixels a list holds, ignoring order and repeats; the tests that care about
// repeats also compare list sizes.
PointSet SetOf(const std::vector<RasterPoint>& points) {
    PointSet s;
    for (const RasterPoint& p : points) s.insert({p.x, p.y});
    return s;
}

// Used for text streamed into failure messages, where PrintTo does not apply.
std::string Show(RasterRect r) {
    return "{" + std::to_string(r.x) + "," + std::to_string(r.y) + "," + std::to_string(r.w) + "," +
           std::to_string(r.h) + "}";
}

// A frame whose rows are `pad` bytes longer than its width; those bytes hold kGuard, and every
// comparison of whole frames compares them too, so a write past a row's end shows.
struct Frame {
    // Every padding byte starts as this value, and pixel writes never touch it, so a write past
    // column w-1 changes it.
    static constexpr std::uint8_t kGuard = 0xEE;
    int w, h;
    std::size_t stride;
    Bytes bytes;
    // stride is width + pad; the whole buffer is filled with guards first, then only the w x h
    // pixels are zeroed. For example, 4 x 2 with pad 3 gives 14 bytes, 6 of them guards.
    Frame(int width, int height, int pad = 3) : w(width), h(height), stride(static_cast<std::size_t>(width + pad)) {
        bytes.assign(stride * static_cast<std::size_t>(h), kGuard);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) at(x, y) = 0;
    }
    // Pixels of indices 0 .. colours-1 at random.
    static Frame Noisy(int w, int h, unsigned seed, int colours) {
        // colours must be at least 1. A fixed seed gives the same frame on every run, so failures
        // repeat.
        Frame f(w, h);
        std::mt19937 rng(seed);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) f.at(x, y) = static_cast<std::uint8_t>(rng() % static_cast<unsigned>(colours));
        return f;
    }
    // The span views the same bytes with the padded stride, so anything the library writes lands
    // in bytes, guards included.
    PixelSpan span() { return {bytes.data(), stride, w, h}; }
    // No bounds check; callers keep 0 <= x < w and 0 <= y < h.
    std::uint8_t& at(int x, int y) { return bytes[static_cast<std::size_t>(y) * stride + static_cast<std::size_t>(x)]; }
    bool inside(i64 x, i64 y) const { return x >= 0 && y >= 0 && x < w && y < h; }
};

// The rectangle of pixels that differ between two frames of one size (empty when none).
RasterRect ChangedRect(Frame& before, Frame& after) {
    // A default RasterRect counts as empty, and UniteRects ignores empty rectangles.
    RasterRect r;
    for (int y = 0; y < before.h; ++y)
        for (int x = 0; x < before.w; ++x)
            if (before.at(x, y) != after.at(x, y)) r = UniteRects(r, {x, y, 1, 1});
    return r;
}

// ---- Rectangles of pixels -------------------------------------------------------------------------

TEST(RasterRects, CornersClippingAndUnions) {
    // Both corners are included: x 1..5 gives w 5 and y 2..7 gives h 6, whichever corner comes
    // first.
    EXPECT_EQ(RectFromCorners({5, 2}, {1, 7}), (RasterRect{1, 2, 5, 6}));
    EXPECT_EQ(RectFromCorners({1, 7}, {5, 2}), (RasterRect{1, 2, 5, 6}));
    EXPECT_EQ(RectFromCorners({-3, -3}, {-3, -3}), (RasterRect{-3, -3, 1, 1}));
    // The exact span would be 2^32 pixels; the expected width and height stop at INT_MAX.
    EXPECT_EQ(RectFromCorners({INT_MAX, INT_MIN}, {INT_MIN, INT_MAX}), (RasterRect{INT_MIN, INT_MIN, INT_MAX, INT_MAX}));

    struct ClipCase {
        RasterRect r;
        int w, h;
        RasterRect want;
    };
    // Each case is a rectangle, the frame's w and h, and the clipped result. For example,
    // {-2,-1,4,3} covers x -2..1 and y -1..1, which a 5 x 4 frame cuts to {0,0,2,2}.
    // {INT_MIN+1,2,INT_MAX,1} ends at x -1, so nothing is left. Zero or negative sizes and a
    // zero-width frame give empty.
    const ClipCase clips[] = {
        {{1, 1, 2, 2}, 5, 4, {1, 1, 2, 2}},
        {{-2, -1, 4, 3}, 5, 4, {0, 0, 2, 2}},
        {{3, 2, 9, 9}, 5, 4, {3, 2, 2, 2}},
        {{-9, -9, 30, 30}, 5, 4, {0, 0, 5, 4}},
        {{5, 0, 2, 2}, 5, 4, {}},
        {{-2, 0, 2, 2}, 5, 4, {}},
        {{0, 4, 2, 2}, 5, 4, {}},
        {{1, 1, 0, 2}, 5, 4, {}},
        {{1, 1, 2, -2}, 5, 4, {}},
        {{1, 1, 2, 2}, 0, 4, {}},
        {{INT_MAX, INT_MAX, INT_MAX, INT_MAX}, 5, 4, {}},
        {{INT_MIN, INT_MIN, INT_MAX, INT_MAX}, 5, 4, {}},
        {{-5, -7, INT_MAX, INT_MAX}, 5, 4, {0, 0, 5, 4}},
        {{-5, INT_MIN, INT_MAX, INT_MAX}, 5, 4, {}},
        {{INT_MIN + 1, 2, INT_MAX, 1}, 5, 4, {}},
    };
    for (const ClipCase& c : clips) EXPECT_EQ(ClipRect(c.r, c.w, c.h), c.want) << Show(c.r);

    // A rectangle with w or h of zero or less is ignored in a union, and two such rectangles give
    // empty.
    EXPECT_EQ(UniteRects({2, 3, 1, 1}, {}), (RasterRect{2, 3, 1, 1}));
    EXPECT_EQ(UniteRects({7, 7, 0, 5}, {2, 3, 1, 1}), (RasterRect{2, 3, 1, 1}));
    EXPECT_TRUE(UniteRects({7, 7, 0, 5}, {1, 1, 3, -1}).empty());
    EXPECT_EQ(UniteRects({0, 0, 2, 2}, {5, -1, 1, 1}), (RasterRect{0, -1, 6, 3}));
    // x runs from INT_MIN to INT_MAX-1, which is 2^32-1 pixels; the width stops at INT_MAX.
    EXPECT_EQ(UniteRects({INT_MIN, 0, 1, 1}, {INT_MAX - 1, 0, 1, 1}), (RasterRect{INT_MIN, 0, INT_MAX, 1}));
}

// ---- Lines ----------------------------------------------------------------------------------------

// The line's pixel at major coordinate M: of the two whole numbers around the exact minor
// coordinate, the nearer, and the larger when both are as near.
i64 NearestMinor(i64 aM, i64 am, i64 bM, i64 bm, i64 M) {
    // Equal major coordinates at both ends can only be a single point, since the major axis has
    // the larger difference.
    if (aM == bM) return am;
    // Ordering the ends so d > 0 makes the result the same whichever end is a, which is what the
    // reversed-line checks rely on.
    if (bM < aM) {
        std::swap(aM, bM);
        std::swap(am, bm);
    }
    // num / d is am + (M-aM)(bm-am)/d. Each factor can approach 2^32, so the product can need
    // about 64 bits plus a sign, hence i128.
    const i128 d = bM - aM, num = i128{am} * d + i128{M - aM} * (bm - am);  // exact = num / d
    // C++ division truncates toward zero; the next line lowers it to the floor. For example, num
    // -3 and d 2 give -1 first and then -2.
    i128 lo = num / d;
    if (lo * d > num) --lo;
    // below and above are the distances to the two whole neighbours, times d. For a (0,0) to b
    // (2,1) at M 1: d 2, num 1, lo 0, below 1, above 1, so 1 wins, as the (1,1) expected further
    // down.
    const i128 below = num - lo * d, above = (lo + 1) * d - num;
    return static_cast<i64>(above <= below ? lo + 1 : lo);
}

RasterPoint ReferenceLinePixel(RasterPoint a, RasterPoint b, i64 major) {
    // A tie between |dx| and |dy| counts as x-major. The differences are taken in i64 so that
    // INT_MAX - INT_MIN cannot overflow.
    const bool xMajor = std::abs(i64{b.x} - a.x) >= std::abs(i64{b.y} - a.y);
    if (xMajor) return {static_cast<int>(major), static_cast<int>(NearestMinor(a.x, a.y, b.x, b.y, major))};
    return {static_cast<int>(NearestMinor(a.y, a.x, b.y, b.x, major)), static_cast<int>(major)};
}

TEST(LinePixels, NearestPixelOnEachStepInEveryOctantAndTheSameBackwards) {
    // One start at the origin and one off it at negative x, covering every offset up to 13 in each
    // direction.
    for (const RasterPoint a : {RasterPoint{0, 0}, RasterPoint{-7, 12}}) {
        for (int dy = -13; dy <= 13; ++dy) {
            for (int dx = -13; dx <= 13; ++dx) {
                const RasterPoint b{a.x + dx, a.y + dy};
                SCOPED_TRACE(testing::Message() << "to " << b.x << "," << b.y);
                const std::vector<RasterPoint> line = LinePixels(a, b);
                const bool xMajor = std::abs(dx) >= std::abs(dy);
                // One pixel per step along the major axis. For example, dx 5 and dy -3 give 6
                // pixels.
                ASSERT_EQ(line.size(), static_cast<std::size_t>(std::max(std::abs(dx), std::abs(dy)) + 1));
                EXPECT_EQ(line.front(), a);
                EXPECT_EQ(line.back(), b);
                for (std::size_t i = 0; i < line.size(); ++i) {
                    const int major = xMajor ? line[i].x : line[i].y;
                    EXPECT_EQ(line[i], ReferenceLinePixel(a, b, major)) << "step " << i;
                    if (i > 0) {  // one pixel along the longer axis per step, towards b
                        const int prev = xMajor ? line[i - 1].x : line[i - 1].y;
                        EXPECT_EQ(std::abs(major - prev), 1);
                    }
                }
                // Drawn backwards the order reverses, so the two lines are compared as sets.
                EXPECT_EQ(SetOf(LinePixels(b, a)), SetOf(line));
            }
        }
    }
}

TEST(LinePixels, AHalfRoundsTowardsTheLargerCoordinateFromEitherEnd) {
    using V = std::vector<RasterPoint>;
    // The middle pixel sits exactly half-way between rows 0 and 1 and takes the larger, 1. Drawn
    // from the other end the list is the same pixels reversed.
    EXPECT_EQ(LinePixels({0, 0}, {2, 1}), (V{{0, 0}, {1, 1}, {2, 1}}));
    EXPECT_EQ(LinePixels({2, 1}, {0, 0}), (V{{2, 1}, {1, 1}, {0, 0}}));
    // The exact y at x 1 is -0.5, which rounds up to 0.
    EXPECT_EQ(LinePixels({0, 0}, {2, -1}), (V{{0, 0}, {1, 0}, {2, -1}}));
    EXPECT_EQ(LinePixels({2, -1}, {0, 0}), (V{{2, -1}, {1, 0}, {0, 0}}));
    // y-major: the exact x at y 1 is -0.5, which rounds to 0.
    EXPECT_EQ(LinePixels({0, 0}, {-1, 2}), (V{{0, 0}, {0, 1}, {-1, 2}}));
    EXPECT_EQ(LinePixels({4, 4}, {4, 4}), (V{{4, 4}}));
}

// ---- Snapping ---------------------------------------------------------------------------------------

TEST(SnapTo15Degrees, NearestDirectionAtAboutTheSameDistance) {
    struct Case {
        RasterPoint a, b, want;
    };
    // Each case is start, drag end and expected end. (10,1) snaps flat to (10,0); (10,9) is near
    // 45 degrees and becomes (10,10); ends already nearest their snapped direction stay put, and a
    // zero-length drag returns its end.
    const Case exact[] = {
        {{0, 0}, {10, 1}, {10, 0}},     {{5, 5}, {4, -20}, {5, -20}},    {{0, 0}, {10, 9}, {10, 10}},
        {{0, 0}, {-9, 10}, {-10, 10}},  {{0, 0}, {10, 6}, {10, 6}},      {{3, 3}, {3, 3}, {3, 3}},
        {{1, 1}, {2, 1}, {2, 1}},        {{0, 0}, {-100, -58}, {-100, -58}},
    };
    for (const Case& c : exact) EXPECT_EQ(SnapTo15Degrees(c.a, c.b), c.want) << c.b.x << "," << c.b.y;

    // Radians per degree.
    const double deg = std::acos(-1.0) / 180;
    for (const RasterPoint a : {RasterPoint{0, 0}, RasterPoint{100, -7}}) {
        for (int dy = -25; dy <= 25; ++dy) {
            for (int dx = -25; dx <= 25; ++dx) {
                if (dx == 0 && dy == 0) continue;
                const RasterPoint s = SnapTo15Degrees(a, {a.x + dx, a.y + dy});
                const double sx = s.x - a.x, sy = s.y - a.y, len = std::hypot(dx, dy);
                SCOPED_TRACE(testing::Message() << dx << "," << dy << " -> " << sx << "," << sy);
                // The snapped length stays within 0.75 pixel of the drag's length.
                EXPECT_LE(std::abs(std::hypot(sx, sy) - len), 0.75);
                // wanted is the drag angle rounded to a multiple of 15 degrees. remainder wraps
                // the difference into plus or minus 180 degrees. A point within 0.75 pixel of the
                // exact snapped point can be off by at most asin(0.75 / len): about 4.3 degrees
                // for len 10. min keeps asin's argument in range.
                const double wanted = std::round(std::atan2(dy, dx) / (15 * deg)) * 15 * deg;
                double off = std::remainder(std::atan2(sy, sx) - wanted, 360 * deg);
                EXPECT_LE(std::abs(off), std::asin(std::min(1.0, 0.75 / len)) + 1e-12);
                // Mirror images snap to mirror images.
                EXPECT_EQ(SnapTo15Degrees(a, {a.x - dx, a.y + dy}), (RasterPoint{a.x - s.x + a.x, s.y}));
                EXPECT_EQ(SnapTo15Degrees(a, {a.x + dx, a.y - dy}), (RasterPoint{s.x, a.y - s.y + a.y}));
                EXPECT_EQ(SnapTo15Degrees(a, {a.x + dy, a.y + dx}), (RasterPoint{a.x + s.y - a.y, a.y + s.x - a.x}));
            }
        }
    }
    // Far ends stay inside the int range.
    const RasterPoint far = SnapTo15Degrees({INT_MIN, INT_MIN}, {INT_MAX, INT_MAX - 5});
    // Equal offsets from a mean exactly 45 degrees, and the end lands within 10 of INT_MAX instead
    // of past it.
    EXPECT_EQ(far.x, far.y);
    EXPECT_GT(far.x, INT_MAX - 10);
}

// ---- Rectangles and ellipses ------------------------------------------------------------------------

// The four ways of naming a box by two corners.
std::vector<std::pair<RasterPoint, RasterPoint>> CornerOrders(int x0, int y0, int x1, int y1) {
    // Both diagonals, each taken in both directions.
    return {{{x0, y0}, {x1, y1}}, {{x1, y1}, {x0, y0}}, {{x1, y0}, {x0, y1}}, {{x0, y1}, {x1, y0}}};
}

TEST(RectanglePixels, TheEdgeOrTheWholeBoxForEverySizeAndCornerOrder) {
    for (int bw = 1; bw <= 6; ++bw) {
        for (int bh = 1; bh <= 6; ++bh) {
            // The box starts at negative x so that coordinate signs are exercised.
            const int x0 = -3, y0 = 2, x1 = x0 + bw - 1, y1 = y0 + bh - 1;
            for (const bool filled : {false, true}) {
                PointSet want;
                for (int y = y0; y <= y1; ++y)
                    for (int x = x0; x <= x1; ++x)
                        if (filled || x == x0 || x == x1 || y == y0 || y == y1) want.insert({x, y});
                for (auto [a, b] : CornerOrders(x0, y0, x1, y1)) {
                    const std::vector<RasterPoint> got = RectanglePixels(a, b, filled);
                    // A pixel listed twice would make the list longer than the set.
                    EXPECT_EQ(got.size(), want.size()) << bw << "x" << bh << " filled " << filled;  // none twice
                    EXPECT_EQ(SetOf(got), want) << bw << "x" << bh << " filled " << filled;
                }
            }
        }
    }
}

// On or inside the ellipse centred in a box of (A+1) x (B+1) pixels, in coordinates doubled about
// its centre, through the middle pixels of the edges: (+-eu, +-B) and (+-A, +-ev), where eu and ev are
// 1 for an edge of an even number of pixels (two middle pixels) and 0 for an odd one. With
// p u^2 + q v^2 <= 1 through those points, p = (B^2 - ev^2) / D and q = (A^2 - eu^2) / D, D = A^2 B^2 -
// eu^2 ev^2.
bool OnOrInsideEllipse(i64 A, i64 B, i64 u, i64 v) {
    // A is the box width minus one, so an odd A means an even pixel count and eu 1. ev*ev equals
    // ev because it is 0 or 1, which is how D appears here. For a 4 x 4 box, A = B = 3 and eu = ev
    // = 1, so the test becomes 8u^2 + 8v^2 <= 80, that is u^2 + v^2 <= 10: corner (3,3) gives 18
    // and is out, while (3,1) gives 10 and is in.
    const i128 a = A, b = B, eu = A & 1, ev = B & 1;
    return (b * b - ev) * u * u + (a * a - eu) * v * v <= a * a * b * b - eu * ev;
}

// The ellipse's pixels tested one by one over the whole box: filled, or those with a 4-neighbour
// outside.
PointSet ReferenceEllipse(int x0, int y0, int x1, int y1, bool filled) {
    const i64 A = x1 - x0, B = y1 - y0;
    // Points outside the box count as outside, so the outline check treats box-edge pixels as
    // having an outside neighbour.
    auto in = [&](i64 x, i64 y) {
        return x >= x0 && x <= x1 && y >= y0 && y <= y1 && OnOrInsideEllipse(A, B, 2 * x - x0 - x1, 2 * y - y0 - y1);
    };
    PointSet s;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            if (in(x, y) && (filled || !in(x - 1, y) || !in(x + 1, y) || !in(x, y - 1) || !in(x, y + 1))) s.insert({x, y});
    return s;
}

TEST(EllipsePixels, SameAsTestingEveryPixelOfTheBoxForEverySizeUpTo40) {
    for (int bw = 1; bw <= 40; ++bw) {
        for (int bh = 1; bh <= 40; ++bh) {
            // Moving x0 with the width gives each size different coordinates.
            const int x0 = 7 - bw, y0 = -2, x1 = x0 + bw - 1, y1 = y0 + bh - 1;
            const auto orders = CornerOrders(x0, y0, x1, y1);
            for (const bool filled : {false, true}) {
                SCOPED_TRACE(testing::Message() << bw << "x" << bh << (filled ? " filled" : " outline"));
                // One corner order per size, cycling as bw + bh changes, so all four orders are
                // used across the sizes.
                const auto [a, b] = orders[static_cast<std::size_t>(bw + bh) % orders.size()];
                const std::vector<RasterPoint> got = EllipsePixels(a, b, filled);
                const PointSet set = SetOf(got);
                ASSERT_EQ(got.size(), set.size()) << "a pixel twice";
                ASSERT_EQ(set, ReferenceEllipse(x0, y0, x1, y1, filled));
                // It touches all four edges of its box and is symmetric about both middle lines.
                PointSet mirrored;
                int minX = INT_MAX, maxX = INT_MIN, minY = INT_MAX, maxY = INT_MIN;
                for (auto [x, y] : set) {
                    // Reflecting about the vertical and the horizontal middle lines; the set
                    // equals its reflections only if it is closed under both.
                    mirrored.insert({x0 + x1 - x, y});
                    mirrored.insert({x, y0 + y1 - y});
                    minX = std::min(minX, x), maxX = std::max(maxX, x), minY = std::min(minY, y), maxY = std::max(maxY, y);
                }
                EXPECT_EQ(mirrored, set);
                EXPECT_EQ((std::vector<int>{minX, maxX, minY, maxY}), (std::vector<int>{x0, x1, y0, y1}));
                // An odd-sized box gets the ellipse of radii (x1-x0)/2 and (y1-y0)/2 itself.
                if (filled && bw % 2 == 1 && bh % 2 == 1) {
                    // With both sizes odd, eu = ev = 0, so this is the plain ellipse test u^2/A^2
                    // + v^2/B^2 <= 1 in doubled coordinates, written without division.
                    const i128 A = x1 - x0, B = y1 - y0;
                    for (int y = y0; y <= y1; ++y)
                        for (int x = x0; x <= x1; ++x) {
                            const i128 u = 2 * x - x0 - x1, v = 2 * y - y0 - y1;
                            EXPECT_EQ(set.count({x, y}) == 1, u * u * B * B + v * v * A * A <= A * A * B * B);
                        }
                }
            }
        }
    }
}

// Row y and column x of the picture map to pixel (x, y); '#' marks a pixel.
PointSet FromPicture(const std::vector<std::string>& rows) {
    PointSet s;
    for (std::size_t y = 0; y < rows.size(); ++y)
        for (std::size_t x = 0; x < rows[y].size(); ++x)
            if (rows[y][x] == '#') s.insert({static_cast<int>(x), static_cast<int>(y)});
    return s;
}

TEST(EllipsePixels, SmallBoxesOfEvenAndOddSizes) {
    EXPECT_EQ(SetOf(EllipsePixels({0, 0}, {4, 4}, true)), FromPicture({"..#..", ".###.", "#####", ".###.", "..#.."}));
    EXPECT_EQ(SetOf(EllipsePixels({0, 0}, {3, 3}, true)), FromPicture({".##.", "####", "####", ".##."}));
    // Corners given in reverse: the same 4 x 4 shape as above, outline only.
    EXPECT_EQ(SetOf(EllipsePixels({3, 3}, {0, 0}, false)), FromPicture({".##.", "#..#", "#..#", ".##."}));
    EXPECT_EQ(SetOf(EllipsePixels({0, 0}, {1, 1}, false)), FromPicture({"##", "##"}));
    // A 6 x 3 box: each even-length edge has two middle pixels, so the top and bottom rows carry
    // two.
    EXPECT_EQ(SetOf(EllipsePixels({0, 0}, {5, 2}, false)), FromPicture({"..##..", "##..##", "..##.."}));
}

// ---- Drawing with the pen -----------------------------------------------------------------------------

std::vector<RasterPoint> ShapePixels(const ShapeSpec& s) {
    // The pixel list DrawShape is expected to stamp for each kind.
    switch (s.kind) {
        case ShapeKind::Line: return LinePixels(s.a, s.b);
        case ShapeKind::Rectangle: return RectanglePixels(s.a, s.b, s.filled);
        case ShapeKind::Ellipse: return EllipsePixels(s.a, s.b, s.filled);
    }
    // Reached only for a kind outside the three cases.
    return {};
}

// The shape's box grown by the pen radius on every side, then clipped. For corners (2,3) and
// (11,1) with r 3, {2,1,10,3} grows to {-1,-2,16,9} and a 13 x 9 frame clips it to {0,0,13,7}.
RasterRect GrownBox(const ShapeSpec& s, int w, int h) {
    const RasterRect box = RectFromCorners(s.a, s.b);
    const int r = s.penRadius;
    return ClipRect({box.x - r, box.y - r, box.w + 2 * r, box.h + 2 * r}, w, h);
}

TEST(DrawShape, SameAsStampingThePenOnEveryPixelOfTheShape) {
    // Corners inside, on the edges, beyond every edge and corner of a 13 x 9 frame.
    const RasterPoint corners[] = {{-3, -2}, {0, 0}, {6, 4}, {12, 8}, {15, 11}, {-1, 9}, {13, -1}, {4, 20}, {2, 3}, {11, 1}};
    const Frame background = Frame::Noisy(13, 9, 5, 4);
    for (const ShapeKind kind : {ShapeKind::Line, ShapeKind::Rectangle, ShapeKind::Ellipse}) {
        for (const bool filled : {false, true}) {
            // Lines have no filled form.
            if (kind == ShapeKind::Line && filled) continue;
            for (const int radius : {0, 1, 3}) {
                for (const RasterPoint a : corners) {
                    for (const RasterPoint b : corners) {
                        // Colour 9 never occurs in the 4-colour background, so every stamped pixel
                        // shows up in ChangedRect.
                        const ShapeSpec s{kind, a, b, filled, radius, 9};
                        SCOPED_TRACE(testing::Message() << "kind " << static_cast<int>(kind) << " filled " << filled << " r "
                                                        << radius << " from " << a.x << "," << a.y << " to " << b.x << "," << b.y);
                        Frame want = background, got = background;
                        // The reference stamps the pen once per shape pixel; DrawShape must give
                        // byte-for-byte the same frame.
                        for (const RasterPoint p : ShapePixels(s))
                            PaintBlot(want.bytes.data(), want.stride, want.w, want.h, p.x, p.y, radius, s.colour);
                        const RasterRect changed = DrawShape(got.span(), s);
                        // Whole buffers are compared, guards included.
                        ASSERT_EQ(got.bytes, want.bytes);
                        // The returned rectangle is the grown, clipped box, and uniting it with
                        // the really changed box must leave it unchanged, so no change falls
                        // outside it.
                        EXPECT_EQ(changed, GrownBox(s, got.w, got.h));
                        Frame before = background;
                        const RasterRect really = ChangedRect(before, got);
                        EXPECT_EQ(UniteRects(changed, really), changed) << "changed outside " << Show(changed);
                    }
                }
            }
        }
    }
}

// For shapes too big to list, the pixels that can reach the frame, tested one by one.
Frame StampWhatReaches(const Frame& background, const ShapeSpec& s, const std::function<bool(i64, i64)>& onShape) {
    // Only the frame widened by r on each side is scanned, one onShape call per pixel, so the cost
    // follows the frame size, not the shape's.
    Frame f = background;
    const int r = s.penRadius;
    for (i64 y = -r; y < f.h + r; ++y)
        for (i64 x = -r; x < f.w + r; ++x)
            if (onShape(x, y))
                PaintBlot(f.bytes.data(), f.stride, f.w, f.h, static_cast<int>(x), static_cast<int>(y), r, s.colour);
    return f;
}

TEST(DrawShape, FarOffCornersDrawJustWhatReachesTheFrame) {
    // Colour 9 is not among the background's 3 indices.
    const Frame background = Frame::Noisy(20, 12, 9, 3);
    for (const int r : {0, 2}) {
        // Lines from far outside; this one passes x = 0 exactly half-way between two rows.
        const std::pair<RasterPoint, RasterPoint> lines[] = {
            {{-2000000000, -1999999990}, {2000000000, 2000000003}},
            {{INT_MIN, 4}, {INT_MAX, 4}},
            {{5, INT_MIN}, {8, INT_MAX}},
            {{INT_MAX, INT_MIN}, {INT_MIN, INT_MAX}},
        };
        // Each line is drawn from both ends and checked against one reference, which gives the
        // same pixels for either order.
        for (auto [a, b] : lines) {
            for (const bool reversed : {false, true}) {
                const ShapeSpec s{ShapeKind::Line, reversed ? b : a, reversed ? a : b, false, r, 9};
                // i64 because INT_MAX - INT_MIN overflows int.
                const bool xMajor = std::abs(i64{b.x} - a.x) >= std::abs(i64{b.y} - a.y);
                const Frame want = StampWhatReaches(background, s, [&](i64 x, i64 y) {
                    // A pixel is on the line when the reference pixel at its own major coordinate
                    // is that pixel.
                    return ReferenceLinePixel(a, b, xMajor ? x : y) == RasterPoint{static_cast<int>(x), static_cast<int>(y)};
                });
                Frame got = background;
                DrawShape(got.span(), s);
                EXPECT_EQ(got.bytes, want.bytes) << "line from " << a.x << "," << a.y << " r " << r;
            }
        }
        // A rectangle and an ellipse whose boxes reach far beyond the frame.
        const RasterPoint boxA{-1500000000, -2000000000}, boxB{1500000000, 6};
        // A is 3,000,000,000, beyond int.
        const i64 A = i64{boxB.x} - boxA.x, B = i64{boxB.y} - boxA.y;
        auto inEllipse = [&](i64 x, i64 y) {
            return x >= boxA.x && x <= boxB.x && y >= boxA.y && y <= boxB.y &&
                   OnOrInsideEllipse(A, B, 2 * x - boxA.x - boxB.x, 2 * y - boxA.y - boxB.y);
        };
        auto inBox = [&](i64 x, i64 y) { return x >= boxA.x && x <= boxB.x && y >= boxA.y && y <= boxB.y; };
        for (const bool filled : {false, true}) {
            for (const ShapeKind kind : {ShapeKind::Rectangle, ShapeKind::Ellipse}) {
                // Both lambdas are wrapped in std::function so the conditional has a single type;
                // binding the const reference keeps the temporary alive for the loop body.
                const auto& in = kind == ShapeKind::Ellipse ? std::function<bool(i64, i64)>(inEllipse)
                                                            : std::function<bool(i64, i64)>(inBox);
                // Corners given bottom-right first, to cover reversed order.
                const ShapeSpec s{kind, boxB, boxA, filled, r, 9};
                const Frame want = StampWhatReaches(background, s, [&](i64 x, i64 y) {
                    // Outline pixels are those inside with a 4-neighbour outside, as in
                    // ReferenceEllipse; for the rectangle that is its edge.
                    return in(x, y) && (filled || !in(x - 1, y) || !in(x + 1, y) || !in(x, y - 1) || !in(x, y + 1));
                });
                Frame got = background;
                // The box ends at row 6 and the pen adds r rows below, so the change covers 7 + r
                // rows, at most 12: 7 for r 0, 9 for r 2.
                EXPECT_EQ(DrawShape(got.span(), s), (RasterRect{0, 0, 20, std::min(12, 7 + r)}));
                EXPECT_EQ(got.bytes, want.bytes) << "kind " << static_cast<int>(kind) << " filled " << filled << " r " << r;
            }
        }
    }
}

TEST(DrawShape, NothingForANegativePenOrNoFrame) {
    Frame f = Frame::Noisy(6, 5, 2, 3);
    const Bytes before = f.bytes;
    // A negative pen radius draws nothing.
    EXPECT_TRUE(DrawShape(f.span(), {ShapeKind::Ellipse, {0, 0}, {5, 4}, true, -1, 9}).empty());
    // The line lies wholly at x -9..-2, left of the frame.
    EXPECT_TRUE(DrawShape(f.span(), {ShapeKind::Line, {-9, 0}, {-2, 4}, false, 1, 9}).empty());
    // A span of width zero, then one with no data: neither is written.
    EXPECT_TRUE(DrawShape({f.bytes.data(), f.stride, 0, 5}, {ShapeKind::Line, {0, 0}, {5, 4}, false, 1, 9}).empty());
    EXPECT_TRUE(DrawShape({nullptr, 6, 6, 5}, {ShapeKind::Line, {0, 0}, {5, 4}, false, 1, 9}).empty());
    EXPECT_EQ(f.bytes, before);
}

// ---- Fills ------------------------------------------------------------------------------------------------

// Marks the start, then marks every pixel of its index next to a marked one until nothing changes.
Frame ReferenceFill(Frame f, RasterPoint at, std::uint8_t colour, FillMode mode) {
    // The start must be inside the frame; old is the index being replaced.
    const std::uint8_t old = f.at(at.x, at.y);
    std::vector<char> mark(static_cast<std::size_t>(f.w * f.h), 0);
    // Outside the frame nothing is marked, so neighbours past the edges never spread the fill.
    auto marked = [&](int x, int y) { return f.inside(x, y) && mark[static_cast<std::size_t>(y * f.w + x)]; };
    mark[static_cast<std::size_t>(at.y * f.w + at.x)] = 1;
    // Full passes repeat until one marks nothing new; each pass can spread the mark across many
    // pixels.
    for (bool grew = true; grew;) {
        grew = false;
        for (int y = 0; y < f.h; ++y)
            for (int x = 0; x < f.w; ++x) {
                if (marked(x, y) || f.at(x, y) != old) continue;
                // Everywhere marks every pixel of the old index, joined or not; Touching8 also
                // lets diagonal neighbours spread it.
                bool next = mode == FillMode::Everywhere || marked(x - 1, y) || marked(x + 1, y) || marked(x, y - 1) ||
                            marked(x, y + 1);
                if (mode == FillMode::Touching8)
                    next = next || marked(x - 1, y - 1) || marked(x + 1, y - 1) || marked(x - 1, y + 1) || marked(x + 1, y + 1);
                if (next) mark[static_cast<std::size_t>(y * f.w + x)] = 1, grew = true;
            }
    }
    for (int y = 0; y < f.h; ++y)
        for (int x = 0; x < f.w; ++x)
            if (marked(x, y)) f.at(x, y) = colour;
    return f;
}

TEST(FillIndex, SameAsSpreadingStepByStepOnRandomFrames) {
    std::mt19937 rng(11);
    for (unsigned seed = 0; seed < 60; ++seed) {
        // Sizes from 1 x 1 to 12 x 9.
        const int w = 1 + static_cast<int>(rng() % 12), h = 1 + static_cast<int>(rng() % 9);
        // Two or three colours, alternating with the seed's parity.
        const Frame background = Frame::Noisy(w, h, seed, 2 + static_cast<int>(seed % 2));
        for (const FillMode mode : {FillMode::Touching4, FillMode::Touching8, FillMode::Everywhere}) {
            for (int y = 0; y < h; ++y) {
                for (int x = 0; x < w; ++x) {
                    Frame before = background, got = background;
                    // 7 never occurs in the background; the other choice can equal the start
                    // pixel's index, and then the expected frame is unchanged.
                    const std::uint8_t colour = static_cast<std::uint8_t>(x % 3 == 0 ? 7 : (background.bytes[0] + 1) % 3);
                    const RasterRect changed = FillIndex(got.span(), {x, y}, colour, mode);
                    Frame want = colour == before.at(x, y) ? before : ReferenceFill(before, {x, y}, colour, mode);
                    ASSERT_EQ(got.bytes, want.bytes) << "seed " << seed << " mode " << static_cast<int>(mode) << " at " << x << "," << y;
                    // The returned rectangle is exactly the box of changed pixels, empty when
                    // nothing changed.
                    EXPECT_EQ(changed, ChangedRect(before, got));
                }
            }
        }
    }
}

TEST(FillIndex, StartOutsideTheFrameChangesNothing) {
    Frame f = Frame::Noisy(5, 4, 3, 2);
    const Bytes before = f.bytes;
    // INT_MIN, INT_MAX is far outside in both directions.
    for (const RasterPoint at : {RasterPoint{-1, 0}, RasterPoint{0, -1}, RasterPoint{5, 0}, RasterPoint{0, 4},
                                 RasterPoint{INT_MIN, INT_MAX}})
        for (const FillMode mode : {FillMode::Touching4, FillMode::Touching8, FillMode::Everywhere})
            EXPECT_TRUE(FillIndex(f.span(), at, 9, mode).empty());
    EXPECT_EQ(f.bytes, before);
}

TEST(FillIndex, AWindingCorridorOfHalfAMillionPixels) {
    // Rows of the corridor joined alternately at the right and the left end by a gap in the walls.
    const int w = 1000, h = 1000;
    Frame f(w, h);
    int corridor = 0;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // Odd rows are walls with one gap: at x 999 for rows 1, 5, 9 and so on, and at x 0 for
            // rows 3, 7 and so on. That joins the even rows into one snake of 500 x 1000 + 500 =
            // 500,500 pixels.
            const bool wall = y % 2 == 1 && x != ((y / 2) % 2 == 0 ? w - 1 : 0);
            f.at(x, y) = wall ? 1 : 0;
            corridor += wall ? 0 : 1;
        }
    }
    // Row 999's gap at x 0 is part of the corridor, so the change reaches every row and column.
    EXPECT_EQ(FillIndex(f.span(), {0, 0}, 2, FillMode::Touching4), (RasterRect{0, 0, w, h}));
    int filled = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) filled += f.at(x, y) == 2;
    EXPECT_EQ(filled, corridor);
}

// ---- Selections -------------------------------------------------------------------------------------------

const RasterRect kSelections[] = {
    {1, 1, 3, 2},          {-2, 1, 4, 2},       {5, 2, 9, 9},          {-3, -3, 20, 20},  {0, 0, 7, 5},
    {7, 0, 2, 2},          {-2, 0, 2, 5},       {0, -4, 7, 4},         {2, 5, 1, 1},      {3, 3, 0, 2},
    {3, 3, 2, -1},         {INT_MAX - 1, 0, INT_MAX, 3},               {INT_MIN, INT_MIN, INT_MAX, INT_MAX},
    {-5, 1, INT_MAX, 2},   {INT_MIN, -1, INT_MAX, INT_MAX},
};

// The end is taken in i64 so that x + w cannot overflow int.
bool InRect(RasterRect r, i64 x, i64 y) {
    return !r.empty() && x >= r.x && y >= r.y && x < i64{r.x} + r.w && y < i64{r.y} + r.h;
}

TEST(Selection, CopyAndFillTakeJustThePartInsideTheFrame) {
    // 200 colours leave 250 unused, so the fill shows wherever it lands.
    const Frame background = Frame::Noisy(7, 5, 4, 200);
    for (const RasterRect r : kSelections) {
        SCOPED_TRACE(Show(r));
        Frame f = background, want = background;
        RasterRect inside;
        Bytes copied;
        // The reference takes, in row-major order, every frame pixel inside the selection: these
        // are the bytes to copy and the pixels to fill.
        for (int y = 0; y < f.h; ++y)
            for (int x = 0; x < f.w; ++x)
                if (InRect(r, x, y)) {
                    inside = UniteRects(inside, {x, y, 1, 1});
                    copied.push_back(f.at(x, y));
                    want.at(x, y) = 250;
                }
        // The clip's size is that of the part inside the frame, and FillRect returns the same
        // rectangle.
        const IndexClip clip = CopyClip(f.span(), r);
        EXPECT_EQ(clip.w, inside.w);
        EXPECT_EQ(clip.h, inside.h);
        EXPECT_EQ(clip.pixels, copied);
        EXPECT_EQ(FillRect(f.span(), r, 250), inside);
        EXPECT_EQ(f.bytes, want.bytes);
    }
}

TEST(Selection, PasteWritesThePartOfTheClipInsideTheFrame) {
    // A 4 x 3 clip holding 100..111 in row-major order.
    IndexClip clip{4, 3, {}};
    for (int i = 0; i < 12; ++i) clip.pixels.push_back(static_cast<std::uint8_t>(100 + i));
    const Frame background = Frame::Noisy(7, 5, 8, 50);
    // Places inside, partly outside on every side, wholly outside, and at the ends of the int
    // range.
    const RasterPoint places[] = {{1, 1}, {3, 2}, {-2, -1}, {5, -2}, {-3, 4}, {6, 4}, {-4, 0}, {7, 0}, {0, 5}, {0, -3},
                                  {INT_MAX - 1, 0}, {INT_MIN, INT_MIN}, {-1, INT_MAX}};
    for (const RasterPoint at : places) {
        SCOPED_TRACE(testing::Message() << at.x << "," << at.y);
        Frame f = background, want = background;
        RasterRect written;
        for (int y = 0; y < f.h; ++y)
            for (int x = 0; x < f.w; ++x) {
                // i64, since x - INT_MIN overflows int.
                const i64 cx = x - i64{at.x}, cy = y - i64{at.y};
                if (cx >= 0 && cy >= 0 && cx < clip.w && cy < clip.h) {
                    // The clip is read row-major: index cy * w + cx.
                    want.at(x, y) = clip.pixels[static_cast<std::size_t>(cy * clip.w + cx)];
                    written = UniteRects(written, {x, y, 1, 1});
                }
            }
        EXPECT_EQ(PasteClip(f.span(), clip, at), written);
        EXPECT_EQ(f.bytes, want.bytes);
    }
    // A clip short of its pixels writes nothing.
    Frame f = background;
    // 4 x 3 needs 12 bytes; only 11 are given.
    IndexClip shortClip{4, 3, Bytes(11, 1)};
    EXPECT_TRUE(PasteClip(f.span(), shortClip, {0, 0}).empty());
    EXPECT_EQ(f.bytes, background.bytes);
}

TEST(Selection, MirrorClipBothWays) {
    IndexClip clip{3, 2, {1, 2, 3, 4, 5, 6}};
    // true reverses each row; false, next, reverses the order of the rows.
    MirrorClip(clip, true);
    EXPECT_EQ(clip.pixels, (Bytes{3, 2, 1, 6, 5, 4}));
    MirrorClip(clip, false);
    EXPECT_EQ(clip.pixels, (Bytes{6, 5, 4, 3, 2, 1}));
    // A clip with fewer bytes than w * h stays as it is.
    IndexClip shortClip{3, 2, {1, 2, 3, 4, 5}};
    MirrorClip(shortClip, true);
    EXPECT_EQ(shortClip.pixels, (Bytes{1, 2, 3, 4, 5}));
}

}  // namespace
}  // namespace pw
