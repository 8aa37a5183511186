#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "imaging/colour_space.h"

namespace pw {

// The colours that mixes of palette entries can show: the convex hull of the entries in linear
// light. Error diffusion keeps the colour it aims at inside it, so that light a palette cannot
// give (a colour beyond its most saturated entries, black below its darkest) is never owed to the
// pixels that follow, while everything a mix can reach stays reachable.
class PaletteHull {
public:
    // The hull of the colours given. With fewer than four colours that do not lie in one plane
    // (greys only, two colours) it has no inside, and solid() is false.
    explicit PaletteHull(const std::vector<Linear>& colours);

    bool solid() const { return solid_; }
    // c itself when the hull holds it, else the point where the line from the hull's centre
    // towards c leaves the hull. Only for a solid hull.
    Linear clamp(const Linear& c) const;
    // Whether the hull holds c. Only for a solid hull.
    bool holds(const Linear& c) const;

private:
    bool inside(const Linear& c) const;

    bool solid_ = false;
    Linear centre_;
    // Each face as a plane scaled so that a point p is on the face's side of the plane through
    // the centre exactly when dot(p - centre, face) is 1: beyond the face above 1.
    std::vector<float> fx_, fy_, fz_;
    // Boxes of the unit cube (kGrid to a side) that lie wholly inside the hull.
    static constexpr int kGrid = 16;
    std::vector<std::uint8_t> insideBox_;
};

}  // namespace pw
