/*
 * Paints the button pictures of the canvas tools and the widget that shows them. DrawButtonArt
 * fills a pixmap with a tile, raised or sunk, and draws one glyph on it; every glyph is drawn in a
 * 32 x 32 space around the origin, which DrawButtonArt moves to the centre of the tile's inner
 * area and scales to its shorter side. ImageButton paints a normal and a pressed pixmap once,
 * switches between them on setPressedLook and only reports presses and releases as signals,
 * leaving the look to its owner.
 */
#include "frames/ui/button_art.h"

#include <QEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace pw {
namespace {

const QColor kInk(32, 32, 32);

// The tile every button picture stands on: raised when normal, sunk in and lit when pressed.
void DrawTile(QPainter& p, const QRectF& r, bool pressed) {
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    if (pressed) {
        g.setColorAt(0, QColor(150, 178, 214));
        g.setColorAt(1, QColor(204, 222, 244));
    } else {
        g.setColorAt(0, QColor(240, 240, 240));
        g.setColorAt(1, QColor(186, 186, 186));
    }
    p.fillRect(r, g);
    const QColor light = pressed ? QColor(40, 52, 72) : QColor(255, 255, 255);
    const QColor dark = pressed ? QColor(232, 240, 255) : QColor(64, 64, 64);
    // Half-pixel insets put each 1-pixel line on a pixel's centre, so antialiasing keeps it sharp;
    // top and left are lit and bottom and right dark, and a pressed tile swaps the two so it reads
    // as sunk.
    const qreal x0 = r.left() + 0.5, y0 = r.top() + 0.5, x1 = r.right() - 0.5, y1 = r.bottom() - 0.5;
    p.setPen(QPen(light, 1));
    p.drawLine(QPointF(x0, y1), QPointF(x0, y0));
    p.drawLine(QPointF(x0, y0), QPointF(x1, y0));
    p.setPen(QPen(dark, 1));
    p.drawLine(QPointF(x1, y0), QPointF(x1, y1));
    p.drawLine(QPointF(x1, y1), QPointF(x0, y1));
    if (pressed) {  // a second dark edge makes the inset read at a glance
        p.setPen(QPen(QColor(40, 52, 72, 110), 1));
        p.drawLine(QPointF(x0 + 1, y1 - 1), QPointF(x0 + 1, y0 + 1));
        p.drawLine(QPointF(x0 + 1, y0 + 1), QPointF(x1 - 1, y0 + 1));
    }
}

// Glyphs are drawn in a 32 x 32 space centred on the origin.

void DrawPencil(QPainter& p) {
    // The rotation is not undone here; DrawButtonArt draws nothing after a glyph.
    p.rotate(-45);
    const QPen outline(kInk, 1.1);
    // wood cone and graphite point
    QPainterPath cone;
    cone.moveTo(-15, 0);
    cone.lineTo(-8, -4);
    cone.lineTo(-8, 4);
    cone.closeSubpath();
    p.setPen(outline);
    p.setBrush(QColor(236, 200, 150));
    p.drawPath(cone);
    QPainterPath lead;
    lead.moveTo(-15, 0);
    lead.lineTo(-12, -1.7);
    lead.lineTo(-12, 1.7);
    lead.closeSubpath();
    p.setBrush(kInk);
    p.drawPath(lead);
    // body with its three faces
    p.setBrush(QColor(246, 196, 40));
    p.drawRect(QRectF(-8, -4, 16, 8));
    p.setPen(QPen(QColor(196, 140, 16), 1));
    p.drawLine(QPointF(-8, -1.3), QPointF(8, -1.3));
    p.drawLine(QPointF(-8, 1.3), QPointF(8, 1.3));
    // ferrule and rubber
    p.setPen(outline);
    p.setBrush(QColor(176, 176, 184));
    p.drawRect(QRectF(8, -4, 3, 8));
    p.setBrush(QColor(236, 128, 146));
    p.drawRoundedRect(QRectF(11, -4, 4.5, 8), 1.5, 1.5);
}

void DrawEyedropper(QPainter& p) {
    // Saved and restored, unlike the pencil, because the drop below is drawn upright.
    p.save();
    p.rotate(-45);
    const QPen outline(kInk, 1.1);
    p.setPen(outline);
    // glass tube with some colour drawn up into it
    p.setBrush(QColor(220, 240, 248));
    p.drawRect(QRectF(-10, -2.6, 13, 5.2));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(200, 40, 40));
    p.drawRect(QRectF(-9.4, -2, 6, 4));
    // thin point
    p.setPen(outline);
    QPainterPath tip;
    tip.moveTo(-10, -1.6);
    tip.lineTo(-15, -0.6);
    tip.lineTo(-15, 0.6);
    tip.lineTo(-10, 1.6);
    p.setBrush(QColor(220, 240, 248));
    p.drawPath(tip);
    // collar and rubber bulb
    p.setBrush(QColor(120, 120, 128));
    p.drawRect(QRectF(3, -4, 2.5, 8));
    p.setBrush(QColor(48, 48, 56));
    p.drawRoundedRect(QRectF(5.5, -3.6, 10, 7.2), 3.6, 3.6);
    p.restore();
    // the drop it lets fall
    p.setPen(QPen(kInk, 1));
    p.setBrush(QColor(200, 40, 40));
    QPainterPath drop;
    drop.moveTo(-12.5, 5);
    drop.cubicTo(-10, 9, -9, 11, -12.5, 12.5);
    drop.cubicTo(-16, 11, -15, 9, -12.5, 5);
    p.drawPath(drop);
}

void DrawEraser(QPainter& p) {
    // the rubbed-out trail
    p.setPen(QPen(QColor(90, 90, 90), 1.4, Qt::DotLine, Qt::RoundCap));
    p.drawLine(QPointF(-14, 12), QPointF(4, 12));
    // The trail is drawn before the turn so it stays level under the tilted block.
    p.save();
    p.translate(1, -2);
    p.rotate(-35);
    const QPen outline(kInk, 1.1);
    p.setPen(outline);
    // a block eraser: white rubbing end, blue sleeve
    p.setBrush(QColor(250, 250, 246));
    p.drawRect(QRectF(-13, -5.5, 10, 11));
    p.setBrush(QColor(56, 104, 196));
    p.drawRect(QRectF(-3, -5.5, 16, 11));
    p.setPen(QPen(QColor(150, 186, 240), 1));
    p.drawLine(QPointF(-1, -3.5), QPointF(11, -3.5));
    p.restore();
}

void DrawArrowHead(QPainterPath& path, QPointF tip, qreal dx, qreal dy, qreal len, qreal half) {
    // dx, dy: unit direction the head points to
    const QPointF base = tip - QPointF(dx, dy) * len;
    // n is the direction turned a quarter, so the two back corners sit half a width to either side
    // of it.
    const QPointF n(-dy, dx);
    path.moveTo(tip);
    path.lineTo(base + n * half);
    path.lineTo(base - n * half);
    path.closeSubpath();
}

// Left-right mirror; the upside-down one is the same picture turned a quarter.
void DrawMirror(QPainter& p) {
    // the axis
    p.setPen(QPen(QColor(40, 40, 40), 1.2, Qt::DashLine));
    p.drawLine(QPointF(0, -14), QPointF(0, 14));
    // a shape and its mirror image
    QPainterPath left, right;
    left.moveTo(-2.5, -3);
    left.lineTo(-2.5, 12);
    left.lineTo(-13.5, 12);
    left.closeSubpath();
    right.moveTo(2.5, -3);
    right.lineTo(2.5, 12);
    right.lineTo(13.5, 12);
    right.closeSubpath();
    p.setPen(QPen(kInk, 1.1));
    p.setBrush(QColor(40, 96, 200));
    p.drawPath(left);
    // The mirror image is near-white and a little see-through.
    p.setBrush(QColor(255, 255, 255, 200));
    p.drawPath(right);
    // the double arrow
    p.setPen(QPen(QColor(200, 40, 40), 2.2, Qt::SolidLine, Qt::FlatCap));
    p.drawLine(QPointF(-9, -9), QPointF(9, -9));
    QPainterPath heads;
    DrawArrowHead(heads, QPointF(-14, -9), -1, 0, 6, 4);
    DrawArrowHead(heads, QPointF(14, -9), 1, 0, 6, 4);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(200, 40, 40));
    p.drawPath(heads);
}

void DrawCommitArrow(QPainter& p) {
    // a thick arrow pointing up, towards the thumbnails the edit goes into
    QPainterPath arrow;
    arrow.moveTo(0, -14);
    arrow.lineTo(12, -1);
    arrow.lineTo(5, -1);
    arrow.lineTo(5, 13);
    arrow.lineTo(-5, 13);
    arrow.lineTo(-5, -1);
    arrow.lineTo(-12, -1);
    arrow.closeSubpath();
    QLinearGradient g(QPointF(-12, 0), QPointF(12, 0));
    g.setColorAt(0, QColor(60, 190, 80));
    g.setColorAt(1, QColor(20, 120, 40));
    p.setPen(QPen(QColor(10, 60, 20), 1.3, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    p.setBrush(g);
    p.drawPath(arrow);
    p.setPen(QPen(QColor(190, 255, 190), 1));
    // A light line down the left of the shaft gives it a highlight.
    p.drawLine(QPointF(-3.5, 11.5), QPointF(-3.5, 0.5));
}


// The drawing tools' glyphs: plain shapes in ink and one colour, legible at 18 pixels.
const QColor kToolFill(40, 96, 200);

void DrawLineGlyph(QPainter& p) {
    p.setPen(QPen(kInk, 3, Qt::SolidLine, Qt::SquareCap));
    p.drawLine(QPointF(-11, 11), QPointF(11, -11));
}

void DrawRectangleGlyph(QPainter& p, bool filled) {
    p.setPen(QPen(kInk, 3, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    p.setBrush(filled ? QBrush(kToolFill) : QBrush(Qt::NoBrush));
    p.drawRect(QRectF(-12, -9, 24, 18));
}

void DrawEllipseGlyph(QPainter& p, bool filled) {
    p.setPen(QPen(kInk, 3));
    p.setBrush(filled ? QBrush(kToolFill) : QBrush(Qt::NoBrush));
    p.drawEllipse(QRectF(-13, -9, 26, 18));
}

// A drop of paint and, beside it, how far it spreads: 4 (sides) or 8 (sides and corners).
void DrawFillGlyph(QPainter& p, const QString& reach) {
    QPainterPath drop;
    drop.moveTo(-8, -13);
    drop.cubicTo(-3, -4, 1, 2, -1, 7);
    drop.cubicTo(-3, 13, -13, 13, -15, 7);
    drop.cubicTo(-17, 2, -13, -4, -8, -13);
    p.setPen(QPen(kInk, 1.5));
    p.setBrush(kToolFill);
    p.drawPath(drop);
    QFont f;
    f.setPixelSize(26);
    f.setBold(true);
    p.setFont(f);
    p.setPen(kInk);
    // The reach digit fills the right half, 0 to 16, beside the drop on the left.
    p.drawText(QRectF(0, -16, 16, 32), Qt::AlignCenter, reach);
}

void DrawReplaceGlyph(QPainter& p) {
    // one colour's squares all turning into another
    for (int i = 0; i < 4; ++i) {
        // A 2 x 2 grid of 12-pixel cells, two apart, from -13; cell 1, top right, is the pale one.
        const QRectF cell(-13 + 14 * (i % 2), -13 + 14 * (i / 2), 12, 12);
        p.setPen(QPen(kInk, 1.5));
        p.setBrush(i == 1 ? QColor(230, 230, 230) : kToolFill);
        p.drawRect(cell);
    }
}

void DrawSelectGlyph(QPainter& p) {
    p.setBrush(Qt::NoBrush);
    // A solid white frame under the dashed one makes the dashes readable on any tile.
    p.setPen(QPen(Qt::white, 3));
    p.drawRect(QRectF(-12, -10, 24, 20));
    p.setPen(QPen(kInk, 3, Qt::DashLine, Qt::FlatCap));
    p.drawRect(QRectF(-12, -10, 24, 20));
}

void DrawGridGlyph(QPainter& p) {
    p.setPen(QPen(kInk, 2));
    // Lines at -12, -4, 4 and 12, four each way, make a three by three grid.
    for (int i = -12; i <= 12; i += 8) {
        p.drawLine(QPointF(i, -12), QPointF(i, 12));
        p.drawLine(QPointF(-12, i), QPointF(12, i));
    }
}

}  // namespace

QPixmap DrawButtonArt(ButtonArt art, QSize size, bool pressedLook) {
    QPixmap pm(size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF tile(0, 0, size.width(), size.height());
    DrawTile(p, tile, pressedLook);

    // Small buttons keep a thinner margin, so their glyphs stay legible.
    QRectF area = size.width() < 24 ? tile.adjusted(2, 2, -2, -2) : tile.adjusted(3, 3, -3, -3);
    // A tall pen button leaves its top 12 pixels free, so the glyph sits below them.
    if (art == ButtonArt::Pen && size.height() > size.width()) area.setTop(tile.top() + 12);
    // The shorter side sets the scale, so a glyph keeps its proportions on a button that is not
    // square.
    const qreal side = std::min(area.width(), area.height());
    // The pressed picture moves its glyph one pixel down and right, along with the tile's sunk
    // look.
    p.translate(area.center() + (pressedLook ? QPointF(1, 1) : QPointF(0, 0)));
    p.scale(side / 32.0, side / 32.0);
    switch (art) {
    case ButtonArt::Pen: DrawPencil(p); break;
    case ButtonArt::ColourPick: DrawEyedropper(p); break;
    case ButtonArt::Erase: DrawEraser(p); break;
    case ButtonArt::MirrorLeftRight: DrawMirror(p); break;
    case ButtonArt::MirrorUpsideDown:
        p.rotate(90);
        DrawMirror(p);
        break;
    case ButtonArt::Commit: DrawCommitArrow(p); break;
    case ButtonArt::Line: DrawLineGlyph(p); break;
    case ButtonArt::Rectangle: DrawRectangleGlyph(p, false); break;
    case ButtonArt::FilledRectangle: DrawRectangleGlyph(p, true); break;
    case ButtonArt::Ellipse: DrawEllipseGlyph(p, false); break;
    case ButtonArt::FilledEllipse: DrawEllipseGlyph(p, true); break;
    case ButtonArt::Fill4: DrawFillGlyph(p, "4"); break;
    case ButtonArt::Fill8: DrawFillGlyph(p, "8"); break;
    case ButtonArt::Replace: DrawReplaceGlyph(p); break;
    case ButtonArt::Select: DrawSelectGlyph(p); break;
    case ButtonArt::Grid: DrawGridGlyph(p); break;
    }
    return pm;
}

ImageButton::ImageButton(ButtonArt art, QSize size, QWidget* parent)
    : QWidget(parent),
      normal_(DrawButtonArt(art, size, false)),
      pressedPic_(DrawButtonArt(art, size, true)) {
    setFixedSize(size);
    // Not opaque, as a disabled button is drawn at 40 percent opacity and what lies under it must
    // show through.
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

void ImageButton::setArt(ButtonArt art) {
    // Redrawn at the widget's present size, which the constructor fixed.
    normal_ = DrawButtonArt(art, size(), false);
    pressedPic_ = DrawButtonArt(art, size(), true);
    update();
}

void ImageButton::setPressedLook(bool on) {
    // Setting the same look again does nothing, not even a repaint.
    if (pressed_ == on) return;
    pressed_ = on;
    update();
}

void ImageButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (!isEnabled()) p.setOpacity(0.4);
    p.drawPixmap(0, 0, pressed_ ? pressedPic_ : normal_);
}

// Presses only signal; the pressed look changes only when the owner calls setPressedLook.
void ImageButton::mousePressEvent(QMouseEvent* e) {
    e->accept();
    emit mouseDown();
}

void ImageButton::mouseReleaseEvent(QMouseEvent* e) {
    e->accept();
    emit mouseUp();
}

void ImageButton::changeEvent(QEvent* e) {
    // The enabled state sets the opacity in paintEvent, so a change needs a repaint.
    if (e->type() == QEvent::EnabledChange) update();
    QWidget::changeEvent(e);
}

}  // namespace pw
