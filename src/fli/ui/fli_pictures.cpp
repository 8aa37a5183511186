/*
 * Turns decoded FLI frames into pictures and shows them. FliFramePicture wraps decoded bytes in a
 * colour table without copying them. CreateFliPictures makes one picture per frame into
 * FramePictures, indexed by frame number, and fills the thumbnail slots through setSlot, reporting
 * each frame to a progress callback. FrameView draws a picture at its size or scaled to fit by
 * FramePlaceInBox, and FliStatusBox draws the load bars whose widths FliProgressWidth works out.
 */
#include "fli/ui/fli_pictures.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QPushButton>
#include <algorithm>

#include "fli/fli_document.h"
#include "fli/ui/fli_ed_window.h"

namespace pw {

QImage FliFramePicture(const std::uint8_t* pixels, int w, int h, const ColourTable& colours) {
    if (!pixels || w <= 0 || h <= 0) return {};
    // Read-only over the decoded bytes: anything that would change the picture copies it first,
    // so the decoded frames are never written through a picture.
    QImage img(pixels, w, h, w, QImage::Format_Indexed8);
    img.setColorTable(colours);
    return img;
}

ColourTable FliColourTable(const Palette256& colours) {
    ColourTable table;
    table.reserve(256);
    for (const Rgb& c : colours) table.push_back(qRgb(c.r, c.g, c.b));
    return table;
}

QRect FramePlaceInBox(int w, int h, QSize box) {
    if (w <= 0 || h <= 0 || box.isEmpty()) return {};
    // A picture that fits is never enlarged; only larger ones are scaled. For example, 640 x 480
    // in a 300 x 200 box becomes 266 x 200.
    if (w <= box.width() && h <= box.height()) return {0, 0, w, h};
    const QSize fitted = QSize(w, h).scaled(box, Qt::KeepAspectRatio);
    // A very thin frame can scale to 0 on one side: 1000 x 1 in a 100 x 100 box gives 100 x 0,
    // kept at 100 x 1 so something still shows.
    return {0, 0, std::max(1, fitted.width()), std::max(1, fitted.height())};
}

int FliProgressWidth(int done, int total) {
    if (total <= 0 || done <= 0) return 0;
    const int step = FliProgressStep(total);
    if (step > 0) return std::min(300, done * step);
    // Proportional fallback, with a 64-bit product so a large count cannot overflow: 250 of 1000
    // frames gives 300 * 250 / 1000 = 75.
    return static_cast<int>(300LL * std::min(done, total) / total);
}

// --- FrameView ---

FrameView::FrameView(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_OpaquePaintEvent); }

void FrameView::setPicture(const QImage& picture) {
    picture_ = picture;
    update();
}

void FrameView::paintEvent(QPaintEvent* e) {
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
    const QRect inside = rect().adjusted(1, 1, -1, -1);
    if (!picture_.isNull()) {
        QRect place = FramePlaceInBox(picture_.width(), picture_.height(), inside.size());
        place.translate(inside.topLeft());
        // Unscaled pictures go through DrawZoomedPicture at zoom 1, limited to the exposed part
        // inside the border; scaled ones are smoothed.
        if (place.size() == picture_.size()) {
            DrawZoomedPicture(p, picture_, place.topLeft(), 1, e->rect().intersected(inside));
        } else {
            p.setRenderHint(QPainter::SmoothPixmapTransform, true);
            p.drawImage(place, picture_);
        }
    }
    // A sunken edge, as the picture boxes have.
    p.setPen(QColor(0x40, 0x40, 0x40));
    p.drawLine(0, 0, width() - 1, 0);
    p.drawLine(0, 0, 0, height() - 1);
    p.setPen(QColor(0xe0, 0xe0, 0xe0));
    p.drawLine(1, height() - 1, width() - 1, height() - 1);
    p.drawLine(width() - 1, 1, width() - 1, height() - 1);
}

void FrameView::mouseDoubleClickEvent(QMouseEvent* e) {
    e->accept();
    emit doubleClicked();
}

// --- FliStatusBox ---

FliStatusBox::FliStatusBox(QWidget* parent) : QWidget(parent) {
    setFixedSize(300, 15);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

bool FliStatusBox::setBars(int red, int grey) {
    red = std::clamp(red, 0, width());
    grey = std::clamp(grey, 0, width());
    if (red == red_ && grey == grey_) return false;  // a redraw per frame would cost more than the frame
    red_ = red;
    grey_ = grey;
    // repaint rather than update, so the bar is drawn before the caller goes back to its work.
    repaint();
    return true;
}

void FliStatusBox::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), QColor(0xc0, 0xc0, 0xc0));
    if (red_ > 0) p.fillRect(0, 0, red_, height(), Qt::red);
    // The grey is the background colour, so as it grows it wipes the red from the left.
    if (grey_ > 0) p.fillRect(0, 0, grey_, height(), QColor(192, 192, 192));
    p.setPen(QColor(0x60, 0x60, 0x60));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

// --- FliEdWindow: frame pictures and the views they fill ---

void FliEdWindow::dropPictures() {
    // Each view and the list drop their copies, since every picture reads the animation's bytes in
    // place and none may outlive them.
    for (std::size_t s = 0; s < ThumbNail.size(); ++s) ThumbNail[s]->clearPicture();
    Picture1->clearPicture();
    Picture2->clearPicture();
    ctx_.FramePictures.clear();
}

void FliEdWindow::CreateFliPictures(const FliProgress& progress) {
    const FliDocument& doc = ctx_.Fli;
    const int count = doc.FliFrameCount;
    const int w = doc.FliWidth, h = doc.FliHeight;

    // One entry more than frames, so index k holds frame k and index 0 stays null; a negative
    // count gives a single null entry.
    ctx_.FramePictures.assign(static_cast<std::size_t>(std::max(count, 0)) + 1, QImage());
    makeFileColourTables();
    const QSize box = ThumbnailBoxSize(w, h);
    for (int s = 0; s < kFliThumbSlots; ++s) {
        ThumbView* view = ThumbNail[static_cast<std::size_t>(s)];
        // Every slot starts hidden and disabled; only those that get a frame are shown again. A 60
        // x 45 box sits 12 pixels in and 20 down from the slot's place.
        view->clearPicture();
        view->hide();
        view->setEnabled(false);
        // Centred in its 85 x 85 place, stretched to the box.
        view->setGeometry(view->property("placeX").toInt() + (85 - box.width()) / 2,
                          view->property("placeY").toInt() + (85 - box.height()) / 2, box.width(), box.height());
        Frame_Num_Box[static_cast<std::size_t>(s)]->hide();
    }

    for (int k = 1; k <= count; ++k) {
        ctx_.FramePictures[static_cast<std::size_t>(k)] = pictureOf(k);
        // Only the first kFliThumbSlots frames fill slots here, slot k - 1 for frame k.
        if (k <= kFliThumbSlots) setSlot(k - 1, k);
        if (progress) progress(k, count);
    }

    updatePagingButtons();

    // The selected frame stays what import and export work on, so the large view shows it, also
    // after a palette change (a fresh load selects frame 1).
    int selected = ctx_.Fli.FliCurrentFrame;
    // An out-of-range selection falls back to frame 1, or to 0 when there are no frames, and is
    // written back to the document.
    if (selected < 1 || selected > count) selected = ctx_.Fli.FliCurrentFrame = std::min(1, count);
    showSelectedFrame(selected);
    setWindowTitle(QString(kFliEditorTitle) + "        " + QString::fromStdString(doc.FliFilePath));
    for (QPushButton* b : AnimateButs) b->setEnabled(count > 1);
    ctx_.Fli.FliAnimFrame = std::min(1, count);
    showAnimFrame(ctx_.Fli.FliAnimFrame);
}

QImage FliEdWindow::pictureOf(int k) const {
    const FliDocument& doc = ctx_.Fli;
    // Frames the file is too short to hold show the one black frame they share.
    return FliFramePicture(doc.frame(k), doc.FliWidth, doc.FliHeight, shownColours(k));
}

void FliEdWindow::setSlot(int slot, int frame) {
    const auto s = static_cast<std::size_t>(slot);
    const auto k = static_cast<std::size_t>(frame);
    // A slot holds a frame only when that frame has an entry in FramePictures; otherwise picture
    // and caption are cleared, hidden and disabled.
    const bool holds = frame >= 1 && k < ctx_.FramePictures.size();
    ThumbNail[s]->setPicture(holds ? ctx_.FramePictures[k] : QImage());
    ThumbNail[s]->setVisible(holds);
    ThumbNail[s]->setEnabled(holds);
    Frame_Num_Box[s]->setText(holds ? QString::number(frame) : QString());
    Frame_Num_Box[s]->setVisible(holds);
}

}  // namespace pw
