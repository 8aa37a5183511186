#include "pix/ui/canvas.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QRadioButton>
#include <QScrollBar>
#include <algorithm>

#include "imaging/bmp.h"
#include "pix/pix_edit.h"
#include "pix/ui/pix_ed_window.h"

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

// --- PixCanvas ---

PixCanvas::PixCanvas(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFixedSize(kCanvasWidth, kCanvasHeight);
    // The normal pointer until a tool that works on the canvas is chosen (PixEdWindow sets it).
    setCursor(Qt::ArrowCursor);
}

void PixCanvas::showPicture(const QImage* picture, int h, int v, int z) {
    picture_ = picture;
    h_ = h;
    v_ = v;
    z_ = std::max(1, z);
    update();
}

void PixCanvas::updatePixels(const QRect& px) {
    if (!picture_) return;
    update(QRect(px.left() * z_ - h_, px.top() * z_ - v_, px.width() * z_, px.height() * z_));
}

void PixCanvas::paintEvent(QPaintEvent* e) {
    QPainter p(this);
    p.fillRect(e->rect(), kCanvasColour);
    if (picture_) DrawZoomedPicture(p, *picture_, QPoint(-h_, -v_), z_, e->rect());
}

void PixCanvas::mousePressEvent(QMouseEvent* e) {
    e->accept();
    emit mouseDown(e->position().toPoint());
}

void PixCanvas::mouseMoveEvent(QMouseEvent* e) {
    e->accept();
    emit mouseMove(e->position().toPoint());
}

void PixCanvas::mouseReleaseEvent(QMouseEvent* e) {
    e->accept();
    emit mouseUp();
}

void PixCanvas::wheelEvent(QWheelEvent* e) {
    e->accept();
    emit wheelTurned(e->angleDelta(), e->modifiers());
}

// --- PixEdWindow: canvas, zoom, scrolling, pen and palette ---

void PixEdWindow::RepaintCanvas() {
    const bool frame = state_.PixEd.PixCurrentFrame != 0 && !BmpHolder.isNull();
    EditBox->showPicture(frame ? &BmpHolder : nullptr, EditBoxHScroll->value(), EditBoxVScroll->value(),
                         ZoomScroll->value());
}

void PixEdWindow::ShowColourSample() { surface_->update(kColourSampleRect); }

void PixEdWindow::DrawPaletteSwatch() {
    surface_->update(kSwatchRect);
    state_.PixEd.CurrentColour = 0;
    ColLabel->setText("0");
    ShowColourSample();
}

void PixEdWindow::SelectPixPalette(int n) {
    n = (n == kMenuPalette) ? kMenuPalette : kRacePalette;
    CopyBmpHeader(state_.BmpImage, state_.Palettes, n);
    state_.PixEd.PaletteBase = PaletteData::baseOf(n);
    palette_ = n;
    DrawPaletteSwatch();
}

void PixEdWindow::paletteOptionClicked(int n) {
    // A click on the palette already shown changes nothing, so it costs no uncommitted edits.
    if (n == palette_) return;
    endStroke();
    SelectPixPalette(n);
    if (state_.Pix.PixFrameCount == 0) return;
    // The canvas starts again from the file's frame 1: the edits not committed are gone, and so are
    // the steps that would take them back or do them again.
    history_.drop([](const EditStep& s) { return s.target == kEditCopy; });
    ShowUndoRedo(menus_, history_);
    BuildFramePictures();
}

void PixEdWindow::setColour(int index) {
    state_.PixEd.CurrentColour = static_cast<std::uint8_t>(index);
    ShowColourSample();
    ColLabel->setText(QString::number(index));
}

void PixEdWindow::surfaceMouseDown(QPoint pos) {
    const int k = SwatchIndexAt(pos);
    if (k >= 0) setColour(k);
}

void PixEdWindow::paintBlot(int c, int r) {
    const int w = currentWidth(), h = currentHeight();
    const auto colour = state_.PixEd.CurrentColour;
    if (!BmpHolder.isNull())
        PaintBlot(BmpHolder.bits(), static_cast<std::size_t>(BmpHolder.bytesPerLine()), BmpHolder.width(),
                  BmpHolder.height(), c, r, PenRadius, colour);
    PaintBlot(state_.PixEd.EditPixels, w, h, c, r, PenRadius, colour);
    EditBox->updatePixels(QRect(c - PenRadius, r - PenRadius, 2 * PenRadius + 1, 2 * PenRadius + 1));
}

void PixEdWindow::canvasMouseDown(QPoint pos) {
    if (state_.PixEd.PixCurrentFrame == 0) return;
    const FramePixel px =
        CanvasPixel(pos, EditBoxHScroll->value(), EditBoxVScroll->value(), ZoomScroll->value());
    if (ToolMode == 0) {
        endStroke();  // a press without its release still ends the stroke before it
        strokeStart_ = state_.PixEd.EditPixels;
        strokeFrame_ = state_.PixEd.PixCurrentFrame;
        paintBlot(px.c, px.r);
        PenDown = 1;
    } else if (ToolMode == 2) {
        const int w = currentWidth(), h = currentHeight();
        if (px.c >= 0 && px.r >= 0 && px.c < w && px.r < h) {
            const std::size_t i = static_cast<std::size_t>(px.r) * w + px.c;
            if (i < state_.PixEd.EditPixels.size()) setColour(state_.PixEd.EditPixels[i]);
        }
    }
}

void PixEdWindow::canvasMouseMove(QPoint pos) {
    if (PenDown != 1 || ToolMode != 0) return;
    const FramePixel px =
        CanvasPixel(pos, EditBoxHScroll->value(), EditBoxVScroll->value(), ZoomScroll->value());
    paintBlot(px.c, px.r);
}

// The whole stroke from press to release is one step.
void PixEdWindow::canvasMouseUp() { endStroke(); }

void PixEdWindow::updateCanvasCursor() {
    // Only the pen and the colour pick act on a press; with no tool (or after Erase) nothing would.
    EditBox->setCursor(ToolMode == 0 || ToolMode == 2 ? Qt::CrossCursor : Qt::ArrowCursor);
}

void PixEdWindow::canvasWheel(QPoint angleDelta, Qt::KeyboardModifiers modifiers) {
    // Up and down scroll the frame up and down; with Shift, or on a sideways wheel, across.
    const bool across = (modifiers & Qt::ShiftModifier) || (angleDelta.y() == 0 && angleDelta.x() != 0);
    QScrollBar* bar = across ? EditBoxHScroll : EditBoxVScroll;
    const int delta = angleDelta.y() != 0 ? angleDelta.y() : angleDelta.x();
    // Touchpads send small deltas; they add up to whole notches.
    int& pending = across ? wheelPendingH_ : wheelPendingV_;
    pending += delta;
    const int notches = pending / 120;
    if (notches == 0) return;
    pending -= notches * 120;
    bar->setValue(bar->value() - notches * WheelScrollStep(ZoomScroll->value()));
}

void PixEdWindow::zoomChanged() {
    const int z = ZoomScroll->value();
    ZoomLabel->setText("Zoom  x " + QString::number(z));
    RepaintCanvas();
    SetCanvasScrollRange(*EditBoxHScroll, currentWidth() * z, EditBox->width(), z);
    SetCanvasScrollRange(*EditBoxVScroll, currentHeight() * z, EditBox->height(), z);
}

void PixEdWindow::penSizeClicked(int i) {
    if (i == 0 && PenRadius > 0)
        --PenRadius;
    else if (i == 1 && PenRadius <= 8)
        ++PenRadius;
    else
        return;
    Label4->setText(" " + QString::number(PenRadius + 1));
}

}  // namespace pw
