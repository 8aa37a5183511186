// BMP export: the bytes of each file, the names frames are written under, and the files that
// could not be written.
#include <gtest/gtest.h>

#include <filesystem>

#include "base/file_io.h"
#include "imaging/bmp.h"
#include "imaging/bmp_export.h"
#include "pix/pix_bmp.h"
#include "pix/pix_compose.h"
#include "support/bmp_fixture.h"
#include "support/temp_dir.h"

using namespace pw;
using namespace pw::test;

namespace {

// Entry i is (i * step, i, 255 - i), with red cut to 8 bits; for step 3, entry 100 has red 300 mod
// 256 = 44. Ramps with different steps differ only in red, so the race and menu colour tables can
// be told apart.
Palette256 Ramp(int step) {
    Palette256 p{};
    for (int i = 0; i < 256; ++i)
        p[static_cast<std::size_t>(i)] = {std::uint8_t(i * step), std::uint8_t(i), std::uint8_t(255 - i)};
    return p;
}

// Takes the header blocks from the start of a palette file made with Ramp(1) for race and Ramp(3)
// for menu. The RGB palettes start after two header blocks.
PaletteData Palettes() {
    const Bytes f = MakePaletteFile(Ramp(1), Ramp(3));
    PaletteData pd;
    std::copy_n(f.begin(), pd.BmpHeaders.size(), pd.BmpHeaders.begin());
    std::copy_n(f.begin() + 2 * kBmpHeaderSize, pd.RgbPalettes.size(), pd.RgbPalettes.begin());
    return pd;
}

// Reads at most 1 << 26 bytes, far above any file written here.
Bytes Read(const std::string& path) { return ReadWholeFile(path, 1u << 26).value(); }

// Builds a PIX document in memory. ScanPixFrames fills its frame tables, such as FrameDataOffsets,
// from the bytes, so PixFrameFileName and the import can find each frame.
PixDocument Doc(const std::vector<PixFrameData>& frames) {
    PixDocument doc;
    doc.PixBytes = ToPixelBytes(ComposePixFile(frames));
    doc.PixFileLength = static_cast<std::int32_t>(doc.PixBytes.size());
    ScanPixFrames(doc);
    return doc;
}

// A pointer to a string owned by the test, so the hook compares against a path known only at run
// time.
std::string* g_failing = nullptr;  // the write that the failure hook refuses
// A hook that returns true refuses that write. Only the one path in `g_failing` fails, and none
// fails while it is null.
bool FailWrite(const std::string& path) { return g_failing && path == *g_failing; }

}  // namespace

// Rows are padded to a multiple of 4 bytes (61 → 64, 64 → 64, 1 → 4). The pixels follow 1078
// bytes: the 54-byte BMP headers and a 256-entry, 4-byte colour table.
TEST(BmpExport, FileBytesForEachWidthAndPalette) {
    TempDir dir;
    const PaletteData pal = Palettes();
    for (int palette : {kRacePalette, kMenuPalette}) {
        for (auto [w, h] : {std::pair{61, 3}, std::pair{64, 2}, std::pair{1, 1}}) {
            SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h) + " palette " + std::to_string(palette));
            const auto pixels = PatternPixels(w, h);
            Bytes bmpImage;
            CopyBmpHeader(bmpImage, pal, palette);
            const auto failed = ExportBmpFrames(dir.path(), {{"F.bmp", w, h, pixels.data()}}, bmpImage);
            EXPECT_TRUE(failed.empty());

            const Bytes f = Read(dir.file("F.bmp"));
            const std::size_t s = BmpRowStride(w);
            ASSERT_EQ(f.size(), 1078 + s * h);
            // Width and height are 32-bit fields at 18 and 22. Each half is read as 16 bits, so
            // the high halves at 20 and 24 must be zero.
            EXPECT_EQ(getLe16(f.data() + 18), static_cast<std::uint32_t>(w));
            EXPECT_EQ(getLe16(f.data() + 22), static_cast<std::uint32_t>(h));
            EXPECT_EQ(getLe16(f.data() + 20), 0u);
            EXPECT_EQ(getLe16(f.data() + 24), 0u);
            // The colour table is the chosen palette's block.
            const std::uint8_t* block = pal.BmpHeaders.data() + (palette == kMenuPalette ? kBmpHeaderSize : 0);
            // Only bytes 54 to 1077, the colour table, are compared with the chosen palette's
            // block.
            EXPECT_TRUE(std::equal(f.begin() + 54, f.begin() + 1078, block + 54));
            // Rows bottom-up, padded with zeros.
            for (int r = 0; r < h; ++r) {
                // BMP stores rows bottom-up, so pixel row r is file row h - 1 - r; for h = 3, row
                // 0 is the last row, at 1078 + 2 * s.
                const std::uint8_t* row = f.data() + 1078 + (h - 1 - r) * s;
                EXPECT_TRUE(std::equal(row, row + w, pixels.begin() + r * w)) << "row " << r;
                // Padding bytes from w to the stride are zero; for w = 61 these are bytes 61, 62
                // and 63.
                for (std::size_t i = static_cast<std::size_t>(w); i < s; ++i) EXPECT_EQ(row[i], 0) << "pad " << i;
            }
            // What we write, the import reads back.
            std::vector<std::uint8_t> back(pixels.size(), 0);
            // The import reader, given the tight stride w, must give back the same bytes. An empty
            // CopyProblem string means the copy succeeded.
            ASSERT_EQ(CopyProblem(CopyBmpPixels(f, w, h, back.data(), static_cast<std::size_t>(w))), "");
            EXPECT_EQ(back, pixels);
        }
    }
}

// The old 5000-byte file must be replaced, not overwritten in place. A 3 by 2 frame has a stride
// of 4, so the file is 1078 + 8 = 1086 bytes. The trailing "/" on the directory is also accepted.
TEST(BmpExport, ReplacesALongerFileWhole) {
    TempDir dir;
    dir.write("F.bmp", std::string(5000, 'x'));
    Bytes bmpImage;
    CopyBmpHeader(bmpImage, Palettes(), kRacePalette);
    const auto pixels = PatternPixels(3, 2);
    EXPECT_TRUE(ExportBmpFrames(dir.path() + "/", {{"F.bmp", 3, 2, pixels.data()}}, bmpImage).empty());
    EXPECT_EQ(Read(dir.file("F.bmp")).size(), 1086u);
}

// A refused write (B), a zero width (C) and a width of 70000 (D) each fail only their own file. A
// and E are still written, and the failures are listed in input order.
TEST(BmpExport, GoesOnPastFailuresAndListsThem) {
    TempDir dir;
    Bytes bmpImage;
    CopyBmpHeader(bmpImage, Palettes(), kRacePalette);
    const auto pixels = PatternPixels(4, 4);
    std::string failing = dir.file("B.bmp");
    g_failing = &failing;
    SetWriteFailureHook(FailWrite);
    const auto failed = ExportBmpFrames(dir.path(),
                                        {{"A.bmp", 4, 4, pixels.data()},
                                         {"B.bmp", 4, 4, pixels.data()},
                                         {"C.bmp", 0, 4, pixels.data()},
                                         {"D.bmp", 70000, 1, pixels.data()},
                                         {"E.bmp", 4, 4, pixels.data()}},
                                        bmpImage);
    // The hook is cleared before any ASSERT, so an early return cannot leave it set for later
    // tests.
    SetWriteFailureHook(nullptr);
    g_failing = nullptr;
    ASSERT_EQ(failed.size(), 3u);
    EXPECT_EQ(failed[0].path, dir.file("B.bmp"));
    EXPECT_NE(failed[0].reason.find("simulated failure"), std::string::npos) << failed[0].reason;
    // The reason omits the path, since the caller shows `path` alongside it.
    EXPECT_EQ(failed[0].reason.find(failed[0].path), std::string::npos);  // named once, by the caller
    EXPECT_EQ(failed[1].path, dir.file("C.bmp"));
    EXPECT_EQ(failed[2].path, dir.file("D.bmp"));
    EXPECT_TRUE(std::filesystem::exists(dir.file("A.bmp")));
    EXPECT_TRUE(std::filesystem::exists(dir.file("E.bmp")));
    EXPECT_FALSE(std::filesystem::exists(dir.file("B.bmp")));

    // A directory that is gone, or none at all, fails every file, each listed.
    for (const std::string& where : {dir.file("gone"), std::string()}) {
        const auto none =
            ExportBmpFrames(where, {{"A.bmp", 4, 4, pixels.data()}, {"E.bmp", 4, 4, pixels.data()}}, bmpImage);
        EXPECT_EQ(none.size(), 2u) << where;
    }
    // An empty directory must not be treated as the filesystem root.
    EXPECT_FALSE(std::filesystem::exists("/A.bmp"));
}

// Slashes, backslashes, control bytes and a leading dot become "_", while other dots and bytes of
// 0x80 and above are kept. "../../etc/x" becomes "_._.._etc_x", with only the first dot replaced
// and both slashes replaced, so no path component is left.
TEST(BmpExport, NamesFromFilesStayInTheDirectory) {
    const struct {
        std::string name, stem;
    } cases[] = {
        {"CAR", "CAR"},         {"", ""},
        {"../../etc/x", "_._.._etc_x"}, {"a\\b", "a_b"},
        {".hidden", "_hidden"}, {std::string("a\x01\x1f\x7f" "b"), "a___b"},
        {"caf\xc3\xa9", "caf\xc3\xa9"},  // UTF-8 is kept
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SafeFileStem(c.name), c.stem) << c.name;
        // The whole file name: an empty name is "_", never the hidden file ".bmp".
        EXPECT_EQ(SafeFileName(c.name, ".bmp"), (c.stem.empty() ? "_" : c.stem) + ".bmp") << c.name;
    }
    // Latin-1 0xE9 becomes the two UTF-8 bytes C3 A9.
    EXPECT_EQ(Latin1ToUtf8("A\xe9"), "A\xc3\xa9");

    // PIX frame names are 8-bit text: the file name is their UTF-8 form, made safe.
    const PixDocument doc = Doc({{"CAF\xc9", 1, 1, {1}}, {"..", 1, 1, {2}}});
    // The Latin-1 byte C9 in the frame name becomes C3 89 in the file name.
    EXPECT_EQ(PixFrameFileName(doc, 1), "CAF\xc3\x89.bmp");
    EXPECT_EQ(PixFrameFileName(doc, 2), "_.bmp");  // the name ends at its first dot: no name at all
}

// With `true`, only frames flagged in AnimFlags are exported; with `false`, every frame is.
TEST(PixExport, FramesByNameAndChoice) {
    TempDir dir;
    // Two frames of one name: both write CAR.bmp, and the later one remains.
    const PixDocument doc = Doc({{"CAR", 2, 1, {1, 1}}, {"SUN", 1, 1, {2}}, {"CAR", 3, 1, {3, 3, 3}}});
    PixEditorState state;
    Bytes bmpImage;
    CopyBmpHeader(bmpImage, Palettes(), kRacePalette);

    // A fresh state has no frames chosen, so nothing is exported.
    EXPECT_TRUE(PixExportFrames(doc, state, true).empty());  // nothing chosen: nothing to write

    const auto all = PixExportFrames(doc, state, false);
    ASSERT_EQ(all.size(), 3u);
    EXPECT_TRUE(ExportBmpFrames(dir.path(), all, bmpImage).empty());
    const Bytes car = Read(dir.file("CAR.bmp"));
    // The later CAR frame, 3 by 1, wins: 1078 bytes plus one 4-byte row, width 3, first pixel 3.
    ASSERT_EQ(car.size(), 1078u + 4);
    EXPECT_EQ(getLe16(car.data() + 18), 3u);
    EXPECT_EQ(car[1078], 3);

    // AnimFlags is indexed by frame number from 1. Flags 2 and 3 choose SUN and the second CAR, in
    // file order.
    state.AnimFlags[2] = 1;
    state.AnimFlags[3] = 1;
    const auto chosen = PixExportFrames(doc, state, true);
    ASSERT_EQ(chosen.size(), 2u);
    EXPECT_EQ(chosen[0].fileName, "SUN.bmp");
    EXPECT_EQ(chosen[1].width, 3);
}

// The 5 by 2 picture goes into frame 2, which is also 5 by 2, so exactly its 10 bytes at
// FrameDataOffsets[2] change.
TEST(PixImport, CopiesIntoTheFrameOnly) {
    const PixDocument before = Doc({{"A", 3, 2, {1, 2, 3, 4, 5, 6}}, {"B", 5, 2, Bytes(10, 7)}});
    PixDocument doc = before;
    const auto pixels = PatternPixels(5, 2);
    const PixelCopyResult r = ImportPictureIntoPixFrame(doc, 2, MakeTestBmp({5, 2}, pixels), {}, {});
    ASSERT_TRUE(r && r->complete()) << CopyProblem(r);
    const std::size_t at = static_cast<std::size_t>(doc.FrameDataOffsets[2]);
    EXPECT_TRUE(std::equal(pixels.begin(), pixels.end(), doc.PixBytes.begin() + static_cast<std::ptrdiff_t>(at)));
    // Every other byte of the file is as it was.
    for (std::size_t i = 0; i < doc.PixBytes.size(); ++i) {
        // Skips the 10 bytes of frame 2, so every other byte must match the copy taken before the
        // import.
        if (i >= at && i < at + 10) continue;
        ASSERT_EQ(doc.PixBytes[i], before.PixBytes[i]) << i;
    }

    // There is no frame 3, so the import must report failure.
    EXPECT_FALSE(ImportPictureIntoPixFrame(doc, 3, MakeTestBmp({5, 2}, pixels), {}, {}).ok());
}
