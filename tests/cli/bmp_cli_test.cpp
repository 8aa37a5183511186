// pitwright-cli pix export / import (and fli export / import), as BMP and as indexed PNG: the
// files they write and the exit codes of bad input.
#include <gtest/gtest.h>

#include <filesystem>

#include "cli/fli_commands.h"
#include "cli/pix_commands.h"
#include "cli/bmp_commands.h"
#include "fli/fli_document.h"
#include "fli/fli_encode.h"
#include "imaging/bmp.h"
#include "pix/pix_compose.h"
#include "pix/pix_bmp.h"
#include "pix/pix_document.h"
#include "support/file_util.h"
#include "shell/paths.h"
#include "support/bmp_fixture.h"
#include "support/cli_run.h"
#include "support/png_fixture.h"

namespace pw {
namespace {

namespace fs = std::filesystem;
using test::BmpSpec;
using test::CliRun;
using test::MakeTestBmp;
using test::PatternPixels;
using test::ReadAll;
using test::WriteAll;
using test::MakeIndexedPng;
using test::MakeTrueColourPng;
using test::RunCli;

// Pix and Fli run one pix or fli command line through RunCli. The returned CliRun carries the exit
// code rc and the error text err, which every test checks.
CliRun Pix(const std::vector<std::string>& args) { return RunCli(RunPixCommand, args); }
CliRun Fli(const std::vector<std::string>& args) { return RunCli(RunFliCommand, args); }

// Entry i is (i*step, i, 255-i), and the uint8_t cast keeps each channel to 8 bits. For example,
// in Ramp(3) entry 100 is (44, 100, 155), because 300 wraps to 44. Different steps keep the race
// palette Ramp(1), the menu palette Ramp(3) and the animation's own palette Ramp(2) apart in the
// comparisons.
Palette256 Ramp(int step) {
    Palette256 p{};
    for (int i = 0; i < 256; ++i)
        p[static_cast<std::size_t>(i)] = {std::uint8_t(i * step), std::uint8_t(i), std::uint8_t(255 - i)};
    return p;
}

// FailWrite reports a failure only for the one path g_failing points at, and never while g_failing
// is null. A test sets both the path and the hook, and TearDown clears both.
std::string* g_failing = nullptr;
bool FailWrite(const std::string& path) { return g_failing && path == *g_failing; }

class BmpCli : public testing::Test {
protected:
    // The PIX file and the palette file are written for the CLI to read. The reference pal and doc
    // are built from the very same bytes, so Expected can produce what the CLI must write.
    void SetUp() override {
        // Widths 61 (padded rows), 64 and 1; the last frame's name needs making safe.
        bytes = ComposePixFile({{"WIDE", 61, 3, PatternPixels(61, 3)},
                                {"EVEN", 64, 2, PatternPixels(64, 2, 5)},
                                {"DOT", 1, 1, {9}},
                                {"\x01" "X", 2, 2, {1, 2, 3, 4}}});
        WriteAll(pix, bytes);
        WriteAll(dat, MakePaletteFile(Ramp(1), Ramp(3)));
        const Bytes d = ReadAll(dat);
        // Only the header block at the start of the palette file is copied into pal. That is the
        // block the export takes its BMP headers, and with them its colours, from.
        std::copy_n(d.begin(), pal.BmpHeaders.size(), pal.BmpHeaders.begin());
        // ScanPixFrames fills doc.FrameDataOffsets, which the import tests use to find where a
        // frame's pixels sit in bytes.
        doc.PixBytes = ToPixelBytes(bytes);
        doc.PixFileLength = static_cast<std::int32_t>(bytes.size());
        ScanPixFrames(doc);
        fs::create_directories(out);
    }
    void TearDown() override {
        // Without this reset, a hook set by one test would keep failing writes in the tests run
        // after it.
        SetWriteFailureHook(nullptr);
        g_failing = nullptr;
    }

    // The image the export must write for frame k in palette n.
    Bytes Expected(int k, int n) const {
        // The header for palette n comes first, then the frame's rows. The CLI's file must equal
        // this byte for byte.
        Bytes b;
        CopyBmpHeader(b, pal, n);
        BuildPixFrameBmp(doc, k, b);
        return b;
    }

    // dir must stay declared before the path members, because their initializers call dir.file and
    // members are initialized in declaration order.
    test::TempDir dir;
    std::string pix = dir.file("DEMO.PIX");
    std::string dat = dir.file("pitwr.dat");
    std::string out = dir.file("out");
    Bytes bytes;
    PaletteData pal;
    PixDocument doc;
};

TEST_F(BmpCli, PixExportWritesEveryFrameByName) {
    CliRun r = Pix({"export", pix, out, "--data", dat});
    ASSERT_EQ(r.rc, 0) << r.err;
    EXPECT_EQ(r.err, "");
    // The fourth frame's name starts with the control byte 0x01, which the export turns into an
    // underscore.
    const char* names[] = {"WIDE.bmp", "EVEN.bmp", "DOT.bmp", "_X.bmp"};
    for (int k = 1; k <= 4; ++k) EXPECT_EQ(ReadAll(out + "/" + names[k - 1]), Expected(k, kRacePalette)) << k;
    // 1078 is the 14-byte file header plus the 40-byte info header plus 256 four-byte palette
    // entries. Rows are padded to a multiple of 4 bytes, so the 61-wide frame takes 64 bytes per
    // row: 1078 + 64*3 = 1270 bytes.
    EXPECT_EQ(ReadAll(out + "/WIDE.bmp").size(), 1078u + 64 * 3);
    // Exactly four files: one per frame, and nothing else.
    EXPECT_EQ(std::distance(fs::directory_iterator(out), fs::directory_iterator()), 4);

    // One frame, in the menu palette.
    fs::remove_all(out);
    fs::create_directories(out);
    r = Pix({"export", pix, out, "--frame", "2", "--palette", "menu", "--data", dat});
    ASSERT_EQ(r.rc, 0) << r.err;
    EXPECT_EQ(ReadAll(out + "/EVEN.bmp"), Expected(2, kMenuPalette));
    EXPECT_EQ(std::distance(fs::directory_iterator(out), fs::directory_iterator()), 1);
}

// With the write of EVEN.bmp forced to fail, the export still goes on to the later frames. It
// exits 1 with one error line naming the failed path.
TEST_F(BmpCli, PixExportListsTheFilesNotWritten) {
    std::string failing = out + "/EVEN.bmp";
    g_failing = &failing;
    SetWriteFailureHook(FailWrite);
    const CliRun r = Pix({"export", pix, out, "--data", dat});
    EXPECT_EQ(r.rc, 1);
    EXPECT_NE(r.err.find("cannot write " + failing), std::string::npos) << r.err;
    // One newline means exactly one message line, and it is for the one failed file.
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1);
    EXPECT_TRUE(fs::exists(out + "/DOT.bmp"));  // the frames after it were written
}

// Exit code 2 marks a usage error: a missing argument, an unknown palette, or a frame that is not
// a number. Exit code 1 marks a failure while running: a missing directory, file or data file, or
// a frame past the four the file holds.
TEST_F(BmpCli, BadInputAndUsage) {
    const std::string bmp = dir.file("in.bmp");
    WriteAll(bmp, MakeTestBmp({1, 1}, {7}));
    const struct {
        std::vector<std::string> args;
        int rc;
    } cases[] = {
        {{"export", pix}, 2},
        {{"export", pix, out, "--palette", "sepia"}, 2},
        {{"export", pix, out, "--frame", "two"}, 2},
        {{"import", pix, "3", bmp}, 2},
        {{"import", pix, "x", bmp, "-o", dir.file("o.pix")}, 2},
        {{"export", pix, dir.file("nowhere"), "--data", dat}, 1},
        {{"export", pix, out, "--frame", "5", "--data", dat}, 1},
        {{"export", dir.file("MISSING.PIX"), out, "--data", dat}, 1},
        {{"export", pix, out, "--data", dir.file("missing.dat")}, 1},
        {{"import", pix, "9", bmp, "-o", dir.file("o.pix")}, 1},
        {{"import", pix, "3", dir.file("missing.bmp"), "-o", dir.file("o.pix")}, 1},
    };
    for (const auto& c : cases) {
        const CliRun r = Pix(c.args);
        EXPECT_EQ(r.rc, c.rc) << testing::PrintToString(c.args) << r.err;
        EXPECT_FALSE(r.err.empty());
    }
    // No case created the import output or put anything into the export directory.
    EXPECT_FALSE(fs::exists(dir.file("o.pix")));
    EXPECT_TRUE(fs::is_empty(out));
}

// The file layer's reason names the path already; the message must not name it twice.
TEST_F(BmpCli, AnUnreadablePixIsNamedOnce) {
    const std::string missing = dir.file("MISSING.PIX");
    const std::string bmp = dir.file("in.bmp");
    WriteAll(bmp, MakeTestBmp({1, 1}, {7}));
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"export", missing, out, "--data", dat},
          std::vector<std::string>{"import", missing, "1", bmp, "-o", dir.file("o.pix")}}) {
        const CliRun r = Pix(args);
        EXPECT_EQ(r.rc, 1) << r.err;
        std::size_t named = 0;
        // Each find restarts one character after the last match, so every occurrence of the path
        // in err is counted.
        for (auto at = r.err.find(missing); at != std::string::npos; at = r.err.find(missing, at + 1)) ++named;
        EXPECT_EQ(named, 1u) << r.err;
    }
}

TEST_F(BmpCli, PixImportReplacesTheFramesPixels) {
    const auto pixels = PatternPixels(61, 3, 40);
    // The loop runs once for a bottom-up BMP and once for a top-down BMP; both must give the same
    // frame.
    for (bool topDown : {false, true}) {
        const std::string bmp = dir.file("in.bmp"), result = dir.file("NEW.PIX");
        WriteAll(bmp, MakeTestBmp({61, 3, 8, topDown}, pixels));
        const CliRun r = Pix({"import", pix, "1", bmp, "-o", result});
        ASSERT_EQ(r.rc, 0) << r.err;
        Bytes expected = bytes;
        // FrameDataOffsets is indexed by frame number here. Only frame 1's 183 pixel bytes may
        // change; every other byte of the file stays as it was.
        std::copy(pixels.begin(), pixels.end(), expected.begin() + doc.FrameDataOffsets[1]);
        EXPECT_EQ(ReadAll(result), expected) << topDown;

        // Exported again, the frame gives back exactly the imported pixels.
        ASSERT_EQ(Pix({"export", result, out, "--frame", "1", "--data", dat}).rc, 0);
        const Bytes back = ReadAll(out + "/WIDE.bmp");
        ASSERT_EQ(back.size(), 1078u + 64 * 3);
        // The BMP stores rows bottom-up, so source row r is stored row 2-r, padded to 64 bytes.
        // For example, row 0 starts at 1078 + 2*64 = 1206.
        for (int row = 0; row < 3; ++row)
            EXPECT_TRUE(std::equal(pixels.begin() + row * 61, pixels.begin() + row * 61 + 61,
                                   back.begin() + 1078 + (2 - row) * 64));
    }
}

// Frame 2 is 64 x 2, so both pictures in the loop have the wrong size. Each is refused with exit
// code 1, and no output file is created.
TEST_F(BmpCli, PixImportRefusesOrReportsACutFile) {
    const std::string result = dir.file("NEW.PIX");
    const auto pixels = PatternPixels(64, 2, 3);
    // 24-bit (now matched to the palette) or 8-bit of another size: refused, nothing written.
    for (const Bytes& file : {MakeTestBmp({64, 3, 24}, PatternPixels(64, 3)), MakeTestBmp({63, 2}, PatternPixels(63, 2))}) {
        WriteAll(dir.file("in.bmp"), file);
        const CliRun r = Pix({"import", pix, "2", dir.file("in.bmp"), "-o", result});
        EXPECT_EQ(r.rc, 1);
        EXPECT_FALSE(fs::exists(result)) << r.err;
    }
    // Cut after its first stored (bottom) row: that row is copied and written, and the exit says so.
    Bytes cut = MakeTestBmp({64, 2}, pixels);
    // After 1078 + 64 bytes the file holds the headers and the first stored row. For a bottom-up
    // image that row is the picture's second row, pixels[64..127].
    cut.resize(1078 + 64);
    WriteAll(dir.file("in.bmp"), cut);
    const CliRun r = Pix({"import", pix, "2", dir.file("in.bmp"), "-o", result});
    EXPECT_EQ(r.rc, 1);
    EXPECT_NE(r.err.find("64 of the 128 pixels"), std::string::npos) << r.err;
    Bytes expected = bytes;
    // That stored row lands on the frame's second row, at offset +64. The first row keeps its old
    // pixels, yet the file is still written, with exit code 1.
    std::copy(pixels.begin() + 64, pixels.end(), expected.begin() + doc.FrameDataOffsets[2] + 64);
    EXPECT_EQ(ReadAll(result), expected);
}

// n frames of 61 x 3, frame k its own pattern, encoded by our own writer.
std::vector<std::uint8_t> FliFrames(int n) {
    // Each frame is 61*3 = 183 bytes, and frame k's pattern is seeded with 11*k. Frame k therefore
    // starts at (k-1)*183 in the returned buffer.
    std::vector<std::uint8_t> all;
    for (int k = 1; k <= n; ++k) {
        const auto p = PatternPixels(61, 3, 11 * k);
        all.insert(all.end(), p.begin(), p.end());
    }
    return all;
}

TEST_F(BmpCli, FliExportWritesNumberedFrames) {
    const auto frames = FliFrames(3);
    const std::string fli = dir.file("A.FLI");
    WriteAll(fli, EncodeFliAnimation(frames.data(), 61, 3, 3, Ramp(2)));
    PaletteData both;
    const Bytes d = ReadAll(dat);
    std::copy_n(d.begin(), both.BmpHeaders.size(), both.BmpHeaders.begin());
    // With no --palette the fli export uses the menu palette; with --palette race it uses the race
    // palette. Either way the header comes from the data file, not from the animation's own
    // Ramp(2) colours.
    const std::pair<std::vector<std::string>, int> runs[] = {{{}, kMenuPalette}, {{"--palette", "race"}, kRacePalette}};
    for (const auto& [extra, palette] : runs) {
        std::vector<std::string> args = {"export", fli, out, "--data", dat};
        args.insert(args.end(), extra.begin(), extra.end());
        const CliRun r = Fli(args);
        ASSERT_EQ(r.rc, 0) << r.err;
        for (int k = 1; k <= 3; ++k) {
            Bytes expected;
            CopyBmpHeader(expected, both, palette);
            // BuildBmpImage is given the raw 183-byte frame at (k-1)*183 of the pixels fed to the
            // encoder, so the test checks that decoding gives those pixels back.
            BuildBmpImage(expected, 61, 3, frames.data() + (k - 1) * 183);
            EXPECT_EQ(ReadAll(out + "/Fli" + std::to_string(k) + ".bmp"), expected) << k << " " << palette;
        }
        // The second run writes the same three names over the first run's files, so the count
        // stays 3.
        EXPECT_EQ(std::distance(fs::directory_iterator(out), fs::directory_iterator()), 3);
    }
}

TEST_F(BmpCli, FliImportSavesTheOneFrameFile) {
    const auto old = FliFrames(1);
    const auto pixels = PatternPixels(61, 3, 77);
    const std::string fli = dir.file("ONE.FLI"), result = dir.file("NEW.FLI");
    WriteAll(fli, EncodeFliAnimation(old.data(), 61, 3, 1, Ramp(2)));
    // The picture is a top-down BMP, so the row order must be undone on import.
    WriteAll(dir.file("in.bmp"), MakeTestBmp({61, 3, 8, true}, pixels));
    CliRun r = Fli({"import", fli, dir.file("in.bmp"), "-o", result});
    ASSERT_EQ(r.rc, 0) << r.err;
    // Loaded again, the one frame is the imported picture.
    FliDocument doc;
    ASSERT_TRUE(LoadFliDocument(result, doc).ok());
    ASSERT_EQ(doc.FliFrameCount, 1);
    EXPECT_TRUE(std::equal(pixels.begin(), pixels.end(), doc.frame(1)));

    // Over an existing file: a backup of it is kept.
    r = Fli({"import", result, dir.file("in.bmp"), "-o", result, "--frame", "1"});
    ASSERT_EQ(r.rc, 0) << r.err;
    EXPECT_TRUE(fs::exists(BackupName(result)));

    // Bad input writes nothing.
    const std::string three = dir.file("THREE.FLI");
    const auto frames = FliFrames(3);
    WriteAll(three, EncodeFliAnimation(frames.data(), 61, 3, 3, Ramp(2)));
    WriteAll(dir.file("rgb.bmp"), MakeTestBmp({60, 3, 24}, PatternPixels(60, 3)));  // another size
    const struct {
        std::vector<std::string> args;
        int rc;
    } cases[] = {
        {{"import", fli, dir.file("in.bmp"), "-o", dir.file("X.FLI"), "--frame", "2"}, 1},
        {{"import", fli, dir.file("rgb.bmp"), "-o", dir.file("X.FLI")}, 1},
        {{"import", fli, dir.file("in.bmp")}, 2},
        {{"export", fli}, 2},
        {{"export", fli, out, "--palette", "file"}, 2},
    };
    for (const auto& c : cases) {
        r = Fli(c.args);
        EXPECT_EQ(r.rc, c.rc) << testing::PrintToString(c.args) << r.err;
    }
    EXPECT_FALSE(fs::exists(dir.file("X.FLI")));
}

// Any frame of a longer animation: the whole animation is written with that frame replaced,
// from a BMP or an indexed PNG; a true colour PNG is refused and nothing is written.
TEST_F(BmpCli, FliImportIntoAnyFrameOfAnAnimation) {
    const auto frames = FliFrames(3);
    const std::string three = dir.file("THREE.FLI"), result = dir.file("NEW.FLI");
    // The speed 40 is set here so the test can check it survives two imports.
    WriteAll(three, EncodeFliAnimation(frames.data(), 61, 3, 3, Ramp(2), 40));
    const auto pixels = PatternPixels(61, 3, 77), other = PatternPixels(61, 3, 99);
    WriteAll(dir.file("in.bmp"), MakeTestBmp({61, 3}, pixels));
    WriteAll(dir.file("in.png"), MakeIndexedPng(61, 3, other));
    ASSERT_EQ(Fli({"import", three, dir.file("in.bmp"), "-o", result, "--frame", "2"}).rc, 0);
    // The second import reads the first import's output and writes over it, so the backup check
    // below applies to it.
    CliRun r = Fli({"import", result, dir.file("in.png"), "-o", result, "--frame", "3"});
    ASSERT_EQ(r.rc, 0) << r.err;
    EXPECT_TRUE(fs::exists(BackupName(result)));

    FliDocument doc;
    const FliLoadResult load = LoadFliDocument(result, doc);
    // The result must load clean, not merely load. The untouched frame 1, the speed and the first
    // palette must all be kept.
    ASSERT_TRUE(load.ok() && load->clean()) << load->problem;
    ASSERT_EQ(doc.FliFrameCount, 3);
    EXPECT_EQ(doc.FliSpeed, 40u);
    EXPECT_TRUE(std::equal(frames.begin(), frames.begin() + 183, doc.frame(1)));
    EXPECT_TRUE(std::equal(pixels.begin(), pixels.end(), doc.frame(2)));
    EXPECT_TRUE(std::equal(other.begin(), other.end(), doc.frame(3)));
    ASSERT_FALSE(doc.FliPalettes.empty());
    EXPECT_EQ(doc.FliPalettes[0].colours, Ramp(2));

    // A true-colour picture is matched to a palette now, but one of another size is still refused.
    WriteAll(dir.file("rgb.png"), MakeTrueColourPng(61, 4, PatternPixels(61, 4)));
    // A true-colour picture is accepted as such, but a height of 4 against the frame's 3 is
    // refused. The message gives both sizes.
    r = Fli({"import", three, dir.file("rgb.png"), "-o", dir.file("X.FLI"), "--frame", "2"});
    EXPECT_EQ(r.rc, 1);
    EXPECT_NE(r.err.find("It is 61 x 4 pixels; the frame is 61 x 3."), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(dir.file("X.FLI")));
}

// --format png: the same frames and names as the BMP export, as 8-bit indexed PNGs carrying the
// colours the BMP would carry; imported again they give the very same file back.
TEST_F(BmpCli, PngExportAndImportRoundTrip) {
    CliRun r = Pix({"export", pix, out, "--data", dat, "--format", "png", "--palette", "menu"});
    ASSERT_EQ(r.rc, 0) << r.err;
    const char* names[] = {"WIDE.png", "EVEN.png", "DOT.png", "_X.png"};
    // The menu colours are read back from the header of a reference BMP, which ties the PNG's
    // colours to the exact header block the BMP export uses.
    const Palette256 menu = HeaderBlockColours(Expected(1, kMenuPalette));
    EXPECT_EQ(menu, Ramp(3));
    for (int k = 1; k <= 4; ++k) {
        const PngReadResult png = ReadIndexedPng(ReadAll(out + "/" + names[k - 1]));
        ASSERT_TRUE(png.ok()) << png.error();
        const BmpExportFrame f = PixExportFrame(doc, k, "");
        EXPECT_EQ(png->width, f.width);
        // The PNG holds the frame unpadded, width*height bytes, unlike the BMP's 4-byte-padded
        // rows.
        EXPECT_EQ(png->pixels, Bytes(f.pixels, f.pixels + f.width * f.height)) << k;
        EXPECT_EQ(png->colours, menu);
        // Imported back into its own frame: the file does not change.
        r = Pix({"import", pix, std::to_string(k), out + "/" + names[k - 1], "-o", dir.file("BACK.PIX")});
        ASSERT_EQ(r.rc, 0) << r.err;
        EXPECT_EQ(ReadAll(dir.file("BACK.PIX")), bytes) << k;
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(out), fs::directory_iterator()), 4);

    // pix bmp writes the one PNG it is told to.
    r = Pix({"bmp", pix, "2", dir.file("even.png"), "--data", dat, "--format", "png"});
    ASSERT_EQ(r.rc, 0) << r.err;
    const PngReadResult even = ReadIndexedPng(ReadAll(dir.file("even.png")));
    EXPECT_EQ(even->pixels, ReadIndexedPng(ReadAll(out + "/EVEN.png"))->pixels);
    // pix bmp defaults to the race palette, Ramp(1), while the export above was asked for menu.
    EXPECT_EQ(even->colours, Ramp(1));  // race, as pix bmp writes by default

    // fli export: Fli1.png ..., in the menu palette by default.
    const auto frames = FliFrames(2);
    const std::string fli = dir.file("A.FLI");
    WriteAll(fli, EncodeFliAnimation(frames.data(), 61, 3, 2, Ramp(2)));
    r = Fli({"export", fli, out, "--data", dat, "--format", "png"});
    ASSERT_EQ(r.rc, 0) << r.err;
    for (int k = 1; k <= 2; ++k) {
        const PngReadResult png = ReadIndexedPng(ReadAll(out + "/Fli" + std::to_string(k) + ".png"));
        ASSERT_TRUE(png.ok()) << png.error();
        EXPECT_EQ(png->pixels, Bytes(frames.begin() + (k - 1) * 183, frames.begin() + k * 183));
        EXPECT_EQ(png->colours, Ramp(3));
    }

    // An unknown --format gives exit code 2, for pix export, pix bmp and fli export alike.
    for (const auto& args : {std::vector<std::string>{"export", pix, out, "--format", "gif"},
                             std::vector<std::string>{"bmp", pix, "1", dir.file("x.gif"), "--format", "gif"}}) {
        r = Pix(args);
        EXPECT_EQ(r.rc, 2) << r.err;
    }
    EXPECT_EQ(Fli({"export", fli, out, "--format", "tiff"}).rc, 2);
}

}  // namespace
}  // namespace pw
