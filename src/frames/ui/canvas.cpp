/*
 * Turns canvas points into frame pixels, sizes the canvas scroll bars, maps palette swatch presses
 * to indices, and implements FrameCanvas, a widget that paints a borrowed picture zoomed by z and
 * scrolled by (h, v). The editor pushes state in through showPicture and the set… calls. Each one
 * stores the value and schedules a repaint, limited to the affected area where it can be.
 * paintEvent then draws, clipped to the dirty rectangle and in this order: onion skins, picture,
 * grid, floating pixels, selection outline and readout. Mouse events are not acted on here:
 * handlers record the held keys and pointer position and re-emit them as signals.
 */
#include "frames/ui/canvas.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>

#include "frames/ui/pictures.h"

namespace pw {
namespace {

// Division that rounds towards minus infinity, so the pixel left of column 0 is -1, not 0.
int FloorDiv(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

// Shown wherever the picture does not cover the canvas, and under every dirty area before drawing.
const QColor kCanvasColour(0x40, 0x40, 0x40);

}  // namespace

// Adds the scroll offset to get a point on the whole zoomed picture, then floor-divides by the
// zoom. For example p = (10, 5), h = 30, v = 0, z = 4 gives (40 / 4, 5 / 4) = (10, 1), and p =
// (-3, 0) with no scroll and z = 4 gives column -1.
FramePixel CanvasPixel(QPoint p, int h, int v, int z) {
    // A zoom below 1 is taken as 1, so the division never divides by zero or flips sign.
    if (z < 1) z = 1;
    return {FloorDiv(p.x() + h, z), FloorDiv(p.y() + v, z)};
}

void SetCanvasScrollRange(QScrollBar& bar, int extent, int canvasSide, int z) {
    // When the zoomed picture fits, there is nothing to scroll, and the step sizes are left as
    // they were.
    if (canvasSide >= extent) {
        bar.setMaximum(0);
        return;
    }
    // For example, a frame 200 pixels wide at zoom 4 is 800 canvas pixels long; on the 522-wide
    // canvas the maximum is 278.
    bar.setMaximum(extent - canvasSide);
    // One small step is one frame pixel and one page is four.
    bar.setSingleStep(z);
    bar.setPageStep(4 * z);
}

// 48 rounded down to a multiple of z, but never less than one frame pixel: z = 5 gives 45, z = 7
// gives 42, z = 15 gives 45 and z = 50 gives 50.
int WheelScrollStep(int z) {
    z = std::max(1, z);
    return std::max(z, 48 / z * z);
}

// Row-major with 8 cells to a row from (729, 265): k = 10 is column 2, row 1, at (745, 273). The
// 256 indices fill 32 rows, ending at y 520.
QRect SwatchCell(int k) {
    return QRect(QPoint(729 + 8 * (k % 8), 265 + 8 * (k / 8)), QSize(8, 8));
}

int SwatchIndexAt(QPoint p) {
    const int x = p.x(), y = p.y();
    // The strict comparisons reject x 729 and y 265, the swatch's first column and row; x up to
    // 792 and y up to 520 are accepted.
    if (!(x > 729 && x < 793 && y > 265 && y < 521)) return -1;
    // The inverse of SwatchCell: (750, 300) gives 21 / 8 = 2 plus 8 × (35 / 8 = 4), so index 34.
    return (x - 729) / 8 + 8 * ((y - 265) / 8);
}

// --- FrameCanvas ---

FrameCanvas::FrameCanvas(QWidget* parent) : QWidget(parent) {
    // paintEvent fills every dirty rectangle itself, so Qt need not clear the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFixedSize(kCanvasWidth, kCanvasHeight);
    setMouseTracking(true);  // the readout follows the pointer with no button held
    // The normal pointer until a tool that works on the canvas is chosen (the editor sets it).
    setCursor(Qt::ArrowCursor);
}

// Only the pointer is stored, so the caller's image must stay alive until the next showPicture
// call. The whole widget is repainted.
void FrameCanvas::showPicture(const QImage* picture, int h, int v, int z) {
    picture_ = picture;
    h_ = h;
    v_ = v;
    z_ = std::max(1, z);
    update();
}

// Frame pixel (c, r) starts at canvas point (c·z − h, r·z − v). For example, pixel rectangle (2,
// 3, 1, 1) at z = 8, h = 16, v = 0 becomes (0, 24, 8, 8).
QRect FrameCanvas::canvasRect(const QRect& px) const {
    return QRect(px.left() * z_ - h_, px.top() * z_ - v_, px.width() * z_, px.height() * z_);
}

void FrameCanvas::updatePixels(const QRect& px) {
    // With no picture there is nothing to redraw.
    if (!picture_) return;
    update(canvasRect(px));
}

void FrameCanvas::setSelectionOutline(const QRect& px) {
    // An unchanged outline causes no repaint.
    if (px == selection_) return;
    // The outline is drawn just outside the pixels: a margin of 2 on each side covers it.
    if (!selection_.isEmpty()) update(canvasRect(selection_).adjusted(-2, -2, 2, 2));
    selection_ = px;
    if (!selection_.isEmpty()) update(canvasRect(selection_).adjusted(-2, -2, 2, 2));
}

void FrameCanvas::setFloating(const QImage& pixels, QPoint at) {
    // Null to null changes nothing and so repaints nothing.
    if (pixels.isNull() && floating_.isNull()) return;
    floating_ = pixels;
    floatingAt_ = at;
    update();
}

void FrameCanvas::setGrid(bool on) {
    grid_ = on;
    update();
}

void FrameCanvas::setOnionSkin(const QImage* before, const QImage* after) {
    onionBefore_ = before;
    onionAfter_ = after;
    update();
}

QRect FrameCanvas::readoutRect() const {
    const QFontMetrics fm(font());
    // Sized from the widget's font: the text's width plus 10 and the line height plus 4, placed 2
    // pixels in from the bottom-left.
    const QSize size(fm.horizontalAdvance(readout_) + 10, fm.height() + 4);
    const QRect bottomLeft(QPoint(2, height() - size.height() - 2), size);
    // Never under the pointer: it moves to the top right corner when the pointer comes near.
    if (!bottomLeft.adjusted(-8, -8, 8, 8).contains(pointer_)) return bottomLeft;
    return QRect(QPoint(width() - size.width() - 2, 2), size);
}

void FrameCanvas::setReadout(const QString& text) {
    // Empty to empty repaints nothing.
    if (text.isEmpty() && readout_.isEmpty()) return;
    // The rectangle where the readout was last drawn is kept in readoutShown_ and repainted here.
    // It depends on pointer_ and is recomputed only when the text changes, so paintEvent draws
    // exactly where the old one was cleared.
    update(readoutShown_);
    readout_ = text;
    readoutShown_ = readout_.isEmpty() ? QRect() : readoutRect();
    update(readoutShown_);
}

void FrameCanvas::paintEvent(QPaintEvent* e) {
    QPainter p(this);
    // Anything not drawn over afterwards stays canvas colour.
    p.fillRect(e->rect(), kCanvasColour);
    if (picture_) {
        const QPoint origin(-h_, -v_);
        if (onionBefore_ || onionAfter_) {
            // The neighbours show through the current frame at about a third of their strength.
            if (onionBefore_) DrawZoomedPicture(p, *onionBefore_, origin, z_, e->rect());
            if (onionAfter_) {
                // With both neighbours, the later one goes at half strength over the earlier, so
                // they blend evenly. Alone, it is drawn at full strength.
                p.setOpacity(onionBefore_ ? 0.5 : 1.0);
                DrawZoomedPicture(p, *onionAfter_, origin, z_, e->rect());
            }
            // The current frame is then drawn at 0.68, so 0.32 of the neighbours shows through it.
            p.setOpacity(0.68);
        }
        DrawZoomedPicture(p, *picture_, origin, z_, e->rect());
        p.setOpacity(1.0);
        const QRect whole(origin, picture_->size() * z_);
        if (grid_ && z_ >= kGridZoom) {
            const QRect area = whole.intersected(e->rect());
            p.setPen(QColor(0, 0, 0, 90));
            // These are the columns and rows of the picture that meet the dirty area. The loops
            // run one past the last, so the right and bottom edges of the last visible pixel get a
            // line too.
            const int c0 = (area.left() - origin.x()) / z_, c1 = (area.right() - origin.x()) / z_;
            const int r0 = (area.top() - origin.y()) / z_, r1 = (area.bottom() - origin.y()) / z_;
            for (int c = c0; c <= c1 + 1; ++c) p.drawLine(origin.x() + c * z_, area.top(), origin.x() + c * z_, area.bottom());
            for (int r = r0; r <= r1 + 1; ++r) p.drawLine(area.left(), origin.y() + r * z_, area.right(), origin.y() + r * z_);
        }
        // Drawn at its own origin and not clipped to the picture's rectangle, so it can show past
        // the frame's edges.
        if (!floating_.isNull())
            DrawZoomedPicture(p, floating_, origin + floatingAt_ * z_, z_, e->rect());
        if (!selection_.isEmpty()) {
            // The −1 at the top-left puts the 1-pixel pen just outside the chosen pixels. Qt's
            // drawRect with such a pen also reaches one pixel past the right and bottom edges.
            const QRect s = canvasRect(selection_).adjusted(-1, -1, 0, 0);
            p.setBrush(Qt::NoBrush);
            p.setPen(QPen(Qt::white, 1));
            p.drawRect(s);
            // The dashes are drawn over a solid white line, so the outline shows on dark and light
            // pixels alike.
            p.setPen(QPen(Qt::black, 1, Qt::DashLine));
            p.drawRect(s);
        }
    }
    // Drawn last, on top of everything, even when no picture is shown.
    if (!readout_.isEmpty()) {
        const QRect r = readoutShown_;
        if (r.intersects(e->rect())) {
            p.fillRect(r, QColor(0, 0, 0, 170));
            p.setPen(Qt::white);
            p.drawText(r, Qt::AlignCenter, readout_);
        }
    }
}

void FrameCanvas::mousePressEvent(QMouseEvent* e) {
    // Each mouse handler accepts the event and records the held keys for modifiers() before
    // emitting. Only moves update pointer_.
    e->accept();
    modifiers_ = e->modifiers();
    emit mouseDown(e->position().toPoint());
}

void FrameCanvas::mouseMoveEvent(QMouseEvent* e) {
    e->accept();
    modifiers_ = e->modifiers();
    // readoutRect uses this to keep the readout away from the pointer.
    pointer_ = e->position().toPoint();
    emit mouseMove(e->position().toPoint());
}

void FrameCanvas::mouseReleaseEvent(QMouseEvent* e) {
    e->accept();
    modifiers_ = e->modifiers();
    emit mouseUp();
}

void FrameCanvas::leaveEvent(QEvent* e) {
    // A point that is not near the bottom-left corner, so the readout goes back there.
    pointer_ = QPoint(-1, -1);
    emit mouseLeft();
    QWidget::leaveEvent(e);
}

void FrameCanvas::wheelEvent(QWheelEvent* e) {
    e->accept();
    // All wheel handling, zoom and scrolling, is left to the signal's receiver.
    emit wheelTurned(e->angleDelta(), e->modifiers(), e->position().toPoint());
}

}  // namespace pw
