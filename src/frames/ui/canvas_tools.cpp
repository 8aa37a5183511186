#include "frames/ui/canvas_tools.h"

#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>

#include "imaging/pixel_edit.h"
#include "frames/ui/button_art.h"
#include "frames/ui/canvas.h"
#include "shell/ui/services.h"

namespace pw {

void PaintSwatchAndSample(QPainter& p, const QRect& dirty, int current, const ColourTable& colours) {
    auto colourOf = [&](int k) { return k >= 0 && k < colours.size() ? QColor(colours[k]) : QColor(Qt::black); };
    if (dirty.intersects(kSwatchRect))
        for (int k = 0; k < 256; ++k) p.fillRect(SwatchCell(k), colourOf(k));
    if (dirty.intersects(kColourSampleRect)) p.fillRect(kColourSampleRect, colourOf(current));
}

CanvasTools::CanvasTools(const Controls& controls, std::uint8_t& currentColour, QObject* parent)
    : QObject(parent), c_(controls), colour_(currentColour) {
    connect(c_.canvas, &FrameCanvas::mouseDown, this, &CanvasTools::canvasMouseDown);
    connect(c_.canvas, &FrameCanvas::mouseMove, this, &CanvasTools::canvasMouseMove);
    connect(c_.canvas, &FrameCanvas::mouseUp, this, &CanvasTools::endStroke);  // a stroke is one step
    connect(c_.canvas, &FrameCanvas::wheelTurned, this, &CanvasTools::canvasWheel);
    connect(c_.hScroll, &QScrollBar::valueChanged, this, &CanvasTools::repaintCanvas);
    connect(c_.vScroll, &QScrollBar::valueChanged, this, &CanvasTools::repaintCanvas);
    connect(c_.zoom, &QScrollBar::valueChanged, this, &CanvasTools::zoomChanged);
    for (int i = 0; i < 2; ++i)
        connect(c_.penSize[static_cast<std::size_t>(i)], &QPushButton::clicked, this, [this, i] { penSizeClicked(i); });
    for (int t = 0; t < 3; ++t)
        connect(c_.tools[static_cast<std::size_t>(t)], &ImageButton::mouseDown, this, [this, t] { toolPressed(2 * t); });
    for (int f = 0; f < 2; ++f) {
        ImageButton* b = c_.flips[static_cast<std::size_t>(f)];
        connect(b, &ImageButton::mouseDown, this, [this, f] { flipPressed(2 * f); });
        connect(b, &ImageButton::mouseUp, this, [b] { b->setPressedLook(false); });
    }
    updateCanvasCursor();
}

void CanvasTools::setFrame(Bytes* editPixels, QImage* display, int w, int h) {
    endStroke();
    edit_ = editPixels;
    display_ = display;
    w_ = w;
    h_ = h;
}

void CanvasTools::clearFrame() {
    endStroke();
    edit_ = nullptr;
    display_ = nullptr;
    w_ = h_ = 0;
    repaintCanvas();
}

void CanvasTools::repaintCanvas() {
    const bool shown = display_ && !display_->isNull();
    c_.canvas->showPicture(shown ? display_ : nullptr, c_.hScroll->value(), c_.vScroll->value(), c_.zoom->value());
}

void CanvasTools::zoomChanged() {
    const int z = c_.zoom->value();
    c_.zoomLabel->setText("Zoom  x " + QString::number(z));
    repaintCanvas();
    SetCanvasScrollRange(*c_.hScroll, w_ * z, c_.canvas->width(), z);
    SetCanvasScrollRange(*c_.vScroll, h_ * z, c_.canvas->height(), z);
}

void CanvasTools::penSizeClicked(int i) {
    if (i == 0 && penRadius_ > 0)
        --penRadius_;
    else if (i == 1 && penRadius_ <= 8)
        ++penRadius_;
    else
        return;
    c_.penLabel->setText(" " + QString::number(penRadius_ + 1));
}

void CanvasTools::setColour(int index) {
    colour_ = static_cast<std::uint8_t>(index);
    c_.colourLabel->setText(QString::number(index));
    emit colourChanged();
}

void CanvasTools::surfaceMouseDown(QPoint pos) {
    const int k = SwatchIndexAt(pos);
    if (k >= 0) setColour(k);
}

void CanvasTools::updateCanvasCursor() {
    // Only the pen and the colour pick act on a press; with no tool (or after Erase) nothing would.
    c_.canvas->setCursor(toolMode_ == kPen || toolMode_ == kColourPick ? Qt::CrossCursor : Qt::ArrowCursor);
}

void CanvasTools::emitStep(const Bytes& before, const char* label) {
    const std::size_t n = static_cast<std::size_t>(w_) * static_cast<std::size_t>(h_);
    if (!edit_ || n == 0 || before.size() < n || edit_->size() < n) return;
    EditStep step = DiffFrames(before.data(), edit_->data(), static_cast<std::size_t>(w_), w_, h_);
    step.label = label;
    if (step.w > 0) emit stepMade(std::move(step));
}

void CanvasTools::toolPressed(int i) {
    for (ImageButton* b : c_.tools) b->setPressedLook(false);
    c_.tools[static_cast<std::size_t>(i / 2)]->setPressedLook(true);
    c_.penLabel->raise();
    toolMode_ = i;
    updateCanvasCursor();
    if (i != kErase) return;

    const auto answer = ShowMessage(c_.window, QMessageBox::Question, "Erase This Image",
                                    "Are you sure you want to\nErase this image.", QMessageBox::Yes | QMessageBox::No,
                                    QMessageBox::No);
    if (answer == QMessageBox::Yes && edit_) {
        WaitCursor wait;
        endStroke();
        const Bytes before = *edit_;
        EraseFrame(*edit_, w_, h_);
        emitStep(before, "Erase");
        if (display_ && !display_->isNull())
            EraseFrame(display_->bits(), static_cast<std::size_t>(display_->bytesPerLine()), display_->width(),
                       display_->height());
        repaintCanvas();
    }
    c_.tools[2]->setPressedLook(false);
}

void CanvasTools::flipPressed(int i) {
    ImageButton* b = c_.flips[static_cast<std::size_t>(i / 2)];
    b->setPressedLook(true);
    b->repaint();
    if (!edit_ || static_cast<std::size_t>(w_) * static_cast<std::size_t>(h_) > edit_->size()) return;
    endStroke();
    const Bytes before = *edit_;
    const bool shown = display_ && !display_->isNull();
    auto* holder = shown ? display_->bits() : nullptr;
    const auto stride = shown ? static_cast<std::size_t>(display_->bytesPerLine()) : 0;
    const int dw = shown ? display_->width() : 0, dh = shown ? display_->height() : 0;
    if (i == 0) {
        MirrorLeftRight(holder, stride, dw, dh);
        MirrorLeftRight(*edit_, w_, h_);
    } else {
        MirrorUpsideDown(holder, stride, dw, dh);
        MirrorUpsideDown(*edit_, w_, h_);
    }
    emitStep(before, "Mirror");
    repaintCanvas();
}

void CanvasTools::paintBlot(int c, int r) {
    if (display_ && !display_->isNull())
        PaintBlot(display_->bits(), static_cast<std::size_t>(display_->bytesPerLine()), display_->width(),
                  display_->height(), c, r, penRadius_, colour_);
    PaintBlot(*edit_, w_, h_, c, r, penRadius_, colour_);
    c_.canvas->updatePixels(QRect(c - penRadius_, r - penRadius_, 2 * penRadius_ + 1, 2 * penRadius_ + 1));
}

void CanvasTools::canvasMouseDown(QPoint pos) {
    if (!edit_) return;
    const FramePixel px = CanvasPixel(pos, c_.hScroll->value(), c_.vScroll->value(), c_.zoom->value());
    if (toolMode_ == kPen) {
        endStroke();  // a press without its release still ends the stroke before it
        strokeStart_ = *edit_;
        paintBlot(px.c, px.r);
        penDown_ = true;
    } else if (toolMode_ == kColourPick) {
        if (px.c >= 0 && px.r >= 0 && px.c < w_ && px.r < h_) {
            const std::size_t i = static_cast<std::size_t>(px.r) * static_cast<std::size_t>(w_) + static_cast<std::size_t>(px.c);
            if (i < edit_->size()) setColour((*edit_)[i]);
        }
    }
}

void CanvasTools::canvasMouseMove(QPoint pos) {
    if (!penDown_ || toolMode_ != kPen || !edit_) return;
    const FramePixel px = CanvasPixel(pos, c_.hScroll->value(), c_.vScroll->value(), c_.zoom->value());
    paintBlot(px.c, px.r);
}

void CanvasTools::endStroke() {
    if (!penDown_) return;
    penDown_ = false;
    emitStep(strokeStart_, "Pen Stroke");
    strokeStart_.clear();
}

void CanvasTools::canvasWheel(QPoint angleDelta, Qt::KeyboardModifiers modifiers) {
    // Up and down scroll the frame up and down; with Shift, or on a sideways wheel, across.
    const bool across = (modifiers & Qt::ShiftModifier) || (angleDelta.y() == 0 && angleDelta.x() != 0);
    QScrollBar* bar = across ? c_.hScroll : c_.vScroll;
    const int delta = angleDelta.y() != 0 ? angleDelta.y() : angleDelta.x();
    // Touchpads send small deltas; they add up to whole notches.
    int& pending = across ? wheelPendingH_ : wheelPendingV_;
    pending += delta;
    const int notches = pending / 120;
    if (notches == 0) return;
    pending -= notches * 120;
    bar->setValue(bar->value() - notches * WheelScrollStep(c_.zoom->value()));
}

}  // namespace pw
