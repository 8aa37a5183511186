#pragma once
// Editing as commands: every change to a document is an object that can do itself, take itself
// back and say what it keeps; a bounded history holds them. The pixel rectangle a change to a
// frame leaves behind (EditStep) is what most commands keep.
#include <cstddef>
#include <algorithm>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/bytes.h"
#include "base/result.h"

namespace pw {

// One change to one frame: the smallest rectangle that holds every changed pixel, with its bytes
// before and after. Storing only that rectangle keeps a pen blot at a few bytes where a
// whole-frame copy would cost megabytes.
struct EditStep {
    int width = 0;  // the frame's width, so a step never lands on a frame of another size
    int height = 0;
    int x = 0, y = 0, w = 0, h = 0;  // the changed rectangle
    Bytes before, after;             // w*h bytes each, rows top-down
    bool empty() const { return w <= 0 || h <= 0; }
    std::size_t bytes() const { return before.size() + after.size() + sizeof(EditStep); }
};

// Compares two top-down frames of width x height (rows `stride` bytes apart) and returns the step
// that turns `before` into `after`; its w and h are 0 when nothing changed.
EditStep DiffFrames(const std::uint8_t* before, const std::uint8_t* after, std::size_t stride, int width,
                    int height);

// Writes the step's before (undo) or after (redo) bytes into a frame laid out as DiffFrames took it.
// False, with nothing written, when the frame's size is not the step's.
bool ApplyStep(const EditStep& step, bool undo, std::uint8_t* pixels, std::size_t stride, int width, int height);

// Where a frame's pixels lie for a command to change them: top-down rows `stride` bytes apart.
struct PixelSpan {
    std::uint8_t* data = nullptr;
    std::size_t stride = 0;
    int w = 0;
    int h = 0;
};

// What a command changed, for the windows that show the document: the one notification they get.
struct DocumentChange {
    std::vector<int> frames;     // frames whose pixels changed (numbers from 1)
    bool fileFrames = false;     // the document's own pixels of those frames changed
    bool editCopy = false;       // the edit copy of the frame on the canvas changed
    bool frameOnCanvas = false;  // another frame was brought to the canvas to be changed
    bool frameCount = false;   // frames were inserted, deleted or moved: any frame may be elsewhere
    bool palette = false;      // the colours the frames are shown in changed
    bool speed = false;        // the animation's speed changed
};

// A change to a document of type Doc.
template <class Doc>
class Command {
public:
    virtual ~Command() = default;
    // What the Edit menu shows after "Undo " and "Redo ", e.g. "Pen Stroke".
    virtual std::string label() const = 0;
    // Does the change (again). An error leaves the document as it was.
    virtual Result<void> apply(Doc& doc) = 0;
    // Takes it back. An error leaves the document as it was.
    virtual Result<void> undo(Doc& doc) = 0;
    // What it keeps, counted against the history's budget.
    virtual std::size_t bytes() const = 0;
    // A change that turned out to change nothing is not kept.
    virtual bool changedNothing() const { return false; }
};

// A bounded undo/redo history of commands. Past maxSteps commands or maxBytes bytes, the oldest go
// first; a new command clears what could be redone.
template <class Doc>
class CommandHistory {
public:
    using Ptr = std::unique_ptr<Command<Doc>>;
    static constexpr std::size_t kDefaultSteps = 200;
    static constexpr std::size_t kDefaultBytes = std::size_t{64} << 20;
    explicit CommandHistory(std::size_t maxSteps = kDefaultSteps, std::size_t maxBytes = kDefaultBytes)
        : maxSteps_(maxSteps), maxBytes_(maxBytes) {}

    // Keeps a command already applied. One that changed nothing is not kept. A single command
    // larger than the whole budget is kept alone, so the change just made can always be undone.
    void push(Ptr command) {
        if (!command || command->changedNothing()) return;
        redo_.clear();
        bytes_ += command->bytes();
        undo_.push_back(std::move(command));
        trim();
    }
    // Takes the newest command back; it moves to the redo side. An error (the document no longer
    // fits the command) leaves the command and the document where they were.
    Result<void> undo(Doc& doc) {
        if (undo_.empty()) return Failure("There is nothing to undo.");
        if (Result<void> r = undo_.back()->undo(doc); !r.ok()) return r;
        bytes_ -= undo_.back()->bytes();
        redo_.push_back(std::move(undo_.back()));
        undo_.pop_back();
        return {};
    }
    Result<void> redo(Doc& doc) {
        if (redo_.empty()) return Failure("There is nothing to redo.");
        if (Result<void> r = redo_.back()->apply(doc); !r.ok()) return r;
        bytes_ += redo_.back()->bytes();
        undo_.push_back(std::move(redo_.back()));
        redo_.pop_back();
        trim();
        return {};
    }
    bool canUndo() const { return !undo_.empty(); }
    bool canRedo() const { return !redo_.empty(); }
    const Command<Doc>* nextUndo() const { return undo_.empty() ? nullptr : undo_.back().get(); }
    const Command<Doc>* nextRedo() const { return redo_.empty() ? nullptr : redo_.back().get(); }
    void clear() {
        undo_.clear();
        redo_.clear();
        bytes_ = 0;
    }
    // Removes the commands `gone` picks: on the undo side the newest ones, up to the first it does
    // not pick, and on the redo side every one. Returns how many went.
    std::size_t drop(const std::function<bool(const Command<Doc>&)>& gone) {
        std::size_t dropped = 0;
        while (!undo_.empty() && gone(*undo_.back())) {
            bytes_ -= undo_.back()->bytes();
            undo_.pop_back();
            ++dropped;
        }
        const std::size_t before = redo_.size();
        std::erase_if(redo_, [&](const Ptr& c) { return gone(*c); });
        return dropped + before - redo_.size();
    }
    std::size_t size() const { return undo_.size(); }
    std::size_t bytes() const { return bytes_; }

private:
    void trim() {
        while (undo_.size() > 1 && (undo_.size() > maxSteps_ || bytes_ > maxBytes_)) {
            bytes_ -= undo_.front()->bytes();
            undo_.pop_front();
        }
    }
    std::size_t maxSteps_, maxBytes_;
    std::deque<Ptr> undo_, redo_;
    std::size_t bytes_ = 0;
};

// What every editor's document keeps beside its data: the history of commands, whether there are
// changes not saved, and what the command running changed, told once when it ends. Doc derives
// from EditDocument<Doc>; its commands report what they changed into `pending_`.
template <class Doc>
class EditDocument {
public:
    using History = CommandHistory<Doc>;

    // What the commands changed, once per command, undo or redo.
    std::function<void(const DocumentChange&)> onChange;

    Result<void> undo() { return took(history_.undo(self())); }
    Result<void> redo() { return took(history_.redo(self())); }
    const History& history() const { return history_; }
    // A fresh, empty history with these bounds.
    void setHistoryLimit(std::size_t maxSteps, std::size_t maxBytes) { history_ = History(maxSteps, maxBytes); }
    // Another file was loaded: nothing to undo, nothing unsaved.
    void startAfresh() {
        history_.clear();
        unsaved_ = false;
        pending_ = {};
    }
    bool unsaved() const { return unsaved_; }
    void saved() { unsaved_ = false; }

protected:
    // Tells what the command, undo or redo changed, if anything; passes its result on.
    Result<void> finish(Result<void> r) {
        DocumentChange change;
        std::swap(change, pending_);
        const bool any = !change.frames.empty() || change.frameOnCanvas || change.frameCount || change.palette ||
                         change.speed;
        if (onChange && any) onChange(change);
        return r;
    }
    History history_;
    DocumentChange pending_;
    bool unsaved_ = false;

private:
    Doc& self() { return static_cast<Doc&>(*this); }
    Result<void> took(Result<void> r) {
        if (r.ok()) unsaved_ = true;  // taking a change back past a save changes the file too
        return finish(std::move(r));
    }
};

// ---- Commands on one frame's pixels, for any document -------------------------------------------
//
// Doc names the frames it has as Doc::Frame and gives their pixels through
//   Result<PixelSpan> pixels(const Doc::Frame&)   the frame's pixels, to be changed now
//   void changed(const Doc::Frame&)                 tells that the frame's pixels changed

// A change already made to a frame's pixels, kept as the rectangle it changed (a pen stroke painted
// as the pointer moved, or a frame whose new pixels came from elsewhere).
template <class Doc>
class PatchCommand : public Command<Doc> {
public:
    PatchCommand(std::string label, typename Doc::Frame frame, EditStep step)
        : label_(std::move(label)), frame_(frame), step_(std::move(step)) {}
    std::string label() const override { return label_; }
    Result<void> apply(Doc& doc) override { return put(doc, false); }
    Result<void> undo(Doc& doc) override { return put(doc, true); }
    std::size_t bytes() const override { return step_.bytes() + label_.size() + sizeof(*this); }
    bool changedNothing() const override { return step_.empty(); }
    const typename Doc::Frame& frame() const { return frame_; }

protected:
    Result<void> put(Doc& doc, bool undo) {
        if (step_.empty()) return {};
        Result<PixelSpan> px = doc.pixels(frame_);
        if (!px.ok()) return Failure(px.error());
        if (!ApplyStep(step_, undo, px->data, px->stride, px->w, px->h))
            return Failure("The frame no longer has the size this change was made on.");
        doc.changed(frame_);
        return {};
    }
    std::string label_;
    typename Doc::Frame frame_;
    EditStep step_;
};

// A change worked out on the frame as it is when first applied (a shape, a fill, a selection moved
// or pasted): `op` changes the pixels; the command keeps only the rectangle that changed and is
// undone and redone from it, so that it gives back exactly the pixels it found.
template <class Doc>
class PixelOpCommand : public PatchCommand<Doc> {
public:
    using Op = std::function<void(const PixelSpan&)>;
    PixelOpCommand(std::string label, typename Doc::Frame frame, Op op)
        : PatchCommand<Doc>(std::move(label), frame, {}), op_(std::move(op)) {}
    Result<void> apply(Doc& doc) override {
        if (!first_) return this->put(doc, false);
        Result<PixelSpan> px = doc.pixels(this->frame_);
        if (!px.ok()) return Failure(px.error());
        const PixelSpan& f = px.value();
        // The op runs on a copy, so a frame it leaves alone is not told it changed.
        Bytes before(f.stride * static_cast<std::size_t>(f.h));
        Bytes after;
        for (int y = 0; y < f.h; ++y)
            std::copy_n(f.data + static_cast<std::size_t>(y) * f.stride, f.w, before.data() + static_cast<std::size_t>(y) * f.stride);
        after = before;
        op_(PixelSpan{after.data(), f.stride, f.w, f.h});
        first_ = false;
        op_ = nullptr;
        this->step_ = DiffFrames(before.data(), after.data(), f.stride, f.w, f.h);
        return this->put(doc, false);
    }
    bool changedNothing() const override { return !first_ && this->step_.empty(); }

private:
    Op op_;
    bool first_ = true;
};

// One frame's pixels as a document of its own (a frame edited in a window of its own until its
// commit): commands on it change the buffer, and `onChange` hears of it.
class FrameBufferDocument {
public:
    using Frame = int;  // the one frame there is
    FrameBufferDocument(Bytes& pixels, int w, int h) : pixels_(pixels), w_(w), h_(h) {}
    Result<PixelSpan> pixels(int) {
        if (w_ <= 0 || h_ <= 0 || pixels_.size() < static_cast<std::size_t>(w_) * static_cast<std::size_t>(h_))
            return Failure("There is no frame to change.");
        return PixelSpan{pixels_.data(), static_cast<std::size_t>(w_), w_, h_};
    }
    void changed(int) {
        if (onChange) onChange();
    }
    std::function<void()> onChange;

private:
    Bytes& pixels_;
    int w_, h_;
};

// The mirrors and erase, on whichever frame of whichever document.
enum class FrameEdit { MirrorLeftRight, MirrorUpsideDown, Erase };
// "Mirror" or "Erase"; the edit itself on a frame's pixels.
const char* FrameEditLabel(FrameEdit edit);
void ApplyFrameEdit(FrameEdit edit, const PixelSpan& f);
// The step a mirror makes: the rectangle it changes (symmetric about the frame's middle, so that
// the mirror of the rectangle is what the rectangle becomes), before and after.
EditStep MirrorStep(FrameEdit mirror, const PixelSpan& f);

// A mirror keeps only the rectangle it changed: nothing for a frame that is its own mirror, however
// large. Undone and redone from that rectangle, so that taking it back after the frame came to the
// canvas afresh gives the pixels it had.
template <class Doc>
class MirrorCommand : public PatchCommand<Doc> {
public:
    MirrorCommand(FrameEdit mirror, typename Doc::Frame frame)
        : PatchCommand<Doc>(FrameEditLabel(mirror), frame, {}), mirror_(mirror) {}
    Result<void> apply(Doc& doc) override {
        if (!first_) return this->put(doc, false);
        Result<PixelSpan> px = doc.pixels(this->frame_);
        if (!px.ok()) return Failure(px.error());
        first_ = false;
        this->step_ = MirrorStep(mirror_, px.value());
        return this->put(doc, false);
    }
    bool changedNothing() const override { return !first_ && this->step_.empty(); }

private:
    FrameEdit mirror_;
    bool first_ = true;
};

// The rectangle that holds every pixel not 0, with those pixels (the step an erase takes back:
// its `after` stays empty, since it is all 0).
EditStep ErasedRectangle(const PixelSpan& f);

// Erase keeps only the rectangle of what was not already 0.
template <class Doc>
class EraseCommand : public Command<Doc> {
public:
    explicit EraseCommand(typename Doc::Frame frame) : frame_(frame) {}
    std::string label() const override { return FrameEditLabel(FrameEdit::Erase); }
    Result<void> apply(Doc& doc) override {
        Result<PixelSpan> px = doc.pixels(frame_);
        if (!px.ok()) return Failure(px.error());
        const PixelSpan& f = px.value();
        if (first_) {
            first_ = false;
            kept_ = ErasedRectangle(f);
        } else if (f.w != kept_.width || f.h != kept_.height) {
            return Failure("The frame no longer has the size this change was made on.");
        }
        if (kept_.empty()) return {};
        for (int y = kept_.y; y < kept_.y + kept_.h; ++y)
            std::fill_n(f.data + static_cast<std::size_t>(y) * f.stride + static_cast<std::size_t>(kept_.x), kept_.w, 0);
        doc.changed(frame_);
        return {};
    }
    Result<void> undo(Doc& doc) override {
        Result<PixelSpan> px = doc.pixels(frame_);
        if (!px.ok()) return Failure(px.error());
        if (!ApplyStep(kept_, true, px->data, px->stride, px->w, px->h))
            return Failure("The frame no longer has the size this change was made on.");
        doc.changed(frame_);
        return {};
    }
    std::size_t bytes() const override { return kept_.bytes() + sizeof(*this); }
    bool changedNothing() const override { return !first_ && kept_.empty(); }

private:
    typename Doc::Frame frame_;
    bool first_ = true;
    EditStep kept_;
};

template <class Doc>
std::unique_ptr<Command<Doc>> MakeFrameEdit(FrameEdit edit, typename Doc::Frame frame) {
    if (edit == FrameEdit::Erase) return std::make_unique<EraseCommand<Doc>>(frame);
    return std::make_unique<MirrorCommand<Doc>>(edit, frame);
}

}  // namespace pw
