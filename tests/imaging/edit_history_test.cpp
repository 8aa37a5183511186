/*
 * Tests how edits are recorded for undo and redo. DiffFrames reduces a before/after pair of frames
 * to the smallest rectangle holding every changed byte, and keeps that rectangle's earlier bytes.
 * ApplyStep writes either side of that rectangle back, but only into a frame of the size it was
 * taken from. CommandHistory holds undo and redo stacks: it keeps no command that changed nothing,
 * clears the redo stack on a new push, and drops the oldest commands when either its step limit or
 * its byte limit is passed. Frame edits from MakeFrameEdit run against a 4 x 3 document that
 * counts its change notifications.
 */
#include "imaging/edit_history.h"

#include <gtest/gtest.h>

#include <random>
#include <tuple>
#include <utility>

namespace pw {
namespace {

// Makes a packed frame of one byte per pixel, filled from a seeded mt19937, so the same seed
// always gives the same frame. Widening w to size_t before the multiply keeps the size product out
// of int.
Bytes Noisy(int w, int h, unsigned seed) {
    std::mt19937 rng(seed);
    Bytes b(static_cast<std::size_t>(w) * h);
    for (auto& v : b) v = static_cast<std::uint8_t>(rng());
    return b;
}

struct DiffCase {
    const char* name;
    int w, h;
    std::vector<std::pair<int, int>> changed;  // (x, y)
    int x, y, rw, rh;                          // the rectangle expected
};

class DiffTest : public testing::TestWithParam<DiffCase> {};

TEST_P(DiffTest, KeepsOnlyTheChangedRectangleAndRestoresBothWays) {
    const DiffCase& c = GetParam();
    const Bytes before = Noisy(c.w, c.h, 7);
    Bytes after = before;
    // XOR with the nonzero 0x5a always changes the byte, so every listed point really differs
    // between before and after. Points are stored row-major at y * w + x.
    for (auto [x, y] : c.changed) after[static_cast<std::size_t>(y) * c.w + x] ^= 0x5a;
    const EditStep s = DiffFrames(before.data(), after.data(), c.w, c.w, c.h);
    EXPECT_EQ(s.x, c.x);
    EXPECT_EQ(s.y, c.y);
    EXPECT_EQ(s.w, c.rw);
    EXPECT_EQ(s.h, c.rh);
    EXPECT_EQ(s.before.size(), static_cast<std::size_t>(c.rw) * c.rh);

    Bytes work = after;
    // For "nothing" the expected rectangle is empty, so s.w is 0. The expression therefore expects
    // success in every case, and undoing an empty step must leave the frame as it is.
    ASSERT_EQ(ApplyStep(s, true, work.data(), c.w, c.w, c.h), !c.changed.empty() || s.w == 0);
    EXPECT_EQ(work, before);
    ASSERT_TRUE(ApplyStep(s, false, work.data(), c.w, c.w, c.h));
    EXPECT_EQ(work, after);
}

// The rectangle spans the minimum to the maximum of the changed x and y values. For "diagonal", x
// runs 3..30, giving width 28, and y runs 5..20, giving height 16. For "one_wide", y runs 4..6,
// giving height 3.
INSTANTIATE_TEST_SUITE_P(
    Cases, DiffTest,
    testing::Values(DiffCase{"nothing", 5, 4, {}, 0, 0, 0, 0},
                    DiffCase{"one_pixel", 600, 450, {{300, 200}}, 300, 200, 1, 1},
                    DiffCase{"corners", 7, 3, {{0, 0}, {6, 2}}, 0, 0, 7, 3},
                    DiffCase{"one_wide", 1, 9, {{0, 4}, {0, 6}}, 0, 4, 1, 3},
                    DiffCase{"diagonal", 64, 40, {{10, 5}, {3, 20}, {30, 12}}, 3, 5, 28, 16}),
    [](const auto& info) { return std::string(info.param.name); });

// Changing b[5] in a 4-wide frame marks (1, 1), so the step is 1 x 1 and holds one before byte.
// Applying it to a 5 x 4 frame must fail and leave that frame untouched. Popping the only before
// byte then leaves its size out of step with the rectangle, which must be refused even on the
// right frame.
TEST(EditStepTest, IsRefusedOnAFrameOfAnotherSizeOrAMalformedStep) {
    const Bytes a(12, 0);
    Bytes b = a;
    b[5] = 9;
    EditStep s = DiffFrames(a.data(), b.data(), 4, 4, 3);
    Bytes other(20, 1);
    EXPECT_FALSE(ApplyStep(s, true, other.data(), 5, 5, 4));
    EXPECT_EQ(other, Bytes(20, 1));
    s.before.pop_back();
    Bytes same = b;
    EXPECT_FALSE(ApplyStep(s, true, same.data(), 4, 4, 3));
    EXPECT_EQ(same, b);
}

// A document of one frame for the commands to change, and a command over it that keeps `bytes`
// bytes and remembers how it was applied.
struct Buffer {
    // The 12 bytes match the 4 x 3 frame that OneFrame declares. `changes` counts onChange calls.
    Bytes pixels = Bytes(12, 0);
    int changes = 0;
};
struct OneFrame : FrameBufferDocument {
    explicit OneFrame(Buffer& f) : FrameBufferDocument(f.pixels, 4, 3) {
        // The lambda captures the Buffer by reference, so the Buffer must outlive the document.
        onChange = [&f] { ++f.changes; };
    }
};

class Counted : public Command<OneFrame> {
public:
    // `bytes` is the cost the history sums against its byte limit, and a cost of 0 makes
    // changedNothing true. With `fails` set, both apply and undo return Failure("no").
    Counted(std::string label, std::size_t bytes, bool fails = false) : label_(std::move(label)), bytes_(bytes), fails_(fails) {}
    std::string label() const override { return label_; }
    Result<void> apply(OneFrame&) override { return fails_ ? Result<void>(Failure("no")) : Result<void>(); }
    Result<void> undo(OneFrame&) override { return fails_ ? Result<void>(Failure("no")) : Result<void>(); }
    std::size_t bytes() const override { return bytes_; }
    bool changedNothing() const override { return bytes_ == 0; }

private:
    std::string label_;
    std::size_t bytes_;
    bool fails_;
};

// The default of 8 bytes is why two kept commands total 16.
std::unique_ptr<Counted> Cmd(const char* label, std::size_t bytes = 8, bool fails = false) {
    return std::make_unique<Counted>(label, bytes, fails);
}

TEST(CommandHistoryTest, UndoRedoOrderAndANewCommandClearsRedo) {
    Buffer f;
    OneFrame doc(f);
    CommandHistory<OneFrame> h;
    EXPECT_FALSE(h.canUndo());
    EXPECT_FALSE(h.undo(doc).ok());
    h.push(Cmd("Pen Stroke"));
    h.push(Cmd("Mirror"));
    h.push(Cmd("nothing", 0));  // a command that changed nothing is not kept
    ASSERT_EQ(h.size(), 2u);
    EXPECT_EQ(h.nextUndo()->label(), "Mirror");
    // Undo moves "Mirror" from the undo stack to the redo stack, so it becomes the next redo.
    ASSERT_TRUE(h.undo(doc).ok());
    EXPECT_EQ(h.nextRedo()->label(), "Mirror");
    ASSERT_TRUE(h.undo(doc).ok());
    EXPECT_FALSE(h.canUndo());
    ASSERT_TRUE(h.redo(doc).ok());
    EXPECT_EQ(h.nextUndo()->label(), "Pen Stroke");
    // "Mirror" is still on the redo stack at this point, and pushing "Erase" discards it.
    h.push(Cmd("Erase"));
    EXPECT_FALSE(h.canRedo());
    EXPECT_EQ(h.nextUndo()->label(), "Erase");
    h.clear();
    EXPECT_FALSE(h.canUndo());
    EXPECT_EQ(h.bytes(), 0u);
}

// A command the document no longer fits stays where it was, and says why.
TEST(CommandHistoryTest, AFailedUndoOrRedoKeepsItsCommand) {
    Buffer f;
    OneFrame doc(f);
    CommandHistory<OneFrame> h;
    // This command fails on undo, so the history must leave it on the undo side and put nothing on
    // the redo side.
    h.push(Cmd("Move Frame", 8, true));
    const Result<void> r = h.undo(doc);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error(), "no");
    EXPECT_EQ(h.nextUndo()->label(), "Move Frame");
    EXPECT_FALSE(h.canRedo());
}

TEST(CommandHistoryTest, DropsTheOldestPastEitherLimit) {
    Buffer f;
    OneFrame doc(f);
    // The limits are 100 steps and 64 MiB (64 << 20). The bytes stay small, so only the step limit
    // acts: 130 pushes drop commands "1" to "30", and undoing everything ends at "31".
    CommandHistory<OneFrame> bySteps(100, std::size_t{64} << 20);
    for (int i = 1; i <= 130; ++i) bySteps.push(Cmd(std::to_string(i).c_str()));
    EXPECT_EQ(bySteps.size(), 100u);
    std::string oldest;
    while (bySteps.canUndo()) {
        oldest = bySteps.nextUndo()->label();
        ASSERT_TRUE(bySteps.undo(doc).ok());
    }
    EXPECT_EQ(oldest, "31");

    // With 3000 bytes allowed, five 1000-byte pushes keep "3", "4" and "5". Reaching 3000 exactly
    // is not over the limit.
    CommandHistory<OneFrame> byBytes(1000, 3000);
    for (int i = 1; i <= 5; ++i) byBytes.push(Cmd(std::to_string(i).c_str(), 1000));
    EXPECT_EQ(byBytes.size(), 3u);
    EXPECT_EQ(byBytes.bytes(), 3000u);
    EXPECT_EQ(byBytes.nextUndo()->label(), "5");
    // The change just made can always be undone, even when it alone is over the budget.
    byBytes.push(Cmd("huge", 10000));
    EXPECT_EQ(byBytes.size(), 1u);
    EXPECT_EQ(byBytes.nextUndo()->label(), "huge");
}

TEST(CommandHistoryTest, DropTakesTheNewestPickedOnesAndEveryPickedRedo) {
    Buffer f;
    OneFrame doc(f);
    // Names starting with "p" are picked. Undo side: only the newest picked ones go, up to "b".
    CommandHistory<OneFrame> h;
    // The stack from oldest to newest is pa, b, pc, pd. Dropping from the top removes pd and pc
    // and stops at b, so pa stays, leaving 2 commands and 16 bytes.
    for (const char* label : {"pa", "b", "pc", "pd"}) h.push(Cmd(label));
    const auto picked = [](const Command<OneFrame>& c) { return c.label()[0] == 'p'; };
    EXPECT_EQ(h.drop(picked), 2u);
    EXPECT_EQ(h.size(), 2u);
    EXPECT_EQ(h.bytes(), 16u);
    EXPECT_EQ(h.nextUndo()->label(), "b");
    // Redo side: every picked one goes, the others keep their order.
    CommandHistory<OneFrame> r;
    // After undoing all three commands, x, py and z sit on the redo side. Drop removes py there,
    // so redo gives x and then z.
    for (const char* label : {"x", "py", "z"}) r.push(Cmd(label));
    while (r.canUndo()) ASSERT_TRUE(r.undo(doc).ok());
    EXPECT_EQ(r.drop(picked), 1u);
    for (const char* label : {"x", "z"}) {
        EXPECT_EQ(r.nextRedo()->label(), label);
        ASSERT_TRUE(r.redo(doc).ok());
    }
    EXPECT_FALSE(r.canRedo());
}

// The mirrors and erase change the frame once, then are kept as the rectangle they changed:
// undone and redone exactly, told to the document each time; one that changes nothing is no
// command.
TEST(FrameCommandTest, MirrorsAndEraseUndoExactly) {
    for (const FrameEdit edit : {FrameEdit::MirrorLeftRight, FrameEdit::MirrorUpsideDown, FrameEdit::Erase}) {
        SCOPED_TRACE(FrameEditLabel(edit));
        Buffer f;
        // Every byte is distinct and nonzero (1 to 12), so each mirror and the erase really change
        // the frame. The three expected changes are apply, undo and apply.
        for (std::size_t i = 0; i < f.pixels.size(); ++i) f.pixels[i] = static_cast<std::uint8_t>(i + 1);
        const Bytes before = f.pixels;
        OneFrame doc(f);
        auto c = MakeFrameEdit<OneFrame>(edit, 0);
        ASSERT_TRUE(c->apply(doc).ok());
        const Bytes after = f.pixels;
        EXPECT_NE(after, before);
        ASSERT_TRUE(c->undo(doc).ok());
        EXPECT_EQ(f.pixels, before);
        ASSERT_TRUE(c->apply(doc).ok());
        EXPECT_EQ(f.pixels, after);
        EXPECT_EQ(f.changes, 3);
        EXPECT_FALSE(c->changedNothing());
    }
    // An all-zero frame mirrored left to right is unchanged, so the command reports that it
    // changed nothing.
    Buffer flat;
    OneFrame doc(flat);
    auto same = MakeFrameEdit<OneFrame>(FrameEdit::MirrorLeftRight, 0);
    ASSERT_TRUE(same->apply(doc).ok());
    EXPECT_TRUE(same->changedNothing());
}

}  // namespace
}  // namespace pw
