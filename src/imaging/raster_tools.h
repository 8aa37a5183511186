#pragma once
// The drawing tools' pixels on a frame of palette indices: lines, rectangles and ellipses drawn
// with the pen, fills, and rectangles of pixels lifted, pasted and mirrored. Everything works on
// indices only and clips to the frame; any int coordinates are safe.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/bytes.h"
#include "imaging/edit_history.h"  // PixelSpan

namespace pw {

struct RasterPoint {
    int x = 0;
    int y = 0;
    friend bool operator==(const RasterPoint&, const RasterPoint&) = default;
};

// A rectangle of pixels: x, y its top-left pixel, w x h pixels. Empty when w or h <= 0.
struct RasterRect {
    int x = 0, y = 0, w = 0, h = 0;
    bool empty() const { return w <= 0 || h <= 0; }
    friend bool operator==(const RasterRect&, const RasterRect&) = default;
};

// The rectangle with corners a and b, both included, whichever way round they are given.
RasterRect RectFromCorners(RasterPoint a, RasterPoint b);
// The part of r inside a w x h frame.
RasterRect ClipRect(RasterRect r, int w, int h);
// The smallest rectangle holding both (either may be empty).
RasterRect UniteRects(RasterRect a, RasterRect b);

// The pixels of the line from a to b, both ends included, in order from a: one pixel per step
// along the longer axis (Bresenham). Ties on the shorter axis round the same way whichever end the
// line is drawn from, so a line and its reverse are the same pixels.
std::vector<RasterPoint> LinePixels(RasterPoint a, RasterPoint b);

// b moved onto the nearest direction from a that is a multiple of 15 degrees, at about the same
// distance (a line drawn with Shift held).
RasterPoint SnapTo15Degrees(RasterPoint a, RasterPoint b);

// The pixels of the rectangle with corners a and b: its edge one pixel wide, or all of it.
std::vector<RasterPoint> RectanglePixels(RasterPoint a, RasterPoint b, bool filled);

// The pixels of the ellipse inscribed in the rectangle with corners a and b (midpoint algorithm):
// filled, the pixels whose centres lie inside the ellipse through the box's edge pixels; as an
// outline, those of them with a neighbour above, below, left or right outside it. Boxes of even
// and odd sizes are both exact and symmetric.
std::vector<RasterPoint> EllipsePixels(RasterPoint a, RasterPoint b, bool filled);

enum class ShapeKind { Line, Rectangle, Ellipse };
struct ShapeSpec {
    ShapeKind kind = ShapeKind::Line;
    RasterPoint a, b;  // where the drag started and where it is now
    bool filled = false;
    int penRadius = 0;  // each shape pixel paints the pen's square of (2r+1) x (2r+1)
    std::uint8_t colour = 0;
};
// Draws the shape into the frame, clipped, and returns the rectangle it may have changed (clipped
// to the frame; empty when nothing of it lies inside).
RasterRect DrawShape(const PixelSpan& f, const ShapeSpec& s);

enum class FillMode {
    Touching4,   // the area of the pixel's index reached through left, right, up and down
    Touching8,   // ... and through the corners too
    Everywhere,  // every pixel of that index in the frame
};
// Gives the pixel at `at` and the pixels its mode reaches the index `colour`. Returns the
// rectangle changed: empty when `at` is outside the frame or already has that index. Uses memory
// in proportion to the frame, not to the recursion depth.
RasterRect FillIndex(const PixelSpan& f, RasterPoint at, std::uint8_t colour, FillMode mode);

// A rectangle of palette indices lifted out of a frame or pasted from elsewhere.
struct IndexClip {
    int w = 0;
    int h = 0;
    Bytes pixels;  // w x h, rows top-down
    bool empty() const { return w <= 0 || h <= 0; }
};
// The pixels of r inside the frame (r clipped first; empty when nothing is inside).
IndexClip CopyClip(const PixelSpan& f, RasterRect r);
// Writes the clip with its top-left pixel at `at`, clipped to the frame. Returns what it changed.
RasterRect PasteClip(const PixelSpan& f, const IndexClip& clip, RasterPoint at);
// Gives every pixel of r inside the frame the index `index`. Returns what it changed.
RasterRect FillRect(const PixelSpan& f, RasterRect r, std::uint8_t index);
// Mirrors the clip in place.
void MirrorClip(IndexClip& clip, bool leftToRight);

}  // namespace pw
