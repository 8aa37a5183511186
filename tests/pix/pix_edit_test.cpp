/*
 * Tests the frame editing path. A PIX byte stream is composed from frame descriptions and scanned.
 * One frame is then copied into an edit buffer that has one spare trailing byte, painted, mirrored
 * or erased there, and committed back. Committing overwrites only that frame's bytes and rebuilds
 * an 8-bit BMP whose pixel rows start at byte 1078, after the given header block. The BMP checks
 * read width and height little-endian at bytes 18 and 22, and expect rows bottom-up, each padded
 * to a multiple of four. The edit operations are also checked on pointer-plus-stride images whose
 * rows are padded.
 */
#include <gtest/gtest.h>

#include <climits>
#include <numeric>

#include "imaging/bmp.h"
#include "pix/pix_compose.h"
#include "pix/pix_edit.h"

namespace pw {
namespace {

// Returns n bytes counting up from `from`. The uint8_t counter wraps past 255, so long buffers
// repeat values: 64000 bytes from 7 run 7..255, 0, 1, and so on.
Bytes Counting(std::size_t n, int from = 1) {
    Bytes b(n);
    std::iota(b.begin(), b.end(), static_cast<std::uint8_t>(from));
    return b;
}

// PixFileLength is set from the composed byte count before scanning, so the length and the bytes
// agree. Frames are numbered from 1 in the order given.
PixDocument ScannedDoc(const std::vector<PixFrameData>& frames) {
    PixDocument doc;
    doc.PixBytes = ToPixelBytes(ComposePixFile(frames));
    doc.PixFileLength = static_cast<std::int32_t>(doc.PixBytes.size());
    ScanPixFrames(doc);
    return doc;
}

// A header block whose bytes are all distinct from the pixel area, to show it is kept.
Bytes PaletteHeader() {
    Palette256 colours{};
    for (int i = 0; i < 256; ++i) colours[i] = {std::uint8_t(i), std::uint8_t(255 - i), std::uint8_t(i / 2)};
    // Entry i is (i, 255 - i, i / 2). The tests treat bytes 54..1077 of this block as the palette
    // and compare them after a build.
    const auto block = MakeBmpHeaderBlock(colours);
    return Bytes(block.begin(), block.end());
}

// --- loading and committing a frame ---------------------------------------------------------

TEST(LoadFrameForEditing, CopiesTheFrameAndAddsASpareByte) {
    // Frame 2 is 3 x 2, so its six pixels are copied and a seventh byte, zero, follows them.
    PixDocument doc = ScannedDoc({{"A", 2, 2, {1, 2, 3, 4}}, {"B", 3, 2, {9, 8, 7, 6, 5, 4}}});
    PixEditorState st;
    ASSERT_TRUE(LoadFrameForEditing(doc, st, 2));
    EXPECT_EQ(st.EditPixels, (Bytes{9, 8, 7, 6, 5, 4, 0}));
    // 0 and -1 are below the first frame, 3 is past the two scanned frames, and 251 is above the
    // 250 frames a scan keeps. Each refusal must leave the earlier load's seven bytes in place.
    for (int bad : {0, 3, -1, 251}) EXPECT_FALSE(LoadFrameForEditing(doc, st, bad)) << bad;
    EXPECT_EQ(st.EditPixels.size(), 7u);
}

TEST(CommitFrameEdits, WritesOnlyTheFramesBytesAndBuildsItsBmp) {
    // Frame 3 follows frame 2, so a write that ran past frame 2's last pixel would show up in
    // frame 3's byte.
    PixDocument doc = ScannedDoc({{"A", 2, 2, {1, 2, 3, 4}}, {"B", 3, 2, {9, 8, 7, 6, 5, 4}}, {"C", 1, 1, {3}}});
    const Bytes before = ToBytes(doc.PixBytes);
    PixEditorState st;
    LoadFrameForEditing(doc, st, 2);
    st.EditPixels = {10, 11, 12, 13, 14, 15, 99};  // the spare byte must not land in the file

    Bytes bmp = PaletteHeader();
    const Bytes header = bmp;
    ASSERT_TRUE(CommitFrameEdits(doc, st, 2, bmp));

    const std::size_t off = static_cast<std::size_t>(doc.FrameDataOffsets[2]);
    for (std::size_t i = 0; i < before.size(); ++i) {
        // Inside frame 2, byte off + k holds 10 + k. Every other byte, frame 3's included, must
        // match the snapshot.
        if (i >= off && i < off + 6) EXPECT_EQ(doc.PixBytes[i], 10 + (i - off));
        else EXPECT_EQ(doc.PixBytes[i], before[i]) << "byte " << i;
    }
    // 3 x 2: bottom row first, each padded to 4 bytes.
    ASSERT_EQ(bmp.size(), 1086u);
    // The stride is (3 + 3) / 4 * 4 = 4. The bottom row 13,14,15 comes first with one zero pad,
    // then the top row 10,11,12, for 1078 + 2 * 4 = 1086 bytes.
    EXPECT_EQ(Bytes(bmp.begin() + 1078, bmp.end()), (Bytes{13, 14, 15, 0, 10, 11, 12, 0}));
    EXPECT_TRUE(std::equal(header.begin() + 54, header.begin() + 1078, bmp.begin() + 54));  // palette kept
    EXPECT_EQ(bmp[18], 3);
    EXPECT_EQ(bmp[22], 2);

    // The committed frame reads back for editing and builds the same picture from the file bytes.
    PixEditorState again;
    // The reload sees the committed bytes and a fresh spare byte of 0, not the 99 set before the
    // commit.
    LoadFrameForEditing(doc, again, 2);
    EXPECT_EQ(again.EditPixels, (Bytes{10, 11, 12, 13, 14, 15, 0}));
    // Building from the same header and the document's bytes must reproduce the commit's BMP byte
    // for byte.
    Bytes fromDoc = header;
    ASSERT_TRUE(BuildPixFrameBmp(doc, 2, fromDoc));
    EXPECT_EQ(fromDoc, bmp);
}

TEST(CommitFrameEdits, RefusesABufferShorterThanTheFrame) {
    PixDocument doc = ScannedDoc({{"A", 2, 2, {1, 2, 3, 4}}});
    const Bytes before = ToBytes(doc.PixBytes);
    PixEditorState st;
    // Frame 1 needs 2 * 2 = 4 bytes, one more than this buffer holds.
    st.EditPixels = {7, 7, 7};
    Bytes bmp;
    EXPECT_FALSE(CommitFrameEdits(doc, st, 1, bmp));
    // Frame 2 does not exist, so this call is refused on the index.
    EXPECT_FALSE(CommitFrameEdits(doc, st, 2, bmp));
    EXPECT_EQ(doc.PixBytes, before);
}

// --- the frame's BMP image ------------------------------------------------------------------

struct BmpCase {
    int w, h;
    // Expected total BMP length: 1078 + stride * h.
    std::size_t length;
};
class FrameBmp : public testing::TestWithParam<BmpCase> {};

TEST_P(FrameBmp, RowsBottomUpPaddedToFourBytes) {
    const auto [w, h, length] = GetParam();
    const Bytes pixels = Counting(static_cast<std::size_t>(w) * h, 7);
    PixDocument doc = ScannedDoc({{"F", w, h, pixels}});
    Bytes bmp = PaletteHeader();
    const Bytes header = bmp;
    ASSERT_TRUE(BuildPixFrameBmp(doc, 1, bmp));
    ASSERT_EQ(bmp.size(), length);

    // Width and height are read as little-endian 16-bit values. Bytes 20, 21, 24 and 25, the upper
    // halves of the 32-bit fields, must be zero.
    EXPECT_EQ(bmp[18] | (bmp[19] << 8), w);
    EXPECT_EQ(bmp[22] | (bmp[23] << 8), h);
    for (int i : {20, 21, 24, 25}) EXPECT_EQ(bmp[i], 0);
    EXPECT_TRUE(std::equal(header.begin() + 54, header.end(), bmp.begin() + 54));
    // Rows are padded to a multiple of four: w = 5 gives (5 + 3) / 4 * 4 = 8.
    const std::size_t stride = (static_cast<std::size_t>(w) + 3) / 4 * 4;
    for (int r = 0; r < h; ++r) {
        // Picture row r is stored at BMP row h - 1 - r, because BMP rows run bottom-up.
        const auto row = bmp.begin() + 1078 + static_cast<std::ptrdiff_t>((h - 1 - r) * stride);
        ASSERT_TRUE(std::equal(row, row + w, pixels.begin() + static_cast<std::ptrdiff_t>(r) * w)) << "row " << r;
        for (std::size_t pad = w; pad < stride; ++pad) EXPECT_EQ(row[static_cast<std::ptrdiff_t>(pad)], 0);
    }
}
// Even 1 x 1 takes a 4-byte row (1082 bytes). Each 261-wide row rounds up to 264, and 320 x 200
// needs no padding.
INSTANTIATE_TEST_SUITE_P(Table, FrameBmp,
                         testing::Values(BmpCase{3, 2, 1086}, BmpCase{4, 4, 1094}, BmpCase{320, 200, 1078 + 64000},
                                         BmpCase{1, 1, 1082}, BmpCase{5, 3, 1078 + 24}, BmpCase{7, 2, 1094},
                                         BmpCase{261, 5, 1078 + 264 * 5}));

TEST_P(FrameBmp, PictureRowsTopDownInAnyStride) {
    const auto [w, h, length] = GetParam();
    const Bytes pixels = Counting(static_cast<std::size_t>(w) * h, 7);
    // The 5 x 1 frame in front puts frame 2 at a nonzero offset, so the copy must start from frame
    // 2's own offset.
    PixDocument doc = ScannedDoc({{"F", 5, 1, Bytes(5, 3)}, {"G", w, h, pixels}});
    // Stride w packs the rows tightly. BmpRowStride(w) + 4 leaves extra bytes at the end of each
    // row, and those must stay 0xEE.
    for (std::size_t stride : {static_cast<std::size_t>(w), BmpRowStride(w) + 4}) {
        Bytes image(stride * h, 0xEE);
        // CopyFramePixels writes row r at r * stride, top-down, unlike the BMP builder.
        ASSERT_TRUE(CopyFramePixels(doc, 2, image.data(), stride));
        for (int r = 0; r < h; ++r) {
            const auto row = image.begin() + static_cast<std::ptrdiff_t>(r * stride);
            ASSERT_TRUE(std::equal(row, row + w, pixels.begin() + static_cast<std::ptrdiff_t>(r) * w));
            ASSERT_TRUE(std::all_of(row + w, row + static_cast<std::ptrdiff_t>(stride), [](auto b) { return b == 0xEE; }));
        }
    }
}

TEST(FrameBmp, SizeBytesOf320By200) {
    PixDocument doc = ScannedDoc({{"S", 320, 200, Bytes(64000, 5)}});
    Bytes bmp = PaletteHeader();
    BuildPixFrameBmp(doc, 1, bmp);
    // 320 is stored little-endian as 64, 1, and 200 fits in the low byte. The upper bytes of both
    // fields stay 0.
    EXPECT_EQ((Bytes{bmp[18], bmp[19], bmp[20], bmp[21], bmp[22], bmp[23], bmp[24], bmp[25]}),
              (Bytes{64, 1, 0, 0, 200, 0, 0, 0}));
}

// --- painting -------------------------------------------------------------------------------

struct BlotCase {
    const char* what;
    // The expected square spans c - radius..c + radius and r - radius..r + radius before it is
    // clipped to the frame.
    int w, h, c, r, radius;
    int c0, r0, c1, r1;  // the painted rectangle, corners included; c0 > c1 for none
};
class Blot : public testing::TestWithParam<BlotCase> {};

TEST_P(Blot, PaintsTheSquareClippedToTheFrame) {
    const BlotCase t = GetParam();
    Bytes px(static_cast<std::size_t>(t.w) * t.h + 1, 0);  // with the spare byte
    PaintBlot(px, t.w, t.h, t.c, t.r, t.radius, 200);
    for (int y = 0; y < t.h; ++y)
        for (int x = 0; x < t.w; ++x) {
            // Pixel (x, y) is expected to be painted only inside the clipped rectangle. With c0 >
            // c1, in is false everywhere.
            const bool in = x >= t.c0 && x <= t.c1 && y >= t.r0 && y <= t.r1;
            ASSERT_EQ(px[static_cast<std::size_t>(y) * t.w + x], in ? 200 : 0) << t.what << " at " << x << "," << y;
        }
    EXPECT_EQ(px.back(), 0) << "spare byte";
}
// A centre one step outside the frame with radius 0 paints nothing. Radius 1 from column 5 of a
// 5-wide frame paints only column 4, rows 0..2. Centres or radii at INT_MIN or INT_MAX paint
// nothing unless the square covers the frame, as radius INT_MAX from (0, 0) covers all 5 x 4
// pixels.
INSTANTIATE_TEST_SUITE_P(
    Table, Blot,
    testing::Values(BlotCase{"radius 9 at the top-left corner", 20, 20, 0, 0, 9, 0, 0, 9, 9},
                    BlotCase{"radius 9 at the bottom-right corner", 20, 20, 19, 19, 9, 10, 10, 19, 19},
                    BlotCase{"single pixel", 5, 4, 2, 1, 0, 2, 1, 2, 1},
                    BlotCase{"single pixel right of the frame", 5, 4, 5, 1, 0, 1, 0, 0, 0},
                    BlotCase{"single pixel below the frame", 5, 4, 1, 4, 0, 1, 0, 0, 0},
                    BlotCase{"reaching in from the right edge: no wrap", 5, 4, 5, 1, 1, 4, 0, 4, 2},
                    BlotCase{"reaching in from above-left", 5, 4, -2, -2, 2, 0, 0, 0, 0},
                    BlotCase{"right edge of a non-square frame", 7, 3, 6, 0, 1, 5, 0, 6, 1},
                    BlotCase{"negative radius", 5, 4, 2, 2, -1, 1, 0, 0, 0},
                    BlotCase{"extreme position", 5, 4, INT_MIN, INT_MAX, 9, 1, 0, 0, 0},
                    BlotCase{"extreme radius from the far corner", 5, 4, INT_MAX, INT_MIN, INT_MAX, 1, 0, 0, 0},
                    BlotCase{"extreme radius", 5, 4, 0, 0, INT_MAX, 0, 0, 4, 3}),
    [](const testing::TestParamInfo<BlotCase>& info) { return "Case" + std::to_string(info.index); });

TEST(Blot, BufferShorterThanTheFrameIsLeftAlone) {
    Bytes px(10, 0);
    // A 4 x 4 frame needs 16 bytes; with only 10 the call changes nothing.
    PaintBlot(px, 4, 4, 0, 0, 9, 1);
    EXPECT_EQ(px, Bytes(10, 0));
}

// --- mirrors and erase ----------------------------------------------------------------------

TEST(Mirror, ThreeByTwoExample) {
    Bytes lr{1, 2, 3, 4, 5, 6, 0xEE};
    // Each row is reversed in place, and the byte after the six pixels stays put.
    MirrorLeftRight(lr, 3, 2);
    EXPECT_EQ(lr, (Bytes{3, 2, 1, 6, 5, 4, 0xEE}));
    Bytes ud{1, 2, 3, 4, 5, 6, 0xEE};
    MirrorUpsideDown(ud, 3, 2);
    EXPECT_EQ(ud, (Bytes{4, 5, 6, 1, 2, 3, 0xEE}));
}

TEST(Mirror, EachIsItsOwnInverseAndMovesEveryPixelToItsMirrorPlace) {
    // Single rows, single columns, and odd and even sizes cover the case of a middle pixel that
    // maps onto itself.
    const std::pair<int, int> sizes[] = {{1, 1}, {1, 5}, {5, 1}, {4, 3}, {3, 4}, {64, 33}};
    for (auto [w, h] : sizes) {
        const Bytes original = Counting(static_cast<std::size_t>(w) * h);
        Bytes lr = original, ud = original;
        MirrorLeftRight(lr, w, h);
        MirrorUpsideDown(ud, w, h);
        for (int r = 0; r < h; ++r)
            for (int c = 0; c < w; ++c) {
                // Column c takes the value of column w - 1 - c; row r moves to row h - 1 - r.
                ASSERT_EQ(lr[r * w + c], original[r * w + (w - 1 - c)]) << w << "x" << h;
                ASSERT_EQ(ud[(h - 1 - r) * w + c], original[r * w + c]) << w << "x" << h;
            }
        MirrorLeftRight(lr, w, h);
        MirrorUpsideDown(ud, w, h);
        EXPECT_EQ(lr, original);
        EXPECT_EQ(ud, original);
    }
}

// The window runs the same operations on an indexed image whose rows are padded.
TEST(EditOperations, WorkOnPaddedRowsAndLeaveThePaddingAlone) {
    // A 3 x 3 image in 8-byte rows, where pixel (r, c) is 10 * r + c and the padding is 0xAA.
    const int w = 3, h = 3;
    const std::size_t stride = 8;
    Bytes img(stride * h, 0xAA);
    for (int r = 0; r < h; ++r)
        for (int c = 0; c < w; ++c) img[r * stride + c] = static_cast<std::uint8_t>(10 * r + c);

    Bytes m = img;
    // Both mirrors together give a half turn, so (r, c) ends up holding the value from (h - 1 - r,
    // w - 1 - c).
    MirrorLeftRight(m.data(), stride, w, h);
    MirrorUpsideDown(m.data(), stride, w, h);
    for (int r = 0; r < h; ++r) {
        for (int c = 0; c < w; ++c) EXPECT_EQ(m[r * stride + c], 10 * (h - 1 - r) + (w - 1 - c));
        for (std::size_t p = w; p < stride; ++p) EXPECT_EQ(m[r * stride + p], 0xAA);
    }

    Bytes painted = img;
    // Centre column 2, row 1, radius 1: columns 1..3 clip to 1..2 and rows 0..2. Row 0 keeps its 0
    // at column 0 and gets 7 at columns 1 and 2.
    PaintBlot(painted.data(), stride, w, h, 2, 1, 1, 7);
    EXPECT_EQ(Bytes(painted.begin(), painted.begin() + 8), (Bytes{0, 7, 7, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA}));

    Bytes erased = img;
    EraseFrame(erased.data(), stride, w, h);
    for (int r = 0; r < h; ++r)
        EXPECT_EQ(Bytes(erased.begin() + r * stride, erased.begin() + (r + 1) * stride),
                  (Bytes{0, 0, 0, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA}));
}

TEST(EraseFrame, ZeroesEveryPixelButNotTheSpareByte) {
    Bytes px = Counting(13);
    // The 4 x 3 frame covers bytes 0..11. Byte 12, holding 13, is the spare byte.
    EraseFrame(px, 4, 3);
    EXPECT_EQ(px, (Bytes{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 13}));
}

}  // namespace
}  // namespace pw
