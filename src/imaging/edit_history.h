#pragma once
#include <any>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>

#include "base/bytes.h"

namespace pw {

// One undoable change to one frame: the smallest rectangle that holds every changed pixel, with
// its bytes before and after. Storing only that rectangle keeps a pen blot at a few bytes where a
// whole-frame copy would cost megabytes.
struct EditStep {
    std::string label;  // what the menu shows after "Undo " / "Redo ", e.g. "Pen Stroke"
    int target = 0;     // which buffer the step belongs to; the editor decides (edit copy, file data)
    int frame = 0;      // frame number, from 1
    int width = 0;      // the frame's width, so a step never lands on a frame of another size
    int height = 0;
    int x = 0, y = 0, w = 0, h = 0;  // the changed rectangle
    Bytes before, after;             // w*h bytes each, rows top-down
    // Taken back and done again together with the step before it: one action that changed two
    // buffers (an import changes the file's frame and the edit copy) is one step to the user.
    bool withPrevious = false;
    // A change that is no rectangle of pixels (frames inserted, moved or deleted): what the editor
    // that made it needs to take it back and do it again. The history only keeps it and counts
    // changeBytes against its budget.
    std::any change;
    std::size_t changeBytes = 0;
    std::size_t cost() const {
        return before.size() + after.size() + label.size() + changeBytes + sizeof(EditStep);
    }
};

// Compares two top-down frames of width x height (rows `stride` bytes apart) and returns the step
// that turns `before` into `after`; its w and h are 0 when nothing changed.
EditStep DiffFrames(const std::uint8_t* before, const std::uint8_t* after, std::size_t stride, int width,
                    int height);

// Writes the step's before (undo) or after (redo) bytes into a frame laid out as DiffFrames took it.
// False, with nothing written, when the frame's size is not the step's.
bool ApplyStep(const EditStep& step, bool undo, std::uint8_t* pixels, std::size_t stride, int width, int height);

// A bounded undo/redo history. Past maxSteps steps or maxBytes bytes, the oldest steps are dropped
// first; a new step clears what could be redone.
class EditHistory {
public:
    static constexpr std::size_t kDefaultSteps = 200;
    static constexpr std::size_t kDefaultBytes = std::size_t{64} << 20;
    explicit EditHistory(std::size_t maxSteps = kDefaultSteps, std::size_t maxBytes = kDefaultBytes)
        : maxSteps_(maxSteps), maxBytes_(maxBytes) {}

    // Steps that change nothing (no pixels and no other change) are not kept. A single step larger than the whole budget is kept
    // alone, so the change the user just made can always be undone once.
    void push(EditStep step);
    bool canUndo() const { return !undo_.empty(); }
    bool canRedo() const { return !redo_.empty(); }
    const EditStep* nextUndo() const { return undo_.empty() ? nullptr : &undo_.back(); }
    const EditStep* nextRedo() const { return redo_.empty() ? nullptr : &redo_.back(); }
    // Moves the newest step to the redo side and returns it (for the caller to apply with undo=true).
    const EditStep* undo();
    const EditStep* redo();
    void clear();
    // Removes the steps `gone` picks: on the undo side the newest ones, up to the first step it
    // does not pick, and on the redo side every one. A step that was taken back together with a
    // removed one stands alone from then on. Returns how many went.
    std::size_t drop(const std::function<bool(const EditStep&)>& gone);
    std::size_t size() const { return undo_.size(); }
    std::size_t bytes() const { return bytes_; }

private:
    void trim();
    std::size_t maxSteps_, maxBytes_;
    std::deque<EditStep> undo_, redo_;
    std::size_t bytes_ = 0;
};

}  // namespace pw
