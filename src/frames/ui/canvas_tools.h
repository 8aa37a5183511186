#pragma once
#include <QColor>
#include <QImage>
#include <QObject>
#include <QPoint>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "base/bytes.h"
#include "imaging/edit_history.h"
#include "imaging/raster_tools.h"

class QAction;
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

// A change the drawing tools ask of the frame on the canvas: the window runs it as one command on
// its document (PixelOpCommand), so that it is one undo step.
struct PixelEdit {
    std::string label;  // "Line", "Fill", "Move Selection", ...
    std::function<void(const PixelSpan&)> op;
};

// The canvas with its tools, for a window that lays out the controls at its own places and hands
// them over: zoom and scrolling, the pen and its sizes, the colour pick on the canvas and on the
// swatch, erase and the two mirrors, lines, rectangles, ellipses, fills, a rectangular selection
// with the clipboard, and the pixel grid. It asks the window for the frame each time it acts. Pen
// strokes it paints into the edit copy and the display copy together and hands over as the step
// that takes them back; every other change it hands over as a PixelEdit for the window to run. A
// shape being dragged and a selection being moved or pasted are shown in the display copy only,
// until the gesture ends.
class CanvasTools : public QObject {
    Q_OBJECT
public:
    struct Controls {
        QWidget* window = nullptr;  // parent of the erase question; holds the tools' keys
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
        // Under the canvas, beside the zoom: line, rectangle, ellipse, fill, replace, select, grid.
        std::array<ImageButton*, 7> drawTools{};
    };
    enum Tool {
        kPen = 0, kNoTool = 1, kColourPick = 2, kErase = 4,
        kLine = 10, kRectangle, kEllipse, kFill, kReplace, kSelect,
    };

    // Makes the canvas, its scroll bars and zoom, and the column of tools beside it on `surface`,
    // at the places they have in the PIX editor less `raise` pixels, under the names they are
    // found by. `window` becomes the parent of the erase question.
    static Controls Build(QWidget* window, QWidget* surface, int raise = 0);

    using FrameFn = std::function<CanvasFrame()>;
    CanvasTools(const Controls& controls, std::uint8_t& currentColour, FrameFn frame, QObject* parent);

    void repaintCanvas();
    void zoomChanged();
    void penSizeClicked(int i);
    // 0 pen, 2 colour pick, 4 erase (asks first), or a drawing tool; choosing the rectangle or the
    // ellipse again switches between outline and filled, the fill between 4 and 8 neighbours.
    void toolPressed(int i);
    int tool() const { return toolMode_; }
    void flipPressed(int i);  // 0 left to right, 2 upside down: the selection's, when there is one
    void setColour(int index);
    // A press on the window surface: picks from the swatch when it is there (the right button
    // picks the colour a moved or deleted selection leaves behind).
    void surfaceMouseDown(QPoint pos, Qt::MouseButton button = Qt::LeftButton);
    // Ends a gesture still in progress (a pen stroke or a shape still held, a selection still
    // floating), so that it becomes its step before anything else happens.
    void endStroke();

    // Options of the tools.
    bool shapeFilled(int tool) const { return tool == kEllipse ? ellipseFilled_ : rectangleFilled_; }
    FillMode fillMode() const { return fillMode_; }
    int transparentIndex() const { return transparent_; }
    void setTransparentIndex(int index);
    void setGrid(bool on);

    // The selection: the frame pixels chosen (empty: none), and a floating selection (lifted to
    // be moved, or pasted) shown but not yet part of the frame.
    RasterRect selection() const { return selection_; }
    bool floating() const { return floating_.has_value(); }
    void selectAll();
    void copy();
    void cut();
    void paste();
    void deleteSelection();
    void nudge(int dx, int dy);
    void commitFloating();  // Return
    void dropFloating();    // Escape: a moved selection goes back, a pasted one goes

signals:
    // A pen stroke changed the edit copy of the frame with that id, as `step` says.
    void strokeMade(int frameId, pw::EditStep step);
    // The user asked for a mirror, or for an erase and said yes: the window makes the change (a
    // command on its document) and shows the frame again.
    void frameEditAsked(pw::FrameEdit edit);
    // A drawing tool finished a change: the window runs it on the frame on the canvas.
    void pixelsEditAsked(pw::PixelEdit edit);
    // The current colour changed: the sample must be drawn again.
    void colourChanged();

private:
    struct Floating {
        IndexClip clip;
        RasterPoint at;    // where its top-left pixel is now
        RasterRect hole;   // where it was lifted from (empty for a paste)
        std::string label;
        int frame = 0;
    };
    void buildKeys();
    void updateKeys();
    void canvasMouseDown(QPoint pos);
    void canvasMouseMove(QPoint pos);
    void canvasMouseUp();
    void canvasWheel(QPoint angleDelta, Qt::KeyboardModifiers modifiers, QPoint pos);
    void showReadout(QPoint pos);
    void paintBlot(const CanvasFrame& f, int c, int r);
    void updateCanvasCursor();
    void showToolArt();
    RasterPoint framePixel(QPoint pos) const;
    // Shapes: the one being dragged, drawn into the display copy from the copy kept at the press.
    ShapeSpec shapeTo(RasterPoint b) const;
    void previewShape(const CanvasFrame& f, RasterPoint b);
    void endShape();
    // The selection.
    void liftSelection();
    void showFloating();
    void showSelection();
    void askEdit(std::string label, std::function<void(const PixelSpan&)> op);
    void removeSelection(const char* label);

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
    int wheelPendingZoom_ = 0;
    // The frame point a run of Ctrl+wheel notches keeps under the pointer: kept while the pointer
    // and the scrolling stay as the last notch left them, so rounding cannot make it drift.
    QPoint zoomPointer_{-1, -1};
    QPoint zoomScroll_;
    double zoomAnchorX_ = 0, zoomAnchorY_ = 0;

    bool rectangleFilled_ = false;
    bool ellipseFilled_ = false;
    FillMode fillMode_ = FillMode::Touching4;
    int transparent_ = 0;

    // A drag of a shape, a new selection or a floating selection.
    enum class Drag { None, Shape, Selecting, Floating };
    Drag drag_ = Drag::None;
    RasterPoint anchor_;
    RasterPoint last_;
    int dragFrame_ = 0;
    QImage previewBase_;  // the display copy as it was before a shape or floating selection showed

    RasterRect selection_;
    int selectionFrame_ = 0;
    std::optional<Floating> floating_;

    QAction* nudgeKeys_[8] = {};
    QAction* commitKey_[2] = {};
    QAction* dropKey_ = nullptr;
};

}  // namespace pw
