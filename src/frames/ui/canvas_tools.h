#pragma once
#include <QColor>
#include <QImage>
#include <QObject>
#include <QPoint>
#include <array>
#include <cstdint>
#include <functional>

#include "base/bytes.h"
#include "imaging/edit_history.h"

class QLabel;
class QPainter;
class QPushButton;
class QScrollBar;
class QWidget;

namespace pw {

class ImageButton;
class FrameCanvas;

// A scroll bar whose value changes when a drag ends, not while the thumb moves, as the canvas' do.
QScrollBar* MakeScrollBar(QWidget* parent, Qt::Orientation o, const QRect& geometry, const QString& name);

// Draws the palette swatch (256 cells of 8 x 8) and the sample of colour `current` at their fixed
// places on a window surface, where they meet `dirty`; colourOf(k) is palette index k's colour.
void PaintSwatchAndSample(QPainter& p, const QRect& dirty, int current, const std::function<QColor(int)>& colourOf);

// The frame on a canvas as its window holds it now: the edit copy (at least w x h palette indices,
// rows top-down; null when no frame is open) and the display copy painted with it. `id` tells
// frames apart: a stroke still held when another frame comes makes no step.
struct CanvasFrame {
    Bytes* pixels = nullptr;
    QImage* display = nullptr;
    int w = 0;
    int h = 0;
    int id = 0;
};

// The canvas with its tools, for a window that lays out the controls at its own places and hands
// them over: zoom and scrolling, the pen and its sizes, the colour pick on the canvas and on the
// swatch, erase and the two mirrors. It asks the window for the frame each time it acts, paints
// strokes into its edit copy and its display copy together and hands each one over as the step
// that takes it back; mirrors and erase it asks the window to make.
class CanvasTools : public QObject {
    Q_OBJECT
public:
    struct Controls {
        QWidget* window = nullptr;  // parent of the erase question
        FrameCanvas* canvas = nullptr;
        QScrollBar* hScroll = nullptr;
        QScrollBar* vScroll = nullptr;
        QScrollBar* zoom = nullptr;  // 1 to 15
        QLabel* zoomLabel = nullptr;
        std::array<QPushButton*, 2> penSize{};     // "<", ">"
        QLabel* penLabel = nullptr;                // " 1" to " 10", in front of the pen
        std::array<ImageButton*, 3> tools{};       // pen, colour pick, erase
        std::array<ImageButton*, 2> flips{};       // left to right, upside down
        QLabel* colourLabel = nullptr;             // the current colour's number
    };
    enum Tool { kPen = 0, kNoTool = 1, kColourPick = 2, kErase = 4 };

    // Makes the canvas, its scroll bars and zoom, and the column of tools beside it on `surface`,
    // at the places they have in the PIX editor less `raise` pixels, under the names they are
    // found by. `window` becomes the parent of the erase question.
    static Controls Build(QWidget* window, QWidget* surface, int raise = 0);

    using FrameFn = std::function<CanvasFrame()>;
    CanvasTools(const Controls& controls, std::uint8_t& currentColour, FrameFn frame, QObject* parent);

    void repaintCanvas();
    void zoomChanged();
    void penSizeClicked(int i);
    void toolPressed(int i);  // 0 pen, 2 colour pick, 4 erase (asks first)
    void flipPressed(int i);  // 0 left to right, 2 upside down
    void setColour(int index);
    // A press on the window surface: picks from the swatch when it is there.
    void surfaceMouseDown(QPoint pos);
    // Ends a pen stroke still held, so that it becomes its step before anything else happens.
    void endStroke();

signals:
    // A pen stroke changed the edit copy of the frame with that id, as `step` says.
    void strokeMade(int frameId, pw::EditStep step);
    // The user asked for a mirror, or for an erase and said yes: the window makes the change (a
    // command on its document) and shows the frame again.
    void frameEditAsked(pw::FrameEdit edit);
    // The current colour changed: the sample must be drawn again.
    void colourChanged();

private:
    void canvasMouseDown(QPoint pos);
    void canvasMouseMove(QPoint pos);
    void canvasWheel(QPoint angleDelta, Qt::KeyboardModifiers modifiers);
    void paintBlot(const CanvasFrame& f, int c, int r);
    void updateCanvasCursor();

    Controls c_;
    std::uint8_t& colour_;
    FrameFn frame_;
    int toolMode_ = kNoTool;
    int penRadius_ = 0;
    bool penDown_ = false;
    Bytes strokeStart_;  // the edit copy as the pen went down
    int strokeFrame_ = 0;
    int wheelPendingH_ = 0;  // wheel turns smaller than a notch, not yet scrolled
    int wheelPendingV_ = 0;
};

}  // namespace pw

