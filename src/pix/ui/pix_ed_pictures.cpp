/*
 * Makes a displayable picture for each frame of the PIX document in the current palette, stores it
 * in the shared FramePictures list, and shows the first nine frames in the thumbnail places with
 * their numbers, names and animation boxes. BuildFramePictures runs after a load or a palette
 * change; it hides every place first and then puts the canvas, the info boxes and the edit copy on
 * frame 1. setThumbnailPicture and showFrameAt read FramePictures, so BuildFramePictures must have
 * filled it for frame n beforehand.
 */
#include <algorithm>

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>

#include "frames/ui/canvas.h"
#include "pix/pix_edit.h"
#include "pix/ui/pix_ed_window.h"
#include "shell/ui/services.h"

namespace pw {

// Gives a null picture when the document has no pixel data for frame k; otherwise it converts that
// data through the colour table.
QImage MakeFramePicture(const PixDocument& doc, int k, const ColourTable& colours) {
    const std::uint8_t* src = FramePixelData(doc, k);
    if (!src) return {};
    return MakeFramePicture(src, doc.FrameWidths[k], doc.FrameHeights[k], colours);
}

// --- PixEdWindow: frame pictures and thumbnails ---

void PixEdWindow::setThumbnailPicture(int place, int n) {
    const PixDocument& doc = ctx_.Pix;
    ThumbView* view = ThumbNail[static_cast<std::size_t>(place)];
    // The thumbnail box depends only on the frame's size; a 60-pixel-wide box, for example, is
    // placed (85 - 60) / 2 = 12 pixels in from its place's left edge.
    const QSize box = ThumbnailBoxSize(doc.FrameWidths[n], doc.FrameHeights[n]);
    // Centred in its 85 x 85 place.
    view->setGeometry(view->property("placeX").toInt() + (85 - box.width()) / 2,
                      view->property("placeY").toInt() + (85 - box.height()) / 2, box.width(), box.height());
    view->setPicture(ctx_.FramePictures[static_cast<std::size_t>(n)]);
}

// Fills thumbnail place `place` with frame n; its checkbox is ticked only when that frame's
// animation flag is exactly 1.
void PixEdWindow::showFrameAt(int place, int n) {
    const auto s = static_cast<std::size_t>(place);
    setThumbnailPicture(place, n);
    IdNumBox[s]->setText(QString::number(n));
    ShowFrameName(IdNameBox[s], QString::fromLatin1(ctx_.Pix.FrameNames[static_cast<std::size_t>(n)].c_str()));
    AnimChoose[s]->setChecked(ctx_.PixEd.AnimFlags[static_cast<std::size_t>(n)] == 1);
}

void PixEdWindow::BuildFramePictures() {
    WaitCursor wait;
    const PixDocument& doc = ctx_.Pix;
    PixEditorState& ed = ctx_.PixEd;
    // The clamp keeps a negative or oversized frame count from sizing the list; entry 0 stays a
    // null picture, so frame k is at index k.
    const int count = std::clamp(doc.PixFrameCount, 0, kMaxPixFrames);
    ctx_.FramePictures.assign(static_cast<std::size_t>(count) + 1, QImage());

    // All nine places are cleared and hidden first, so a document with fewer frames leaves no
    // stale thumbnails.
    for (std::size_t s = 0; s < 9; ++s) {
        AnimChoose[s]->setChecked(false);
        AnimChoose[s]->hide();
        ThumbNail[s]->clearPicture();
        ThumbNail[s]->hide();
        IdNumBox[s]->hide();
        IdNameBox[s]->hide();
    }

    // palette_ is 1 or 2, so it is shifted down by one to index the two colour tables.
    const ColourTable& colours = colourTables_[palette_ - 1];
    for (int k = 1; k <= count; ++k) {
        ctx_.FramePictures[static_cast<std::size_t>(k)] = MakeFramePicture(doc, k, colours);
        if (k <= 9) {
            const auto s = static_cast<std::size_t>(k - 1);
            setThumbnailPicture(k - 1, k);
            IdNumBox[s]->setText(QString::number(k));
            ShowFrameName(IdNameBox[s], QString::fromLatin1(doc.FrameNames[static_cast<std::size_t>(k)].c_str()));
            ThumbNail[s]->show();
            IdNumBox[s]->show();
            IdNameBox[s]->show();
            AnimChoose[s]->show();
        }
    }

    // The view starts at frame 1, so the two backward buttons are always off, and the forward ones
    // work only when frames lie beyond the first nine.
    cmd_FrameAdvance[0]->setEnabled(false);
    cmd_FrameAdvance[1]->setEnabled(false);
    cmd_FrameAdvance[2]->setEnabled(count > 9);
    cmd_FrameAdvance[3]->setEnabled(count > 9);
    AnimBox->clearBox();
    setWindowTitle(QString(kPixEditorTitle) + "        " + QString::fromStdString(doc.PixFilePath));
    FramesLabel->setText("Total Frames = " + QString::number(count));

    if (count == 0) {  // nothing to edit; the canvas goes blank
        ed.PixCurrentFrame = 0;
        BmpHolder = QImage();
        RepaintCanvas();
        return;
    }

    BmpHolder = ctx_.FramePictures[1];
    const int z = canvas_.zoom->value();
    SetCanvasScrollRange(*canvas_.hScroll, doc.FrameWidths[1], canvas_.canvas->width(), z);
    SetCanvasScrollRange(*canvas_.vScroll, doc.FrameHeights[1], canvas_.canvas->height(), z);
    ed.PixCurrentFrame = 1;
    // Setting the zoom repaints on its own; RepaintCanvas is needed only when the zoom is already
    // 1.
    if (canvas_.zoom->value() != 1)
        canvas_.zoom->setValue(1);  // the zoom change repaints and sets the ranges for zoom 1
    else
        RepaintCanvas();

    ShowFrameName(InfoBox[0], QString::fromLatin1(doc.FrameNames[1].c_str()));
    InfoBox[1]->setText("1");
    InfoBox[2]->setText(QString::number(doc.FrameWidths[1]));
    InfoBox[3]->setText(QString::number(doc.FrameHeights[1]));

    // Animation choices are reset along with the unticked checkboxes above.
    ed.AnimFlags.fill(0);
    ed.AnimList[0] = 0;
    CurFrAniLabel->setText("0");
    TotAniFrLabel->setText("0");

    LoadFrameForEditing(doc, ed, 1);
    cmd_FullScreen->setEnabled(true);
}

}  // namespace pw
