/*
 * Turns a palette's BMP header block and a frame's palette indices into Qt images, and shows them
 * in widgets. PaletteColourTable reads the colour list, and MakeFramePicture pairs it with the
 * frame's indices in an 8-bit indexed QImage. DrawZoomedPicture scales only the part under the
 * clip rectangle. PreviewBox uses it for unscaled pictures, and ThumbView keeps a stretched copy
 * until the picture or its size changes. ShowFrameName fits a name into a label by shrinking the
 * font, then cutting the text.
 */
#include "frames/ui/pictures.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>
#include <algorithm>
#include <cstring>


namespace pw {

ColourTable PaletteColourTable(const PaletteData& pal, int n) {
    // The menu palette's block sits right after the first one; any other n reads the first block.
    const std::uint8_t* block = pal.BmpHeaders.data() + (n == kMenuPalette ? kBmpHeaderSize : 0);
    // The colour entries follow the 14-byte file header and the 40-byte info header of the block.
    const std::uint8_t* entries = block + 54;  // blue, green, red, 0 per colour
    ColourTable table;
    table.reserve(256);
    for (int i = 0; i < 256; ++i)
        table.push_back(qRgb(entries[4 * i + 2], entries[4 * i + 1], entries[4 * i]));
    return table;
}

Palette256 PaletteOf(const ColourTable& table) {
    Palette256 p{};
    // A table shorter than 256 leaves the remaining entries zero, as p{} set them.
    for (int i = 0; i < 256 && i < table.size(); ++i)
        p[static_cast<std::size_t>(i)] = {static_cast<std::uint8_t>(qRed(table[i])),
                                          static_cast<std::uint8_t>(qGreen(table[i])),
                                          static_cast<std::uint8_t>(qBlue(table[i]))};
    return p;
}

QImage MakeFramePicture(const std::uint8_t* pixels, int w, int h, const ColourTable& colours) {
    if (!pixels || w <= 0 || h <= 0) return {};
    QImage img(w, h, QImage::Format_Indexed8);
    if (img.isNull()) return {};  // no memory for it
    img.setColorTable(colours);
    // bits() once: scanLine() would check for sharing on every row.
    std::uint8_t* dst = img.bits();
    const auto stride = static_cast<std::size_t>(img.bytesPerLine());
    const auto width = static_cast<std::size_t>(w);
    // Qt pads each scan line to a multiple of 4 bytes, so w = 84 gives stride 84 and one copy of
    // all rows, while w = 85 gives stride 88 and a copy per row.
    if (stride == width) {
        std::memcpy(dst, pixels, width * static_cast<std::size_t>(h));
    } else {
        for (int r = 0; r < h; ++r) std::memcpy(dst + r * stride, pixels + r * width, width);
    }
    return img;
}

QSize ThumbnailBoxSize(int w, int h) { return {w <= 84 ? w : 85, h <= 84 ? h : 85}; }

void DrawZoomedPicture(QPainter& painter, const QImage& picture, QPoint origin, int zoom, const QRect& clip) {
    if (picture.isNull() || zoom < 1) return;
    const QRect whole(origin, QSize(picture.width() * zoom, picture.height() * zoom));
    const QRect visible = whole.intersected(clip);
    if (visible.isEmpty()) return;
    // Picture pixels under the visible area, whole pixels only.
    const int c0 = (visible.left() - origin.x()) / zoom;
    const int r0 = (visible.top() - origin.y()) / zoom;
    const int c1 = (visible.right() - origin.x()) / zoom;
    const int r1 = (visible.bottom() - origin.y()) / zoom;
    // Copying before converting means only the visible pixels are turned into RGB.
    const QImage part = picture.copy(c0, r0, c1 - c0 + 1, r1 - r0 + 1).convertToFormat(QImage::Format_RGB32);
    // The target starts on a pixel boundary, e.g. x 14 in the example above, which can lie left of
    // the clip.
    const QRect target(origin.x() + c0 * zoom, origin.y() + r0 * zoom, part.width() * zoom,
                       part.height() * zoom);
    painter.save();
    // Without this, scaling could blend neighbouring pixels instead of drawing sharp squares.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    // Trims the parts of the edge squares that stick out past the clip.
    painter.setClipRect(clip);
    painter.drawImage(target, part);
    painter.restore();
}

void ShowFrameName(QLabel* label, const QString& name) {
    constexpr int kSmallestPixels = 8;  // still readable on the dark name boxes
    label->ensurePolished();            // the style sheet may make the font bold
    // The first size is stored on the label, so later calls start from it rather than from a font
    // an earlier name already shrank.
    QVariant base = label->property("namePixelSize");
    if (!base.isValid()) {
        base = QFontInfo(label->font()).pixelSize();
        label->setProperty("namePixelSize", base);
    }
    // Leaves a 4-pixel margin; max keeps the room positive for very narrow labels.
    const int room = std::max(1, label->contentsRect().width() - 4);
    QFont f = label->font();
    int px = base.toInt();
    // Tries each size downward from the base. With base 12, a name that first fits at 10 stops the
    // loop there; if none fits, px ends at 8.
    for (; px > kSmallestPixels; --px) {
        f.setPixelSize(px);
        if (QFontMetrics(f).horizontalAdvance(name) <= room) break;
    }
    f.setPixelSize(px);
    label->setFont(f);
    // This changes nothing when the name fits; it cuts only at the smallest size.
    label->setText(QFontMetrics(f).elidedText(name, Qt::ElideRight, room));
    label->setToolTip(name);
}

// --- ThumbView ---

ThumbView::ThumbView(QWidget* parent) : QWidget(parent) { setCursor(Qt::PointingHandCursor); }

void ThumbView::setPicture(const QImage& picture) {
    picture_ = picture;
    // Dropping the cached copy makes the next paint rescale the new picture.
    scaled_ = QImage();
    update();
}

void ThumbView::clearPicture() { setPicture(QImage()); }

void ThumbView::resizeEvent(QResizeEvent*) { scaled_ = QImage(); }

void ThumbView::paintEvent(QPaintEvent*) {
    if (picture_.isNull() || width() <= 0 || height() <= 0) return;
    // Nearest-pixel scaling keeps each frame pixel a solid block in the thumbnail.
    if (scaled_.isNull() || scaled_.size() != size())
        scaled_ = picture_.scaled(size(), Qt::IgnoreAspectRatio, Qt::FastTransformation)
                      .convertToFormat(QImage::Format_RGB32);
    QPainter p(this);
    p.drawImage(0, 0, scaled_);
}

void ThumbView::mousePressEvent(QMouseEvent* e) {
    pressedInside_ = true;
    e->accept();
}

void ThumbView::mouseReleaseEvent(QMouseEvent* e) {
    // A press that started here and a release still inside make a click; dragging out before
    // release cancels it.
    const bool click = pressedInside_ && rect().contains(e->position().toPoint());
    pressedInside_ = false;
    e->accept();
    if (click) emit clicked();
}

// The first press of a double-click has made its click already.
void ThumbView::mouseDoubleClickEvent(QMouseEvent* e) {
    e->accept();
    emit doubleClicked();
}

// --- PreviewBox ---

PreviewBox::PreviewBox(QWidget* parent) : QWidget(parent) {
    // paintEvent fills the whole widget black first, so Qt need not clear the background.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void PreviewBox::showPicture(const QImage& picture, const QRect& target) {
    picture_ = picture;
    target_ = target;
    update();
}

void PreviewBox::clearBox() {
    picture_ = QImage();
    update();
}

void PreviewBox::paintEvent(QPaintEvent* e) {
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
    if (picture_.isNull() || target_.isEmpty()) return;
    // At its own size the picture is drawn through DrawZoomedPicture with zoom 1, so only the
    // exposed rectangle is drawn.
    if (target_.size() == picture_.size())
        DrawZoomedPicture(p, picture_, target_.topLeft(), 1, e->rect());
    else
        p.drawImage(target_, picture_);  // squeezed; the box is small, so this stays cheap
}

}  // namespace pw
