#include "frames/ui/canvas.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>

#include "frames/ui/pictures.h"

namespace pw {
namespace {

// Division that rounds towards minus infinity, so the pixel left of column 0 is -1, not 0.
int FloorDiv(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

const QColor kCanvasColour(0x40, 0x40, 0x40);

}  // namespace

FramePixel CanvasPixel(QPoint p, int h, int v, int z) {
    if (z < 1) z = 1;
    return {FloorDiv(p.x() + h, z), FloorDiv(p.y() + v, z)};
}

void SetCanvasScrollRange(QScrollBar& bar, int extent, int canvasSide, int z) {
    if (canvasSide >= extent) {
        bar.setMaximum(0);
        return;
    }
    bar.setMaximum(extent - canvasSide);
    bar.setSingleStep(z);
    bar.setPageStep(4 * z);
}

int WheelScrollStep(int z) {
    z = std::max(1, z);
    return std::max(z, 48 / z * z);
}

QRect SwatchCell(int k) {
    return QRect(QPoint(729 + 8 * (k % 8), 265 + 8 * (k / 8)), QSize(8, 8));
}

int SwatchIndexAt(QPoint p) {
    const int x = p.x(), y = p.y();
    if (!(x > 729 && x < 793 && y > 265 && y < 521)) return -1;
    return (x - 729) / 8 + 8 * ((y - 265) / 8);
}

// --- FrameCanvas ---

FrameCanvas::FrameCanvas(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFixedSize(kCanvasWidth, kCanvasHeight);
    // The normal pointer until a tool that works on the canvas is chosen (the editor sets it).
    setCursor(Qt::ArrowCursor);
}

void FrameCanvas::showPicture(const QImage* picture, int h, int v, int z) {
    picture_ = picture;
    h_ = h;
    v_ = v;
    z_ = std::max(1, z);
    update();
}

void FrameCanvas::updatePixels(const QRect& px) {
    if (!picture_) return;
    update(QRect(px.left() * z_ - h_, px.top() * z_ - v_, px.width() * z_, px.height() * z_));
}

void FrameCanvas::paintEvent(QPaintEvent* e) {
    QPainter p(this);
    p.fillRect(e->rect(), kCanvasColour);
    if (picture_) DrawZoomedPicture(p, *picture_, QPoint(-h_, -v_), z_, e->rect());
}

void FrameCanvas::mousePressEvent(QMouseEvent* e) {
    e->accept();
    emit mouseDown(e->position().toPoint());
}

void FrameCanvas::mouseMoveEvent(QMouseEvent* e) {
    e->accept();
    emit mouseMove(e->position().toPoint());
}

void FrameCanvas::mouseReleaseEvent(QMouseEvent* e) {
    e->accept();
    emit mouseUp();
}

void FrameCanvas::wheelEvent(QWheelEvent* e) {
    e->accept();
    emit wheelTurned(e->angleDelta(), e->modifiers());
}

}  // namespace pw
