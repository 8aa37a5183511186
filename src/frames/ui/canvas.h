#pragma once
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QWidget>

class QScrollBar;

namespace pw {

// The canvas' size; the scroll ranges are worked out from the widget's real size.
inline constexpr int kCanvasWidth = 522;
inline constexpr int kCanvasHeight = 411;

// The frame pixel under canvas point p when the zoomed picture is scrolled by (h, v) and each frame
// pixel is z canvas pixels wide. Points left of or above the picture give negative numbers.
struct FramePixel {
    int c = 0;
    int r = 0;
};
FramePixel CanvasPixel(QPoint p, int h, int v, int z);

// A canvas scroll bar for a picture `extent` pixels long: maximum 0 while the canvas side is longer,
// otherwise the overhang, with small step z and large step 4z. A value above the new maximum drops
// to it (and so repaints).
void SetCanvasScrollRange(QScrollBar& bar, int extent, int canvasSide, int z);

// How far one wheel notch (120 eighths of a degree) scrolls the canvas: about 48 canvas pixels,
// in whole frame pixels of zoom z.
int WheelScrollStep(int z);

// Where the colour sample and the palette swatch are drawn on the window surface.
inline const QRect kColourSampleRect(QPoint(730, 240), QPoint(760, 255));
inline const QRect kSwatchRect(QPoint(729, 265), QPoint(792, 520));
// The cell of palette index k: 8 x 8 pixels.
QRect SwatchCell(int k);
// The palette index a press at p on the window surface picks, or -1. The swatch's leftmost column
// and top row do not respond.
int SwatchIndexAt(QPoint p);

// The canvas: shows a picture zoomed and scrolled, and reports the mouse. It draws only the part of
// the picture that is in view.
class FrameCanvas : public QWidget {
    Q_OBJECT
public:
    explicit FrameCanvas(QWidget* parent);
    // Clears the canvas and shows *picture (or nothing when null) with its top-left corner at
    // (-h, -v), each picture pixel z canvas pixels wide. The picture must outlive its display.
    void showPicture(const QImage* picture, int h, int v, int z);
    // Redraws one area of picture pixels, after a change of those pixels only.
    void updatePixels(const QRect& framePixels);
    // A dashed outline around these picture pixels (a selection); none when empty.
    void setSelectionOutline(const QRect& framePixels);
    // Lines between the picture's pixels, drawn from zoom kGridZoom up.
    void setGrid(bool on);
    bool grid() const { return grid_; }
    // Onion skin: the frames before and after, shown faintly under the picture (null: none).
    void setOnionSkin(const QImage* before, const QImage* after);
    // Pixels floating over the picture with their top-left at frame pixel `at` (a selection being
    // moved or pasted), shown beyond the picture's edges too; none when null.
    void setFloating(const QImage& pixels, QPoint at);
    // One line about the pixel under the pointer, shown in a corner the pointer is not in.
    void setReadout(const QString& text);
    static constexpr int kGridZoom = 8;
    // The keys held at the last mouse event (Shift keeps shapes square).
    Qt::KeyboardModifiers modifiers() const { return modifiers_; }
    // What is shown, as the tests read it.
    const QString& readout() const { return readout_; }
    const QRect& selectionOutline() const { return selection_; }
    const QImage* onionBefore() const { return onionBefore_; }
    const QImage* onionAfter() const { return onionAfter_; }

signals:
    void mouseDown(QPoint pos);
    void mouseMove(QPoint pos);
    void mouseUp();
    // The pointer left the canvas.
    void mouseLeft();
    // The wheel turned over the canvas: eighths of a degree, as QWheelEvent gives them.
    void wheelTurned(QPoint angleDelta, Qt::KeyboardModifiers modifiers, QPoint pos);

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void leaveEvent(QEvent* e) override;

private:
    QRect canvasRect(const QRect& framePixels) const;
    QRect readoutRect() const;

    const QImage* picture_ = nullptr;
    const QImage* onionBefore_ = nullptr;
    const QImage* onionAfter_ = nullptr;
    int h_ = 0, v_ = 0, z_ = 1;
    QRect selection_;
    QImage floating_;
    QPoint floatingAt_;
    bool grid_ = true;
    QString readout_;
    QRect readoutShown_;
    QPoint pointer_{-1, -1};
    Qt::KeyboardModifiers modifiers_;
};

}  // namespace pw
