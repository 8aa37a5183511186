/*
 * Builds the convex hull of palette colours in linear light by adding points one at a time, then
 * turns each face into a plane scaled so that one dot product with a colour's offset from the
 * centre tells how far out the colour lies. The constructor does all the work and sets solid_ only
 * when every face is usable; inside, holds and clamp then compare that reach against 1. A grid of
 * 16 boxes to a side, marked where a box lies wholly inside, lets holds and clamp skip the face
 * test for many colours in the unit cube.
 */
#include "imaging/palette_hull.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <utility>

namespace pw {

namespace {

struct V3 {
    double x = 0, y = 0, z = 0;
};
V3 operator-(const V3& a, const V3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
double Dot(const V3& a, const V3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
V3 Cross(const V3& a, const V3& b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
double Length(const V3& a) { return std::sqrt(Dot(a, a)); }

struct Face {
    int a, b, c;
    V3 n;      // outward
    double d;  // dot(n, p) - d > 0 beyond the face
};

// Points closer to a plane than this (in linear light) count as on it.
constexpr double kFlat = 1e-7;

typedef float Float4 __attribute__((vector_size(4 * sizeof(float))));

}  // namespace

PaletteHull::PaletteHull(const std::vector<Linear>& colours) {
    std::vector<V3> pts;
    for (const Linear& c : colours) {
        const V3 p{c.r, c.g, c.b};
        // Exact duplicates are dropped, so the hull code never sees two equal points; the search
        // is quadratic in the number of colours.
        if (std::none_of(pts.begin(), pts.end(), [&](const V3& q) { return q.x == p.x && q.y == p.y && q.z == p.z; }))
            pts.push_back(p);
    }
    // Fewer than four distinct points cannot span a volume, so solid_ stays false.
    if (pts.size() < 4) return;
    // A first tetrahedron of points as far apart as can be found; none when they lie in a plane.
    auto farthest = [&](auto measure) {
        std::size_t best = 0;
        double bestD = -1;
        for (std::size_t i = 0; i < pts.size(); ++i)
            if (const double d = measure(pts[i]); d > bestD) bestD = d, best = i;
        return std::pair{best, bestD};
    };
    const std::size_t i0 = 0;
    // i1 is farthest from point 0, i2 farthest from the line through both, i3 farthest from their
    // plane; a distance below kFlat at any step means the points are collinear or coplanar and no
    // hull is made.
    const auto [i1, d1] = farthest([&](const V3& p) { return Length(p - pts[i0]); });
    if (d1 < kFlat) return;
    const V3 axis = pts[i1] - pts[i0];
    const auto [i2, d2] = farthest([&](const V3& p) { return Length(Cross(p - pts[i0], axis)) / Length(axis); });
    if (d2 < kFlat) return;
    const V3 normal = Cross(axis, pts[i2] - pts[i0]);
    const auto [i3, d3] = farthest([&](const V3& p) { return std::fabs(Dot(p - pts[i0], normal)) / Length(normal); });
    if (d3 < kFlat) return;
    // The tetrahedron's centroid lies strictly inside it and so inside every later hull, which
    // lets addFace orient each face outward.
    const V3 inner{(pts[i0].x + pts[i1].x + pts[i2].x + pts[i3].x) / 4, (pts[i0].y + pts[i1].y + pts[i2].y + pts[i3].y) / 4,
                   (pts[i0].z + pts[i1].z + pts[i2].z + pts[i3].z) / 4};

    std::vector<Face> faces;
    auto addFace = [&](int a, int b, int c) {
        V3 n = Cross(pts[b] - pts[a], pts[c] - pts[a]);
        // A normal pointing towards the inner point has its winding reversed, so n is outward and
        // dot(n, p) - d > 0 means beyond the face.
        if (Dot(n, inner - pts[a]) > 0) {
            std::swap(b, c);
            n = {-n.x, -n.y, -n.z};
        }
        faces.push_back({a, b, c, n, Dot(n, pts[a])});
    };
    const int t[4] = {static_cast<int>(i0), static_cast<int>(i1), static_cast<int>(i2), static_cast<int>(i3)};
    addFace(t[0], t[1], t[2]);
    addFace(t[0], t[1], t[3]);
    addFace(t[0], t[2], t[3]);
    addFace(t[1], t[2], t[3]);
    // Each further point beyond some faces replaces them by faces from their rim to it.
    for (std::size_t i = 0; i < pts.size(); ++i) {
        if (std::find(std::begin(t), std::end(t), static_cast<int>(i)) != std::end(t)) continue;
        const V3& p = pts[i];
        std::set<std::pair<int, int>> edges;
        std::vector<Face> kept;
        for (const Face& f : faces) {
            // Dividing by the normal's length makes kFlat a true distance; a point within it of a
            // face does not count as beyond it.
            if ((Dot(f.n, p) - f.d) / Length(f.n) > kFlat) {
                edges.insert({f.a, f.b});
                edges.insert({f.b, f.c});
                edges.insert({f.c, f.a});
            } else {
                kept.push_back(f);
            }
        }
        // A point beyond no face is already inside the hull and changes nothing.
        if (edges.empty()) continue;
        faces.swap(kept);
        // An edge present in both directions is shared by two removed faces; one present in a
        // single direction lies on the rim of the removed region and gets a new face to point i.
        for (const auto& [a, b] : edges)
            if (!edges.count({b, a})) addFace(a, b, static_cast<int>(i));
    }

    // Every palette colour with the same weight: a point inside, away from every face.
    V3 centre;
    // The mean of all distinct points, not just the tetrahedron's, is the centre that clamp aims
    // from.
    for (const V3& p : pts) centre.x += p.x / pts.size(), centre.y += p.y / pts.size(), centre.z += p.z / pts.size();
    centre_ = {static_cast<float>(centre.x), static_cast<float>(centre.y), static_cast<float>(centre.z)};
    for (const Face& f : faces) {
        // room is the centre's distance to the plane times the normal's length; dividing by it
        // makes the face value 1 on the plane. Example: n = (0,0,2), d = 2, centre z = 0.5 gives
        // room 1, so z = 1 gives 2 * 0.5 = 1.
        const double room = f.d - Dot(f.n, centre);
        if (!(room > 0)) return;  // cannot be for a solid hull; then the hull is not used
        fx_.push_back(static_cast<float>(f.n.x / room));
        fy_.push_back(static_cast<float>(f.n.y / room));
        fz_.push_back(static_cast<float>(f.n.z / room));
    }
    while (fx_.size() % 4) fx_.push_back(0), fy_.push_back(0), fz_.push_back(0);
    solid_ = true;

    // The boxes of the cube whose corners all lie inside need no test.
    constexpr int kCorners = kGrid + 1;
    // inside() for each corner point r/16, g/16, b/16 of the grid, 17 to an axis.
    std::vector<std::uint8_t> corner(static_cast<std::size_t>(kCorners) * kCorners * kCorners);
    for (int r = 0; r < kCorners; ++r)
        for (int g = 0; g < kCorners; ++g)
            for (int b = 0; b < kCorners; ++b)
                corner[(static_cast<std::size_t>(r) * kCorners + g) * kCorners + b] =
                    inside({static_cast<float>(r) / kGrid, static_cast<float>(g) / kGrid, static_cast<float>(b) / kGrid});
    insideBox_.assign(static_cast<std::size_t>(kGrid) * kGrid * kGrid, 0);
    for (int r = 0; r < kGrid; ++r)
        for (int g = 0; g < kGrid; ++g)
            for (int b = 0; b < kGrid; ++b) {
                bool all = true;
                for (int k = 0; k < 8; ++k)
                    all = all && corner[(static_cast<std::size_t>(r + (k & 1)) * kCorners + g + (k >> 1 & 1)) * kCorners + b + (k >> 2)];
                insideBox_[(static_cast<std::size_t>(r) * kGrid + g) * kGrid + b] = all;
            }
}

namespace {

// How far beyond the hull c lies: the largest of its faces' scaled distances (1 on the hull).
float Reach(const float* fx, const float* fy, const float* fz, std::size_t n, const Linear& c, const Linear& centre) {
    const float dx = c.r - centre.r, dy = c.g - centre.g, dz = c.b - centre.b;
    Float4 most = {0, 0, 0, 0};
    for (std::size_t k = 0; k < n; k += 4) {
        Float4 x, y, z;
        __builtin_memcpy(&x, fx + k, sizeof x);
        __builtin_memcpy(&y, fy + k, sizeof y);
        __builtin_memcpy(&z, fz + k, sizeof z);
        const Float4 s = x * dx + y * dy + z * dz;
        // Lane-wise maximum over four faces at a time; starting at 0, the result is never below 0.
        most = most > s ? most : s;
    }
    return std::max(std::max(most[0], most[1]), std::max(most[2], most[3]));
}

}  // namespace

bool PaletteHull::inside(const Linear& c) const {
    // A little inside, so that a box counted inside is so despite rounding.
    return Reach(fx_.data(), fy_.data(), fz_.data(), fx_.size(), c, centre_) <= 1 - 1e-4f;
}

bool PaletteHull::holds(const Linear& c) const {
    if (c.r >= 0 && c.g >= 0 && c.b >= 0 && c.r < 1 && c.g < 1 && c.b < 1 &&
        insideBox_[(static_cast<std::size_t>(c.r * kGrid) * kGrid + static_cast<std::size_t>(c.g * kGrid)) * kGrid +
                   static_cast<std::size_t>(c.b * kGrid)])
        return true;
    return Reach(fx_.data(), fy_.data(), fz_.data(), fx_.size(), c, centre_) <= 1;
}

Linear PaletteHull::clamp(const Linear& c) const {
    if (c.r >= 0 && c.g >= 0 && c.b >= 0 && c.r < 1 && c.g < 1 && c.b < 1 &&
        insideBox_[(static_cast<std::size_t>(c.r * kGrid) * kGrid + static_cast<std::size_t>(c.g * kGrid)) * kGrid +
                   static_cast<std::size_t>(c.b * kGrid)])
        return c;
    const float reach = Reach(fx_.data(), fy_.data(), fz_.data(), fx_.size(), c, centre_);
    // A NaN reach fails the test and leaves c as it is.
    if (!(reach > 1)) return c;
    // Scaling the offset from the centre by 1 / reach puts the result where reach is exactly 1:
    // reach 2 halves the offset.
    return {centre_.r + (c.r - centre_.r) / reach, centre_.g + (c.g - centre_.g) / reach, centre_.b + (c.b - centre_.b) / reach};
}

}  // namespace pw
