#include <QLabel>
#include <QRadioButton>
#include <QScrollBar>

#include "frames/ui/canvas.h"
#include "imaging/bmp.h"
#include "pix/pix_edit.h"
#include "pix/ui/pix_ed_window.h"

namespace pw {

// --- PixEdWindow: canvas, zoom, scrolling, pen and palette ---

void PixEdWindow::RepaintCanvas() {
    const bool frame = ctx_.PixEd.PixCurrentFrame != 0 && !BmpHolder.isNull();
    EditBox->showPicture(frame ? &BmpHolder : nullptr, EditBoxHScroll->value(), EditBoxVScroll->value(),
                         ZoomScroll->value());
}

void PixEdWindow::ShowColourSample() { surface_->update(kColourSampleRect); }

void PixEdWindow::DrawPaletteSwatch() {
    surface_->update(kSwatchRect);
    ctx_.PixEd.CurrentColour = 0;
    ColLabel->setText("0");
    ShowColourSample();
}

void PixEdWindow::SelectPixPalette(int n) {
    n = (n == kMenuPalette) ? kMenuPalette : kRacePalette;
    CopyBmpHeader(ctx_.BmpImage, ctx_.Palettes, n);
    ctx_.PixEd.PaletteBase = PaletteData::baseOf(n);
    palette_ = n;
    DrawPaletteSwatch();
}

void PixEdWindow::paletteOptionClicked(int n) {
    // A click on the palette already shown changes nothing, so it costs no uncommitted edits.
    if (n == palette_) return;
    endStroke();
    SelectPixPalette(n);
    if (ctx_.Pix.PixFrameCount == 0) return;
    // The canvas starts again from the file's frame 1: the edits not committed are gone, and so are
    // the steps that would take them back or do them again.
    history_.drop([](const EditStep& s) { return s.target == kEditCopy; });
    ShowUndoRedo(menus_, history_);
    BuildFramePictures();
}

void PixEdWindow::setColour(int index) {
    ctx_.PixEd.CurrentColour = static_cast<std::uint8_t>(index);
    ShowColourSample();
    ColLabel->setText(QString::number(index));
}

void PixEdWindow::surfaceMouseDown(QPoint pos) {
    const int k = SwatchIndexAt(pos);
    if (k >= 0) setColour(k);
}

void PixEdWindow::paintBlot(int c, int r) {
    const int w = currentWidth(), h = currentHeight();
    const auto colour = ctx_.PixEd.CurrentColour;
    if (!BmpHolder.isNull())
        PaintBlot(BmpHolder.bits(), static_cast<std::size_t>(BmpHolder.bytesPerLine()), BmpHolder.width(),
                  BmpHolder.height(), c, r, PenRadius, colour);
    PaintBlot(ctx_.PixEd.EditPixels, w, h, c, r, PenRadius, colour);
    EditBox->updatePixels(QRect(c - PenRadius, r - PenRadius, 2 * PenRadius + 1, 2 * PenRadius + 1));
}

void PixEdWindow::canvasMouseDown(QPoint pos) {
    if (ctx_.PixEd.PixCurrentFrame == 0) return;
    const FramePixel px =
        CanvasPixel(pos, EditBoxHScroll->value(), EditBoxVScroll->value(), ZoomScroll->value());
    if (ToolMode == 0) {
        endStroke();  // a press without its release still ends the stroke before it
        strokeStart_ = ctx_.PixEd.EditPixels;
        strokeFrame_ = ctx_.PixEd.PixCurrentFrame;
        paintBlot(px.c, px.r);
        PenDown = 1;
    } else if (ToolMode == 2) {
        const int w = currentWidth(), h = currentHeight();
        if (px.c >= 0 && px.r >= 0 && px.c < w && px.r < h) {
            const std::size_t i = static_cast<std::size_t>(px.r) * w + px.c;
            if (i < ctx_.PixEd.EditPixels.size()) setColour(ctx_.PixEd.EditPixels[i]);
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
