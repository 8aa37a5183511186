/*
 * Paints the fixed 580×190 title picture on black: an italic word mark filled with a vertical
 * chrome gradient and outlined in dark red, four red streaks under it, a grey subtitle, and on the
 * right two crossed red lines above a red version label.
 */
#include "shell/ui/title_art.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace pw {

TitleArt::TitleArt(QWidget* parent) : QWidget(parent) {
    // The promise of opaque painting holds because paintEvent fills the whole rect black before
    // drawing, so Qt may skip erasing the background.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFixedSize(sizeHint());
}

void TitleArt::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), Qt::black);

    // The word mark: chrome letters with a dark red outline, slanted like a racing decal.
    QFont font("DejaVu Sans", 46, QFont::Black);
    font.setItalic(true);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 2);
    QPainterPath word;
    word.addText(18, 88, font, "PITWRIGHT");
    QLinearGradient chrome(0, 40, 0, 92);
    chrome.setColorAt(0.0, QColor(250, 250, 250));
    chrome.setColorAt(0.45, QColor(150, 160, 175));
    chrome.setColorAt(0.55, QColor(70, 75, 90));
    chrome.setColorAt(1.0, QColor(210, 215, 225));
    p.setPen(QPen(QColor(140, 0, 0), 3));
    p.setBrush(chrome);
    p.drawPath(word);

    // Speed streaks under the word.
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 4; ++i) {
        p.setBrush(QColor(200 - 35 * i, 0, 0));
        // Each streak starts 40 px further right and 7 px lower, and is 60 px shorter and 35 steps
        // darker than the one before: i = 3 gives x 138, y 121, width 180 and red 95.
        p.drawRect(QRectF(18 + 40 * i, 100 + 7 * i, 360 - 60 * i, 4));
    }

    QFont sub("DejaVu Sans", 11, QFont::Bold);
    sub.setLetterSpacing(QFont::AbsoluteSpacing, 3);
    p.setFont(sub);
    p.setPen(QColor(190, 190, 190));
    p.drawText(QRect(18, 138, 360, 22), Qt::AlignLeft | Qt::AlignVCenter, "ROADWRATH DATA EDITOR");

    // "BETA 0.6" and the crossed lines.
    p.setPen(QPen(QColor(220, 0, 0), 9, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(445, 30), QPointF(535, 120));
    p.drawLine(QPointF(535, 30), QPointF(445, 120));
    QFont beta("DejaVu Sans", 20, QFont::Black);
    p.setFont(beta);
    p.setPen(QColor(235, 20, 20));
    p.drawText(QRect(410, 128, 160, 40), Qt::AlignCenter, "BETA 0.6");
}

}  // namespace pw
