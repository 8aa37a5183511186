#include "imaging/edit_history.h"

#include <gtest/gtest.h>

#include <random>
#include <tuple>
#include <utility>

namespace pw {
namespace {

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
    for (auto [x, y] : c.changed) after[static_cast<std::size_t>(y) * c.w + x] ^= 0x5a;
    const EditStep s = DiffFrames(before.data(), after.data(), c.w, c.w, c.h);
    EXPECT_EQ(s.x, c.x);
    EXPECT_EQ(s.y, c.y);
    EXPECT_EQ(s.w, c.rw);
    EXPECT_EQ(s.h, c.rh);
    EXPECT_EQ(s.before.size(), static_cast<std::size_t>(c.rw) * c.rh);

    Bytes work = after;
    ASSERT_EQ(ApplyStep(s, true, work.data(), c.w, c.w, c.h), !c.changed.empty() || s.w == 0);
    EXPECT_EQ(work, before);
    ASSERT_TRUE(ApplyStep(s, false, work.data(), c.w, c.w, c.h));
    EXPECT_EQ(work, after);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DiffTest,
    testing::Values(DiffCase{"nothing", 5, 4, {}, 0, 0, 0, 0},
                    DiffCase{"one_pixel", 600, 450, {{300, 200}}, 300, 200, 1, 1},
                    DiffCase{"corners", 7, 3, {{0, 0}, {6, 2}}, 0, 0, 7, 3},
                    DiffCase{"one_wide", 1, 9, {{0, 4}, {0, 6}}, 0, 4, 1, 3},
                    DiffCase{"diagonal", 64, 40, {{10, 5}, {3, 20}, {30, 12}}, 3, 5, 28, 16}),
    [](const auto& info) { return std::string(info.param.name); });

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

EditStep StepOf(const char* label, int frame, std::size_t bytes) {
    EditStep s;
    s.label = label;
    s.frame = frame;
    s.width = s.w = static_cast<int>(bytes);
    s.height = s.h = 1;
    s.before.assign(bytes, 0);
    s.after.assign(bytes, 1);
    return s;
}

TEST(EditHistoryTest, UndoRedoOrderAndANewStepClearsRedo) {
    EditHistory h;
    EXPECT_FALSE(h.canUndo());
    EXPECT_EQ(h.undo(), nullptr);
    h.push(StepOf("Pen Stroke", 1, 4));
    h.push(StepOf("Mirror", 2, 4));
    h.push(EditStep{});  // an empty step is not a step
    ASSERT_EQ(h.size(), 2u);
    EXPECT_EQ(h.nextUndo()->label, "Mirror");
    EXPECT_EQ(h.undo()->label, "Mirror");
    EXPECT_EQ(h.nextRedo()->label, "Mirror");
    EXPECT_EQ(h.undo()->label, "Pen Stroke");
    EXPECT_FALSE(h.canUndo());
    EXPECT_EQ(h.redo()->label, "Pen Stroke");
    h.push(StepOf("Erase", 1, 4));
    EXPECT_FALSE(h.canRedo());
    EXPECT_EQ(h.nextUndo()->label, "Erase");
    h.clear();
    EXPECT_FALSE(h.canUndo());
    EXPECT_EQ(h.bytes(), 0u);
}

TEST(EditHistoryTest, DropsTheOldestStepsPastEitherLimit) {
    EditHistory bySteps(100, std::size_t{64} << 20);
    for (int i = 1; i <= 130; ++i) bySteps.push(StepOf("Pen Stroke", i, 8));
    EXPECT_EQ(bySteps.size(), 100u);
    const EditStep* oldest = nullptr;
    while (bySteps.canUndo()) oldest = bySteps.undo();
    EXPECT_EQ(oldest->frame, 31);

    const std::size_t one = StepOf("x", 1, 1000).cost();
    EditHistory byBytes(1000, one * 3);
    for (int i = 1; i <= 5; ++i) byBytes.push(StepOf("x", i, 1000));
    EXPECT_EQ(byBytes.size(), 3u);
    EXPECT_LE(byBytes.bytes(), one * 3);
    EXPECT_EQ(byBytes.nextUndo()->frame, 5);

    // The change just made can always be undone, even when it alone is over the budget.
    byBytes.push(StepOf("huge", 9, 10000));
    EXPECT_EQ(byBytes.size(), 1u);
    EXPECT_EQ(byBytes.nextUndo()->frame, 9);
}

TEST(EditHistoryTest, DropTakesTheNewestPickedStepsAndLeavesJoinedOnesWhole) {
    // target 1 is picked. Undo side: "a" (1), "b" (0), "c" (1), "d" (1): only d and c go.
    EditHistory h;
    for (auto [label, target] : {std::pair{"a", 1}, {"b", 0}, {"c", 1}, {"d", 1}}) {
        EditStep s = StepOf(label, 1, 4);
        s.target = target;
        h.push(std::move(s));
    }
    const std::size_t bytesOfTwo = h.bytes() / 2;
    const auto picked = [](const EditStep& s) { return s.target == 1; };
    EXPECT_EQ(h.drop(picked), 2u);
    EXPECT_EQ(h.size(), 2u);
    EXPECT_EQ(h.bytes(), bytesOfTwo);
    EXPECT_EQ(h.nextUndo()->label, "b");

    // Redo side: a picked step that "y" was joined to goes; y stays and no longer takes "x"
    // along, while "z", joined to a step that stays, keeps its link.
    EditHistory r;
    for (auto [label, target, joined] : {std::tuple{"x", 0, false}, {"p", 1, false}, {"y", 0, true},
                                         {"w", 0, false}, {"z", 0, true}}) {
        EditStep s = StepOf(label, 1, 4);
        s.target = target;
        s.withPrevious = joined;
        r.push(std::move(s));
    }
    while (r.canUndo()) r.undo();
    EXPECT_EQ(r.drop(picked), 1u);
    EXPECT_EQ(r.redo()->label, "x");
    EXPECT_FALSE(r.nextRedo()->withPrevious);
    EXPECT_EQ(r.redo()->label, "y");
    EXPECT_EQ(r.redo()->label, "w");
    EXPECT_TRUE(r.nextRedo()->withPrevious);
    EXPECT_EQ(r.redo()->label, "z");
    EXPECT_FALSE(r.canRedo());
}

// A step that changed no pixel rectangle but something else (frames moved) is kept with what it
// carries, and its size counts against the budget.
TEST(EditHistoryTest, KeepsAStepOfAnotherChangeAndCountsItsBytes) {
    EditStep moved;
    moved.label = "Move Frame";
    moved.change = std::pair{3, 1};
    moved.changeBytes = 5000;
    EditHistory h(10, moved.cost() + 100);
    h.push(moved);
    ASSERT_EQ(h.size(), 1u);
    EXPECT_EQ(h.bytes(), moved.cost());
    EXPECT_GE(h.bytes(), 5000u);
    const EditStep* back = h.undo();
    ASSERT_NE(back, nullptr);
    const auto* fromTo = std::any_cast<std::pair<int, int>>(&back->change);
    ASSERT_NE(fromTo, nullptr);
    EXPECT_EQ(*fromTo, (std::pair{3, 1}));
    h.redo();
    h.push(StepOf("Pen Stroke", 1, 4));  // over the budget together: the older step goes
    EXPECT_EQ(h.size(), 1u);
    EXPECT_EQ(h.nextUndo()->label, "Pen Stroke");
}

}  // namespace
}  // namespace pw
