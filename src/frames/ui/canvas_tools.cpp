/*
 * Builds the editor's canvas controls and runs the drawing tools on them. Build creates the
 * widgets at fixed places and returns them in Controls. CanvasTools connects canvas mouse signals
 * to canvasMouseDown/Move/Up, the scroll and zoom bars to repaintCanvas and zoomChanged, and
 * buttons and shortcuts to toolPressed, flipPressed and the selection calls. The pen paints into
 * both the index pixels and the display image, and reports a diff when the stroke ends. Shapes and
 * selections draw only into the display from the saved previewBase_, then ask for an edit through
 * pixelsEditAsked. endStroke finishes any pen stroke, shape drag or floating pixels before a new
 * action starts.
 */
#include "frames/ui/canvas_tools.h"

#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QAction>
#include <QScrollBar>
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "frames/ui/button_art.h"
#include "frames/ui/canvas.h"
#include "imaging/pixel_edit.h"
#include "shell/ui/services.h"

namespace pw {

void PaintSwatchAndSample(QPainter& p, const QRect& dirty, int current, const std::function<QColor(int)>& colourOf) {
    // All 256 cells are repainted when the dirty area touches the swatch at all; colourOf gives
    // each index's colour.
    if (dirty.intersects(kSwatchRect))
        for (int k = 0; k < 256; ++k) p.fillRect(SwatchCell(k), colourOf(k));
    if (dirty.intersects(kColourSampleRect)) p.fillRect(kColourSampleRect, colourOf(current));
}

QScrollBar* MakeScrollBar(QWidget* parent, Qt::Orientation o, const QRect& geometry, const QString& name) {
    auto* s = new QScrollBar(o, parent);
    s->setGeometry(geometry);
    s->setObjectName(name);
    // With tracking off, valueChanged, and so the canvas repaint, comes when the slider is
    // released, not while it is dragged.
    s->setTracking(false);
    return s;
}

CanvasTools::Controls CanvasTools::Build(QWidget* window, QWidget* w, int raise) {
    // Every control is moved up by raise pixels; x and the sizes are unchanged.
    auto at = [raise](int x, int y, int width, int height) { return QRect(x, y - raise, width, height); };
    Controls c;
    c.window = window;
    // The canvas with its scroll bars and the zoom.
    c.canvas = new FrameCanvas(w);
    c.canvas->setObjectName("EditBox");
    c.canvas->move(at(190, 132, 0, 0).topLeft());
    c.vScroll = MakeScrollBar(w, Qt::Vertical, at(712, 132, 16, kCanvasHeight), "EditBoxVScroll");
    c.hScroll = MakeScrollBar(w, Qt::Horizontal, at(190, 543, kCanvasWidth, 16), "EditBoxHScroll");
    // The ranges stay at zero until SetCanvasScrollRange sets them for a frame.
    c.hScroll->setRange(0, 0);
    c.vScroll->setRange(0, 0);
    c.zoom = MakeScrollBar(w, Qt::Horizontal, at(190, 564, 300, 16), "ZoomScroll");
    // Zoom runs from 1 to 15 canvas pixels per frame pixel.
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
    const Tool tools[3] = {{ButtonArt::Pen, at(746, 132, 32, 40), "Pen (P); [ and ] change its size"},
                           {ButtonArt::ColourPick, at(729, 175, 32, 30), "Pick a colour from the frame (K)"},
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
    // Shows the pen radius plus one. It sits over the top of the pen button, in the rows the pen
    // art leaves plain.
    c.penLabel = MakeLabel(w, " 1", at(748, 133, 28, 12), "Label4",
                           "QLabel { color: #000080; background: transparent; }", Qt::AlignCenter);
    QFont courier("Courier New");
    courier.setStyleHint(QFont::Monospace);
    courier.setPixelSize(11);
    courier.setBold(true);
    c.penLabel->setFont(courier);
    c.penLabel->setAttribute(Qt::WA_TransparentForMouseEvents);  // presses on it are meant for the pen
    const Tool flips[2] = {{ButtonArt::MirrorLeftRight, at(729, 208, 32, 30), "Mirror left to right (H): the selection, when there is one"},
                           {ButtonArt::MirrorUpsideDown, at(763, 208, 32, 30), "Mirror upside down (V): the selection, when there is one"}};
    for (int f = 0; f < 2; ++f)
        c.flips[static_cast<std::size_t>(f)] = imageButton(flips[f], QString("FlipImageBut%1").arg(2 * f));
    c.colourLabel = MakeLabel(w, "0", at(764, 240, 32, 16), "ColLabel", "QLabel { color: white; font-weight: bold; }");

    // The drawing tools in a row beside the zoom, where the canvas' bottom edge leaves room.
    const Tool draw[7] = {
        {ButtonArt::Line, at(0, 0, 0, 0), "Line (L): hold Shift for steps of 15 degrees"},
        {ButtonArt::Rectangle, {}, "Rectangle (R): choose it again for a filled one; Shift draws a square"},
        {ButtonArt::Ellipse, {}, "Ellipse (E): choose it again for a filled one; Shift draws a circle"},
        {ButtonArt::Fill4, {}, "Fill (F): the touching pixels of the colour clicked; choose it again to reach "
                               "through corners too"},
        {ButtonArt::Replace, {}, "Replace colour (A): every pixel of the colour clicked, in the whole frame"},
        {ButtonArt::Select, {}, ""},  // its tip names the colour it leaves behind
        {ButtonArt::Grid, {}, "Pixel grid, from zoom x 8 (G)"},
    };
    // Narrowed so the label, from x 498, ends at 564, before the row of tools that starts at x
    // 566.
    c.zoomLabel->resize(66, 16);
    for (int t = 0; t < 7; ++t) {
        Tool tool = draw[t];
        // Buttons 18 × 18, one every 20 pixels from x 566; the seventh covers x 686 to 703.
        tool.geometry = at(566 + 20 * t, 563, 18, 18);
        c.drawTools[static_cast<std::size_t>(t)] = imageButton(tool, QString("DrawTool%1").arg(t));
    }
    return c;
}


CanvasTools::CanvasTools(const Controls& controls, std::uint8_t& currentColour, FrameFn frame, QObject* parent)
    : QObject(parent), c_(controls), colour_(currentColour), frame_(std::move(frame)) {
    connect(c_.canvas, &FrameCanvas::mouseDown, this, &CanvasTools::canvasMouseDown);
    connect(c_.canvas, &FrameCanvas::mouseMove, this, &CanvasTools::canvasMouseMove);
    connect(c_.canvas, &FrameCanvas::mouseUp, this, &CanvasTools::canvasMouseUp);  // a gesture is one step
    // The readout is hidden as soon as the pointer leaves the canvas.
    connect(c_.canvas, &FrameCanvas::mouseLeft, this, [this] { c_.canvas->setReadout({}); });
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
        // The mirrors look pressed only while the mouse is held; flipPressed turns the look on.
        connect(b, &ImageButton::mouseUp, this, [b] { b->setPressedLook(false); });
    }
    for (int t = 0; t < 6; ++t)
        connect(c_.drawTools[static_cast<std::size_t>(t)], &ImageButton::mouseDown, this, [this, t] { toolPressed(kLine + t); });
    connect(c_.drawTools[6], &ImageButton::mouseDown, this, [this] { setGrid(!c_.canvas->grid()); });
    // The button starts matching the canvas's grid setting.
    c_.drawTools[6]->setPressedLook(c_.canvas->grid());
    // This also writes the select tool's tip, which names the transparent index.
    setTransparentIndex(0);
    buildKeys();
    updateCanvasCursor();
}

void CanvasTools::buildKeys() {
    auto add = [this](const QKeySequence& keys, std::function<void()> act) {
        // Each shortcut is a QAction on the window, so with the WindowShortcut context it works
        // anywhere in that window.
        auto* a = new QAction(c_.window);
        a->setShortcut(keys);
        a->setShortcutContext(Qt::WindowShortcut);
        connect(a, &QAction::triggered, this, std::move(act));
        c_.window->addAction(a);
        return a;
    };
    struct ToolKey {
        Qt::Key key;
        int tool;
    };
    for (const ToolKey k : {ToolKey{Qt::Key_P, kPen}, {Qt::Key_K, kColourPick}, {Qt::Key_L, kLine}, {Qt::Key_R, kRectangle},
                            {Qt::Key_E, kEllipse}, {Qt::Key_F, kFill}, {Qt::Key_A, kReplace}, {Qt::Key_S, kSelect}})
        add(QKeySequence(k.key), [this, t = k.tool] { toolPressed(t); });
    add(QKeySequence(Qt::Key_G), [this] { setGrid(!c_.canvas->grid()); });
    for (int f = 0; f < 2; ++f)
        add(QKeySequence(f == 0 ? Qt::Key_H : Qt::Key_V), [this, f] {
            flipPressed(2 * f);
            c_.flips[static_cast<std::size_t>(f)]->setPressedLook(false);
        });
    add(QKeySequence(Qt::Key_BracketLeft), [this] { penSizeClicked(0); });
    add(QKeySequence(Qt::Key_BracketRight), [this] { penSizeClicked(1); });
    add(QKeySequence::Copy, [this] { copy(); });
    add(QKeySequence::Cut, [this] { cut(); });
    add(QKeySequence::Paste, [this] { paste(); });
    add(QKeySequence::SelectAll, [this] { selectAll(); });
    add(QKeySequence(Qt::Key_Delete), [this] { deleteSelection(); });
    // Arrows, Return and Escape are the selection's only while there is one, so that elsewhere
    // they keep their usual meanings.
    const QPoint steps[4] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
    const Qt::Key arrows[4] = {Qt::Key_Left, Qt::Key_Right, Qt::Key_Up, Qt::Key_Down};
    for (int i = 0; i < 4; ++i) {
        const QPoint d = steps[i];
        nudgeKeys_[i] = add(QKeySequence(arrows[i]), [this, d] { nudge(d.x(), d.y()); });
        // With Shift, the pixels move by 8 frame pixels.
        nudgeKeys_[4 + i] = add(QKeySequence(Qt::SHIFT | arrows[i]), [this, d] { nudge(8 * d.x(), 8 * d.y()); });
    }
    commitKey_[0] = add(QKeySequence(Qt::Key_Return), [this] { commitFloating(); });
    commitKey_[1] = add(QKeySequence(Qt::Key_Enter), [this] { commitFloating(); });
    dropKey_ = add(QKeySequence(Qt::Key_Escape), [this] { dropFloating(); });
    // The selection keys start out matching the current state.
    updateKeys();
}

void CanvasTools::updateKeys() {
    // Must run after every change to selection_ or floating_. The arrows and Escape work for a
    // resting or floating selection; Return and Enter work only while pixels float.
    const bool any = !selection_.empty() || floating_.has_value();
    for (QAction* a : nudgeKeys_) a->setEnabled(any);
    for (QAction* a : commitKey_) a->setEnabled(floating_.has_value());
    dropKey_->setEnabled(any);
}

void CanvasTools::repaintCanvas() {
    const CanvasFrame f = frame_();
    // This checks less than Usable: the frame need not have a positive size or a full buffer here.
    const bool shown = f.pixels && f.display && !f.display->isNull();
    // A selection belongs to its frame: another frame on the canvas starts without one.
    if ((!selection_.empty() || floating_) && (!shown || f.id != selectionFrame_)) {
        // The floating pixels are discarded here without any edit being asked.
        floating_.reset();
        selection_ = {};
        updateKeys();
    }
    c_.canvas->showPicture(shown ? f.display : nullptr, c_.hScroll->value(), c_.vScroll->value(), c_.zoom->value());
    showSelection();
}

void CanvasTools::zoomChanged() {
    const int z = c_.zoom->value();
    c_.zoomLabel->setText("Zoom  x " + QString::number(z));
    // The canvas is repainted before the ranges change. A scroll value above its new maximum then
    // drops and, through valueChanged, repaints again.
    repaintCanvas();
    const CanvasFrame f = frame_();
    // For example, a frame 64 pixels high at zoom 8 is 512 high over the 411-high canvas, so the
    // vertical maximum is 101.
    SetCanvasScrollRange(*c_.hScroll, f.w * z, c_.canvas->width(), z);
    SetCanvasScrollRange(*c_.vScroll, f.h * z, c_.canvas->height(), z);
}

void CanvasTools::penSizeClicked(int i) {
    // The radius stays within 0 to 9, so the label reads 1 to 10. A press that would pass either
    // end does nothing.
    if (i == 0 && penRadius_ > 0)
        --penRadius_;
    else if (i == 1 && penRadius_ <= 8)
        ++penRadius_;
    else
        return;
    c_.penLabel->setText(" " + QString::number(penRadius_ + 1));
}

void CanvasTools::setColour(int index) {
    // Cut to 8 bits; the swatch and the pixels supply indices 0 to 255.
    colour_ = static_cast<std::uint8_t>(index);
    c_.colourLabel->setText(QString::number(index));
    emit colourChanged();
}

void CanvasTools::setTransparentIndex(int index) {
    // Clamped so that out-of-range input still gives a valid palette index.
    transparent_ = std::clamp(index, 0, 255);
    c_.drawTools[5]->setToolTip(QString("Select (S): drag to choose pixels, drag them to move them. Ctrl+C, Ctrl+X, "
                                        "Ctrl+V, Delete; arrows move them (Shift: by 8), Return places them, Esc "
                                        "drops them. What they leave takes colour %1 (right-click the palette to "
                                        "choose another).")
                                    .arg(transparent_));
}

void CanvasTools::setGrid(bool on) {
    c_.canvas->setGrid(on);
    c_.drawTools[6]->setPressedLook(on);
}

void CanvasTools::surfaceMouseDown(QPoint pos, Qt::MouseButton button) {
    const int k = SwatchIndexAt(pos);
    if (k < 0) return;
    if (button == Qt::RightButton) {
        setTransparentIndex(k);
        // Redraws the floating pixels' hole in the new transparent colour.
        if (floating_) showFloating();
    } else {
        setColour(k);
    }
}

void CanvasTools::updateCanvasCursor() {
    // Erase and "no tool" do nothing on a press; every other tool works on the canvas.
    c_.canvas->setCursor(toolMode_ == kNoTool || toolMode_ == kErase ? Qt::ArrowCursor : Qt::CrossCursor);
}

void CanvasTools::showToolArt() {
    // The buttons' pictures follow the variants, which toolPressed toggles.
    c_.drawTools[1]->setArt(rectangleFilled_ ? ButtonArt::FilledRectangle : ButtonArt::Rectangle);
    c_.drawTools[2]->setArt(ellipseFilled_ ? ButtonArt::FilledEllipse : ButtonArt::Ellipse);
    c_.drawTools[3]->setArt(fillMode_ == FillMode::Touching8 ? ButtonArt::Fill8 : ButtonArt::Fill4);
}

void CanvasTools::toolPressed(int i) {
    // Whatever is in progress is finished, floating pixels included, before the tool changes.
    endStroke();
    if (i == toolMode_) {
        // The chosen tool chosen again: its other variant.
        if (i == kRectangle) rectangleFilled_ = !rectangleFilled_;
        if (i == kEllipse) ellipseFilled_ = !ellipseFilled_;
        if (i == kFill) fillMode_ = fillMode_ == FillMode::Touching4 ? FillMode::Touching8 : FillMode::Touching4;
        showToolArt();
    }
    for (ImageButton* b : c_.tools) b->setPressedLook(false);
    // Only the chosen draw tool looks pressed; choosing a right-column tool clears all six.
    for (int t = 0; t < 6; ++t) c_.drawTools[static_cast<std::size_t>(t)]->setPressedLook(i == kLine + t);
    // Draw tools have no button in c_.tools, so they return before the i / 2 lookup.
    if (i >= kLine) {
        toolMode_ = i;
        updateCanvasCursor();
        return;
    }
    c_.tools[static_cast<std::size_t>(i / 2)]->setPressedLook(true);
    // Keeps the pen-size label on top of the pen button.
    c_.penLabel->raise();
    toolMode_ = i;
    updateCanvasCursor();
    // toolMode_ stays kErase afterwards, so canvas presses fall to the default case and the cursor
    // stays the arrow.
    if (i != kErase) return;

    const auto answer = ShowMessage(c_.window, QMessageBox::Question, "Erase This Image",
                                    "Are you sure you want to\nErase this image.", QMessageBox::Yes | QMessageBox::No,
                                    QMessageBox::No);
    if (answer == QMessageBox::Yes && frame_().pixels) {
        WaitCursor wait;
        emit frameEditAsked(FrameEdit::Erase);
    }
    // Erase is an action, not a lasting look: its button comes back up whatever the answer.
    c_.tools[2]->setPressedLook(false);
}

void CanvasTools::flipPressed(int i) {
    ImageButton* b = c_.flips[static_cast<std::size_t>(i / 2)];
    b->setPressedLook(true);
    // Draws the pressed look at once, before the edit below runs.
    b->repaint();
    const CanvasFrame f = frame_();
    // Nothing is done unless the index buffer covers w × h pixels.
    if (!f.pixels || static_cast<std::size_t>(f.w) * static_cast<std::size_t>(f.h) > f.pixels->size()) return;
    const bool leftToRight = i == 0;
    if (drag_ == Drag::Floating || drag_ == Drag::Selecting) return;  // not while the button holds it
    if (floating_) {
        // Floating pixels are mirrored in place; no edit is asked until they are placed.
        MirrorClip(floating_->clip, leftToRight);
        showFloating();
        return;
    }
    endStroke();
    if (!selection_.empty()) {
        // Within the span it is given, the edit copies the rectangle, mirrors it and pastes it
        // back at the same place.
        askEdit("Mirror Selection", [r = selection_, leftToRight](const PixelSpan& px) {
            IndexClip clip = CopyClip(px, r);
            MirrorClip(clip, leftToRight);
            PasteClip(px, clip, {r.x, r.y});
        });
        return;
    }
    emit frameEditAsked(leftToRight ? FrameEdit::MirrorLeftRight : FrameEdit::MirrorUpsideDown);
}

void CanvasTools::askEdit(std::string label, std::function<void(const PixelSpan&)> op) {
    WaitCursor wait;
    // The wait cursor lasts while the signal's receivers run, since directly connected slots run
    // inside emit.
    emit pixelsEditAsked(PixelEdit{std::move(label), std::move(op)});
}

RasterPoint CanvasTools::framePixel(QPoint pos) const {
    const FramePixel px = CanvasPixel(pos, c_.hScroll->value(), c_.vScroll->value(), c_.zoom->value());
    return {px.c, px.r};
}

void CanvasTools::paintBlot(const CanvasFrame& f, int c, int r) {
    // The display image is painted too, with its own stride, so the stroke shows without waiting
    // for an edit.
    if (f.display && !f.display->isNull())
        PaintBlot(f.display->bits(), static_cast<std::size_t>(f.display->bytesPerLine()), f.display->width(),
                  f.display->height(), c, r, penRadius_, colour_);
    PaintBlot(*f.pixels, f.w, f.h, c, r, penRadius_, colour_);
    // Only the blot's square is repainted: radius 2 at (10, 10) repaints (8, 8, 5, 5).
    c_.canvas->updatePixels(QRect(c - penRadius_, r - penRadius_, 2 * penRadius_ + 1, 2 * penRadius_ + 1));
}

void CanvasTools::showReadout(QPoint pos) {
    const CanvasFrame f = frame_();
    const RasterPoint p = framePixel(pos);
    if (!f.pixels || p.x < 0 || p.y < 0 || p.x >= f.w || p.y >= f.h) {
        c_.canvas->setReadout({});
        return;
    }
    const std::size_t i = static_cast<std::size_t>(p.y) * static_cast<std::size_t>(f.w) + static_cast<std::size_t>(p.x);
    QString text = QString("x %1  y %2").arg(p.x).arg(p.y);
    // The index is shown only when the buffer reaches that pixel.
    if (i < f.pixels->size()) text += QString("  index %1").arg((*f.pixels)[i]);
    c_.canvas->setReadout(text);
}

void CanvasTools::canvasMouseDown(QPoint pos) {
    const CanvasFrame f = frame_();
    if (!f.pixels) return;
    const RasterPoint px = framePixel(pos);
    const bool inside = px.x >= 0 && px.y >= 0 && px.x < f.w && px.y < f.h;
    switch (toolMode_) {
    case kPen:
        endStroke();  // a press without its release still ends the stroke before it
        // A copy of the pixels before the stroke, which endStroke compares against.
        strokeStart_ = *f.pixels;
        strokeFrame_ = f.id;
        paintBlot(f, px.x, px.y);
        penDown_ = true;
        break;
    case kColourPick:
        if (inside) {
            const std::size_t i =
                static_cast<std::size_t>(px.y) * static_cast<std::size_t>(f.w) + static_cast<std::size_t>(px.x);
            if (i < f.pixels->size()) setColour((*f.pixels)[i]);
        }
        break;
    case kLine:
    case kRectangle:
    case kEllipse:
        endStroke();
        // Shapes are previewed in the display image, so without one there is no drag.
        if (!f.display || f.display->isNull()) break;
        drag_ = Drag::Shape;
        anchor_ = px;
        dragFrame_ = f.id;
        previewBase_ = *f.display;
        previewShape(f, px);
        break;
    case kFill:
    case kReplace:
        endStroke();
        // Fill and replace act only on a press inside the frame.
        if (inside)
            askEdit(toolMode_ == kFill ? "Fill" : "Replace Colour",
                    [px, colour = colour_, mode = toolMode_ == kFill ? fillMode_ : FillMode::Everywhere](
                        const PixelSpan& s) { FillIndex(s, px, colour, mode); });
        break;
    case kSelect: {
        auto within = [px](RasterRect r) { return px.x >= r.x && px.y >= r.y && px.x < r.x + r.w && px.y < r.y + r.h; };
        // A press inside floating pixels drags them, and one inside a resting selection lifts it
        // and drags it. A press anywhere else places what floats and starts a new selection here.
        if (floating_ && within({floating_->at.x, floating_->at.y, floating_->clip.w, floating_->clip.h})) {
            drag_ = Drag::Floating;
        } else if (!floating_ && !selection_.empty() && within(selection_)) {
            liftSelection();
            drag_ = Drag::Floating;
        } else {
            commitFloating();
            drag_ = Drag::Selecting;
            selection_ = {};
            selectionFrame_ = f.id;
            showSelection();
            updateKeys();
        }
        anchor_ = px;
        // last_ is the frame pixel where the last move was handled; moves are measured from it.
        last_ = px;
        dragFrame_ = f.id;
        break;
    }
    default:
        break;
    }
}

void CanvasTools::canvasMouseMove(QPoint pos) {
    // The readout follows every move, with or without a button held.
    showReadout(pos);
    const CanvasFrame f = frame_();
    if (!f.pixels) return;
    const RasterPoint px = framePixel(pos);
    if (penDown_ && toolMode_ == kPen) {
        paintBlot(f, px.x, px.y);
        return;
    }
    // A drag that began on another frame is ignored.
    if (drag_ == Drag::None || f.id != dragFrame_) return;
    if (drag_ == Drag::Shape) {
        previewShape(f, px);
    } else if (drag_ == Drag::Selecting) {
        // The rectangle from the anchor is clipped, so dragging past the frame stops at its edges.
        selection_ = ClipRect(RectFromCorners(anchor_, px), f.w, f.h);
        showSelection();
        updateKeys();
    } else if (drag_ == Drag::Floating && floating_ && !(px == last_)) {
        // Moves by the change in frame pixel since the last move, so the grabbed pixel stays under
        // the pointer.
        floating_->at.x += px.x - last_.x;
        floating_->at.y += px.y - last_.y;
        last_ = px;
        showFloating();
    }
}

void CanvasTools::canvasMouseUp() {
    if (penDown_) {
        endStroke();
        return;
    }
    // Floating pixels stay floating after their drag. They are placed by Return, a press outside
    // them, a tool change or endStroke.
    if (drag_ == Drag::Shape) endShape();
    drag_ = Drag::None;
}

void CanvasTools::endStroke() {
    // The order is: finish a shape, stop any drag, place the floating pixels, then close the pen
    // stroke.
    if (drag_ == Drag::Shape) endShape();
    drag_ = Drag::None;
    commitFloating();
    if (!penDown_) return;
    penDown_ = false;
    const CanvasFrame f = frame_();
    // A stroke on a frame that has since left the canvas has nothing to compare with.
    const std::size_t n = static_cast<std::size_t>(f.w) * static_cast<std::size_t>(f.h);
    // Both buffers must hold w × h pixels before the diff reads them.
    if (f.id == strokeFrame_ && f.pixels && n > 0 && strokeStart_.size() >= n && f.pixels->size() >= n) {
        EditStep step = DiffFrames(strokeStart_.data(), f.pixels->data(), static_cast<std::size_t>(f.w), f.w, f.h);
        if (!step.empty()) emit strokeMade(f.id, std::move(step));
    }
    // The copy is freed whether or not a diff was reported.
    strokeStart_.clear();
}

ShapeSpec CanvasTools::shapeTo(RasterPoint b) const {
    ShapeSpec s;
    s.kind = toolMode_ == kRectangle ? ShapeKind::Rectangle : toolMode_ == kEllipse ? ShapeKind::Ellipse : ShapeKind::Line;
    s.a = anchor_;
    // Lines are never filled.
    s.filled = shapeFilled(toolMode_) && s.kind != ShapeKind::Line;
    s.penRadius = penRadius_;
    s.colour = colour_;
    // Shift is read from the last mouse event, so at release it is the state at release.
    if (c_.canvas->modifiers() & Qt::ShiftModifier) {
        if (s.kind == ShapeKind::Line) {
            b = SnapTo15Degrees(anchor_, b);
        } else {
            // A square or a circle: the longer side for both.
            const int dx = b.x - anchor_.x, dy = b.y - anchor_.y;
            const int side = std::max(std::abs(dx), std::abs(dy));
            // For example, anchor (10, 10) and b (13, 4) give dx 3, dy −6 and side 6, so b becomes
            // (16, 4).
            b = {anchor_.x + (dx < 0 ? -side : side), anchor_.y + (dy < 0 ? -side : side)};
        }
    }
    s.b = b;
    return s;
}

void CanvasTools::previewShape(const CanvasFrame& f, RasterPoint b) {
    last_ = b;
    *f.display = previewBase_;  // the shape as it was drawn last goes
    QImage& d = *f.display;
    // Only the display is drawn on; the frame's index pixels change only through the edit asked at
    // release.
    DrawShape(PixelSpan{d.bits(), static_cast<std::size_t>(d.bytesPerLine()), d.width(), d.height()}, shapeTo(b));
    c_.canvas->update();
}

void CanvasTools::endShape() {
    drag_ = Drag::None;
    const CanvasFrame f = frame_();
    // The display is restored before the edit is asked, so the shape reaches it only through that
    // edit.
    if (f.display && f.id == dragFrame_) *f.display = previewBase_;
    previewBase_ = QImage();
    // A shape whose frame has left the canvas is dropped.
    if (!f.pixels || f.id != dragFrame_) return;
    const ShapeSpec shape = shapeTo(last_);
    const char* label = shape.kind == ShapeKind::Line ? "Line" : shape.kind == ShapeKind::Rectangle ? "Rectangle" : "Ellipse";
    askEdit(label, [shape](const PixelSpan& s) { DrawShape(s, shape); });
    c_.canvas->update();
}

void CanvasTools::canvasWheel(QPoint angleDelta, Qt::KeyboardModifiers modifiers, QPoint pos) {
    if (modifiers & Qt::ControlModifier) {
        // Ctrl and the wheel zoom, keeping the frame pixel under the pointer where it is.
        wheelPendingZoom_ += angleDelta.y() != 0 ? angleDelta.y() : angleDelta.x();
        // Integer division truncates towards zero, so partial deltas in either direction stay
        // pending.
        const int notches = wheelPendingZoom_ / 120;
        if (notches == 0) return;
        wheelPendingZoom_ -= notches * 120;
        const int z0 = c_.zoom->value();
        const int z1 = std::clamp(z0 + notches, c_.zoom->minimum(), c_.zoom->maximum());
        if (z1 == z0) return;
        // The anchor, in fractional frame pixels, is recomputed only when the pointer or the
        // scroll has moved since the last zoom step. Otherwise it is reused, so rounding in the
        // scroll values does not drift over many steps.
        if (pos != zoomPointer_ || QPoint(c_.hScroll->value(), c_.vScroll->value()) != zoomScroll_) {
            // For example, pointer x 100, scroll 60 and zoom 4 give anchor 40.0. Going to zoom 5
            // sets the scroll to 200 − 100 = 100.
            zoomAnchorX_ = (pos.x() + c_.hScroll->value()) / static_cast<double>(z0);
            zoomAnchorY_ = (pos.y() + c_.vScroll->value()) / static_cast<double>(z0);
        }
        // Through zoomChanged, this resets the scroll ranges before the new values are set, so
        // those values are clamped to the new range.
        c_.zoom->setValue(z1);
        c_.hScroll->setValue(static_cast<int>(std::lround(zoomAnchorX_ * z1 - pos.x())));
        c_.vScroll->setValue(static_cast<int>(std::lround(zoomAnchorY_ * z1 - pos.y())));
        zoomPointer_ = pos;
        // The values are read back after clamping, so the next step's comparison uses what the
        // bars really hold.
        zoomScroll_ = QPoint(c_.hScroll->value(), c_.vScroll->value());
        showReadout(pos);
        return;
    }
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
    // A positive delta, a turn away from the user, lowers the value. At zoom 8 one notch is 48
    // canvas pixels, which is 6 frame pixels.
    bar->setValue(bar->value() - notches * WheelScrollStep(c_.zoom->value()));
}

}  // namespace pw
