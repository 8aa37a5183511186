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

// The rectangle with corners a and b, both included, whichever way round they are given. A side
// longer than INT_MAX pixels (corners at opposite ends of the int range) is cut to INT_MAX.
RasterRect RectFromCorners(RasterPoint a, RasterPoint b);
// The part of r inside a w x h frame.
RasterRect ClipRect(RasterRect r, int w, int h);
// The smallest rectangle holding both (either may be empty; both empty gives an empty one).
RasterRect UniteRects(RasterRect a, RasterRect b);

// The pixels of the line from a to b, both ends included, in order from a: one pixel per step
// along the longer axis (Bresenham). Ties on the shorter axis round the same way whichever end the
// line is drawn from, so a line and its reverse are the same pixels: the exact position rounded to
// the nearest pixel, a half rounded towards the larger coordinate.
// This and the two below list every pixel of the shape, so the list is as long as the shape is;
// DrawShape walks only what can reach the frame and takes far-off corners in its stride.
std::vector<RasterPoint> LinePixels(RasterPoint a, RasterPoint b);

// b moved onto the nearest direction from a that is a multiple of 15 degrees, at about the same
// distance (a line drawn with Shift held), rounded to whole pixels and kept within the int range.
// a == b gives b. Mirror images snap to mirror images.
RasterPoint SnapTo15Degrees(RasterPoint a, RasterPoint b);

// The pixels of the rectangle with corners a and b: its edge one pixel wide, or all of it.
std::vector<RasterPoint> RectanglePixels(RasterPoint a, RasterPoint b, bool filled);

// The pixels of the ellipse inscribed in the rectangle with corners a and b (row by row, in exact
// integer arithmetic): filled, the pixels whose centres lie on or inside the ellipse through the
// centres of the middle pixels of the box's four edges; as an outline, those of them with a
// neighbour above, below, left or right outside it. An edge of an odd number of pixels has one
// middle pixel, and the ellipse is the one centred in the box with radii (x1-x0)/2 and (y1-y0)/2;
// an edge of an even number has two, and the ellipse runs through both, so that it touches all
// four edges of the box (the one with those radii would leave a 2 x 2 box empty). Symmetric about
// both middle lines of the box; no pixel twice.
std::vector<RasterPoint> EllipsePixels(RasterPoint a, RasterPoint b, bool filled);

enum class ShapeKind { Line, Rectangle, Ellipse };
struct ShapeSpec {
    ShapeKind kind = ShapeKind::Line;
    RasterPoint a, b;  // where the drag started and where it is now
    bool filled = false;
    int penRadius = 0;  // each shape pixel paints the pen's square of (2r+1) x (2r+1)
    std::uint8_t colour = 0;
};
// Draws the shape into the frame, clipped, and returns the rectangle it may have changed (the
// shape's box grown by the pen radius, clipped to the frame; empty when nothing of it lies inside).
// A filled shape's inside takes the colour too. A negative pen radius draws nothing.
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
// A clip with fewer than w x h pixels writes nothing.
RasterRect PasteClip(const PixelSpan& f, const IndexClip& clip, RasterPoint at);
// Gives every pixel of r inside the frame the index `index`. Returns what it changed.
RasterRect FillRect(const PixelSpan& f, RasterRect r, std::uint8_t index);
// Mirrors the clip in place: left and right change places when leftToRight, else top and bottom.
void MirrorClip(IndexClip& clip, bool leftToRight);

}  // namespace pw
