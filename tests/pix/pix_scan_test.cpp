/*
 * Tests the PIX frame scan and file loading. A scan looks for a marker byte 3 and reads width and
 * height high byte first. It takes the name up to the first dot, skips a fixed run after the dot,
 * searches for a byte 1 and takes the pixels from the byte after it. It then looks for the next
 * marker right after the pixels. Frames fill 1-based arrays on the document, up to 250 of them;
 * when a file ends inside a frame after that frame's marker, the earlier frames are kept and the
 * damaged frame is reported. Loading from disk runs the same scan, keeps the current document when
 * nothing loads, and reads big files into aligned pixel memory.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pix/demo_pix.h"
#include "pix/pix_compose.h"
#include "pix/pix_document.h"
#include "support/file_util.h"
#include "support/result_text.h"

namespace pw {
namespace {

// Wraps raw bytes as an unscanned document; each test runs ScanPixFrames itself.
PixDocument DocOf(Bytes bytes) {
    PixDocument doc;
    doc.PixFileLength = static_cast<std::int32_t>(bytes.size());
    doc.PixBytes = ToPixelBytes(bytes);
    return doc;
}

PixFrameData Filled(const std::string& name, int w, int h, std::uint8_t v) {
    return {name, w, h, Bytes(static_cast<std::size_t>(w) * h, v)};
}

// A frame record laid out by hand at `at`: marker, sizes, name field, then `gap` bytes before the
// byte 1 whose successor is the first pixel. Returns the position of that first pixel.
std::size_t PutFrame(Bytes& b, std::size_t at, int w, int h, const std::string& nameField,
                     std::size_t gap, std::uint8_t pixel) {
    // Positions are relative to the marker at `at`: width at +6/+7, height at +10/+11, name from
    // +16. The 16 bytes after the dot are skipped and the search starts at dot + 17. For example,
    // at = 20 with "CAR.PIX" puts the dot at 39 and the search at 56; with gap 3 the byte 1 lands
    // at 59 and the first pixel at 60.
    const std::size_t dot = at + 16 + nameField.find('.');
    const std::size_t first = dot + 17 + gap + 1;
    // The buffer grows with zeros to hold all w * h pixels but never shrinks, so frames can be
    // placed one after another.
    b.resize(std::max(b.size(), first + static_cast<std::size_t>(w) * h), 0);
    b[at] = 3;
    b[at + 6] = static_cast<std::uint8_t>(w >> 8);
    b[at + 7] = static_cast<std::uint8_t>(w);
    b[at + 10] = static_cast<std::uint8_t>(h >> 8);
    b[at + 11] = static_cast<std::uint8_t>(h);
    std::copy(nameField.begin(), nameField.end(), b.begin() + static_cast<std::ptrdiff_t>(at + 16));
    b[first - 1] = 1;
    std::fill_n(b.begin() + static_cast<std::ptrdiff_t>(first), static_cast<std::size_t>(w) * h, pixel);
    return first;
}

TEST(ScanPixFrames, FindsFieldsAtTheirOffsetsFromTheMarker) {
    Bytes b(20, 0);
    b[0] = 3;  // byte 0 is never examined
    const std::size_t first = PutFrame(b, 20, 2, 3, "CAR.PIX", 3, 9);
    ASSERT_EQ(first, 60u);
    // Bytes 40..55 are skipped unread: a 1 there, even on the last of them, must not start the pixels.
    b[45] = 1;
    b[55] = 1;
    b[56] = 2, b[57] = 46, b[58] = 3;  // searched, but not 1

    PixDocument doc = DocOf(b);
    const PixScanReport r = ScanPixFrames(doc);
    EXPECT_TRUE(r.clean()) << r.problem;
    ASSERT_EQ(doc.PixFrameCount, 1);
    EXPECT_EQ(doc.FrameNames[1], "CAR");
    EXPECT_EQ(doc.FrameWidths[1], 2);
    EXPECT_EQ(doc.FrameHeights[1], 3);
    EXPECT_EQ(doc.FrameDataOffsets[1], 60);
    // Slots past the frame count read as an empty name and a zero offset.
    EXPECT_EQ(doc.FrameNames[2], "");
    EXPECT_EQ(doc.FrameDataOffsets[2], 0);
}

struct SizeCase {
    std::uint8_t hi, lo;
    // Value the high and low byte must read as.
    int value;
};
class BigEndianSize : public testing::TestWithParam<SizeCase> {};

TEST_P(BigEndianSize, ReadsWidthAndHeightHighByteFirst) {
    const SizeCase c = GetParam();
    // The other side is 0, so no pixel bytes are needed.
    for (bool width : {true, false}) {
        Bytes b(4, 0);
        PutFrame(b, 4, 0, 0, "S.PIX", 0, 0);
        // For a marker at 4, indexes 10/11 hold the width and 14/15 the height. For example, hi 1
        // and lo 64 read as 256 + 64 = 320.
        b[width ? 10 : 14] = c.hi;
        b[width ? 11 : 15] = c.lo;
        PixDocument doc = DocOf(b);
        ScanPixFrames(doc);
        ASSERT_EQ(doc.PixFrameCount, 1);
        EXPECT_EQ(width ? doc.FrameWidths[1] : doc.FrameHeights[1], c.value);
    }
}
// 255, 255 giving 65535 shows that both bytes are read as unsigned.
INSTANTIATE_TEST_SUITE_P(Table, BigEndianSize,
                         testing::Values(SizeCase{0, 64, 64}, SizeCase{1, 64, 320}, SizeCase{1, 5, 261},
                                         SizeCase{1, 0, 256}, SizeCase{255, 255, 65535}));

TEST(ScanPixFrames, NameEndsAtTheFirstDot) {
    const std::pair<std::string, std::string> cases[] = {
        {"CAR.PIX", "CAR"}, {"A.B.PIX", "A"}, {".PIX", ""}, {"LONG NAME 12.PIX", "LONG NAME 12"}};
    for (const auto& [field, name] : cases) {
        Bytes b(1, 0);
        PutFrame(b, 1, 1, 1, field, 0, 7);
        PixDocument doc = DocOf(b);
        ScanPixFrames(doc);
        ASSERT_EQ(doc.PixFrameCount, 1) << field;
        EXPECT_EQ(doc.FrameNames[1], name);
    }
}

TEST(ScanPixFrames, NoMarkerMeansNoFrame) {
    // None of these has a marker past byte 0: an empty file, a lone 3, and a 3 at byte 0 followed
    // by other bytes.
    for (Bytes b : {Bytes{}, Bytes{3}, Bytes{3, 0, 0, 0, 9, 9, 46, 1}}) {
        PixDocument doc = DocOf(b);
        doc.PixFrameCount = 7;  // left from an earlier scan
        const PixScanReport r = ScanPixFrames(doc);
        // The count is reset to 0, and a missing frame is not reported as damage.
        EXPECT_EQ(doc.PixFrameCount, 0);
        EXPECT_FALSE(r.damaged);
        EXPECT_EQ(r.problem, "No frame was found in this file.");
    }
}

TEST(ScanPixFrames, NextMarkerIsSearchedRightAfterThePixels) {
    Bytes b(1, 0);
    // Every pixel of the 10 x 10 frame is 3, and the next marker sits on the first byte after them.
    const std::size_t first = PutFrame(b, 1, 10, 10, "ONE.PIX", 0, 3);
    // Every pixel is 3, so only a search that starts after the pixels finds the real marker at
    // first + 100.
    const std::size_t second = PutFrame(b, first + 100, 1, 1, "TWO.PIX", 0, 5);
    PixDocument doc = DocOf(b);
    EXPECT_TRUE(ScanPixFrames(doc).clean());
    ASSERT_EQ(doc.PixFrameCount, 2);
    EXPECT_EQ(doc.FrameNames[2], "TWO");
    EXPECT_EQ(doc.FrameDataOffsets[2], static_cast<std::int32_t>(second));
}

TEST(ScanPixFrames, StopsAtFrame250) {
    // Exactly 250 frames is clean. 251 or 260 frames keep the first 250, set moreThanLimit and
    // give a problem text, without marking the file damaged.
    for (int n : {250, 251, 260}) {
        std::vector<PixFrameData> frames;
        for (int i = 0; i < n; ++i) frames.push_back(Filled("F" + std::to_string(i + 1), 2, 2, 3));
        PixDocument doc = DocOf(ComposePixFile(frames));
        const PixScanReport r = ScanPixFrames(doc);
        EXPECT_EQ(doc.PixFrameCount, 250);
        EXPECT_EQ(doc.FrameNames[250], "F250");
        EXPECT_FALSE(r.damaged);
        EXPECT_EQ(r.moreThanLimit, n > 250);
        EXPECT_EQ(r.problem.empty(), n == 250) << r.problem;
    }
}

// Where a file ends inside its second frame, relative to that frame's marker m and dot d.
struct Cut {
    const char* where;
    // Length the file is cut to.
    std::size_t length;
};

class TruncatedSecondFrame : public testing::TestWithParam<Cut> {};

constexpr std::size_t kM = 44;  // the second marker; the first frame ends at 42
constexpr std::size_t kDot = kM + 16 + 4;  // "BEAM.PIX"
constexpr std::size_t kPixels = kDot + 17 + 2 + 1;  // two bytes searched before the 1

Bytes TwoFrames() {
    Bytes b(1, 0);
    // ONE.PIX at 1 has its dot at 20 and its pixels at 38..41, so the first frame ends at 42.
    // Bytes 42 and 43 are zero fill before the second marker.
    PutFrame(b, 1, 2, 2, "ONE.PIX", 0, 3);
    b.resize(kM, 0);
    // kPixels = 64 + 17 + 2 + 1 = 84, so the 4 x 3 frame's pixels end at 96.
    EXPECT_EQ(PutFrame(b, kM, 4, 3, "BEAM.PIX", 2, 3), kPixels);
    return b;
}

TEST_P(TruncatedSecondFrame, KeepsTheFramesBeforeAndSaysWhere) {
    Bytes b = TwoFrames();
    ASSERT_LT(GetParam().length, b.size());
    b.resize(GetParam().length);
    PixDocument doc = DocOf(b);
    const PixScanReport r = ScanPixFrames(doc);
    EXPECT_EQ(doc.PixFrameCount, 1);
    EXPECT_EQ(doc.FrameNames[1], "ONE");
    // The partial second frame leaves no name or width behind.
    EXPECT_EQ(doc.FrameNames[2], "");
    EXPECT_EQ(doc.FrameWidths[2], 0);
    EXPECT_TRUE(r.damaged);
    EXPECT_EQ(r.damagedFrame, 2);
    EXPECT_EQ(r.problem, "The file ends inside frame 2; 1 frame was read.");
}
// The cuts run from just the marker byte (kM + 1) to 11 of the 12 pixels (kPixels + 11), falling
// before or inside each field the scan reads.
INSTANTIATE_TEST_SUITE_P(
    Table, TruncatedSecondFrame,
    testing::Values(Cut{"at the marker", kM + 1}, Cut{"before the width", kM + 7},
                    Cut{"before the height's low byte", kM + 11}, Cut{"before the name", kM + 16},
                    Cut{"inside the name", kM + 18}, Cut{"inside the skipped bytes", kDot + 9},
                    Cut{"where the search starts", kDot + 17}, Cut{"before the byte 1", kPixels - 1},
                    Cut{"right after the byte 1", kPixels}, Cut{"one pixel short", kPixels + 11}),
    [](const testing::TestParamInfo<Cut>& info) { return "Cut" + std::to_string(info.index); });

TEST(ScanPixFrames, FileEndingRightAfterTheLastPixelIsWhole) {
    Bytes b = TwoFrames();
    // 84 + 12 = 96, so the file ends exactly at the last pixel.
    ASSERT_EQ(b.size(), kPixels + 12);
    PixDocument doc = DocOf(b);
    EXPECT_TRUE(ScanPixFrames(doc).clean());
    EXPECT_EQ(doc.PixFrameCount, 2);
}

TEST(ScanPixFrames, DamageInTheFirstFrameReadsNothing) {
    Bytes b(1, 0);
    PutFrame(b, 1, 8, 8, "BIG.PIX", 0, 0);
    // One byte short of the 64 pixels, so no frame completes.
    b.resize(b.size() - 1);
    PixDocument doc = DocOf(b);
    const PixScanReport r = ScanPixFrames(doc);
    EXPECT_EQ(r.framesFound, 0);
    EXPECT_EQ(r.problem, "The file ends inside frame 1; no frame was read.");
}

// Every prefix of a composed file: the scan keeps exactly the frames whose pixels fit, and reports
// damage exactly when the cut falls after the next frame's marker.
TEST(ScanPixFrames, EveryPrefixKeepsTheCompleteFrames) {
    // Pixel values 3 and 1 equal the marker and the byte the search stops at. The 0 x 9 frame has
    // no pixels, so its end equals its data offset.
    const Bytes full = ComposePixFile({Filled("RED", 5, 3, 3), Filled("DOT", 1, 1, 1), Filled("EMPTY", 0, 9, 0),
                                       Filled("BLUE", 7, 2, 46)});
    PixDocument whole = DocOf(full);
    ScanPixFrames(whole);
    ASSERT_EQ(whole.PixFrameCount, 4);
    // Byte just past frame k's pixels, where the scan looks for frame k + 1's marker.
    auto end = [&](int k) {
        return static_cast<std::size_t>(whole.FrameDataOffsets[k]) +
               static_cast<std::size_t>(whole.FrameWidths[k]) * whole.FrameHeights[k];
    };
    constexpr std::size_t kFirstMarker = 16;  // right after the file header
    for (std::size_t len = 0; len <= full.size(); ++len) {
        PixDocument doc = DocOf(Bytes(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(len)));
        const PixScanReport r = ScanPixFrames(doc);
        int complete = 0;
        while (complete < 4 && end(complete + 1) <= len) ++complete;
        ASSERT_EQ(doc.PixFrameCount, complete) << "length " << len;
        for (int k = 1; k <= complete; ++k) EXPECT_EQ(doc.FrameDataOffsets[k], whole.FrameDataOffsets[k]);
        // Damage is expected only when the prefix holds the byte where the next marker is looked
        // for. Length 16 stops before the first marker and is not damaged; length 17 holds that
        // byte and is damaged.
        const std::size_t nextMarker = complete == 0 ? kFirstMarker : end(complete);
        EXPECT_EQ(r.damaged, complete < 4 && len > nextMarker) << "length " << len;
    }
}

TEST(ComposePixFile, ScansBackToTheSameFrames) {
    for (const auto& [fileName, bytes] : DemoPixFiles()) {
        PixDocument doc = DocOf(bytes);
        const PixScanReport r = ScanPixFrames(doc);
        EXPECT_TRUE(r.clean()) << fileName << ": " << r.problem;
        for (int k = 1; k <= doc.PixFrameCount; ++k) {
            // Demo names must be non-empty, made only of upper-case letters and digits, and at
            // most 12 characters long.
            ASSERT_FALSE(doc.FrameNames[k].empty());
            EXPECT_EQ(doc.FrameNames[k].find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"),
                      std::string::npos) << doc.FrameNames[k];
            EXPECT_LE(doc.FrameNames[k].size(), 12u);
        }
    }
}

TEST(DemoPixFiles, HaveTheAdvertisedFrames) {
    test::TempDir dir;
    // An empty reason means the files were written.
    ASSERT_EQ(ReasonOf(WriteDemoPixFiles(dir.path())), "");
    const std::pair<const char*, int> expected[] = {
        {"DEMO3.PIX", 3}, {"CARS9.PIX", 9}, {"HUD12.PIX", 12}, {"MIXED30.PIX", 30}};
    for (const auto& [name, count] : expected) {
        PixDocument doc;
        const PixLoadResult r = LoadPixDocument(dir.file(name), doc);
        ASSERT_TRUE(r.ok()) << name;
        EXPECT_TRUE(r->clean()) << r->problem;
        EXPECT_EQ(doc.PixFrameCount, count) << name;
    }
    PixDocument mixed;
    ASSERT_TRUE(LoadPixDocument(dir.file("MIXED30.PIX"), mixed).ok());
    bool big = false, dot = false;
    for (int k = 1; k <= mixed.PixFrameCount; ++k) {
        // MIXED30.PIX must contain both a 600 x 450 frame and a 1 x 1 frame.
        big |= mixed.FrameWidths[k] == 600 && mixed.FrameHeights[k] == 450;
        dot |= mixed.FrameWidths[k] == 1 && mixed.FrameHeights[k] == 1;
    }
    EXPECT_TRUE(big && dot);
    EXPECT_EQ(DemoPixFiles()[0].second, DemoPixFiles()[0].second);  // deterministic
}

TEST(LoadPixDocument, KeepsTheCurrentDocumentWhenNothingLoads) {
    test::TempDir dir;
    // The only 3 is at byte 0, so scanning this file finds no frame.
    test::WriteAll(dir.file("NOFRAME.PIX"), Bytes{3, 0, 0, 0, 0});
    PixDocument doc = DocOf(ComposePixFile({Filled("KEEP", 2, 2, 9)}));
    ScanPixFrames(doc);
    doc.PixFilePath = "/old/KEEP.PIX";

    PixLoadResult r = LoadPixDocument(dir.file("MISSING.PIX"), doc);
    ASSERT_FALSE(r.ok());
    EXPECT_NE(r.error().find("MISSING.PIX"), std::string::npos) << r.error();
    EXPECT_EQ(r.code(), ErrorCode::Unreadable);  // the window words a file it cannot read apart

    r = LoadPixDocument(dir.file("NOFRAME.PIX"), doc);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error(), "No frame was found in this file.");
    EXPECT_EQ(r.code(), ErrorCode::Failed);

    // Reading a directory as a file fails as well.
    r = LoadPixDocument(dir.path(), doc);  // a directory
    ASSERT_FALSE(r.ok());

    EXPECT_EQ(doc.PixFilePath, "/old/KEEP.PIX");
    EXPECT_EQ(doc.PixFrameCount, 1);
    EXPECT_EQ(doc.FrameNames[1], "KEEP");
}

TEST(LoadPixDocument, LoadsTheFramesBeforeADamagedTail) {
    test::TempDir dir;
    Bytes b = ComposePixFile({Filled("GOOD", 4, 4, 1), Filled("CUT", 30, 30, 2)});
    // This cuts 100 bytes from the 900 pixels of the 30 x 30 frame, while frame 1 stays whole.
    b.resize(b.size() - 100);
    test::WriteAll(dir.file("TAIL.PIX"), b);
    PixDocument doc;
    const PixLoadResult r = LoadPixDocument(dir.file("TAIL.PIX"), doc);
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r->problem, "The file ends inside frame 2; 1 frame was read.");
    EXPECT_EQ(doc.PixFrameCount, 1);
    // The whole file is kept, cut tail included, and the path is split into directory and name.
    EXPECT_EQ(doc.PixBytes, b);
    EXPECT_EQ(doc.PixFileLength, static_cast<std::int32_t>(b.size()));
    EXPECT_EQ(doc.PixFilePath, dir.file("TAIL.PIX"));
    EXPECT_EQ(doc.PixFileDir, dir.path());
    EXPECT_EQ(doc.PixFileName, "TAIL.PIX");
}

// A big file is read into pixel memory (fresh 2 MiB-aligned pages, no zero-fill first), not into
// the heap; every byte still arrives, and a copy of the document is a copy.
TEST(LoadPixDocument, ReadsBigFilesIntoPixelMemory) {
    test::TempDir dir;
    Bytes b = ComposePixFile({Filled("ONE", 1024, 1024, 7), Filled("TWO", 1024, 1024, 0), Filled("END", 3, 5, 255)});
    // Two 1024 x 1024 frames push the file past kPixelMapThreshold.
    ASSERT_GT(b.size(), kPixelMapThreshold);
    test::WriteAll(dir.file("BIG.PIX"), b);
    PixDocument doc;
    ASSERT_TRUE(LoadPixDocument(dir.file("BIG.PIX"), doc).ok());
    // The buffer starts on a kPixelMapThreshold boundary.
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(doc.PixBytes.data()) % kPixelMapThreshold, 0u);
    EXPECT_EQ(doc.PixBytes, b);
    ASSERT_EQ(doc.PixFrameCount, 3);
    // Frame 3 is 3 x 5, so index 14 is its last pixel.
    EXPECT_EQ(FramePixelData(doc, 3)[14], 255);

    PixDocument copy = doc;
    // Changing the copy's first pixel must not reach the original document.
    copy.PixBytes[static_cast<std::size_t>(copy.FrameDataOffsets[1])] = 9;
    EXPECT_EQ(doc.PixBytes, b);
}

}  // namespace
}  // namespace pw
