#pragma once
#include <QImage>
#include <QWidget>
#include <cstdint>

#include <functional>

#include "frames/ui/pictures.h"

namespace pw {

// A frame picture that reads the decoded indices where they lie (w x h bytes, rows top-down, no
// padding) instead of copying them: an animation keeps one byte per pixel however many pictures
// show it. The bytes must outlive the picture and every copy of it; null when there are none.
QImage FliFramePicture(const std::uint8_t* pixels, int w, int h, const ColourTable& colours);

// The screen colours of a palette an animation sets.
ColourTable FliColourTable(const Palette256& colours);

// The place of a w x h picture in a box of the given size: at the top-left corner at its own size
// when it fits, else scaled down, proportions kept, so a large animation is seen whole.
QRect FramePlaceInBox(int w, int h, QSize box);

// A bordered picture box that shows one frame picture at its top-left corner (Picture1, Picture2).
class FrameView : public QWidget {
    Q_OBJECT
public:
    explicit FrameView(QWidget* parent);
    void setPicture(const QImage& picture);
    void clearPicture() { setPicture(QImage()); }
    const QImage& picture() const { return picture_; }

signals:
    void doubleClicked();

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;

private:
    QImage picture_;
};

// The progress bar of the Load FLI File dialog: a red bar as frames decode, then light grey
// covering it from the left as their pictures are made.
class FliStatusBox : public QWidget {
    Q_OBJECT
public:
    explicit FliStatusBox(QWidget* parent);
    // Widths in pixels of the red and the grey bar (0 to the box's width); redraws at once, since
    // the work that moves the bar holds the event loop. True when the bar changed.
    bool setBars(int red, int grey);
    int redWidth() const { return red_; }
    int greyWidth() const { return grey_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    int red_ = 0;
    int grey_ = 0;
};

// Reports picture-making progress: frames done so far, of how many.
using FliProgress = std::function<void(int done, int total)>;

// The bar's width after `done` of `total` frames: `done` steps, but never past 300; when the step
// rounds to 0 (more than 600 frames) the bar still moves, in proportion. The step is
// FliProgressStep of the animation's frame count.
int FliProgressWidth(int done, int total);

}  // namespace pw
