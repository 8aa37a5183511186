/*
 * Carries out PIX edits as commands on a PixEditDocument, which pairs the file's frames with the
 * canvas's edit copy. run applies a command and keeps it in the history only when it succeeded and
 * changed something. Commands reach pixels through pixels(), which can bring a frame onto the
 * canvas. They report each changed copy through changed(), which gathers frames and copies into
 * pending_. Commit and frame edits are patch commands that hold a diff. The import is a command of
 * its own because its first apply runs the picture reader, and every later apply replays the diffs
 * it recorded.
 */
#include "pix/pix_edit_document.h"

#include <algorithm>

#include "pix/pix_bmp.h"
#include "pix/pix_edit.h"

namespace pw {
namespace {

std::size_t PixelCount(int w, int h) { return static_cast<std::size_t>(w) * static_cast<std::size_t>(h); }

std::string NoFrame(int k) { return "There is no frame " + std::to_string(k) + " in this file."; }

// The import: done once by the picture reader and matcher, then kept as the rectangles it changed
// in the file's frame and, for the edits not committed that the canvas gave up, in the edit copy.
class PixImportCommand : public PixCommand {
public:
    // report is a pointer owned by the caller; it is written at most once, on the first apply, and
    // then cleared.
    PixImportCommand(int k, Bytes picture, const Palette256& palette, PictureImportOptions options, PixelCopyResult* report)
        : k_(k), picture_(std::move(picture)), palette_(palette), options_(std::move(options)), report_(report) {}
    std::string label() const override { return "Import"; }
    std::size_t bytes() const override { return file_.bytes() + edit_.bytes() + picture_.size() + sizeof(*this); }
    // Before the first apply this is always false; after it, an import that changed no byte in
    // either copy is not kept by run.
    bool changedNothing() const override { return done_ && file_.empty() && edit_.empty(); }

    Result<void> apply(PixEditDocument& doc) override {
        // A redo replays the file diff forward. The frame is brought back to the canvas only when
        // the first import replaced edits that had not been committed; otherwise the edit copy is
        // reloaded only if the frame is already there.
        if (done_) {
            if (Result<void> r = putFile(doc, false); !r.ok()) return r;
            doc.reloadEditCopy(k_, !edit_.empty());
            return {};
        }
        const std::uint8_t* data = FramePixelData(doc.file, k_);
        if (!data) return Failure(NoFrame(k_));
        const int w = doc.file.FrameWidths[static_cast<std::size_t>(k_)], h = doc.file.FrameHeights[static_cast<std::size_t>(k_)];
        const std::size_t n = PixelCount(w, h);
        // The frame's old pixels are snapshotted here so that the import's changes can be diffed
        // afterwards.
        const Bytes before(data, data + n);
        // The edit copy is recorded only when this frame is on the canvas; otherwise edit_ stays
        // empty.
        const Bytes editBefore = doc.editor.PixCurrentFrame == k_ ? doc.editor.EditPixels : Bytes();
        const PixelCopyResult copy = ImportPictureIntoPixFrame(doc.file, k_, picture_, palette_, options_);
        if (report_) *report_ = copy;
        report_ = nullptr;
        // The picture is released because every later apply works from file_ and edit_.
        picture_ = Bytes();
        if (Result<void> r = Imported(copy); !r.ok()) return r;
        // file_ is the step from the old frame to the imported one; the stride is w because frame
        // rows are contiguous.
        file_ = DiffFrames(before.data(), FramePixelData(doc.file, k_), static_cast<std::size_t>(w), w, h);
        // edit_ is the step from the uncommitted edit copy to the old file frame, which is what
        // reloading the canvas throws away. The check rejects an edit copy shorter than the frame.
        if (editBefore.size() >= n) edit_ = DiffFrames(editBefore.data(), before.data(), static_cast<std::size_t>(w), w, h);
        done_ = true;
        doc.changed({k_, PixCopy::File});
        // The canvas takes the imported frame, so that a later commit cannot write the old pixels
        // back over it.
        doc.reloadEditCopy(k_, true);
        return {};
    }

    Result<void> undo(PixEditDocument& doc) override {
        if (Result<void> r = putFile(doc, true); !r.ok()) return r;
        // With no edits to restore, the edit copy follows the old file frame only if the frame is
        // still on the canvas.
        if (edit_.empty()) {
            doc.reloadEditCopy(k_, false);
            return {};
        }
        // The edits the import took the place of come back on the canvas.
        doc.reloadEditCopy(k_, true);
        // The edit copy has just been reloaded from the restored file frame, so applying edit_
        // backwards turns it into the edit copy as it was before the import.
        Result<PixelSpan> px = doc.pixels({k_, PixCopy::Edit});
        if (!px.ok()) return Failure(px.error());
        if (!ApplyStep(edit_, true, px->data, px->stride, px->w, px->h))
            return Failure("The frame no longer has the size this change was made on.");
        doc.changed({k_, PixCopy::Edit});
        return {};
    }

private:
    // Shared by redo and undo; the undo flag chooses which way file_ is applied.
    Result<void> putFile(PixEditDocument& doc, bool undo) {
        Result<PixelSpan> px = doc.pixels({k_, PixCopy::File});
        if (!px.ok()) return Failure(px.error());
        if (!ApplyStep(file_, undo, px->data, px->stride, px->w, px->h))
            return Failure("The frame no longer has the size this change was made on.");
        doc.changed({k_, PixCopy::File});
        return {};
    }

    int k_;
    Bytes picture_;  // until imported
    Palette256 palette_;
    PictureImportOptions options_;
    PixelCopyResult* report_;
    bool done_ = false;
    EditStep file_, edit_;
};

}  // namespace

Result<void> PixEditDocument::run(History::Ptr command) {
    // fileTouched_ is reset for each command, and changed() sets it when a command reports the
    // File copy.
    fileTouched_ = false;
    Result<void> r = command->apply(*this);
    // Failed commands and commands that changed nothing are not kept. unsaved_ is set only for
    // file changes, so edits that touch only the canvas leave the file saved.
    if (r.ok() && !command->changedNothing()) {
        if (fileTouched_) unsaved_ = true;
        history_.push(std::move(command));
    }
    return finish(std::move(r));
}

// Pushes the command without applying it and without touching unsaved_.
void PixEditDocument::keep(History::Ptr command) { history_.push(std::move(command)); }

void PixEditDocument::dropEditCopyCommands() {
    // Only patch commands on the Edit copy are dropped; file patches and imports stay in the
    // history.
    history_.drop([](const PixCommand& c) {
        const auto* patch = dynamic_cast<const PatchCommand<PixEditDocument>*>(&c);
        return patch && patch->frame().copy == PixCopy::Edit;
    });
}

Result<PixelSpan> PixEditDocument::pixels(const PixFrameRef& f) {
    const int k = f.frame;
    const std::uint8_t* data = FramePixelData(file, k);
    if (!data) return Failure(NoFrame(k));
    const int w = file.FrameWidths[static_cast<std::size_t>(k)], h = file.FrameHeights[static_cast<std::size_t>(k)];
    if (f.copy == PixCopy::File)
        return PixelSpan{const_cast<std::uint8_t*>(data), static_cast<std::size_t>(w), w, h};
    // Another frame's edit copy replaces the one on the canvas and is loaded fresh from the file.
    if (editor.PixCurrentFrame != k) reloadEditCopy(k, true);
    // This catches a reload that did not fill EditPixels to the frame's size.
    if (editor.EditPixels.size() < PixelCount(w, h)) return Failure("Frame " + std::to_string(k) + " is not on the canvas.");
    return PixelSpan{editor.EditPixels.data(), static_cast<std::size_t>(w), w, h};
}

void PixEditDocument::changed(const PixFrameRef& f) {
    // pending_ gathers across the calls a command makes; a frame number is listed once however
    // often it is reported.
    if (std::find(pending_.frames.begin(), pending_.frames.end(), f.frame) == pending_.frames.end())
        pending_.frames.push_back(f.frame);
    if (f.copy == PixCopy::Edit) pending_.editCopy = true;
    else fileTouched_ = pending_.fileFrames = true;
}

void PixEditDocument::reloadEditCopy(int k, bool bring) {
    // The frame becomes current only when it exists, so bringing a missing frame leaves the canvas
    // as it is.
    if (bring && editor.PixCurrentFrame != k && FramePixelData(file, k)) {
        editor.PixCurrentFrame = k;
        pending_.frameOnCanvas = true;
    }
    // When LoadFrameForEditing fails, the edit copy is left untouched and no change is reported.
    if (editor.PixCurrentFrame == k && LoadFrameForEditing(file, editor, k)) changed({k, PixCopy::Edit});
}

std::unique_ptr<PixCommand> PixFrameEdit(FrameEdit edit, int frame, PixCopy copy) {
    return MakeFrameEdit<PixEditDocument>(edit, {frame, copy});
}

std::unique_ptr<PixCommand> PixCommit(const PixEditDocument& doc, int k) {
    const std::uint8_t* data = FramePixelData(doc.file, k);
    EditStep step;
    // If the frame is missing or the edit copy is shorter than the frame, the command carries an
    // empty step.
    if (data) {
        const int w = doc.file.FrameWidths[static_cast<std::size_t>(k)], h = doc.file.FrameHeights[static_cast<std::size_t>(k)];
        if (doc.editor.EditPixels.size() >= PixelCount(w, h))
            step = DiffFrames(data, doc.editor.EditPixels.data(), static_cast<std::size_t>(w), w, h);
    }
    return std::make_unique<PatchCommand<PixEditDocument>>("Commit", PixFrameRef{k, PixCopy::File}, std::move(step));
}

std::unique_ptr<PixCommand> PixImport(int k, Bytes picture, const Palette256& palette, PictureImportOptions options,
                                      PixelCopyResult* report) {
    return std::make_unique<PixImportCommand>(k, std::move(picture), palette, std::move(options), report);
}

}  // namespace pw
