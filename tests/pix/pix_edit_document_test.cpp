// The PIX editor's document: commands on the edit copy and on the file's frames, undone and
// redone exactly, told once each, and what counts as unsaved.
#include <gtest/gtest.h>

#include "imaging/bmp.h"
#include "pix/pix_compose.h"
#include "pix/pix_edit.h"
#include "pix/pix_edit_document.h"

namespace pw {
namespace {

struct Fixture {
    PixDocument file;
    PixEditorState editor;
    PixEditDocument doc{file, editor};
    std::vector<DocumentChange> told;

    Fixture() {
        file.PixBytes = ToPixelBytes(ComposePixFile({{"A", 3, 2, {1, 2, 3, 4, 5, 6}}, {"B", 2, 2, {7, 8, 9, 10}}}));
        file.PixFileLength = static_cast<std::int32_t>(file.PixBytes.size());
        ScanPixFrames(file);
        editor.PixCurrentFrame = 1;
        LoadFrameForEditing(file, editor, 1);
        doc.onChange = [this](const DocumentChange& c) { told.push_back(c); };
    }
    Bytes fileFrame(int k) const {
        const std::uint8_t* p = FramePixelData(file, k);
        return Bytes(p, p + static_cast<std::size_t>(file.FrameWidths[k]) * file.FrameHeights[k]);
    }
    Bytes editCopy() const { return Bytes(editor.EditPixels.begin(), editor.EditPixels.end() - 1); }
};

// A stroke painted on the canvas is kept as it is; a commit writes the edit copy into the file;
// undo takes the commit back (file only), then the stroke (edit copy only); redo does both again.
// Only the commit, and every undo and redo, leave the file unsaved.
TEST(PixEditDocument, StrokeAndCommitUndoAndRedoExactly) {
    Fixture f;
    const Bytes loaded = f.fileFrame(1);
    f.editor.EditPixels[4] = 200;  // the pen, as the canvas paints it
    f.doc.keep(std::make_unique<PatchCommand<PixEditDocument>>(
        "Pen Stroke", PixFrameRef{1, PixCopy::Edit}, DiffFrames(loaded.data(), f.editor.EditPixels.data(), 3, 3, 2)));
    EXPECT_FALSE(f.doc.unsaved());
    ASSERT_TRUE(f.doc.run(PixCommit(f.doc, 1)).ok());
    EXPECT_TRUE(f.doc.unsaved());
    EXPECT_EQ(f.fileFrame(1), (Bytes{1, 2, 3, 4, 200, 6}));
    ASSERT_EQ(f.told.size(), 1u);
    EXPECT_EQ(f.told[0].frames, std::vector<int>{1});
    EXPECT_TRUE(f.told[0].fileFrames && !f.told[0].editCopy);
    EXPECT_EQ(f.doc.history().nextUndo()->label(), "Commit");

    // A commit that changes nothing is no command.
    ASSERT_TRUE(f.doc.run(PixCommit(f.doc, 1)).ok());
    EXPECT_EQ(f.doc.history().size(), 2u);

    f.doc.saved();
    ASSERT_TRUE(f.doc.undo().ok());
    EXPECT_TRUE(f.doc.unsaved());  // back past the save
    EXPECT_EQ(f.fileFrame(1), loaded);
    EXPECT_EQ(f.editCopy()[4], 200);
    ASSERT_TRUE(f.doc.undo().ok());
    EXPECT_EQ(f.editCopy(), loaded);
    EXPECT_TRUE(f.told.back().editCopy && !f.told.back().fileFrames);
    ASSERT_TRUE(f.doc.redo().ok());
    ASSERT_TRUE(f.doc.redo().ok());
    EXPECT_EQ(f.fileFrame(1), (Bytes{1, 2, 3, 4, 200, 6}));
    EXPECT_EQ(f.editCopy()[4], 200);
}

// Taking back a change to the edit copy of a frame that has left the canvas brings that frame
// back first, as a click on its thumbnail would.
TEST(PixEditDocument, AnEditCopyCommandBringsItsFrameBack) {
    Fixture f;
    ASSERT_TRUE(f.doc.run(PixFrameEdit(FrameEdit::MirrorLeftRight, 1, PixCopy::Edit)).ok());
    EXPECT_EQ(f.editCopy(), (Bytes{3, 2, 1, 6, 5, 4}));
    f.editor.PixCurrentFrame = 2;
    LoadFrameForEditing(f.file, f.editor, 2);
    f.told.clear();
    ASSERT_TRUE(f.doc.undo().ok());
    EXPECT_EQ(f.editor.PixCurrentFrame, 1);
    EXPECT_EQ(f.editCopy(), f.fileFrame(1));
    ASSERT_EQ(f.told.size(), 1u);
    EXPECT_TRUE(f.told[0].frameOnCanvas && f.told[0].editCopy);
}

// An import replaces the edits not committed on the canvas; taking it back gives the file its old
// frame and the canvas those edits again. The command line's import and erase run on the file.
TEST(PixEditDocument, ImportTakesThePlaceOfEditsAndGivesThemBack) {
    Fixture f;
    f.editor.EditPixels[0] = 99;  // not committed
    Palette256 grey{};
    for (int i = 0; i < 256; ++i) grey[i] = {std::uint8_t(i), std::uint8_t(i), std::uint8_t(i)};
    Bytes bmp;
    const auto block = MakeBmpHeaderBlock(grey);
    bmp.assign(block.begin(), block.end());
    const Bytes pixels = {40, 41, 42, 43, 44, 45};
    BuildBmpImage(bmp, 3, 2, pixels.data());
    PixelCopyResult copy;
    ASSERT_TRUE(f.doc.run(PixImport(1, bmp, grey, {}, &copy)).ok());
    ASSERT_TRUE(copy.ok());
    EXPECT_TRUE(copy->complete());
    EXPECT_EQ(f.fileFrame(1), pixels);
    EXPECT_EQ(f.editCopy(), pixels);
    ASSERT_TRUE(f.doc.undo().ok());
    EXPECT_EQ(f.fileFrame(1), (Bytes{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(f.editCopy(), (Bytes{99, 2, 3, 4, 5, 6}));
    ASSERT_TRUE(f.doc.redo().ok());
    EXPECT_EQ(f.editCopy(), pixels);

    ASSERT_TRUE(f.doc.run(PixFrameEdit(FrameEdit::Erase, 2, PixCopy::File)).ok());
    EXPECT_EQ(f.fileFrame(2), Bytes(4, 0));
    ASSERT_TRUE(f.doc.undo().ok());
    EXPECT_EQ(f.fileFrame(2), (Bytes{7, 8, 9, 10}));
    EXPECT_FALSE(f.doc.run(PixImport(3, bmp, grey, {})).ok());  // no frame 3
}

}  // namespace
}  // namespace pw
