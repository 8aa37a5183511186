#pragma once
#include <QImage>
#include <QList>
#include <QRgb>
#include <QWidget>
#include <cstdint>

#include "imaging/palette.h"

class QLabel;
class QPainter;

namespace pw {

// The 256 screen colours of one palette. Every picture made in that palette shares the one list.
using ColourTable = QList<QRgb>;

// Palette n (1 race, 2 menu) as its BMP header block holds it, so pictures show what an exported
// BMP of the same frame shows.
ColourTable PaletteColourTable(const PaletteData& pal, int n);

// The colours a picture in `table` shows, for the colour matching (black past the table's end).
Palette256 PaletteOf(const ColourTable& table);

// A frame picture: an 8-bit indexed image of w x h palette indices (rows top-down, w bytes each)
// with the palette's colours. Null for an empty frame.
QImage MakeFramePicture(const std::uint8_t* pixels, int w, int h, const ColourTable& colours);

// A thumbnail's box: each side as the frame's up to 84, else 85; the picture is stretched into it.
QSize ThumbnailBoxSize(int w, int h);

// Draws `picture` with its top-left corner at `origin`, each picture pixel as a zoom x zoom square,
// but only the part that falls into `clip`: large frames at high zoom cost no more than the
// visible area.
void DrawZoomedPicture(QPainter& painter, const QImage& picture, QPoint origin, int zoom,
                       const QRect& clip);

// Shows a frame name whole in a label of fixed width: in a smaller font when it does not fit, and
// when even the smallest is too wide, cut with an ellipsis. The full name is always its tooltip.
void ShowFrameName(QLabel* label, const QString& name);

// An image view that stretches its picture to its own size (a thumbnail); a click on it is reported.
class ThumbView : public QWidget {
    Q_OBJECT
public:
    explicit ThumbView(QWidget* parent);
    void setPicture(const QImage& picture);
    void clearPicture();
    const QImage& picture() const { return picture_; }

signals:
    void clicked();
    void doubleClicked();

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;

private:
    QImage picture_;
    QImage scaled_;  // the picture at the view's size, made once per picture and size
    bool pressedInside_ = false;
};

// A black picture box that shows one picture at a given place and size (the animation preview).
class PreviewBox : public QWidget {
    Q_OBJECT
public:
    explicit PreviewBox(QWidget* parent);
    // Clears the box and draws the picture stretched to `target`.
    void showPicture(const QImage& picture, const QRect& target);
    void clearBox();

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QImage picture_;
    QRect target_;
};

}  // namespace pw
