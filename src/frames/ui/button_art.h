#pragma once
#include <QPixmap>
#include <QSize>
#include <QWidget>

namespace pw {

// The pictures of the editors' image buttons.
enum class ButtonArt {
    Pen, ColourPick, Erase, MirrorLeftRight, MirrorUpsideDown, Commit,
    // The drawing tools, small: each shape outline or filled, the fill by its reach.
    Line, Rectangle, FilledRectangle, Ellipse, FilledEllipse, Fill4, Fill8, Replace, Select, Grid,
};

// One look of a button picture: raised (normal) or sunk in and lit (pressed, or the selected tool).
// A pen taller than wide leaves its top 12 rows plain, since the pen-size label sits there.
QPixmap DrawButtonArt(ButtonArt art, QSize size, bool pressedLook);

// A pair of images at one place: the normal look takes the mouse, the pressed look is shown in front
// of it while the button is held (mirrors, commit) or while its tool is chosen (tools). Disabled, it
// is drawn faded and takes no mouse.
class ImageButton : public QWidget {
    Q_OBJECT
public:
    ImageButton(ButtonArt art, QSize size, QWidget* parent);
    void setPressedLook(bool on);
    // Another picture at the same place (a tool that changed its variant).
    void setArt(ButtonArt art);
    bool pressedLook() const { return pressed_; }

signals:
    void mouseDown();
    void mouseUp();

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    QPixmap normal_, pressedPic_;
    bool pressed_ = false;
};

}  // namespace pw
