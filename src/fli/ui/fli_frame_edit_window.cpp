#include "fli/ui/fli_frame_edit_window.h"

#include <QAction>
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
QRect Place(int x, int y, int w, int h) { return QRect(x, y - kTop, w, h); }

const QString kInfoStyle =
    "QLabel { background: #004848; color: #ff9020; font-weight: bold; border: 1px solid #101010; }";

}  // namespace

// Grey, with the swatch and the colour sample; a press on the swatch picks its colour.
class FliFrameSurface : public QWidget {
public:
    explicit FliFrameSurface(FliFrameEditWindow* window) : QWidget(window), window_(window) {
        FillBackground(this, QColor(0x80, 0x80, 0x80));
    }

protected:
    void paintEvent(QPaintEvent* e) override {
        QPainter p(this);
        p.translate(0, -kTop);
        const ColourTable& colours = window_->frame_.colours;
        PaintSwatchAndSample(p, e->rect().translated(0, kTop), window_->colour_, [&colours](int k) {
            return k >= 0 && k < colours.size() ? QColor(colours[k]) : QColor(Qt::black);
        });
    }
    void mousePressEvent(QMouseEvent* e) override {
        window_->tools_->surfaceMouseDown(e->position().toPoint() + QPoint(0, kTop));
    }

private:
    FliFrameEditWindow* window_;
};

FliFrameEditWindow::FliFrameEditWindow(FliFrameToEdit frame, CommitFn commit, QWidget* parent)
    : QDialog(parent), frame_(std::move(frame)), commitFn_(std::move(commit)) {
    setObjectName("FliFrameEditWindow");
    setWindowTitle(QString("Edit Frame %1 of %2").arg(frame_.frame).arg(frame_.frameCount));
    edit_ = frame_.pixels;
    committed_ = std::move(frame_.pixels);
    buffer_.onChange = [this] {
        // The display copy shows the edit copy as it is now.
        if (!display_.isNull()) display_ = MakeFramePicture(edit_.data(), frame_.width, frame_.height, frame_.colours);
        tools_->repaintCanvas();
    };
    // Its own pixels: painting the display copy never writes into the animation.
    if (edit_.size() >= static_cast<std::size_t>(std::max(frame_.width, 0)) * static_cast<std::size_t>(std::max(frame_.height, 0)))
        display_ = MakeFramePicture(edit_.data(), frame_.width, frame_.height, frame_.colours);
    buildControls();
    buildShortcuts();

    tools_ = new CanvasTools(canvas_, colour_, [this] { return canvasFrame(); }, this);
    connect(tools_, &CanvasTools::colourChanged, this, [this] { surface_->update(kColourSampleRect.translated(0, -kTop)); });
    connect(tools_, &CanvasTools::strokeMade, this, [this](int frame, EditStep step) {
        history_.push(std::make_unique<PatchCommand<FrameBufferDocument>>("Pen Stroke", frame, std::move(step)));
        showUndoRedo();
    });
    connect(tools_, &CanvasTools::frameEditAsked, this, [this](FrameEdit edit) {
        auto command = MakeFrameEdit<FrameBufferDocument>(edit, frame_.frame);
        if (command->apply(buffer_).ok()) history_.push(std::move(command));
        showUndoRedo();
    });
    tools_->zoomChanged();
    // The pen is ready: the window is opened to paint.
    tools_->toolPressed(CanvasTools::kPen);
    showUndoRedo();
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
    surface_->setFixedSize(802, 586 - kTop);
    layout->addWidget(surface_);
    QWidget* w = surface_;
    QFont compact = font();
    compact.setPixelSize(11);
    w->setFont(compact);

    // Left column: which frame, its size, commit, undo and close.
    MakeLabel(w, QString("Frame %1 of %2").arg(frame_.frame).arg(frame_.frameCount), Place(6, 132, 130, 20),
              "FrameCaption", "QLabel { background: #000080; color: cyan; font-weight: bold; }", Qt::AlignCenter);
    const char* sizeText[2] = {"Width", "Height"};
    const int sizes[2] = {frame_.width, frame_.height};
    for (int i = 0; i < 2; ++i) {
        MakeLabel(w, sizeText[i], Place(6, 158 + 24 * i, 60, 22), QString("SizeLabel%1").arg(i), {},
                  Qt::AlignRight | Qt::AlignVCenter);
        MakeLabel(w, QString::number(sizes[i]), Place(70, 158 + 24 * i, 66, 22), QString("SizeBox%1").arg(i),
                  kInfoStyle, Qt::AlignCenter);
    }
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
    connect(closeButton_, &QPushButton::clicked, this, &FliFrameEditWindow::reject);
    MakeLabel(w, "Keys: P pen, K colour pick,\nH and V mirrors, [ ] pen size,\n+ and - zoom,\nCtrl+Return commit, Esc close",
              Place(6, 274, 178, 64), "KeysLabel", "QLabel { color: white; }");

    // The canvas with its scroll bars and the zoom, and the tools beside it.
    canvas_ = CanvasTools::Build(this, w, kTop);
    MakeLabel(w, frame_.paletteName, Place(729, 526, 72, 18), "PaletteName", "QLabel { color: white; font-weight: bold; }");
}

void FliFrameEditWindow::buildShortcuts() {
    struct Key {
        QKeySequence keys;
        std::function<void()> act;
    };
    const std::vector<Key> keys = {
        {QKeySequence(Qt::CTRL | Qt::Key_Return), [this] { commit(); }},
        {QKeySequence(Qt::CTRL | Qt::Key_Enter), [this] { commit(); }},
        {QKeySequence::Undo, [this] { undo(); }},
        {QKeySequence(Qt::CTRL | Qt::Key_Y), [this] { redo(); }},
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), [this] { redo(); }},
        {QKeySequence(Qt::Key_P), [this] { tools_->toolPressed(CanvasTools::kPen); }},
        {QKeySequence(Qt::Key_K), [this] { tools_->toolPressed(CanvasTools::kColourPick); }},
        {QKeySequence(Qt::Key_H), [this] {
             tools_->flipPressed(0);
             canvas_.flips[0]->setPressedLook(false);
         }},
        {QKeySequence(Qt::Key_V), [this] {
             tools_->flipPressed(2);
             canvas_.flips[1]->setPressedLook(false);
         }},
        {QKeySequence(Qt::Key_BracketLeft), [this] { tools_->penSizeClicked(0); }},
        {QKeySequence(Qt::Key_BracketRight), [this] { tools_->penSizeClicked(1); }},
        {QKeySequence(Qt::Key_Plus), [this] { canvas_.zoom->setValue(canvas_.zoom->value() + 1); }},
        {QKeySequence(Qt::Key_Equal), [this] { canvas_.zoom->setValue(canvas_.zoom->value() + 1); }},
        {QKeySequence(Qt::Key_Minus), [this] { canvas_.zoom->setValue(canvas_.zoom->value() - 1); }},
    };
    for (const Key& k : keys) {
        auto* a = new QAction(this);
        a->setShortcut(k.keys);
        connect(a, &QAction::triggered, this, k.act);
        addAction(a);
    }
}

void FliFrameEditWindow::commit() {
    tools_->endStroke();
    if (!hasUncommittedEdits()) return;
    WaitCursor wait;
    committed_ = edit_;
    if (commitFn_) commitFn_(edit_);
}

void FliFrameEditWindow::reject() {
    tools_->endStroke();
    if (hasUncommittedEdits()) {
        const auto answer = ShowMessage(this, QMessageBox::Question, "Edit Frame",
                                        QString("Frame %1 has edits that are not committed.\nCommit them before closing?")
                                            .arg(frame_.frame),
                                        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes);
        if (answer == QMessageBox::Cancel) return;
        if (answer == QMessageBox::Yes) commit();
    }
    QDialog::reject();
}

void FliFrameEditWindow::showUndoRedo() {
    const auto* u = history_.nextUndo();
    const auto* r = history_.nextRedo();
    undoButton_->setEnabled(u != nullptr);
    redoButton_->setEnabled(r != nullptr);
    undoButton_->setToolTip(u ? "Undo " + QString::fromStdString(u->label()) + " (Ctrl+Z)" : QString());
    redoButton_->setToolTip(r ? "Redo " + QString::fromStdString(r->label()) + " (Ctrl+Y)" : QString());
}

void FliFrameEditWindow::undo() {
    tools_->endStroke();
    if (history_.canUndo()) {
        if (const Result<void> r = history_.undo(buffer_); !r.ok())
            ShowMessage(this, QMessageBox::Warning, "Undo", QString::fromStdString(r.error()));
    }
    showUndoRedo();
}

void FliFrameEditWindow::redo() {
    tools_->endStroke();
    if (history_.canRedo()) {
        if (const Result<void> r = history_.redo(buffer_); !r.ok())
            ShowMessage(this, QMessageBox::Warning, "Redo", QString::fromStdString(r.error()));
    }
    showUndoRedo();
}

}  // namespace pw
