/*
 * Tests saving a PIX document. The fixture composes a two-frame file, adds four trailing bytes the
 * scan never reads, writes the file and loads it. Most tests paint one pixel of frame 2 and commit
 * it before saving. The checks cover byte-identical saves, exact length, a .bak backup of the
 * content from before each save, and failures injected through the write-failure hook or the
 * filesystem. Each failure must leave both the target and any existing backup unchanged.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "pix/pix_compose.h"
#include "pix/pix_edit.h"
#include "support/file_util.h"
#include "pix/pix_write.h"
#include "shell/paths.h"
#include "support/result_text.h"

namespace pw {
namespace {

using test::ReadAll;
using test::WriteAll;

class SavePix : public testing::Test {
protected:
    void SetUp() override {
        original = ComposePixFile({{"ONE", 4, 2, Bytes(8, 3)}, {"TWO", 3, 3, Bytes(9, 1)}});
        original.insert(original.end(), {'T', 'A', 'I', 'L'});  // what the scan never reads
        WriteAll(path, original);
        ASSERT_TRUE(LoadPixDocument(path, doc).ok());
    }
    // Clears the hook so an injected failure cannot carry over into the next test.
    void TearDown() override { SetWriteFailureHook(nullptr); }

    // Paints frame 2 and commits it, as the editor does before a save.
    void EditFrameTwo() {
        PixEditorState st;
        LoadFrameForEditing(doc, st, 2);
        // Radius 0 at column 1, row 1 of the 3 x 3 frame paints only pixel 1 * 3 + 1 = 4.
        PaintBlot(st.EditPixels, 3, 3, 1, 1, 0, 200);
        Bytes bmp;
        CommitFrameEdits(doc, st, 2, bmp);
    }

    test::TempDir dir;
    // dir is declared above path and backup, so it exists before their initialisers call dir.file.
    std::string path = dir.file("CARS.PIX");
    std::string backup = dir.file("CARS.bak");
    Bytes original;
    PixDocument doc;
};

TEST_F(SavePix, UneditedDocumentSavesByteIdentical) {
    for (const auto& [name, bytes] : DemoPixFiles()) {
        WriteAll(dir.file(name), bytes);
        PixDocument demo;
        ASSERT_TRUE(LoadPixDocument(dir.file(name), demo).ok());
        // Saving under a new name must reproduce each demo file byte for byte.
        ASSERT_TRUE(SavePixFile(demo, dir.file("COPY.PIX"), false).ok());
        EXPECT_EQ(ReadAll(dir.file("COPY.PIX")), bytes) << name;
    }
    ASSERT_TRUE(SavePixFile(doc, path, false).ok());
    EXPECT_EQ(ReadAll(path), original);
}

TEST_F(SavePix, CommittedEditsAreSavedAndNothingElseChanges) {
    EditFrameTwo();
    ASSERT_TRUE(SavePixFile(doc, path, false).ok());
    Bytes expected = original;
    // Only frame 2's pixel 4 differs from the original.
    expected[static_cast<std::size_t>(doc.FrameDataOffsets[2]) + 4] = 200;
    EXPECT_EQ(ReadAll(path), expected);
}

TEST_F(SavePix, BackupHoldsTheContentFromBeforeEachSave) {
    EditFrameTwo();
    SaveOutcome r = SavePixFile(doc, path, true);
    ASSERT_TRUE(r.ok()) << ReasonOf(r);
    EXPECT_TRUE(r->backupMade);
    EXPECT_EQ(ReadAll(backup), original);
    const Bytes firstSave = ReadAll(path);
    EXPECT_NE(firstSave, original);

    ASSERT_TRUE(SavePixFile(doc, path, true).ok());
    // The second save backs up the first save's content, not the original.
    EXPECT_EQ(ReadAll(backup), firstSave);
}

TEST_F(SavePix, NoBackupOfAFileThatDoesNotExistOrWhenNotAsked) {
    const std::string fresh = dir.file("NEW.PIX");
    SaveOutcome r = SavePixFile(doc, fresh, true);
    ASSERT_TRUE(r.ok());
    EXPECT_FALSE(r->backupMade);
    EXPECT_FALSE(std::filesystem::exists(dir.file("NEW.bak")));

    r = SavePixFile(doc, path, false);
    ASSERT_TRUE(r.ok());
    EXPECT_FALSE(std::filesystem::exists(backup));
}

TEST_F(SavePix, ReplacesALongerFileWithExactlyTheDocumentsLength) {
    // A file three times longer must be cut down to the document's length.
    WriteAll(path, Bytes(original.size() * 3, 0x55));
    ASSERT_TRUE(SavePixFile(doc, path, false).ok());
    EXPECT_EQ(ReadAll(path), original);
}

TEST_F(SavePix, FailedWriteLeavesTheFileAndItsBackupIntact) {
    WriteAll(backup, Bytes{'O', 'L', 'D'});
    EditFrameTwo();
    // The hook is a capture-free lambda, so the path it compares against is kept in a static.
    static std::string failing;
    failing = path;
    SetWriteFailureHook([](const std::string& p) { return p == failing; });

    const SaveOutcome r = SavePixFile(doc, path, true);
    EXPECT_EQ(r.code(), ErrorCode::WriteFailed);
    EXPECT_NE(ReasonOf(r).find("simulated failure"), std::string::npos) << ReasonOf(r);
    // The target keeps its old content.
    EXPECT_EQ(ReadAll(path), original);
    EXPECT_EQ(ReadAll(backup), (Bytes{'O', 'L', 'D'}));  // the new content did not fit: no backup step
}

TEST_F(SavePix, FailedBackupWritesNothing) {
    WriteAll(backup, Bytes{'O', 'L', 'D'});
    EditFrameTwo();
    static std::string failing;
    failing = backup;
    SetWriteFailureHook([](const std::string& p) { return p == failing; });

    const SaveOutcome r = SavePixFile(doc, path, true);
    EXPECT_EQ(r.code(), ErrorCode::BackupFailed);
    // The error text names the backup file.
    EXPECT_NE(ReasonOf(r).find("CARS.bak"), std::string::npos) << ReasonOf(r);
    EXPECT_EQ(ReadAll(path), original);
    // Nothing is written: the target and the old backup are both unchanged.
    EXPECT_EQ(ReadAll(backup), (Bytes{'O', 'L', 'D'}));
}

TEST_F(SavePix, MissingDirectoryIsAClearError) {
    const SaveOutcome r = SavePixFile(doc, dir.file("nowhere/CARS.PIX"), true);
    EXPECT_EQ(r.code(), ErrorCode::WriteFailed);
    EXPECT_NE(ReasonOf(r).find("does not exist"), std::string::npos) << ReasonOf(r);
    // The missing directory is not created.
    EXPECT_FALSE(std::filesystem::exists(dir.file("nowhere")));
}

TEST_F(SavePix, ReadOnlyTargetIsRefusedAndUnchanged) {
    if (geteuid() == 0) GTEST_SKIP() << "root writes read-only files";
    EditFrameTwo();
    // The file is read-only for everyone, so a non-root save cannot open it for writing.
    ASSERT_EQ(chmod(path.c_str(), 0444), 0);
    const SaveOutcome r = SavePixFile(doc, path, false);
    EXPECT_EQ(r.code(), ErrorCode::WriteFailed);
    EXPECT_NE(ReasonOf(r).find("Permission denied"), std::string::npos) << ReasonOf(r);
    EXPECT_EQ(ReadAll(path), original);
}

}  // namespace
}  // namespace pw
