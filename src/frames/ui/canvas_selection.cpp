// The canvas tools' rectangular selection: choosing pixels, lifting them to move them, the
// clipboard, and placing or dropping what floats.
#include <QClipboard>
#include <QGuiApplication>
#include <QMessageBox>
#include <QMimeData>
#include <QScrollBar>

#include "frames/ui/canvas.h"
#include "frames/ui/canvas_tools.h"
#include "frames/ui/import_window.h"
#include "frames/ui/index_clipboard.h"
#include "shell/ui/services.h"

namespace pw {
namespace {

// The span walks the image's own rows. Its stride is bytesPerLine, which can be more than the
// width because Qt pads rows.
PixelSpan SpanOf(QImage& image) {
    return PixelSpan{image.bits(), static_cast<std::size_t>(image.bytesPerLine()), image.width(), image.height()};
}

// The frame's index buffer is packed, so its stride is its width.
PixelSpan SpanOf(const CanvasFrame& f) { return PixelSpan{f.pixels->data(), static_cast<std::size_t>(f.w), f.w, f.h}; }

// True for a frame the selection code can work on: both buffers are present, the display is not
// null, both sides are positive, and the index buffer holds at least w × h pixels.
bool Usable(const CanvasFrame& f) {
    return f.pixels && f.display && !f.display->isNull() && f.w > 0 && f.h > 0 &&
           f.pixels->size() >= static_cast<std::size_t>(f.w) * static_cast<std::size_t>(f.h);
}

}  // namespace

void CanvasTools::showSelection() {
    // When nothing floats, the canvas's floating picture is cleared. When pixels float, the
    // outline follows them rather than the resting selection.
    if (!floating_) c_.canvas->setFloating({}, {});
    RasterRect r = selection_;
    if (floating_) r = {floating_->at.x, floating_->at.y, floating_->clip.w, floating_->clip.h};
    c_.canvas->setSelectionOutline(r.empty() ? QRect() : QRect(r.x, r.y, r.w, r.h));
}

void CanvasTools::selectAll() {
    const CanvasFrame f = frame_();
    if (!Usable(f)) return;
    // This ends any stroke or drag and places anything floating before the whole frame is chosen.
    endStroke();
    if (toolMode_ != kSelect) toolPressed(kSelect);
    selection_ = {0, 0, f.w, f.h};
    selectionFrame_ = f.id;
    showSelection();
    updateKeys();
}

// Copies the chosen pixels into a Floating without touching the frame's pixels; the emptied hole
// exists only in the display image. previewBase_ saves the display so that every later
// showFloating can rebuild from it.
void CanvasTools::liftSelection() {
    const CanvasFrame f = frame_();
    if (!Usable(f) || selection_.empty()) return;
    Floating lifted;
    lifted.clip = CopyClip(SpanOf(f), selection_);
    lifted.at = {selection_.x, selection_.y};
    lifted.hole = selection_;
    lifted.label = "Move Selection";
    lifted.frame = f.id;
    previewBase_ = *f.display;
    floating_ = std::move(lifted);
    showFloating();
    updateKeys();
}

void CanvasTools::showFloating() {
    const CanvasFrame f = frame_();
    // Nothing is drawn when the frame on the canvas is not the one the pixels were lifted from.
    if (!floating_ || !Usable(f) || f.id != floating_->frame) return;
    *f.display = previewBase_;
    const PixelSpan d = SpanOf(*f.display);
    FillRect(d, floating_->hole, static_cast<std::uint8_t>(transparent_));
    PasteClip(d, floating_->clip, floating_->at);
    // Also drawn whole over the canvas, so that what floats past the frame's edges shows too.
    c_.canvas->setFloating(MakeFramePicture(floating_->clip.pixels.data(), floating_->clip.w, floating_->clip.h,
                                            f.display->colorTable()),
                           QPoint(floating_->at.x, floating_->at.y));
    showSelection();
}

void CanvasTools::commitFloating() {
    if (!floating_) return;
    // floating_ is emptied before the early return, so when the frame has changed, what floated is
    // dropped without an edit.
    Floating placed = std::move(*floating_);
    floating_.reset();
    const CanvasFrame f = frame_();
    if (!Usable(f) || f.id != placed.frame) {
        selection_ = {};
        updateKeys();
        return;
    }
    *f.display = previewBase_;  // the command's change shows the frame as it becomes
    previewBase_ = QImage();
    // The new selection is where the pixels landed, clipped to the frame.
    selection_ = ClipRect({placed.at.x, placed.at.y, placed.clip.w, placed.clip.h}, f.w, f.h);
    selectionFrame_ = f.id;
    const RasterRect hole = placed.hole;
    const RasterPoint at = placed.at;
    // The edit carries its own copies of the hole, the place, the clip and the transparent index,
    // and needs nothing from this object when it runs. The hole is filled before the paste, so a
    // short move that overlaps its hole keeps the moved pixels.
    askEdit(placed.label, [hole, at, clip = std::move(placed.clip), t = static_cast<std::uint8_t>(transparent_)](
                              const PixelSpan& s) {
        FillRect(s, hole, t);
        PasteClip(s, clip, at);
    });
    c_.canvas->update();
    showSelection();
    updateKeys();
}

void CanvasTools::dropFloating() {
    if (floating_) {
        const CanvasFrame f = frame_();
        // The display is restored only if it still belongs to the frame the pixels came from.
        if (Usable(f) && f.id == floating_->frame) *f.display = previewBase_;
        previewBase_ = QImage();
        // A moved selection goes back where it was; a pasted one is gone.
        selection_ = floating_->hole;
        floating_.reset();
        c_.canvas->update();
    } else {
        selection_ = {};
    }
    // This also ends a drag of the floating pixels that is still in progress.
    drag_ = Drag::None;
    showSelection();
    updateKeys();
}

void CanvasTools::nudge(int dx, int dy) {
    // Ignored during a drag. The first nudge lifts the resting selection; with nothing to lift, it
    // returns.
    if (drag_ != Drag::None) return;
    if (!floating_) liftSelection();
    if (!floating_) return;
    // Moves by whole frame pixels, not canvas pixels.
    floating_->at.x += dx;
    floating_->at.y += dy;
    showFloating();
}

void CanvasTools::copy() {
    const CanvasFrame f = frame_();
    if (!Usable(f)) return;
    // With nothing chosen the whole frame is copied, to paste into another frame.
    IndexClip clip = floating_ ? floating_->clip : CopyClip(SpanOf(f), selection_.empty() ? RasterRect{0, 0, f.w, f.h} : selection_);
    if (clip.empty()) return;
    QGuiApplication::clipboard()->setMimeData(MakeClipMime(clip, f.display->colorTable()));
}

void CanvasTools::cut() {
    if (selection_.empty() && !floating_) return;
    // copy runs first, while the selection and floating pixels still exist; removeSelection then
    // clears them.
    copy();
    removeSelection("Cut");
}

void CanvasTools::deleteSelection() { removeSelection("Delete Selection"); }

void CanvasTools::removeSelection(const char* label) {
    // Ignored during a drag, like nudge.
    if (drag_ != Drag::None) return;
    const CanvasFrame f = frame_();
    if (!Usable(f)) return;
    RasterRect gone = selection_;
    if (floating_) {
        // What floats goes; where it was lifted from stays empty.
        gone = floating_->hole;
        *f.display = previewBase_;
        previewBase_ = QImage();
        floating_.reset();
        c_.canvas->update();
    }
    selection_ = {};
    showSelection();
    updateKeys();
    // When there is no hole or selection to clear, no edit is asked.
    if (gone.empty()) return;
    askEdit(label,
            [gone, t = static_cast<std::uint8_t>(transparent_)](const PixelSpan& s) { FillRect(s, gone, t); });
}

void CanvasTools::paste() {
    const CanvasFrame f = frame_();
    if (!Usable(f)) return;
    // This places anything floating first, so the pasted pixels become the only floating ones.
    endStroke();
    const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
    // Starting as a failure lets a clipboard with no data take the same warning path as one that
    // cannot be converted.
    Result<IndexClip> clip = Failure("The clipboard holds no picture to paste.");
    if (mime) {
        // The wait cursor lasts while the clipboard data is converted.
        WaitCursor wait;
        clip = ClipFromMime(*mime, f.display->colorTable(), ImportColoursChoice(), transparent_);
    }
    if (!clip.ok()) {
        ShowMessage(c_.window, QMessageBox::Warning, "Paste", QString::fromStdString(clip.error()));
        return;
    }
    if (toolMode_ != kSelect) toolPressed(kSelect);
    Floating pasted;
    pasted.clip = std::move(clip.value());
    // Where the selection was, else at the top left of what the canvas shows.
    const int z = std::max(1, c_.zoom->value());
    // The scroll values are in canvas pixels; dividing by the zoom gives the first frame pixel
    // shown, for example h = 100 at z = 8 is column 12.
    pasted.at = selection_.empty() ? RasterPoint{c_.hScroll->value() / z, c_.vScroll->value() / z}
                                   : RasterPoint{selection_.x, selection_.y};
    pasted.label = "Paste";
    pasted.frame = f.id;
    selectionFrame_ = f.id;
    // The base for the preview is saved before the pasted pixels are drawn into the display.
    previewBase_ = *f.display;
    floating_ = std::move(pasted);
    showFloating();
    updateKeys();
}

}  // namespace pw
