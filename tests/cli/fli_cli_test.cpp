/*
 * Tests the fli command line end to end by running RunFliCommand (and RunPixCommand once) through
 * RunCli, then checking the exit code, the captured stdout and stderr, and the files left on disk.
 * The cases keep exit code 0 for success, 1 for input that cannot be read or written, and 2 for
 * bad usage. The fixture writes three files into a fresh temporary directory before each test: a
 * three-frame animation, a palette data file and a copy of the animation cut short. Each test
 * starts from these files. The last test also bounds peak memory growth, so that oversized
 * pictures are refused before their pixels are allocated.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <sstream>

#include "cli/fli_commands.h"
#include "cli/pix_commands.h"
#include "fli/demo_fli.h"
#include "fli/fli_document.h"
#include "fli/fli_encode.h"
#include "fli/fli_test_util.h"
#include "imaging/bmp.h"
#include "pix/pix_compose.h"
#include "support/cli_run.h"
#include "support/file_util.h"
#include "shell/paths.h"
#include "support/bmp_fixture.h"
#include "support/peak_memory.h"
#include "support/png_fixture.h"

namespace pw {
namespace {

using namespace test;

// Runs the fli command with these arguments and returns its exit code and captured output as one
// CliRun.
CliRun Fli(const std::vector<std::string>& args) { return RunCli(RunFliCommand, args); }

// Builds a palette in which entry i is (i * step, i, 255 - i), with red wrapping in the uint8_t
// cast. For example, Ramp(2) entry 200 is (144, 200, 55). Each step gives a different palette, so
// a test can tell which one reached an output file.
Palette256 Ramp(int step) {
    Palette256 p{};
    for (int i = 0; i < 256; ++i) p[i] = {std::uint8_t(i * step), std::uint8_t(i), std::uint8_t(255 - i)};
    return p;
}

class FliCli : public testing::Test {
protected:
    // Frame k of the fixture occupies frames[20 * k .. 20 * k + 19]. Frame 1 holds 0..19. Frames 2
    // and 3 are both frame 1 with byte 7 set to 99, so frame 3 repeats frame 2 exactly.
    void SetUp() override {
        // 3 frames of 5 x 4: a literal frame (every pixel differs), a byte delta, an empty frame.
        for (int k = 0; k < 3; ++k)
            for (int i = 0; i < 20; ++i) frames.push_back(static_cast<std::uint8_t>(k == 0 ? i : (i == 7 ? 99 : i)));
        // The encoder receives all 60 bytes as three 5 x 4 frames, with Ramp(2) as the animation's
        // own palette.
        WriteAll(anim, EncodeFliAnimation(frames.data(), 5, 4, 3, Ramp(2)));
        // The data file carries two palettes, Ramp(1) then Ramp(3), which differ from the
        // animation's Ramp(2).
        WriteAll(dat, MakePaletteFile(Ramp(1), Ramp(3)));
        // The same animation whose third frame is missing.
        WriteAll(cut, File(3, 5, 4, {Frame({FlatByteRun(5, 4, 6)}), Frame({})}));
    }

    // dir must stay declared before the path fields, because their initialisers call dir.file and
    // members are built in declaration order.
    TempDir dir;
    std::string anim = dir.file("ANIM.FLI");
    std::string cut = dir.file("CUT.FLI");
    std::string dat = dir.file("pitwr.dat");
    Bytes frames;
};

TEST_F(FliCli, InfoPrintsSizesAndChunkKinds) {
    const CliRun r = Fli({"info", anim});
    EXPECT_EQ(r.rc, 0) << r.err;
    // Frame 1 is a byte run: the literal frame is written only at 320 x 200.
    EXPECT_EQ(r.out, "Frames = 3\nWidth = 5\nHeight = 4\nchunk 4: 1\nchunk 12: 1\nchunk 15: 1\n");
    EXPECT_EQ(r.err, "");

    // On the cut file, info still prints the header lines and the chunks read before the damage,
    // but exits with 1.
    const CliRun bad = Fli({"info", cut});
    EXPECT_EQ(bad.rc, 1);
    EXPECT_EQ(bad.out, "Frames = 3\nWidth = 5\nHeight = 4\nchunk 15: 1\n");
    EXPECT_NE(bad.err.find("frame 3 of 3"), std::string::npos) << bad.err;
    // The damage is reported in exactly one line of stderr.
    EXPECT_EQ(std::count(bad.err.begin(), bad.err.end(), '\n'), 1);

    // A 40-byte file fails with 1 and prints nothing on stdout, not even the header lines.
    WriteAll(dir.file("short.fli"), Bytes(40, 1));
    const CliRun shortFile = Fli({"info", dir.file("short.fli")});
    EXPECT_EQ(shortFile.rc, 1);
    EXPECT_EQ(shortFile.out, "");
    EXPECT_EQ(Fli({"info", dir.file("none.fli")}).rc, 1);
}

TEST_F(FliCli, FramesWritesEveryDecodedFrame) {
    const std::string raw = dir.file("out.raw");
    CliRun r = Fli({"frames", anim, raw});
    EXPECT_EQ(r.rc, 0) << r.err;
    EXPECT_EQ(ReadAll(raw), frames);
    // A damaged file: the frames before the damage, and exit code 1.
    r = Fli({"frames", cut, raw});
    EXPECT_EQ(r.rc, 1);
    EXPECT_EQ(ReadAll(raw), Bytes(40, 6));
    // Writing the frames over the input itself is refused with 1, and the size check below shows
    // the animation was not overwritten.
    EXPECT_EQ(Fli({"frames", anim, anim}).rc, 1);
    EXPECT_EQ(ReadAll(anim).size(), EncodeFliAnimation(frames.data(), 5, 4, 3, Ramp(2)).size());
}

TEST_F(FliCli, BmpIsTheBuildersImageInTheChosenPalette) {
    PaletteData pal;
    const Bytes datBytes = ReadAll(dat);
    // Only the first 2 * kBmpHeaderSize bytes of the data file are copied into pal, which is all
    // CopyBmpHeader needs to build the expected header blocks.
    std::copy(datBytes.begin(), datBytes.begin() + 2 * kBmpHeaderSize, pal.BmpHeaders.begin());
    struct Case {
        std::vector<std::string> extra;
        Bytes header;
    };
    // block(n) is the expected BMP header (palette included) for game palette n, built by the same
    // helper the command is compared against.
    auto block = [&](int n) {
        Bytes b;
        CopyBmpHeader(b, pal, n);
        return b;
    };
    // fileBlock is the header built from the animation's own Ramp(2) colours, which is what
    // --palette file expects.
    const auto fileBlock = MakeBmpHeaderBlock(Ramp(2));
    const std::vector<Case> cases = {
        {{"--data", dat}, block(kMenuPalette)},  // the FLI editor's default
        {{"--palette", "race", "--data", dat}, block(kRacePalette)},
        {{"--palette", "menu", "--data", dat}, block(kMenuPalette)},
        {{"--palette", "file"}, Bytes(fileBlock.begin(), fileBlock.end())},
    };
    for (const Case& c : cases) {
        // The trace label is the second extra argument: the data path for the default case, the
        // palette name for the others.
        SCOPED_TRACE(c.extra[1]);
        // Frame "2" is one-based, so its pixels start at frames.data() + 20.
        std::vector<std::string> args = {"bmp", anim, "2", dir.file("f2.bmp")};
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        const CliRun r = Fli(args);
        ASSERT_EQ(r.rc, 0) << r.err;
        Bytes want = c.header;
        BuildBmpImage(want, 5, 4, frames.data() + 20);
        EXPECT_EQ(ReadAll(dir.file("f2.bmp")), want);
    }
    // An animation whose colours change at frame 3: each frame in the colours it is shown in.
    const std::string changing = dir.file("changing.flc");
    // The encoder is given speed 70 and a palette change to Ramp(5) at frame 3.
    WriteAll(changing, EncodeFliAnimation(frames.data(), 5, 4, 3, Ramp(2), 70, {{3, Ramp(5)}}));
    // Frame 2 must come out in Ramp(2) and frame 3 in Ramp(5), with pixels at offset 20 * (k - 1).
    for (const auto& [k, colours] : {std::pair{2, Ramp(2)}, {3, Ramp(5)}}) {
        SCOPED_TRACE(k);
        const CliRun r = Fli({"bmp", changing, std::to_string(k), dir.file("fk.bmp"), "--palette", "file"});
        ASSERT_EQ(r.rc, 0) << r.err;
        const auto header = MakeBmpHeaderBlock(colours);
        Bytes want(header.begin(), header.end());
        BuildBmpImage(want, 5, 4, frames.data() + 20 * (k - 1));
        EXPECT_EQ(ReadAll(dir.file("fk.bmp")), want);
    }
}

TEST_F(FliCli, BadInputAndBadUsage) {
    struct Case {
        std::vector<std::string> args;
        int rc;
    };
    const std::string out = dir.file("o.bmp");
    // Unknown commands, wrong argument counts, a non-numeric frame, an unknown or missing palette
    // name and an unknown option give 2. Frame numbers outside 1..3, unreadable frames, a missing
    // data file and an output equal to the input give 1.
    const std::vector<Case> cases = {
        {{}, 2},
        {{"play", anim}, 2},
        {{"info"}, 2},
        {{"info", anim, anim}, 2},
        {{"frames", anim}, 2},
        {{"bmp", anim, "x", out}, 2},
        {{"bmp", anim, "1", out, "--palette", "pink"}, 2},
        {{"bmp", anim, "1", out, "--palette"}, 2},
        {{"bmp", anim, "1", out, "--speed", "3"}, 2},
        {{"bmp", anim, "0", out, "--data", dat}, 1},
        {{"bmp", anim, "4", out, "--data", dat}, 1},
        {{"bmp", cut, "3", out, "--data", dat}, 1},                     // beyond the damage
        {{"bmp", anim, "1", out, "--data", dir.file("nothing.dat")}, 1},
        {{"bmp", anim, "1", anim, "--data", dat}, 1},                   // over its own input
        {{"bmp", cut, "1", out, "--palette", "file"}, 1},               // no palette in the file
    };
    for (const Case& c : cases) {
        std::string words;
        for (const auto& a : c.args) words += a + " ";
        SCOPED_TRACE(words);
        const CliRun r = Fli(c.args);
        EXPECT_EQ(r.rc, c.rc) << r.err;
        // Every refusal, of either kind, must say something on stderr.
        EXPECT_FALSE(r.err.empty());
    }
    // A frame before the damage is written, with a warning.
    const CliRun r = Fli({"bmp", cut, "2", out, "--data", dat});
    EXPECT_EQ(r.rc, 0) << r.err;
    EXPECT_NE(r.err.find("warning"), std::string::npos);
}

// fli build: one frame a picture, BMPs and indexed PNGs mixed, the colours of the first; a
// picture held over frames becomes an empty frame and still loads back exactly.
TEST_F(FliCli, BuildMakesAnAnimationFromPictures) {
    const int w = 7, h = 5;
    const auto a = PatternPixels(w, h, 1), b = PatternPixels(w, h, 2), c = PatternPixels(w, h, 3);
    WriteAll(dir.file("a.bmp"), MakeTestBmp({w, h, 8, false, 16}, a));
    WriteAll(dir.file("b.png"), MakeIndexedPng(w, h, b, Ramp(5)));
    WriteAll(dir.file("c.bmp"), MakeTestBmp({w, h, 8, true}, c));
    const std::string out = dir.file("NEW.FLI");
    // b.png is named twice, so frames 2 and 3 are the same picture; 100 is the speed expected back
    // in FliSpeed.
    CliRun r = Fli({"build", out, dir.file("a.bmp"), dir.file("b.png"), dir.file("b.png"), dir.file("c.bmp"),
                    "--speed", "100"});
    ASSERT_EQ(r.rc, 0) << r.err;
    FliDocument doc;
    const FliLoadResult load = LoadFliDocument(out, doc);
    ASSERT_TRUE(load.ok() && load->clean()) << load->problem;
    ASSERT_EQ(doc.FliFrameCount, 4);
    EXPECT_EQ(doc.FliWidth, w);
    EXPECT_EQ(doc.FliHeight, h);
    // A built animation carries the kFlcMagic header magic.
    EXPECT_EQ(doc.FliMagic, kFlcMagic);
    EXPECT_EQ(doc.FliSpeed, 100u);
    int k = 1;
    // doc.frame is one-based, so k runs from 1 to 4 over a, b, b and c.
    for (const auto* p : {&a, &b, &b, &c}) EXPECT_TRUE(std::equal(p->begin(), p->end(), doc.frame(k++))) << k;
    ASSERT_FALSE(doc.FliPalettes.empty());
    // The palette is taken from the first picture, a.bmp. Entry 16 is checked to be black.
    EXPECT_EQ(doc.FliPalettes[0].colours[15], (Rgb{240, 7, 0x33}));
    EXPECT_EQ(doc.FliPalettes[0].colours[16], (Rgb{0, 0, 0}));

    // Built again over it: 70 ms by default, the old file kept as the backup.
    const Bytes first = ReadAll(out);
    // Without --speed the rebuilt file gets 70. The old output must be kept byte for byte under
    // BackupName(out). b.png is now the first picture, so the palette becomes its Ramp(5).
    ASSERT_EQ(Fli({"build", out, dir.file("b.png")}).rc, 0);
    EXPECT_EQ(ReadAll(BackupName(out)), first);
    ASSERT_TRUE(LoadFliDocument(out, doc).ok());
    EXPECT_EQ(doc.FliFrameCount, 1);
    EXPECT_EQ(doc.FliSpeed, 70u);
    EXPECT_EQ(doc.FliPalettes[0].colours, Ramp(5));
}

TEST_F(FliCli, BuildRefusesPicturesItCannotUse) {
    const auto px = PatternPixels(7, 5);
    WriteAll(dir.file("a.bmp"), MakeTestBmp({7, 5}, px));
    WriteAll(dir.file("wide.bmp"), MakeTestBmp({8, 5}, PatternPixels(8, 5)));
    WriteAll(dir.file("rgb.bmp"), MakeTestBmp({7, 5, 24}, px));
    WriteAll(dir.file("rgb.png"), MakeTrueColourPng(7, 5, px));
    const std::string out = dir.file("X.FLI");
    // Each case pairs the arguments with the expected exit code and a phrase that stderr must
    // contain. Size and colour problems give 1, bad option values give 2.
    const struct {
        std::vector<std::string> args;
        int rc;
        const char* says;
    } cases[] = {
        {{"build", out, dir.file("a.bmp"), dir.file("wide.bmp")}, 1, "8 x 5 pixels, but the first picture"},
        {{"build", out, dir.file("rgb.png"), dir.file("a.bmp"), "--palette", "first"}, 1, "no colours of its own"},
        {{"build", out, dir.file("a.bmp"), dir.file("rgb.bmp"), "--palette", "grey"}, 2, "--palette"},
        {{"build", out, dir.file("a.bmp"), "--dither", "noise"}, 2, "--dither"},
        {{"build", out, dir.file("a.bmp"), "--avoid", "0-300"}, 2, "--avoid"},
        {{"build", out, dir.file("a.bmp"), dir.file("none.bmp")}, 1, "none.bmp"},
        {{"build", dir.file("a.bmp"), dir.file("a.bmp")}, 1, "inputs"},
        {{"build", out}, 2, "one or more pictures"},
        {{"build", out, dir.file("a.bmp"), "--speed", "fast"}, 2, "--speed"},
        {{"build", out, dir.file("a.bmp"), "--speed", "0"}, 2, "--speed"},
        {{"build", out, dir.file("a.bmp"), "--fps", "9"}, 2, "unknown option"},
    };
    for (const auto& c : cases) {
        const CliRun r = Fli(c.args);
        EXPECT_EQ(r.rc, c.rc) << testing::PrintToString(c.args) << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    }
    // None of the refused builds may leave an output file behind.
    EXPECT_FALSE(std::filesystem::exists(out));
    // The case that names a.bmp as its own output must not have changed it.
    EXPECT_EQ(ReadAll(dir.file("a.bmp")), MakeTestBmp({7, 5}, px));
}

// Damage is never written as whole, and a picture's size is taken from its header before any
// pixel memory: an export of a damaged animation writes the frames read whole and names the
// damage in one line; an import into one writes nothing; a picture claiming a huge size is
// refused at once.
TEST_F(FliCli, DamagedAnimationsAndHugePicturesWriteNothingUnsound) {
    namespace fs = std::filesystem;
    const std::string out = dir.file("out"), result = dir.file("NEW.FLI"), newPix = dir.file("NEW.PIX");
    // The byte run loses its last 3 bytes. putLe32 then rewrites its leading 32-bit size to the
    // shortened length, so the chunk is consistent in itself but its pixel data ends early.
    Bytes cutRun = FlatByteRun(5, 4, 6);
    cutRun.resize(cutRun.size() - 3);
    putLe32(cutRun.data(), static_cast<std::uint32_t>(cutRun.size()));
    const std::string one = dir.file("ONE.FLI"), bare = dir.file("BARE.FLI");
    WriteAll(one, File(1, 5, 4, {Frame({cutRun})}));  // its only frame is cut short
    // A header that claims 65535 frames but has none tests that the claimed count alone allocates
    // nothing.
    WriteAll(bare, File(65535, 5, 4, {}));            // a header claiming 65535 frames, no frame
    const std::string bmp = dir.file("in.bmp"), pix = dir.file("IN.PIX");
    WriteAll(bmp, MakeTestBmp({5, 4}, PatternPixels(5, 4)));
    WriteAll(pix, ComposePixFile({{"SMALL", 5, 4, PatternPixels(5, 4)}}));
    // Some kilobytes each that would decode to 64 MB.
    const std::string hugePng = dir.file("huge.png"), hugeBmp = dir.file("huge.bmp");
    WriteAll(hugePng, MakeBlankIndexedPng(8192, 8192));
    Bytes hugeHeader = MakeTestBmp({5, 4}, PatternPixels(5, 4));
    // Offsets 18 and 22 are the width and height of the BMP info header. The header now claims
    // 8192 x 8192 while the file holds only 5 x 4 pixels.
    putLe32(hugeHeader.data() + 18, 8192);
    putLe32(hugeHeader.data() + 22, 8192);
    WriteAll(hugeBmp, hugeHeader);

    using Cmd = int (*)(const std::vector<std::string>&);
    const struct {
        Cmd command;
        std::vector<std::string> args;
        const char* says;
        std::vector<std::string> exported;  // what lands in `out`
    } cases[] = {
        {RunFliCommand, {"export", cut, out, "--data", dat}, "frame 3 of 3", {"Fli1.bmp", "Fli2.bmp"}},
        {RunFliCommand, {"export", cut, out, "--data", dat, "--format", "png"}, "Frame 3 was not exported",
         {"Fli1.png", "Fli2.png"}},
        {RunFliCommand, {"export", one, out, "--data", dat}, "Frame 1 was not exported", {}},
        {RunFliCommand, {"export", bare, out, "--data", dat}, "Frames 1 to 65535 were not exported", {}},
        {RunFliCommand, {"import", cut, bmp, "-o", result}, "frame 3 of 3", {}},
        {RunFliCommand, {"import", cut, bmp, "-o", result, "--frame", "3"}, "Nothing was written", {}},
        {RunFliCommand, {"import", one, bmp, "-o", result}, "frame 1 of 1", {}},
        {RunFliCommand, {"import", bare, bmp, "-o", result}, "too short to hold frames 1 to 65535", {}},
        // A picture too large is refused from its header, by whichever size rule meets it first.
        {RunFliCommand, {"import", anim, hugePng, "-o", result}, "8192 x 8192 pixels", {}},
        {RunPixCommand, {"import", pix, "1", hugePng, "-o", newPix}, "8192 x 8192 pixels", {}},
        {RunFliCommand, {"build", result, hugePng}, "8192 x 8192 pixels", {}},
        {RunFliCommand, {"build", result, bmp, hugePng}, "8192 x 8192 pixels", {}},
        {RunFliCommand, {"build", result, bmp, hugeBmp}, "8192 x 8192 pixels", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        // out is emptied and recreated for each case, so the listing below shows only what that
        // case exported.
        fs::remove_all(out);
        fs::create_directories(out);
        CliRun r;
        // PeakGrowthKiB returns a negative value when peak memory cannot be measured, which is why
        // the bound below is skipped in that case.
        const long grewKiB = PeakGrowthKiB([&] { r = RunCli(c.command, c.args); });
        EXPECT_EQ(r.rc, 1) << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        // Every case reports its problem in one line of stderr.
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        std::vector<std::string> written;
        for (const auto& e : fs::directory_iterator(out)) written.push_back(e.path().filename().string());
        std::sort(written.begin(), written.end());
        EXPECT_EQ(written, c.exported);
        // Neither the FLI nor the PIX result may exist after any case.
        EXPECT_FALSE(fs::exists(result));
        EXPECT_FALSE(fs::exists(newPix));
        if (grewKiB >= 0) {
            // 16 MiB is well below the 64 MiB that an 8192 x 8192 picture would need at one byte a
            // pixel.
            EXPECT_LT(grewKiB, 16 * 1024) << "peak growth in KiB";
        }
    }
    // The frames written are the frames read.
    ASSERT_EQ(Fli({"export", cut, out, "--data", dat}).rc, 1);
    // 1078 is the 14-byte file header plus the 40-byte info header plus 256 four-byte palette
    // entries. Each 5-pixel row is padded to 8 bytes, giving 4 rows of 8.
    const Bytes frame = ReadAll(out + "/Fli2.bmp");
    ASSERT_EQ(frame.size(), 1078u + 8 * 4);
    // The first pixel byte is the 6 of the cut file's byte run.
    EXPECT_EQ(frame[1078], 6);
}

}  // namespace
}  // namespace pw
