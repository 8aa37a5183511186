#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fli/fli_arrange.h"
#include "fli/fli_document.h"
#include "fli/fli_edit_document.h"
#include "fli/fli_encode.h"
#include "fli/fli_test_util.h"
#include "fli/ffmpeg_reads.h"
#include "imaging/bmp.h"

namespace pw {
namespace {

using namespace test;
using Kind = FliArrangeStep::Kind;

constexpr int kW = 6, kH = 3;

Palette256 Colours(int seed) {
    Palette256 p{};
    for (int i = 0; i < 256; ++i)
        p[static_cast<std::size_t>(i)] = {std::uint8_t(i + seed), std::uint8_t(3 * i + seed), std::uint8_t(seed)};
    return p;
}

// Frame k's pixels: every pixel tells the frame it belongs to, and no two rows are alike, so a
// frame in the wrong place or shifted by a row shows.
Bytes FramePattern(int k) {
    Bytes px(kW * kH);
    for (int i = 0; i < kW * kH; ++i) px[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(k * 16 + i % 16);
    return px;
}

// The original frame a frame's pixels came from, 0 for a blank one, -1 for anything else.
int FrameId(const FliDocument& doc, int n) {
    const Bytes px = FramePixels(doc, n);
    if (px == Bytes(px.size(), 0)) return 0;
    for (int k = 1; k <= 5; ++k)
        if (px == FramePattern(k)) return k;
    return -1;
}

std::vector<int> FrameIds(const FliDocument& doc) {
    std::vector<int> ids;
    for (int n = 1; n <= doc.FliFrameCount; ++n) ids.push_back(FrameId(doc, n));
    return ids;
}

// The colours frame n is shown in (as a save writes them: before the first change, the first).
Palette256 Shown(const FliDocument& doc, int n) {
    Palette256 c = doc.FliPalettes.front().colours;
    for (const FliPalette& p : doc.FliPalettes)
        if (p.frame <= n) c = p.colours;
    return c;
}

// Which of the fixture's colour sets each frame is shown in: 1 for Colours(1), 3 for Colours(3).
std::vector<int> ColourIds(const FliDocument& doc) {
    std::vector<int> ids;
    for (int n = 1; n <= doc.FliFrameCount; ++n) {
        const Palette256 c = Shown(doc, n);
        ids.push_back(c == Colours(1) ? 1 : c == Colours(3) ? 3 : -1);
    }
    return ids;
}

// Five frames of 6 x 3 as a load gives them, in Colours(1) until frame 3 changes them to Colours(3),
// 100 ms apart.
FliDocument FiveFrames() {
    Bytes frames;
    for (int k = 1; k <= 5; ++k) {
        const Bytes px = FramePattern(k);
        frames.insert(frames.end(), px.begin(), px.end());
    }
    FliDocument doc = DecodeBytes(WrittenAnimation(frames.data(), kW, kH, 5, Colours(1), 100, {{3, Colours(3)}}));
    doc.FliCurrentFrame = 2;
    return doc;
}

void ExpectSameDocument(const FliDocument& a, const FliDocument& b) {
    EXPECT_EQ(a.FliFrameCount, b.FliFrameCount);
    EXPECT_EQ(a.FliFramesInFile, b.FliFramesInFile);
    EXPECT_TRUE(a.FliPixels == b.FliPixels);
    EXPECT_EQ(a.FliFrameStarts, b.FliFrameStarts);
    ASSERT_EQ(a.FliPalettes.size(), b.FliPalettes.size());
    for (std::size_t i = 0; i < a.FliPalettes.size(); ++i) {
        EXPECT_EQ(a.FliPalettes[i].frame, b.FliPalettes[i].frame);
        EXPECT_EQ(a.FliPalettes[i].colours, b.FliPalettes[i].colours);
    }
    EXPECT_EQ(a.FliMagic, b.FliMagic);
    EXPECT_EQ(a.FliSpeed, b.FliSpeed);
    EXPECT_EQ(a.FliCurrentFrame, b.FliCurrentFrame);
    EXPECT_EQ(a.FliAnimFrame, b.FliAnimFrame);
}

struct ArrangeCase {
    const char* name;
    Kind kind;
    int a, b;
    std::vector<int> frames;   // the original frames in their new order, 0 for a blank one
    std::vector<int> colours;  // the colours each is shown in
    int current;
};

// Each step, its undo and its redo, and the file a save then writes, loaded again.
TEST(FliArrange, StepsUndoRedoAndSave) {
    const std::vector<ArrangeCase> cases = {
        {"blank at 1", Kind::Insert, 1, 0, {0, 1, 2, 3, 4, 5}, {1, 1, 1, 3, 3, 3}, 1},
        {"blank at 3", Kind::Insert, 3, 0, {1, 2, 0, 3, 4, 5}, {1, 1, 1, 3, 3, 3}, 3},
        {"blank at 4", Kind::Insert, 4, 0, {1, 2, 3, 0, 4, 5}, {1, 1, 3, 3, 3, 3}, 4},
        {"blank at the end", Kind::Insert, 6, 0, {1, 2, 3, 4, 5, 0}, {1, 1, 3, 3, 3, 3}, 6},
        {"duplicate 3", Kind::Insert, 3, -1, {1, 2, 3, 3, 4, 5}, {1, 1, 3, 3, 3, 3}, 4},
        {"duplicate 5", Kind::Insert, 5, -1, {1, 2, 3, 4, 5, 5}, {1, 1, 3, 3, 3, 3}, 6},
        {"delete 1", Kind::Delete, 1, 0, {2, 3, 4, 5}, {1, 3, 3, 3}, 2},
        {"delete 3", Kind::Delete, 3, 0, {1, 2, 4, 5}, {1, 1, 3, 3}, 2},
        {"delete 5", Kind::Delete, 5, 0, {1, 2, 3, 4}, {1, 1, 3, 3}, 2},
        {"move 1 to 5", Kind::Move, 1, 5, {2, 3, 4, 5, 1}, {1, 3, 3, 3, 1}, 5},
        {"move 5 to 1", Kind::Move, 5, 1, {5, 1, 2, 3, 4}, {3, 1, 1, 3, 3}, 1},
        {"move 3 earlier", Kind::Move, 3, 2, {1, 3, 2, 4, 5}, {1, 3, 1, 3, 3}, 2},
        {"move 3 later", Kind::Move, 3, 4, {1, 2, 4, 3, 5}, {1, 1, 3, 3, 3}, 4},
        {"move 2 onto itself", Kind::Move, 2, 2, {1, 2, 3, 4, 5}, {1, 1, 3, 3, 3}, 2},
        {"speed", Kind::Speed, 250, 0, {1, 2, 3, 4, 5}, {1, 1, 3, 3, 3}, 2},
    };
    for (const ArrangeCase& c : cases) {
        SCOPED_TRACE(c.name);
        const FliDocument original = FiveFrames();
        ASSERT_EQ(FrameIds(original), (std::vector<int>{1, 2, 3, 4, 5}));
        ASSERT_EQ(ColourIds(original), (std::vector<int>{1, 1, 3, 3, 3}));
        FliDocument doc = original;
        FliArrangeResult r;
        switch (c.kind) {
        case Kind::Insert: {
            r = c.b < 0 ? DuplicateFliFrame(doc, c.a) : InsertFliFrame(doc, c.a);
            break;
        }
        case Kind::Delete: r = DeleteFliFrame(doc, c.a); break;
        case Kind::Move: r = MoveFliFrame(doc, c.a, c.b); break;
        case Kind::Speed: r = SetFliSpeedMs(doc, static_cast<std::uint32_t>(c.a)); break;
        }
        ASSERT_TRUE(r.ok()) << r.error();
        EXPECT_EQ(FrameIds(doc), c.frames);
        EXPECT_EQ(ColourIds(doc), c.colours);
        EXPECT_EQ(doc.FliCurrentFrame, c.current);
        EXPECT_EQ(doc.FliPixels.size(), doc.frameBytes() * c.frames.size());
        EXPECT_EQ(FliSpeedMs(doc), c.kind == Kind::Speed ? 250u : 100u);
        const FliDocument after = doc;

        ASSERT_TRUE(ApplyFliArrange(doc, r.value(), true));
        ExpectSameDocument(doc, original);
        ASSERT_TRUE(ApplyFliArrange(doc, r.value(), false));
        ExpectSameDocument(doc, after);

        // Saved and loaded again: the same frames, colours and speed.
        ASSERT_TRUE(WrittenSave(doc));
        FliDecodeReport report;
        const FliDocument back = DecodeBytes(doc.FliBytes, &report);
        EXPECT_TRUE(report.clean()) << report.problem;
        EXPECT_TRUE(back.FliPixels == after.FliPixels);
        EXPECT_EQ(ColourIds(back), c.colours);
        EXPECT_EQ(FliSpeedMs(back), FliSpeedMs(after));
    }
}

TEST(FliArrange, RefusalsLeaveTheDocumentAsItWas) {
    const FliDocument original = FiveFrames();
    FliDocument doc = original;
    struct Refusal {
        const char* name;
        FliArrangeResult r;
    };
    const std::vector<Refusal> refusals = {
        {"insert at 0", InsertFliFrame(doc, 0)},
        {"insert past the end", InsertFliFrame(doc, 7)},
        {"duplicate 6", DuplicateFliFrame(doc, 6)},
        {"delete 0", DeleteFliFrame(doc, 0)},
        {"delete 6", DeleteFliFrame(doc, 6)},
        {"move from 6", MoveFliFrame(doc, 6, 1)},
        {"move to 0", MoveFliFrame(doc, 1, 0)},
        {"speed 0", SetFliSpeedMs(doc, 0)},
        {"speed too slow", SetFliSpeedMs(doc, kMaxFliSpeedMs + 1)},
    };
    for (const Refusal& x : refusals) {
        SCOPED_TRACE(x.name);
        ASSERT_FALSE(x.r.ok());
        EXPECT_FALSE(x.r.error().empty());
    }
    ExpectSameDocument(doc, original);
    EXPECT_EQ(DeleteFliFrame(doc, 6).error(), "The animation has 5 frames; there is no frame 6.");

    // The last frame stays; none loaded refuses everything.
    for (int n = 5; n > 1; --n) ASSERT_TRUE(DeleteFliFrame(doc, n).ok());
    EXPECT_FALSE(DeleteFliFrame(doc, 1).ok());
    EXPECT_EQ(doc.FliFrameCount, 1);
    FliDocument none;
    EXPECT_FALSE(InsertFliFrame(none, 1).ok());
    EXPECT_FALSE(SetFliSpeedMs(none, 70).ok());
}

// Down to one frame, a save writes the one-frame layout, at the speed the animation had or was given.
TEST(FliArrange, OneFrameLeftSavesTheOneFrameLayoutWithItsSpeed) {
    for (const std::uint32_t speed : {0u, 40u}) {
        SCOPED_TRACE(speed);
        FliDocument doc = FiveFrames();
        for (int n = 5; n > 2; --n) ASSERT_TRUE(DeleteFliFrame(doc, n).ok());
        ASSERT_TRUE(DeleteFliFrame(doc, 1).ok());
        if (speed) {
            ASSERT_TRUE(SetFliSpeedMs(doc, speed).ok());
        }
        ASSERT_TRUE(WrittenSave(doc));
        const Bytes& file = doc.FliBytes;
        ASSERT_GE(file.size(), 929u);
        EXPECT_EQ(getLe16(&file[6]), 1u);
        EXPECT_EQ(getLe16(&file[926]), static_cast<std::uint32_t>(kFliChunkByteRun));
        EXPECT_EQ(file.size(), getLe32(&file[0]));
        const FliDocument back = DecodeBytes(file);
        EXPECT_EQ(FramePixels(back, 1), FramePattern(2));
        EXPECT_EQ(Shown(back, 1), Colours(1));
        EXPECT_EQ(FliSpeedMs(back), speed ? speed : 100u);
    }

    // A one-frame file of the fixed layout in 1/70 s keeps its header as it was, until a speed is set.
    FliDocument one = FiveFrames();
    for (int n = 5; n > 1; --n) ASSERT_TRUE(DeleteFliFrame(one, n).ok());
    ASSERT_TRUE(WrittenSave(one));
    Bytes fli = one.FliBytes;
    putLe16(&fli[4], kFliMagic);
    putLe32(&fli[16], 5);
    FliDocument loaded = DecodeBytes(fli);
    ASSERT_TRUE(WrittenSave(loaded));
    EXPECT_EQ(loaded.FliBytes, fli);
    ASSERT_TRUE(SetFliSpeedMs(loaded, 200).ok());
    ASSERT_TRUE(WrittenSave(loaded));
    EXPECT_EQ(getLe16(&loaded.FliBytes[4]), kFlcMagic);
    EXPECT_EQ(getLe32(&loaded.FliBytes[16]), 200u);
}

// A damaged animation keeps its frames where they are; its speed may change.
TEST(FliArrange, DamagedAnimationsKeepTheirFramesInPlace) {
    FliDecodeReport report;
    FliDocument doc = DecodeBytes(File(3, 5, 4, {Frame({FlatByteRun(5, 4, 6)}), Frame({})}), &report);
    ASSERT_TRUE(report.damaged);
    const FliDocument before = doc;
    for (const FliArrangeResult& r : {InsertFliFrame(doc, 1), DuplicateFliFrame(doc, 1), DeleteFliFrame(doc, 1),
                                      MoveFliFrame(doc, 1, 2)}) {
        ASSERT_FALSE(r.ok());
        EXPECT_NE(r.error().find("damaged"), std::string::npos) << r.error();
    }
    ExpectSameDocument(doc, before);
    const FliArrangeResult speed = SetFliSpeedMs(doc, 90);
    ASSERT_TRUE(speed.ok());
    EXPECT_EQ(FliSpeedMs(doc), 90u);
    ASSERT_TRUE(ApplyFliArrange(doc, speed.value(), true));
    ExpectSameDocument(doc, before);
}

// A step taken back on a document of another shape changes nothing.
TEST(FliArrange, ApplyRefusesADocumentThatDoesNotFit) {
    FliDocument doc = FiveFrames();
    const FliArrangeResult del = DeleteFliFrame(doc, 5);
    ASSERT_TRUE(del.ok());
    FliDocument other = DecodeBytes(WrittenAnimation(Bytes(4 * 4).data(), 4, 4, 1, Colours(1)));
    const FliDocument before = other;
    EXPECT_FALSE(ApplyFliArrange(other, del.value(), true));
    ExpectSameDocument(other, before);
}

// The same rearrangements as commands of the editor's document: each lets go of the frames before
// it moves them and tells once that the frames changed, even when it is refused; undone in reverse
// order they give the loaded document back, and redone the arranged one. A refusal keeps nothing.
TEST(FliEditDocument, RearrangementsAsCommandsUndoAndRedoExactly) {
    FliDocument fli = FiveFrames();
    const FliDocument loaded = fli;
    FliEditDocument doc(fli);
    int letGo = 0, told = 0;
    doc.beforeFramesMove = [&] { ++letGo; };
    doc.onChange = [&](const DocumentChange& c) {
        EXPECT_TRUE(c.frameCount);
        EXPECT_EQ(letGo, told + 1) << "let go of the frames first";
        ++told;
    };
    std::vector<std::unique_ptr<FliCommand>> commands;
    commands.push_back(FliInsertFrame(2));
    commands.push_back(FliDuplicateFrame(4));
    commands.push_back(FliMoveFrame(1, 6));
    commands.push_back(FliDeleteFrame(3));
    commands.push_back(FliSetSpeed(40));
    for (auto& c : commands) ASSERT_TRUE(doc.run(std::move(c)).ok());
    EXPECT_EQ(FrameIds(fli), (std::vector<int>{0, 2, 3, 4, 1, 5}));
    EXPECT_EQ(FliSpeedMs(fli), 40u);
    EXPECT_TRUE(doc.unsaved());
    const FliDocument arranged = fli;
    EXPECT_EQ(doc.history().nextUndo()->label(), "Set Speed");

    const int before = told;
    EXPECT_FALSE(doc.run(FliMoveFrame(1, 9)).ok());
    EXPECT_EQ(told, before + 1);  // the frames are shown again though nothing moved
    EXPECT_EQ(doc.history().size(), 5u);

    while (doc.history().canUndo()) ASSERT_TRUE(doc.undo().ok());
    ExpectSameDocument(fli, loaded);
    while (doc.history().canRedo()) ASSERT_TRUE(doc.redo().ok());
    ExpectSameDocument(fli, arranged);
}

// An import and an Edit Frame commit are kept as the rectangle they changed in their frame.
TEST(FliEditDocument, FrameChangesUndoExactly) {
    FliDocument fli = FiveFrames();
    FliEditDocument doc(fli);
    std::vector<int> told;
    doc.onChange = [&](const DocumentChange& c) { told.insert(told.end(), c.frames.begin(), c.frames.end()); };
    Bytes edited = FramePattern(2);
    edited[7] = 250;
    ASSERT_TRUE(doc.run(FliEditFrame(fli, 2, edited)).ok());
    EXPECT_EQ(FramePixels(fli, 2), edited);
    ASSERT_TRUE(doc.run(FliEditFrame(fli, 2, edited)).ok());  // the same pixels again: no command
    EXPECT_EQ(doc.history().size(), 1u);
    Bytes bmp;
    const auto block = MakeBmpHeaderBlock(Colours(1));
    bmp.assign(block.begin(), block.end());
    BuildBmpImage(bmp, kW, kH, FramePattern(5).data());
    ASSERT_TRUE(doc.run(FliImport(4, bmp, Colours(1), {})).ok());
    EXPECT_EQ(FramePixels(fli, 4), FramePattern(5));
    ASSERT_TRUE(doc.undo().ok());
    ASSERT_TRUE(doc.undo().ok());
    EXPECT_EQ(FramePixels(fli, 4), FramePattern(4));
    EXPECT_EQ(FramePixels(fli, 2), FramePattern(2));
    EXPECT_EQ(told, (std::vector<int>{2, 4, 4, 2}));
}

}  // namespace
}  // namespace pw
