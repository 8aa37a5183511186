// The import's pixel copy: rows read where the BMP's own header puts them, other BMPs refused.
#include <gtest/gtest.h>

#include "imaging/bmp_read.h"
#include "imaging/bmp.h"
#include "support/bmp_fixture.h"
#include "support/peak_memory.h"
#include "support/png_fixture.h"

using namespace pw;
using namespace pw::test;

namespace {

// Any target byte still holding this after a copy was not written, so every check of untouched
// bytes compares against it.
constexpr std::uint8_t kOld = 0xAB;  // what the target held before the copy

// One layout to copy: `what` names the test instance and `spec` is handed to MakeTestBmp to build
// the file.
struct CopyCase {
    const char* what;
    BmpSpec spec;
};

class BmpCopy : public testing::TestWithParam<CopyCase> {};

}  // namespace

// The expected pixels are held top row first, so for a bottom-up file the copy has to reverse the
// stored row order for this comparison to pass.
TEST_P(BmpCopy, CopiesEveryPixelWhereTheHeaderSaysItIs) {
    const BmpSpec& s = GetParam().spec;
    const auto pixels = PatternPixels(s.w, s.h);
    const Bytes file = MakeTestBmp(s, pixels);

    // The target has a wider stride than the frame: bytes past each row stay untouched.
    const std::size_t stride = static_cast<std::size_t>(s.w) + 2;
    // Each target row is two bytes wider than the frame and prefilled, so a copy that writes BMP
    // row padding or ignores the stride shows up in the last two bytes of a row.
    Bytes target(stride * static_cast<std::size_t>(s.h), kOld);
    const PixelCopyResult r = CopyBmpPixels(file, s.w, s.h, target.data(), stride);
    // ok() means the file was accepted; complete() separately says every pixel was copied, with
    // `problem` explaining why not.
    ASSERT_TRUE(r.ok()) << r.error();
    EXPECT_TRUE(r->complete()) << r->problem;
    for (int row = 0; row < s.h; ++row) {
        for (int c = 0; c < s.w; ++c)
            ASSERT_EQ(target[row * stride + c], pixels[static_cast<std::size_t>(row) * s.w + c]) << row << "," << c;
        EXPECT_EQ(target[row * stride + s.w], kOld);
        EXPECT_EQ(target[row * stride + s.w + 1], kOld);
    }
}

// 61 pixels per row needs padding to a four-byte multiple, while 64 needs none. A 16-entry table
// puts the data at 14 + 40 + 16 * 4 = 118 rather than 14 + 40 + 256 * 4 = 1078.
INSTANTIATE_TEST_SUITE_P(
    Layouts, BmpCopy,
    testing::Values(CopyCase{"bottom-up, padded rows", {61, 5}}, CopyCase{"bottom-up, no padding", {64, 3}},
                    CopyCase{"top-down", {61, 4, 8, true}}, CopyCase{"one pixel", {1, 1}},
                    // A short colour table and a gap move the pixels away from 1078.
                    CopyCase{"16 colours, data at 118", {7, 3, 8, false, 16}},
                    CopyCase{"data offset past a gap", {5, 2, 8, true, 256, 0, 37}}),
    [](const auto& info) {
        // gtest instance names may hold only letters, digits and underscores, so "bottom-up,
        // padded rows" becomes "bottom_up__padded_rows". The unsigned char cast keeps isalnum
        // defined for any char value.
        std::string n = info.param.what;
        for (char& c : n)
            if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
        return n;
    });

// Each malformed file must be refused with an error containing the phrase in `says`, and the
// target must come back holding only kOld.
TEST(BmpCopyRefused, CopiesNothingFromAnotherKindOfFile) {
    const int w = 6, h = 4;
    const auto pixels = PatternPixels(w, h);
    Bytes notBmp = MakeTestBmp({w, h}, pixels);
    // Only the first byte of the "BM" signature is broken; the rest of the file is a valid BMP.
    notBmp[0] = 'X';
    Bytes oldHeader = MakeTestBmp({w, h}, pixels);
    // Offset 14 is the low byte of the info header's size field.
    oldHeader[14] = 20;  // an info header of a size no BMP has
    Bytes inHeader = MakeTestBmp({w, h}, pixels);
    // Bytes 10 and 11 are the low half of the data offset, and the high half is already zero, so
    // the offset becomes 30: before the end of the 54-byte headers.
    inHeader[10] = 30;  // pixel data said to start inside the info header
    inHeader[11] = 0;
    Bytes headerCut = MakeTestBmp({w, h}, pixels);
    // 40 bytes ends partway through the 54 bytes of file and info header, which is refused rather
    // than treated as a short read.
    headerCut.resize(40);

    // The frame size is given apart from the file, so a file whose own size differs by one pixel
    // is refused instead of copied.
    const struct {
        const char* what;
        Bytes file;
        int w, h;
        const char* says;
    } cases[] = {
        {"24-bit of the right size", MakeTestBmp({w, h, 24}, pixels), w, h, "24 bits per pixel"},
        {"RLE8", MakeTestBmp({w, h, 8, false, 256, 1}, pixels), w, h, "compressed"},
        {"width off by one", MakeTestBmp({w + 1, h}, PatternPixels(w + 1, h)), w, h, "7 x 4 pixels; the frame is 6 x 4"},
        {"height off by one", MakeTestBmp({w, h - 1}, PatternPixels(w, h - 1)), w, h, "6 x 3"},
        {"no BMP", notBmp, w, h, "not a BMP"},
        {"unknown header", oldHeader, w, h, "header"},
        {"data inside the header", inHeader, w, h, "inside its header"},
        {"header cut short", headerCut, w, h, "cut short"},
        {"empty file", Bytes{}, w, h, "not a BMP"},
    };
    for (const auto& c : cases) {
        Bytes target(static_cast<std::size_t>(c.w) * c.h, kOld);
        // The stride equals the width here, so the target is exactly w * h bytes and any write at
        // all would show.
        const PixelCopyResult r = CopyBmpPixels(c.file, c.w, c.h, target.data(), static_cast<std::size_t>(c.w));
        ASSERT_FALSE(r.ok()) << c.what;
        EXPECT_NE(r.error().find(c.says), std::string::npos) << c.what << ": " << r.error();
        EXPECT_EQ(target, Bytes(target.size(), kOld)) << c.what;
    }
}

// A file that ends inside its pixel rows is accepted, not refused: whatever rows it holds are
// copied and the rest stay kOld.
TEST(BmpCopyTruncated, CopiesWhatTheFileHolds) {
    // 5 rows of 6 pixels, stride 8. The file is cut 3 bytes into its third stored row.
    const int w = 6, h = 5;
    const auto pixels = PatternPixels(w, h);
    for (bool topDown : {false, true}) {
        SCOPED_TRACE(topDown ? "top-down" : "bottom-up");
        Bytes file = MakeTestBmp({w, h, 8, topDown}, pixels);
        // The stored rows are 8 bytes because 6 rounds up to a multiple of 4. The 1078 offset plus
        // two rows of 8 plus 3 bytes leaves two whole stored rows and three pixels of the third.
        file.resize(1078 + 2 * 8 + 3);
        Bytes target(static_cast<std::size_t>(w) * h, kOld);
        const PixelCopyResult r = CopyBmpPixels(file, w, h, target.data(), w);
        ASSERT_TRUE(r.ok()) << r.error();
        EXPECT_FALSE(r->complete());
        // 2 * 6 + 3 = 15 pixels of the 30 in the frame, matching the problem text checked next.
        EXPECT_EQ(r->pixelsCopied, 2u * w + 3);
        EXPECT_NE(r->problem.find("15 of the 30 pixels"), std::string::npos) << r->problem;
        for (int row = 0; row < h; ++row) {
            // Maps a target row back to its stored row. Bottom-up, target row 4 is stored row 0,
            // so it is filled, and target row 2 is stored row 2, so only its first 3 pixels are.
            const int stored = topDown ? row : h - 1 - row;
            const int held = stored < 2 ? w : stored == 2 ? 3 : 0;
            for (int c = 0; c < w; ++c) {
                const std::size_t i = static_cast<std::size_t>(row) * w + c;
                EXPECT_EQ(target[i], c < held ? pixels[i] : kOld) << row << "," << c;
            }
        }
    }
    // A file that ends before its data offset copies nothing but is no refusal: it is cut short.
    Bytes headerOnly = MakeTestBmp({w, h}, pixels);
    // The file ends exactly at its 1078-byte data offset, with the headers whole and no pixel
    // bytes. Unlike the 40-byte file above, this counts as cut short, not refused.
    headerOnly.resize(1078);
    Bytes target(static_cast<std::size_t>(w) * h, kOld);
    const PixelCopyResult cut = CopyBmpPixels(headerOnly, w, h, target.data(), w);
    ASSERT_TRUE(cut.ok()) << cut.error();
    EXPECT_EQ(cut->pixelsCopied, 0u);
    EXPECT_FALSE(cut->complete());
    EXPECT_EQ(target, Bytes(target.size(), kOld));
}

TEST(BmpHeader, ReadsBothHeaderForms) {
    BmpHeaderResult info = ReadBmpHeader(MakeTestBmp({300, 7, 8, true, 16}, PatternPixels(300, 7)));
    ASSERT_TRUE(info.ok()) << info.error();
    EXPECT_EQ(info->width, 300);
    EXPECT_EQ(info->height, 7);
    EXPECT_TRUE(info->topDown);
    // 14 + 40 bytes of headers plus 16 four-byte colours.
    EXPECT_EQ(info->dataOffset, 54u + 64u);
    // 300 is already a multiple of 4, so the stored row needs no padding.
    EXPECT_EQ(info->stride, 300u);
    EXPECT_TRUE(info->is8BitUncompressed());

    // The old 12-byte core header: 16-bit sizes, 3-byte colours, always bottom-up.
    Bytes core(26 + 3 * 256 + 4 * 2, 0);
    core[0] = 'B';
    core[1] = 'M';
    // The data offset 26 + 768 = 794 = 0x31A, written little-endian as 0x1A, 0x03.
    core[10] = static_cast<std::uint8_t>((26 + 768) & 0xFF);
    core[11] = static_cast<std::uint8_t>((26 + 768) >> 8);
    // The core header holds 16-bit fields: width at 18, height at 20, planes at 22 and bits per
    // pixel at 24.
    core[14] = 12;
    core[18] = 3;  // width
    core[20] = 2;  // height
    core[22] = 1;
    core[24] = 8;
    // First pixel of the first stored row.
    core[26 + 768] = 9;
    info = ReadBmpHeader(core);
    ASSERT_TRUE(info.ok()) << info.error();
    EXPECT_EQ(info->width, 3);
    EXPECT_EQ(info->height, 2);
    EXPECT_FALSE(info->topDown);
    EXPECT_EQ(info->stride, 4u);
    Bytes target(6, kOld);
    // A destination stride of 3 while the file's stride is 4, so the copy must drop the padding
    // byte.
    const PixelCopyResult copy = CopyBmpPixels(core, 3, 2, target.data(), 3);
    ASSERT_TRUE(copy && copy->complete()) << CopyProblem(copy);
    EXPECT_EQ(target[3], 9);  // the first stored row is the bottom one
}

// Indexed PNG beside BMP: stored indices copied exactly, and every other PNG refused with the
// words a BMP that is not 8-bit gets (a file of neither kind in plain words), nothing copied.
TEST(IndexedPictures, PngIndicesAreCopiedExactly) {
    // A 1 x 256 picture makes 256 single-pixel rows. Because 7 is odd, i * 7 there takes every
    // byte value once.
    for (int w : {1, 7, 320}) {
        const int h = w == 1 ? 256 : 3;
        std::vector<std::uint8_t> pixels(static_cast<std::size_t>(w) * h);
        for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<std::uint8_t>(i * 7 + i / 256);
        Palette256 colours{};
        // Only the last entry is set, so a reader that drops the end of the colour table fails the
        // comparison below.
        colours[255] = {1, 2, 3};
        const Bytes png = MakeIndexedPng(w, h, pixels, colours);
        const std::size_t stride = static_cast<std::size_t>(w) + 2;
        Bytes target(stride * h, kOld);
        const PixelCopyResult r = CopyIndexedPixels(png, w, h, target.data(), stride);
        ASSERT_TRUE(r && r->complete()) << CopyProblem(r);
        for (int row = 0; row < h; ++row) {
            EXPECT_TRUE(std::equal(pixels.begin() + row * w, pixels.begin() + (row + 1) * w, target.begin() + row * stride)) << w;
            EXPECT_EQ(target[row * stride + w], kOld);
        }
        // The whole picture carries its pixels packed w * h, with no stride.
        const IndexedPictureResult whole = ReadIndexedPicture(png);
        ASSERT_TRUE(whole.ok()) << whole.error();
        EXPECT_EQ(whole->pixels, Bytes(pixels.begin(), pixels.end()));
        EXPECT_EQ(whole->colours, colours);
    }
}

TEST(IndexedPictures, OtherPngsAreRefusedLikeOtherBmps) {
    const int w = 6, h = 4;
    const auto pixels = PatternPixels(w, h);
    // The refusal a 24-bit BMP gets. Only the part from ';' onward is required of the true-colour
    // PNG's message.
    const std::string bmpWords = CopyBmpPixels(MakeTestBmp({w, h, 24}, pixels), w, h, Bytes(w * h).data(), w).error();
    const std::string tail = bmpWords.substr(bmpWords.find(';'));
    Bytes damaged = MakeIndexedPng(w, h, pixels);
    // Halving the PNG leaves the signature and image header intact but breaks the data after them.
    damaged.resize(damaged.size() / 2);
    const struct {
        const char* what;
        Bytes file;
        const char* says;
    } cases[] = {
        {"true colour", MakeTrueColourPng(w, h, pixels), tail.c_str()},
        {"width off by one", MakeIndexedPng(w + 1, h, PatternPixels(w + 1, h)), "7 x 4 pixels; the frame is 6 x 4"},
        {"damaged", damaged, "PNG"},
        {"neither kind", Bytes(40, 'x'), "neither a BMP nor a PNG"},
    };
    for (const auto& c : cases) {
        Bytes target(static_cast<std::size_t>(w) * h, kOld);
        const PixelCopyResult r = CopyIndexedPixels(c.file, w, h, target.data(), w);
        EXPECT_FALSE(r.ok()) << c.what;
        EXPECT_NE(r.error().find(c.says), std::string::npos) << c.what << ": " << r.error();
        EXPECT_EQ(target, Bytes(target.size(), kOld)) << c.what;
    }
    EXPECT_FALSE(ReadIndexedPicture(MakeTrueColourPng(w, h, pixels)).ok());
    // Input of neither signature gets exactly this message.
    EXPECT_EQ(ReadIndexedPicture(Bytes(40, 'x')).error(), "It is neither a BMP nor a PNG picture.");
}

// A whole picture from a BMP: its pixels and its colour table (as many entries as it has).
TEST(IndexedPictures, WholeBmpWithItsColours) {
    const auto pixels = PatternPixels(7, 3);
    const IndexedPictureResult r = ReadIndexedPicture(MakeTestBmp({7, 3, 8, false, 16}, pixels));
    ASSERT_TRUE(r.ok()) << r.error();
    EXPECT_EQ(r->width, 7);
    EXPECT_EQ(r->height, 3);
    EXPECT_EQ(r->pixels, Bytes(pixels.begin(), pixels.end()));
    EXPECT_EQ(r->colours[15], (Rgb{240, 7, 0x33}));
    // Entries past the file's 16 colours come back zero.
    EXPECT_EQ(r->colours[16], (Rgb{0, 0, 0}));

    Bytes cut = MakeTestBmp({7, 3}, pixels);
    // Dropping 4 bytes cuts the last stored row. The whole-picture read refuses this, where
    // CopyBmpPixels would copy what is there.
    cut.resize(cut.size() - 4);
    for (const Bytes& bad : {MakeTestBmp({7, 3, 24}, pixels), cut}) EXPECT_FALSE(ReadIndexedPicture(bad).ok());
}

// The size comes from the header alone, and a picture of the wrong size, or one whose file
// cannot hold it, is refused before its pixels take memory (a few kilobytes can claim 64 MB).
TEST(IndexedPictures, SizeIsReadFromTheHeaderFirst) {
    const auto pixels = PatternPixels(7, 3);
    Bytes headless = MakeIndexedPng(7, 3, pixels);
    // Removes the 25-byte IHDR chunk (length, type, 13 data bytes, CRC) that follows the 8-byte
    // PNG signature.
    headless.erase(headless.begin() + 8, headless.begin() + 33);  // no image header
    const struct {
        const char* what;
        Bytes file;
        int w, h;
        const char* says;
    } cases[] = {
        {"bmp", MakeTestBmp({7, 3}, pixels), 7, 3, ""},
        {"top-down bmp", MakeTestBmp({7, 3, 8, true}, pixels), 7, 3, ""},
        {"indexed png", MakeIndexedPng(7, 3, pixels), 7, 3, ""},
        {"24-bit bmp", MakeTestBmp({7, 3, 24}, pixels), 0, 0, "24 bits per pixel"},
        {"true colour png", MakeTrueColourPng(7, 3, pixels), 0, 0, "not 8-bit indexed"},
        {"png without its header", headless, 0, 0, "image header"},
        {"neither kind", Bytes(40, 'x'), 0, 0, "neither a BMP nor a PNG"},
    };
    for (const auto& c : cases) {
        const PictureHeaderResult r = ReadIndexedPictureHeader(c.file);
        ASSERT_EQ(r.ok(), c.w > 0) << c.what;
        EXPECT_NE(r.error().find(c.says), std::string::npos) << c.what << ": " << r.error();
        if (!r) continue;
        EXPECT_EQ(r->width, c.w) << c.what;
        EXPECT_EQ(r->height, c.h) << c.what;
    }

    // 8192 x 8192 = 67108864 pixels, twice the 33554432 limit.
    const Bytes hugePng = MakeBlankIndexedPng(8192, 8192);
    // Bytes 18 and 22 of the file are the 32-bit width and height. The header now claims 32 MiB of
    // pixels that the 7 x 3 file cannot hold.
    Bytes hugeBmp = MakeTestBmp({7, 3}, pixels);  // its header claims 8192 x 4096, as large as a picture may be
    putLe32(hugeBmp.data() + 18, 8192);
    putLe32(hugeBmp.data() + 22, 4096);
    // Exactly 7 x 3 bytes, the frame the huge PNG is copied into.
    Bytes target(21, kOld);
    PixelCopyResult copy;
    IndexedPictureResult whole;
    const long copyKiB = PeakGrowthKiB([&] { copy = CopyIndexedPixels(hugePng, 7, 3, target.data(), 7); });
    const long wholeKiB = PeakGrowthKiB([&] { whole = ReadIndexedPicture(hugeBmp); });
    EXPECT_FALSE(copy.ok());
    EXPECT_EQ(copy.error(), "It is 8192 x 8192 pixels, more than the 33554432 pixels (8192 x 4096) this program reads in one frame.");
    EXPECT_EQ(target, Bytes(21, kOld));
    EXPECT_FALSE(whole.ok());
    EXPECT_NE(whole.error().find("ends inside its pixel rows"), std::string::npos) << whole.error();
    // A negative growth means the measurement is unavailable. 16 MiB is well under the 32 or 64
    // MiB a full pixel buffer would take.
    if (copyKiB >= 0) {
        EXPECT_LT(copyKiB, 16 * 1024) << "peak growth in KiB of the PNG copy";
    }
    if (wholeKiB >= 0) {
        EXPECT_LT(wholeKiB, 16 * 1024) << "peak growth in KiB of the BMP read";
    }
}
