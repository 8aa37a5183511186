#include "frames/ui/canvas_tools.h"

#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>

#include "frames/ui/button_art.h"
#include "frames/ui/canvas.h"
#include "imaging/pixel_edit.h"
#include "shell/ui/services.h"

namespace pw {

void PaintSwatchAndSample(QPainter& p, const QRect& dirty, int current, const std::function<QColor(int)>& colourOf) {
    if (dirty.intersects(kSwatchRect))
        for (int k = 0; k < 256; ++k) p.fillRect(SwatchCell(k), colourOf(k));
    if (dirty.intersects(kColourSampleRect)) p.fillRect(kColourSampleRect, colourOf(current));
}

QScrollBar* MakeScrollBar(QWidget* parent, Qt::Orientation o, const QRect& geometry, const QString& name) {
    auto* s = new QScrollBar(o, parent);
    s->setGeometry(geometry);
    s->setObjectName(name);
    s->setTracking(false);
    return s;
}

CanvasTools::Controls CanvasTools::Build(QWidget* window, QWidget* w, int raise) {
    auto at = [raise](int x, int y, int width, int height) { return QRect(x, y - raise, width, height); };
    Controls c;
    c.window = window;
    // The canvas with its scroll bars and the zoom.
    c.canvas = new FrameCanvas(w);
    c.canvas->setObjectName("EditBox");
    c.canvas->move(at(190, 132, 0, 0).topLeft());
    c.vScroll = MakeScrollBar(w, Qt::Vertical, at(712, 132, 16, kCanvasHeight), "EditBoxVScroll");
    c.hScroll = MakeScrollBar(w, Qt::Horizontal, at(190, 543, kCanvasWidth, 16), "EditBoxHScroll");
    c.hScroll->setRange(0, 0);
    c.vScroll->setRange(0, 0);
    c.zoom = MakeScrollBar(w, Qt::Horizontal, at(190, 564, 300, 16), "ZoomScroll");
    c.zoom->setRange(1, 15);
    c.zoom->setPageStep(2);
    c.zoom->setValue(1);
    c.zoomLabel = MakeLabel(w, "Zoom  x 1", at(498, 564, 100, 16), "ZoomLabel", "QLabel { font-weight: bold; }");

    // Right column: pen and its size, colour pick, erase, mirrors.
    c.penSize[0] = MakeButton(w, "<", at(729, 132, 16, 40), "PenSize0");
    c.penSize[1] = MakeButton(w, ">", at(779, 132, 16, 40), "PenSize1");
    c.penSize[0]->setToolTip("Smaller pen");
    c.penSize[1]->setToolTip("Larger pen");
    struct Tool {
        ButtonArt art;
        QRect geometry;
        const char* tip;
    };
    const Tool tools[3] = {{ButtonArt::Pen, at(746, 132, 32, 40), "Pen"},
                           {ButtonArt::ColourPick, at(729, 175, 32, 30), "Pick a colour from the frame"},
                           {ButtonArt::Erase, at(763, 175, 32, 30), "Erase the frame"}};
    auto imageButton = [w](const Tool& tool, const QString& name) {
        auto* b = new ImageButton(tool.art, tool.geometry.size(), w);
        b->move(tool.geometry.topLeft());
        b->setObjectName(name);
        b->setToolTip(tool.tip);
        return b;
    };
    for (int t = 0; t < 3; ++t)
        c.tools[static_cast<std::size_t>(t)] = imageButton(tools[t], QString("ToolSelect%1").arg(2 * t));
    c.penLabel = MakeLabel(w, " 1", at(748, 133, 28, 12), "Label4",
                           "QLabel { color: #000080; background: transparent; }", Qt::AlignCenter);
    QFont courier("Courier New");
    courier.setStyleHint(QFont::Monospace);
    courier.setPixelSize(11);
    courier.setBold(true);
    c.penLabel->setFont(courier);
    c.penLabel->setAttribute(Qt::WA_TransparentForMouseEvents);  // presses on it are meant for the pen
    const Tool flips[2] = {{ButtonArt::MirrorLeftRight, at(729, 208, 32, 30), "Mirror left to right"},
                           {ButtonArt::MirrorUpsideDown, at(763, 208, 32, 30), "Mirror upside down"}};
    for (int f = 0; f < 2; ++f)
        c.flips[static_cast<std::size_t>(f)] = imageButton(flips[f], QString("FlipImageBut%1").arg(2 * f));
    c.colourLabel = MakeLabel(w, "0", at(764, 240, 32, 16), "ColLabel", "QLabel { color: white; font-weight: bold; }");
    return c;
}

CanvasTools::CanvasTools(const Controls& controls, std::uint8_t& currentColour, FrameFn frame, QObject* parent)
    : QObject(parent), c_(controls), colour_(currentColour), frame_(std::move(frame)) {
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

void CanvasTools::repaintCanvas() {
    const CanvasFrame f = frame_();
    const bool shown = f.pixels && f.display && !f.display->isNull();
    c_.canvas->showPicture(shown ? f.display : nullptr, c_.hScroll->value(), c_.vScroll->value(), c_.zoom->value());
}

void CanvasTools::zoomChanged() {
    const int z = c_.zoom->value();
    c_.zoomLabel->setText("Zoom  x " + QString::number(z));
    repaintCanvas();
    const CanvasFrame f = frame_();
    SetCanvasScrollRange(*c_.hScroll, f.w * z, c_.canvas->width(), z);
    SetCanvasScrollRange(*c_.vScroll, f.h * z, c_.canvas->height(), z);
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
    if (answer == QMessageBox::Yes && frame_().pixels) {
        WaitCursor wait;
        endStroke();
        emit frameEditAsked(FrameEdit::Erase);
    }
    c_.tools[2]->setPressedLook(false);
}

void CanvasTools::flipPressed(int i) {
    ImageButton* b = c_.flips[static_cast<std::size_t>(i / 2)];
    b->setPressedLook(true);
    b->repaint();
    const CanvasFrame f = frame_();
    if (!f.pixels || static_cast<std::size_t>(f.w) * static_cast<std::size_t>(f.h) > f.pixels->size()) return;
    endStroke();
    emit frameEditAsked(i == 0 ? FrameEdit::MirrorLeftRight : FrameEdit::MirrorUpsideDown);
}

void CanvasTools::paintBlot(const CanvasFrame& f, int c, int r) {
    if (f.display && !f.display->isNull())
        PaintBlot(f.display->bits(), static_cast<std::size_t>(f.display->bytesPerLine()), f.display->width(),
                  f.display->height(), c, r, penRadius_, colour_);
    PaintBlot(*f.pixels, f.w, f.h, c, r, penRadius_, colour_);
    c_.canvas->updatePixels(QRect(c - penRadius_, r - penRadius_, 2 * penRadius_ + 1, 2 * penRadius_ + 1));
}

void CanvasTools::canvasMouseDown(QPoint pos) {
    const CanvasFrame f = frame_();
    if (!f.pixels) return;
    const FramePixel px = CanvasPixel(pos, c_.hScroll->value(), c_.vScroll->value(), c_.zoom->value());
    if (toolMode_ == kPen) {
        endStroke();  // a press without its release still ends the stroke before it
        strokeStart_ = *f.pixels;
        strokeFrame_ = f.id;
        paintBlot(f, px.c, px.r);
        penDown_ = true;
    } else if (toolMode_ == kColourPick) {
        if (px.c >= 0 && px.r >= 0 && px.c < f.w && px.r < f.h) {
            const std::size_t i =
                static_cast<std::size_t>(px.r) * static_cast<std::size_t>(f.w) + static_cast<std::size_t>(px.c);
            if (i < f.pixels->size()) setColour((*f.pixels)[i]);
        }
    }
}

void CanvasTools::canvasMouseMove(QPoint pos) {
    if (!penDown_ || toolMode_ != kPen) return;
    const CanvasFrame f = frame_();
    if (!f.pixels) return;
    const FramePixel px = CanvasPixel(pos, c_.hScroll->value(), c_.vScroll->value(), c_.zoom->value());
    paintBlot(f, px.c, px.r);
}

void CanvasTools::endStroke() {
    if (!penDown_) return;
    penDown_ = false;
    const CanvasFrame f = frame_();
    // A stroke on a frame that has since left the canvas has nothing to compare with.
    const std::size_t n = static_cast<std::size_t>(f.w) * static_cast<std::size_t>(f.h);
    if (f.id == strokeFrame_ && f.pixels && n > 0 && strokeStart_.size() >= n && f.pixels->size() >= n) {
        EditStep step = DiffFrames(strokeStart_.data(), f.pixels->data(), static_cast<std::size_t>(f.w), f.w, f.h);
        if (!step.empty()) emit strokeMade(f.id, std::move(step));
    }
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
