/*
 * Turns edits of the loaded animation into undoable commands run on an FliEditDocument. The import
 * command runs the picture importer once, diffs the frame against a copy taken beforehand, and
 * from then on replays only that rectangle through PatchCommand. The arrange command runs its
 * operation once and then redoes or reverses the step it returned through ApplyFliArrange.
 * Commands report what they touched through changed, framesMoving and framesMoved, which build up
 * the pending flags. run keeps only the commands that succeeded and changed something.
 */
#include "fli/fli_edit_document.h"

#include <algorithm>

#include "fli/fli_bmp.h"

namespace pw {
namespace {

constexpr const char* kOtherSize = "The frame no longer has the size this change was made on.";

// The import: done once by the picture reader and matcher, then kept as the rectangle it changed.
class FliImportCommand : public PatchCommand<FliEditDocument> {
public:
    FliImportCommand(int n, Bytes picture, const Palette256& palette, PictureImportOptions options, PixelCopyResult* report)
        : PatchCommand("Import", n, {}), picture_(std::move(picture)), palette_(palette), options_(std::move(options)),
          report_(report) {}
    // The picture counts toward the history size only until the first apply drops it.
    std::size_t bytes() const override { return PatchCommand::bytes() + picture_.size(); }
    Result<void> apply(FliEditDocument& doc) override {
        // Redo: the step recorded on the first apply is put back instead of importing again.
        if (done_) return put(doc, false);
        Result<PixelSpan> px = doc.pixels(frame_);
        if (!px.ok()) return Failure(px.error());
        // The frame as it stood before the import, so the import's change can be diffed
        // afterwards.
        const Bytes before(px->data, px->data + doc.fli.frameBytes());
        const PixelCopyResult copy = ImportPictureIntoFliFrame(doc.fli, frame_, picture_, palette_, options_);
        // Only the first import reports; the pointer is cleared so a redo never writes through it
        // again.
        if (report_) *report_ = copy;
        report_ = nullptr;
        picture_ = Bytes();
        if (Result<void> r = Imported(copy); !r.ok()) return r;
        // Stride equals width because frame rows are stored with no padding.
        step_ = DiffFrames(before.data(), px->data, px->stride, px->w, px->h);
        done_ = true;
        doc.changed(frame_);
        return {};
    }

private:
    Bytes picture_;  // until imported
    Palette256 palette_;
    PictureImportOptions options_;
    PixelCopyResult* report_;
    bool done_ = false;
};

// A rearrangement: done once by its operation, then taken back and done again from the step the
// operation returned.
class FliArrangeCommand : public FliCommand {
public:
    using Operation = std::function<FliArrangeResult(FliDocument&)>;
    FliArrangeCommand(std::string label, Operation first) : label_(std::move(label)), first_(std::move(first)) {}
    std::string label() const override { return label_; }
    std::size_t bytes() const override { return step_.bytes() + label_.size(); }
    Result<void> apply(FliEditDocument& doc) override {
        doc.framesMoving();
        // The operation runs only once; clearing it makes every later apply a redo of step_.
        if (first_) {
            FliArrangeResult r = first_(doc.fli);
            if (!r.ok()) return Failure(r.error());
            step_ = std::move(r.value());
            first_ = nullptr;
        } else if (!ApplyFliArrange(doc.fli, step_, false)) {
            return Failure("The animation no longer has the frames this change was made on.");
        }
        // Only a Speed step raises the speed flag; other rearrangements report frame count and
        // palette only.
        doc.framesMoved(step_.kind == FliArrangeStep::Kind::Speed);
        return {};
    }
    Result<void> undo(FliEditDocument& doc) override {
        doc.framesMoving();
        if (!ApplyFliArrange(doc.fli, step_, true))
            return Failure("The animation no longer has the frames this change was made on.");
        doc.framesMoved(step_.kind == FliArrangeStep::Kind::Speed);
        return {};
    }

private:
    std::string label_;
    Operation first_;  // until first applied
    FliArrangeStep step_;
};

}  // namespace

// A failed command, or one that changed nothing, is dropped and leaves the unsaved flag alone, but
// its result still goes to finish.
Result<void> FliEditDocument::run(History::Ptr command) {
    Result<void> r = command->apply(*this);
    if (r.ok() && !command->changedNothing()) {
        unsaved_ = true;
        history_.push(std::move(command));
    }
    return finish(std::move(r));
}

Result<PixelSpan> FliEditDocument::pixels(int n) {
    std::uint8_t* data = fli.frame(n);
    // Frames past FliFramesInFile share one black frame, so writing to one would change all of
    // them.
    if (!data || fli.frameShared(n)) return Failure("Frame " + std::to_string(n) + " has no pixels of its own.");
    return PixelSpan{data, static_cast<std::size_t>(fli.FliWidth), fli.FliWidth, fli.FliHeight};
}

void FliEditDocument::changed(int n) {
    // Each frame is listed once, however often it changes before the pending flags are taken.
    if (std::find(pending_.frames.begin(), pending_.frames.end(), n) == pending_.frames.end()) pending_.frames.push_back(n);
    pending_.fileFrames = true;
}

void FliEditDocument::framesMoving() {
    // beforeFramesMove runs once per pending batch, because frameCount is already set for any
    // later move.
    if (beforeFramesMove && !pending_.frameCount) beforeFramesMove();
    // Told even when the move fails: whatever let go of the frames must take them again.
    pending_.frameCount = pending_.palette = true;
}

void FliEditDocument::framesMoved(bool speed) { pending_.speed = pending_.speed || speed; }

std::unique_ptr<FliCommand> FliImport(int n, Bytes picture, const Palette256& palette, PictureImportOptions options,
                                      PixelCopyResult* report) {
    return std::make_unique<FliImportCommand>(n, std::move(picture), palette, std::move(options), report);
}

std::unique_ptr<FliCommand> FliEditFrame(const FliDocument& doc, int n, const Bytes& pixels) {
    EditStep step;
    // When the frame is missing or fewer than frameBytes() pixels are given, the step stays empty.
    if (const std::uint8_t* data = doc.frame(n); data && pixels.size() >= doc.frameBytes())
        step = DiffFrames(data, pixels.data(), static_cast<std::size_t>(doc.FliWidth), doc.FliWidth, doc.FliHeight);
    return std::make_unique<PatchCommand<FliEditDocument>>("Edit Frame", n, std::move(step));
}

std::unique_ptr<FliCommand> FliInsertFrame(int at, Bytes pixels) {
    return std::make_unique<FliArrangeCommand>("Insert Frame", [at, pixels = std::move(pixels)](FliDocument& d) {
        // An empty pixel buffer is passed as nullptr.
        return InsertFliFrame(d, at, pixels.empty() ? nullptr : pixels.data());
    });
}

std::unique_ptr<FliCommand> FliDuplicateFrame(int n) {
    return std::make_unique<FliArrangeCommand>("Duplicate Frame", [n](FliDocument& d) { return DuplicateFliFrame(d, n); });
}

std::unique_ptr<FliCommand> FliDeleteFrame(int n) {
    return std::make_unique<FliArrangeCommand>("Delete Frame", [n](FliDocument& d) { return DeleteFliFrame(d, n); });
}

std::unique_ptr<FliCommand> FliMoveFrame(int from, int to) {
    return std::make_unique<FliArrangeCommand>("Move Frame", [from, to](FliDocument& d) { return MoveFliFrame(d, from, to); });
}

std::unique_ptr<FliCommand> FliSetSpeed(std::uint32_t ms) {
    return std::make_unique<FliArrangeCommand>("Set Speed", [ms](FliDocument& d) { return SetFliSpeedMs(d, ms); });
}

}  // namespace pw
