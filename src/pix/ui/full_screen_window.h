#pragma once
#include <QDialog>
#include <QImage>

namespace pw {

// The current frame, uncommitted edits included, at its natural size in the middle of a black
// screen. A click (or Escape) closes it.
class FullScreenWindow : public QDialog {
    Q_OBJECT
public:
    FullScreenWindow(const QImage& picture, QWidget* parent);
    // Where the picture's top-left corner goes: centred on the window's real centre.
    QPoint pictureOrigin() const;

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;

private:
    QImage picture_;
};

}  // namespace pw
