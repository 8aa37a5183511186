#include "pix/ui/full_screen_window.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

#include "frames/ui/pictures.h"

namespace pw {

FullScreenWindow::FullScreenWindow(const QImage& picture, QWidget* parent)
    : QDialog(parent, Qt::Window | Qt::FramelessWindowHint), picture_(picture) {
    setObjectName("FullScreenWindow");
    setModal(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setCursor(Qt::PointingHandCursor);
    // Window managers may treat a child dialog as a small transient; the geometry makes sure it
    // covers the screen all the same.
    if (QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen())
        setGeometry(screen->geometry());
    setWindowState(Qt::WindowFullScreen);
}

QPoint FullScreenWindow::pictureOrigin() const {
    return {(width() - picture_.width()) / 2, (height() - picture_.height()) / 2};
}

void FullScreenWindow::paintEvent(QPaintEvent* e) {
    QPainter p(this);
    p.fillRect(e->rect(), Qt::black);
    DrawZoomedPicture(p, picture_, pictureOrigin(), 1, e->rect());
}

void FullScreenWindow::mousePressEvent(QMouseEvent* e) {
    e->accept();
    accept();
}

}  // namespace pw
