/*
 * A dialog for painting one frame of the animation on a canvas, with undo, redo and stepping to
 * neighbouring frames. It keeps three copies of the frame: committed_ holds what was last handed
 * back, edit_ is the working copy that the tools and the history change, and display_ is the
 * picture drawn, rebuilt from edit_ each time buffer_ reports a change. CanvasTools turns strokes,
 * frame edits and pixel operations into commands in history_, and that history belongs to the
 * frame shown. commit passes edit_ to commitFn_. stepFrame asks fetch_ for another frame and, once
 * uncommitted edits are settled, shows it. layOut stretches the canvas as the window grows.
 */
#include "fli/ui/fli_frame_edit_window.h"

#include <QAction>
#include <QCheckBox>
#include <QResizeEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>
#include <vector>

#include "frames/ui/button_art.h"
#include "frames/ui/canvas.h"
#include "frames/ui/canvas_tools.h"
#include "frames/ui/pictures.h"
#include "shell/ui/services.h"

namespace pw {

namespace {

// The canvas, its bars and the tools stand where they stand in the PIX editor, less the height of
// its thumbnail strip, so the swatch's places are the canvas' own.
constexpr int kTop = 126;
// Moves a PIX editor position up by kTop onto the surface, so Place(6, 132, 130, 20) lands at y 6.
QRect Place(int x, int y, int w, int h) { return QRect(x, y - kTop, w, h); }

const QString kInfoStyle =
    "QLabel { background: #004848; color: #ff9020; font-weight: bold; border: 1px solid #101010; }";

}  // namespace

// Grey, with the swatch and the colour sample; a press on the swatch picks its colour.
class FliFrameSurface : public QWidget {
public:
    // Only the swatch and sample are painted here; the canvas and controls are child widgets.
    explicit FliFrameSurface(FliFrameEditWindow* window) : QWidget(window), window_(window) {
        FillBackground(this, QColor(0x80, 0x80, 0x80));
    }

protected:
    // The swatch is painted in PIX editor coordinates: the painter is shifted by swatchShift_ (the
    // width layOut added) less kTop, and the dirty rect is shifted back the same way so both
    // agree.
    void paintEvent(QPaintEvent* e) override {
        QPainter p(this);
        const QPoint shift = window_->swatchShift_ - QPoint(0, kTop);
        p.translate(shift);
        const ColourTable& colours = window_->frame_.colours;
        PaintSwatchAndSample(p, e->rect().translated(-shift), window_->colour_, [&colours](int k) {
            // A colour index outside the frame's table paints black, not garbage.
            return k >= 0 && k < colours.size() ? QColor(colours[k]) : QColor(Qt::black);
        });
    }
    void mousePressEvent(QMouseEvent* e) override {
        // The inverse of the painter shift, so the tools receive the press at the same place the
        // swatch was drawn.
        window_->tools_->surfaceMouseDown(e->position().toPoint() - window_->swatchShift_ + QPoint(0, kTop), e->button());
    }

private:
    FliFrameEditWindow* window_;
};

// Order matters: buildControls makes canvas_, which CanvasTools needs, and showFrame calls tools_,
// so it can only run once tools_ exists.
FliFrameEditWindow::FliFrameEditWindow(FliFrameToEdit frame, CommitFn commit, FetchFn fetch, QWidget* parent)
    : QDialog(parent), frame_(std::move(frame)), commitFn_(std::move(commit)), fetch_(std::move(fetch)) {
    setObjectName("FliFrameEditWindow");
    setSizeGripEnabled(true);
    buffer_.onChange = [this] {
        // The display copy shows the edit copy as it is now.
        if (!display_.isNull()) display_ = MakeFramePicture(edit_.data(), frame_.width, frame_.height, frame_.colours);
        tools_->repaintCanvas();
    };
    buildControls();
    buildShortcuts();

    tools_ = new CanvasTools(canvas_, colour_, [this] { return canvasFrame(); }, this);
    connect(tools_, &CanvasTools::colourChanged, this,
            [this] { surface_->update(kColourSampleRect.translated(swatchShift_ - QPoint(0, kTop))); });
    connect(tools_, &CanvasTools::strokeMade, this, [this](int frame, EditStep step) {
        // Pushed without applying: the stroke has already been painted into the pixels. The two
        // edits below are applied first.
        history_.push(std::make_unique<PatchCommand<FrameBufferDocument>>("Pen Stroke", frame, std::move(step)));
        showUndoRedo();
    });
    connect(tools_, &CanvasTools::frameEditAsked, this, [this](FrameEdit edit) {
        auto command = MakeFrameEdit<FrameBufferDocument>(edit, frame_.frame);
        // A step is recorded only when applying it succeeds, so a failed edit leaves no undo step.
        if (command->apply(buffer_).ok()) history_.push(std::move(command));
        showUndoRedo();
    });
    connect(tools_, &CanvasTools::pixelsEditAsked, this, [this](PixelEdit edit) {
        auto command = std::make_unique<PixelOpCommand<FrameBufferDocument>>(std::move(edit.label), frame_.frame,
                                                                              std::move(edit.op));
        if (command->apply(buffer_).ok()) history_.push(std::move(command));
        showUndoRedo();
    });
    showFrame();
    // The pen is ready: the window is opened to paint.
    tools_->toolPressed(CanvasTools::kPen);
}

// Shows frame_ afresh. It is called both on opening and after stepFrame has replaced frame_.
void FliFrameEditWindow::showFrame() {
    setWindowTitle(QString("Edit Frame %1 of %2").arg(frame_.frame).arg(frame_.frameCount));
    caption_->setText(QString("Frame %1 of %2").arg(frame_.frame).arg(frame_.frameCount));
    // edit_ copies the fetched pixels and committed_ takes the originals, so the two start out
    // equal.
    edit_ = frame_.pixels;
    committed_ = std::move(frame_.pixels);
    frame_.pixels.clear();
    // Its own pixels: painting the display copy never writes into the animation.
    const std::size_t n = static_cast<std::size_t>(std::max(frame_.width, 0)) * static_cast<std::size_t>(std::max(frame_.height, 0));
    display_ = edit_.size() >= n ? MakeFramePicture(edit_.data(), frame_.width, frame_.height, frame_.colours) : QImage();
    // Each frame has its own history: a step taken on another frame means nothing here.
    history_.clear();
    // Stepping is possible only when a fetch function was given, and only toward frame 1 or
    // frameCount when the current frame is not already there.
    stepButtons_[0]->setEnabled(fetch_ && frame_.frame > 1);
    stepButtons_[1]->setEnabled(fetch_ && frame_.frame < frame_.frameCount);
    // Applied again because frame_.before and frame_.after now belong to the new frame.
    setOnionSkin(onion_);
    surface_->update();
    tools_->zoomChanged();
    showUndoRedo();
}

void FliFrameEditWindow::setOnionSkin(bool on) {
    onion_ = on;
    // The guard stops the toggled signal from calling back in a loop. A neighbour picture is used
    // only when it has exactly the frame's size.
    if (onionBox_->isChecked() != on) onionBox_->setChecked(on);
    auto fits = [this](const QImage& i) { return !i.isNull() && i.size() == QSize(frame_.width, frame_.height); };
    canvas_.canvas->setOnionSkin(on && fits(frame_.before) ? &frame_.before : nullptr,
                                 on && fits(frame_.after) ? &frame_.after : nullptr);
}

// Returns false only on Cancel. With No, the edits stay uncommitted and are lost once another
// frame is shown or the dialog closes.
bool FliFrameEditWindow::settleEdits(const QString& leaving) {
    // Ends a stroke in progress so that it counts as an edit.
    tools_->endStroke();
    if (!hasUncommittedEdits()) return true;
    const auto answer = ShowMessage(this, QMessageBox::Question, "Edit Frame",
                                    QString("Frame %1 has edits that are not committed.\nCommit them before %2?")
                                        .arg(frame_.frame)
                                        .arg(leaving),
                                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes);
    if (answer == QMessageBox::Cancel) return false;
    if (answer == QMessageBox::Yes) commit();
    return true;
}

void FliFrameEditWindow::stepFrame(int direction) {
    if (!fetch_) return;
    // Walks toward the start or end and skips frames that fetch_ refuses. From frame 3 going
    // forward with frame 4 refused, it tries frame 5. The user is asked about edits only once a
    // frame to go to is found.
    for (int k = frame_.frame + direction; k >= 1 && k <= frame_.frameCount; k += direction) {
        std::optional<FliFrameToEdit> next = fetch_(k);
        if (!next) continue;  // a frame that only repeats another cannot be edited; the next one may
        if (!settleEdits("moving on")) return;
        // Asked again after the commit: it may have changed the frame's neighbours.
        next = fetch_(k);
        // If the commit made the frame impossible to edit, the window stays on the current frame.
        if (!next) return;
        WaitCursor wait;
        frame_ = std::move(*next);
        showFrame();
        return;
    }
}

FliFrameEditWindow::~FliFrameEditWindow() = default;

// The one frame of this window; nothing to paint on when it could not be shown.
CanvasFrame FliFrameEditWindow::canvasFrame() {
    if (display_.isNull()) return {};
    return CanvasFrame{&edit_, &display_, frame_.width, frame_.height, frame_.frame};
}

void FliFrameEditWindow::buildControls() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    surface_ = new FliFrameSurface(this);
    surface_->setObjectName("FliFrameSurface");
    // The minimum size is the designed size, 802 by 460. layOut measures growth beyond it.
    surface_->setMinimumSize(802, 586 - kTop);
    layout->addWidget(surface_);
    QWidget* w = surface_;
    QFont compact = font();
    compact.setPixelSize(11);
    w->setFont(compact);

    // Left column: which frame, its size, commit, undo and close.
    caption_ = MakeLabel(w, QString(), Place(6, 132, 130, 20), "FrameCaption",
                         "QLabel { background: #000080; color: cyan; font-weight: bold; }", Qt::AlignCenter);
    const char* sizeText[2] = {"Width", "Height"};
    const int sizes[2] = {frame_.width, frame_.height};
    for (int i = 0; i < 2; ++i) {
        MakeLabel(w, sizeText[i], Place(6, 158 + 24 * i, 60, 22), QString("SizeLabel%1").arg(i), {},
                  Qt::AlignRight | Qt::AlignVCenter);
        MakeLabel(w, QString::number(sizes[i]), Place(70, 158 + 24 * i, 66, 22), QString("SizeBox%1").arg(i),
                  kInfoStyle, Qt::AlignCenter);
    }
    // Commits on the press, not the release. The pressed look is painted at once so it shows while
    // the wait cursor is up.
    UpdateArrow = new ImageButton(ButtonArt::Commit, QSize(40, 44), w);
    UpdateArrow->setObjectName("UpdateArrow");
    UpdateArrow->move(Place(142, 132, 0, 0).topLeft());
    UpdateArrow->setToolTip("Commit the edits into the animation (Ctrl+Return)");
    connect(UpdateArrow, &ImageButton::mouseDown, this, [this] {
        UpdateArrow->setPressedLook(true);
        UpdateArrow->repaint();
        commit();
    });
    connect(UpdateArrow, &ImageButton::mouseUp, this, [this] { UpdateArrow->setPressedLook(false); });
    undoButton_ = MakeButton(w, "Undo", Place(6, 214, 86, 24), "UndoButton");
    redoButton_ = MakeButton(w, "Redo", Place(96, 214, 86, 24), "RedoButton");
    connect(undoButton_, &QPushButton::clicked, this, &FliFrameEditWindow::undo);
    connect(redoButton_, &QPushButton::clicked, this, &FliFrameEditWindow::redo);
    closeButton_ = MakeButton(w, "Close", Place(6, 242, 176, 24), "CloseButton");
    closeButton_->setToolTip("Back to the animation (Esc)");
    // Close goes through reject, so uncommitted edits are asked about just as with Esc.
    connect(closeButton_, &QPushButton::clicked, this, &FliFrameEditWindow::reject);
    stepButtons_[0] = MakeButton(w, "< Frame", Place(6, 270, 86, 24), "PrevFrameButton");
    stepButtons_[1] = MakeButton(w, "Frame >", Place(96, 270, 86, 24), "NextFrameButton");
    stepButtons_[0]->setToolTip("Edit the frame before (Page Up)");
    stepButtons_[1]->setToolTip("Edit the frame after (Page Down)");
    connect(stepButtons_[0], &QPushButton::clicked, this, [this] { stepFrame(-1); });
    connect(stepButtons_[1], &QPushButton::clicked, this, [this] { stepFrame(1); });
    onionBox_ = new QCheckBox("Onion skin", w);
    onionBox_->setObjectName("OnionSkinBox");
    onionBox_->setGeometry(Place(8, 298, 174, 20));
    onionBox_->setToolTip("Show the frames before and after faintly under this one (O)");
    onionBox_->setStyleSheet("QCheckBox { color: white; }");
    connect(onionBox_, &QCheckBox::toggled, this, [this](bool on) { setOnionSkin(on); });
    MakeLabel(w,
              "Keys: P pen, K colour pick,\nL line, R rectangle, E ellipse,\nF fill, A replace colour,\n"
              "S select, Ctrl+C X V, Delete,\nH and V mirrors, [ ] pen size,\nG grid, O onion skin,\n"
              "+ and - zoom (or Ctrl+wheel),\nPgUp PgDn other frames,\nCtrl+Return commit, Esc close",
              Place(6, 324, 178, 142), "KeysLabel", "QLabel { color: white; }");

    // The canvas with its scroll bars and the zoom, and the tools beside it.
    canvas_ = CanvasTools::Build(this, w, kTop);
    // Shows the name of the palette the frame's colours come from, beside the swatch.
    MakeLabel(w, frame_.paletteName, Place(729, 526, 72, 18), "PaletteName", "QLabel { color: white; font-weight: bold; }");
}

void FliFrameEditWindow::buildShortcuts() {
    struct Key {
        QKeySequence keys;
        std::function<void()> act;
    };
    // Each key becomes an action on the dialog, so it fires wherever the focus is inside it.
    // Return and keypad Enter both commit, and Plus and Equal both zoom in.
    const std::vector<Key> keys = {
        {QKeySequence(Qt::CTRL | Qt::Key_Return), [this] { commit(); }},
        {QKeySequence(Qt::CTRL | Qt::Key_Enter), [this] { commit(); }},
        {QKeySequence::Undo, [this] { undo(); }},
        {QKeySequence(Qt::CTRL | Qt::Key_Y), [this] { redo(); }},
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), [this] { redo(); }},
        {QKeySequence(Qt::Key_Plus), [this] { canvas_.zoom->setValue(canvas_.zoom->value() + 1); }},
        {QKeySequence(Qt::Key_Equal), [this] { canvas_.zoom->setValue(canvas_.zoom->value() + 1); }},
        {QKeySequence(Qt::Key_Minus), [this] { canvas_.zoom->setValue(canvas_.zoom->value() - 1); }},
        {QKeySequence(Qt::Key_PageUp), [this] { stepFrame(-1); }},
        {QKeySequence(Qt::Key_PageDown), [this] { stepFrame(1); }},
        {QKeySequence(Qt::Key_O), [this] { setOnionSkin(!onion_); }},
    };
    for (const Key& k : keys) {
        auto* a = new QAction(this);
        a->setShortcut(k.keys);
        connect(a, &QAction::triggered, this, k.act);
        addAction(a);
    }
}

// Ends a stroke first so it is included. It does nothing when there are no edits, and committed_
// is updated before the callback runs.
void FliFrameEditWindow::commit() {
    tools_->endStroke();
    if (!hasUncommittedEdits()) return;
    WaitCursor wait;
    committed_ = edit_;
    if (commitFn_) commitFn_(frame_.frame, edit_);
}

// Esc and the close box also arrive here, so Cancel keeps the dialog open.
void FliFrameEditWindow::reject() {
    if (!settleEdits("closing")) return;
    QDialog::reject();
}

void FliFrameEditWindow::resizeEvent(QResizeEvent* e) {
    QDialog::resizeEvent(e);
    // Every resize places the controls again.
    layOut();
}

// The canvas takes whatever the window gains; the controls right of it and under it move along.
void FliFrameEditWindow::layOut() {
    // The first call records each direct child's designed geometry. Later calls start from those
    // records, so growth never adds up. For example, a surface 100 pixels wider than its minimum
    // gives dw 100: the canvas grows by 100, the vertical bar moves 100 right, and widgets wholly
    // right of the canvas move with it.
    if (!surface_ || !canvas_.canvas) return;
    if (designed_.isEmpty())
        for (QWidget* child : surface_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            designed_.insert(child, child->geometry());
    const int dw = std::max(0, surface_->width() - surface_->minimumWidth());
    const int dh = std::max(0, surface_->height() - surface_->minimumHeight());
    const QRect canvasAt = designed_.value(canvas_.canvas);
    for (auto it = designed_.cbegin(); it != designed_.cend(); ++it) {
        QRect r = it.value();
        if (it.key() == canvas_.canvas) {
            r.setSize(r.size() + QSize(dw, dh));
            canvas_.canvas->setFixedSize(r.size());
        } else if (it.key() == canvas_.vScroll) {
            r.translate(dw, 0);
            r.setHeight(r.height() + dh);
        } else if (it.key() == canvas_.hScroll) {
            r.translate(0, dh);
            r.setWidth(r.width() + dw);
        } else if (r.left() > canvasAt.right()) {
            r.translate(dw, 0);
        } else if (r.top() > canvasAt.bottom()) {
            r.translate(0, dh);
        }
        it.key()->setGeometry(r);
    }
    // The swatch is painted rather than being a widget, so it follows the right-hand controls
    // through this offset.
    swatchShift_ = QPoint(dw, 0);
    surface_->update();
    // The tools are told because the canvas size changed.
    if (tools_) tools_->zoomChanged();
}

// Tooltips name the step that Undo or Redo would act on.
void FliFrameEditWindow::showUndoRedo() {
    const auto* u = history_.nextUndo();
    const auto* r = history_.nextRedo();
    undoButton_->setEnabled(u != nullptr);
    redoButton_->setEnabled(r != nullptr);
    undoButton_->setToolTip(u ? "Undo " + QString::fromStdString(u->label()) + " (Ctrl+Z)" : QString());
    redoButton_->setToolTip(r ? "Redo " + QString::fromStdString(r->label()) + " (Ctrl+Y)" : QString());
}

void FliFrameEditWindow::undo() {
    // A stroke still being drawn becomes a step first, so undo removes it rather than an earlier
    // one.
    tools_->endStroke();
    if (history_.canUndo()) {
        if (const Result<void> r = history_.undo(buffer_); !r.ok())
            ShowMessage(this, QMessageBox::Warning, "Undo", QString::fromStdString(r.error()));
    }
    showUndoRedo();
}

// Works like undo: a failure is shown as a warning, and the buttons are refreshed either way.
void FliFrameEditWindow::redo() {
    tools_->endStroke();
    if (history_.canRedo()) {
        if (const Result<void> r = history_.redo(buffer_); !r.ok())
            ShowMessage(this, QMessageBox::Warning, "Redo", QString::fromStdString(r.error()));
    }
    showUndoRedo();
}

}  // namespace pw
