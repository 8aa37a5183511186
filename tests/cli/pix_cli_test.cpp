/*
 * Tests the `pix` command of pitwright-cli by running it in process and checking its exit code,
 * standard output and standard error. Each test starts from a fixture: a temporary directory
 * holding a three-frame PIX file and a palette data file. Alongside them is a PixDocument scanned
 * from the same bytes, so expected offsets and sizes come from the library's own scan instead of
 * written-in numbers. Throughout, exit code 0 means success, 1 means bad input with exactly one
 * line on standard error, and 2 means bad usage with a "usage:" message and nothing on standard
 * output.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <iostream>
#include <sstream>

#include "cli/cli_words.h"
#include "cli/pix_commands.h"
#include "imaging/bmp.h"
#include "pix/pix_compose.h"
#include "pix/pix_edit.h"
#include "support/cli_run.h"
#include "support/file_util.h"
#include "shell/paths.h"
#include "support/peak_memory.h"

namespace pw {
namespace {

using test::ReadAll;
using test::WriteAll;

using test::CliRun;
using test::RunCli;

// Runs `pitwright-cli pix ARGS` in process, with its output captured.
CliRun Pix(const std::vector<std::string>& args) { return RunCli(RunPixCommand, args); }

// Counts newline bytes, so a message of exactly one finished line gives 1; for example "a\nb\n"
// gives 2.
int Lines(const std::string& s) { return static_cast<int>(std::count(s.begin(), s.end(), '\n')); }

// Entry i is {i * step, i, 255 - i}, with the first value wrapping modulo 256 on conversion to
// uint8_t; for step 3 and i = 100 it is 300, which becomes 44. Different steps give palettes whose
// red channels differ, so a wrong palette choice shows in the output.
Palette256 Ramp(int step) {
    Palette256 p{};
    for (int i = 0; i < 256; ++i) p[i] = {std::uint8_t(i * step), std::uint8_t(i), std::uint8_t(255 - i)};
    return p;
}

class PixCli : public testing::Test {
protected:
    void SetUp() override {
        // Every pixel value is distinct within its frame (SUN 1..12, CAR 21..26), so a flip or
        // erase visibly moves or clears bytes, and frame sizes differ so a wrong frame is caught.
        bytes = ComposePixFile({{"SUN", 4, 3, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
                                {"CAR", 3, 2, {21, 22, 23, 24, 25, 26}},
                                {"DOT", 1, 1, {9}}});
        WriteAll(pix, bytes);
        // The two palettes are built with different steps, so the race and menu choices produce
        // different bitmap bytes.
        WriteAll(dat, MakePaletteFile(Ramp(1), Ramp(3)));
        // The document is scanned from the very bytes written to disk, so FrameDataOffsets and the
        // other per-frame arrays agree with what the command reads; frames are indexed from 1.
        doc.PixBytes = ToPixelBytes(bytes);
        doc.PixFileLength = static_cast<std::int32_t>(bytes.size());
        ScanPixFrames(doc);
    }

    test::TempDir dir;
    std::string pix = dir.file("DEMO.PIX");
    std::string dat = dir.file("pitwr.dat");
    Bytes bytes;
    PixDocument doc;
};

// Each frame gets one line of index, name, width, height and data offset, separated by tabs, then
// a closing "Total Frames = N" line.
TEST_F(PixCli, InfoListsEveryFrame) {
    const CliRun r = Pix({"info", pix});
    EXPECT_EQ(r.rc, 0);
    EXPECT_EQ(r.err, "");
    const std::string o = [&] {
        std::string s;
        for (int k = 1; k <= 3; ++k)
            s += std::to_string(k) + "\t" + doc.FrameNames[k] + "\t" + std::to_string(doc.FrameWidths[k]) + "\t" +
                 std::to_string(doc.FrameHeights[k]) + "\t" + std::to_string(doc.FrameDataOffsets[k]) + "\n";
        return s + "Total Frames = 3\n";
    }();
    EXPECT_EQ(r.out, o);
    // Pins the first line literally, so the test does not only agree with ScanPixFrames.
    EXPECT_EQ(r.out.substr(0, 9), "1\tSUN\t4\t3");
}

TEST_F(PixCli, InfoOnABadFilePrintsWhatWasReadAndFails) {
    Bytes cut = bytes;
    // Frame 2 is 3 x 2, so it needs 6 data bytes; keeping just 2 of them makes the file end inside
    // frame 2 while frame 1 stays whole. The output is then frame 1's line plus the total, two
    // lines in all.
    cut.resize(static_cast<std::size_t>(doc.FrameDataOffsets[2]) + 2);
    WriteAll(dir.file("CUT.PIX"), cut);
    CliRun r = Pix({"info", dir.file("CUT.PIX")});
    EXPECT_EQ(r.rc, 1);
    EXPECT_EQ(Lines(r.out), 2);
    EXPECT_NE(r.out.find("Total Frames = 1\n"), std::string::npos);
    EXPECT_EQ(Lines(r.err), 1);
    EXPECT_NE(r.err.find("The file ends inside frame 2; 1 frame was read."), std::string::npos) << r.err;

    // A file of only three bytes yields no frame at all; info still prints a zero total before
    // failing.
    WriteAll(dir.file("EMPTY.PIX"), Bytes{3, 9, 9});
    r = Pix({"info", dir.file("EMPTY.PIX")});
    EXPECT_EQ(r.rc, 1);
    EXPECT_EQ(r.out, "Total Frames = 0\n");
    EXPECT_NE(r.err.find("No frame was found"), std::string::npos);

    r = Pix({"info", dir.file("MISSING.PIX")});
    EXPECT_EQ(r.rc, 1);
    EXPECT_EQ(Lines(r.err), 1);
}

TEST_F(PixCli, BadUsageExitsWithTwo) {
    // None of these files exists, yet every case must give 2, not 1: usage is checked before any
    // file is opened. The cases are a missing command, an unknown command, wrong word counts, a
    // non-numeric frame, an option the command does not take, an unknown palette name, an option
    // without its value, a flip with no output or a bad direction, and an erase without a frame.
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"frobnicate"},
        {"info"},
        {"info", "A.PIX", "B.PIX"},
        {"info", "A.PIX", "--palette", "race"},
        {"bmp", "A.PIX", "1"},
        {"bmp", "A.PIX", "one", "OUT.bmp"},
        {"bmp", "A.PIX", "1", "OUT.bmp", "--palette", "sepia"},
        {"bmp", "A.PIX", "1", "OUT.bmp", "--data"},
        {"flip", "A.PIX", "1", "h"},
        {"flip", "A.PIX", "1", "x", "-o", "B.PIX"},
        {"erase", "A.PIX", "-o", "B.PIX"},
    };
    for (const auto& args : cases) {
        const CliRun r = Pix(args);
        EXPECT_EQ(r.rc, 2) << testing::PrintToString(args);
        EXPECT_NE(r.err.find("usage:"), std::string::npos);
        EXPECT_EQ(r.out, "");
    }
}

TEST_F(PixCli, BmpIsTheBuildersImageInTheChosenPalette) {
    // The expected palette data is read straight from the data file's bytes, independently of the
    // command's own reader.
    const PaletteData pal = [&] {
        PaletteData p;
        const Bytes d = ReadAll(dat);
        std::copy_n(d.begin(), p.BmpHeaders.size(), p.BmpHeaders.begin());
        std::copy_n(d.begin() + 2156, p.RgbPalettes.size(), p.RgbPalettes.begin());
        return p;
    }();
    // Each --palette word is paired with the palette index that the expected bitmap header is
    // built from.
    const std::pair<const char*, int> palettes[] = {{"race", kRacePalette}, {"menu", kMenuPalette}};
    for (const auto& [option, n] : palettes) {
        const std::string out = dir.file(std::string("car-") + option + ".bmp");
        const CliRun r = Pix({"bmp", pix, "2", out, "--palette", option, "--data", dat});
        ASSERT_EQ(r.rc, 0) << r.err;
        Bytes expected;
        CopyBmpHeader(expected, pal, n);
        // The expected image is frame 2's 3 x 2 pixels, taken from its data offset in the PIX
        // bytes.
        BuildBmpImage(expected, 3, 2, bytes.data() + doc.FrameDataOffsets[2]);
        EXPECT_EQ(ReadAll(out), expected) << option;
    }
    // Leaving out --palette must give the same file as "race", which makes race the default.
    ASSERT_EQ(Pix({"bmp", pix, "2", dir.file("plain.bmp"), "--data", dat}).rc, 0);
    EXPECT_EQ(ReadAll(dir.file("plain.bmp")), ReadAll(dir.file("car-race.bmp")));
}

TEST_F(PixCli, BmpRefusesBadInput) {
    // A data file of 3000 zero bytes must be rejected as bad input.
    WriteAll(dir.file("short.dat"), Bytes(3000, 0));
    // The cases are frame 4 of three frames, frame 0 below the 1-based range, a missing PIX file,
    // an unusable or missing data file, and an output in a directory that does not exist.
    const std::vector<std::vector<std::string>> cases = {
        {"bmp", pix, "4", dir.file("o.bmp"), "--data", dat},
        {"bmp", pix, "0", dir.file("o.bmp"), "--data", dat},
        {"bmp", dir.file("MISSING.PIX"), "1", dir.file("o.bmp"), "--data", dat},
        {"bmp", pix, "1", dir.file("o.bmp"), "--data", dir.file("short.dat")},
        {"bmp", pix, "1", dir.file("o.bmp"), "--data", dir.file("missing.dat")},
        {"bmp", pix, "1", dir.file("no/dir/o.bmp"), "--data", dat},
    };
    for (const auto& args : cases) {
        const CliRun r = Pix(args);
        EXPECT_EQ(r.rc, 1) << testing::PrintToString(args);
        EXPECT_EQ(Lines(r.err), 1) << r.err;
    }
    // No failure may leave a partial output file behind.
    EXPECT_FALSE(std::filesystem::exists(dir.file("o.bmp")));
}

TEST_F(PixCli, FlipAndEraseOverTheFileKeepABackup) {
    struct Case {
        std::vector<std::string> words;
        Bytes frame2;
    };
    // A horizontal flip reverses each row (21 22 23 becomes 23 22 21), a vertical flip swaps the
    // two rows, and erase zeroes the frame.
    const Case cases[] = {{{"flip", pix, "2", "h"}, {23, 22, 21, 26, 25, 24}},
                          {{"flip", pix, "2", "v"}, {24, 25, 26, 21, 22, 23}},
                          {{"erase", pix, "2"}, {0, 0, 0, 0, 0, 0}}};
    for (const Case& c : cases) {
        // The original file is restored and its backup removed before each case, so the backup
        // checked below is the one made by this run.
        WriteAll(pix, bytes);
        std::filesystem::remove(BackupName(pix));
        std::vector<std::string> args = c.words;
        args.insert(args.end(), {"-o", pix});
        const CliRun r = Pix(args);
        ASSERT_EQ(r.rc, 0) << r.err;
        Bytes expected = bytes;
        // Only frame 2's data bytes may change; the headers and the other frames must stay
        // byte-identical.
        std::copy(c.frame2.begin(), c.frame2.end(), expected.begin() + doc.FrameDataOffsets[2]);
        EXPECT_EQ(ReadAll(pix), expected) << c.words[0];
        // Saving over the source keeps the pre-edit bytes under BackupName(pix).
        EXPECT_EQ(ReadAll(BackupName(pix)), bytes);
    }
}

TEST_F(PixCli, FlipToANewFileLeavesTheSourceAndMakesNoBackup) {
    const std::string out = dir.file("FLIPPED.PIX");
    ASSERT_EQ(Pix({"flip", pix, "1", "h", "-o", out}).rc, 0);
    EXPECT_EQ(ReadAll(pix), bytes);
    // Writing to a file other than the source makes no backup of it.
    EXPECT_FALSE(std::filesystem::exists(BackupName(out)));
    // Flipping back restores the original bytes.
    ASSERT_EQ(Pix({"flip", out, "1", "h", "-o", out}).rc, 0);
    EXPECT_EQ(ReadAll(out), bytes);

    // Frame 9 is past the three frames; the failure must name the frame.
    const CliRun r = Pix({"erase", pix, "9", "-o", out});
    EXPECT_EQ(r.rc, 1);
    EXPECT_NE(r.err.find("no frame 9"), std::string::npos) << r.err;
}

TEST_F(PixCli, InfoEscapesControlBytesInNames) {
    // The names hold a newline, an escape sequence, a tab and DEL, which must appear as \n, \x1b,
    // \t and \x7f in the output.
    WriteAll(pix, ComposePixFile({{"TWO\nLINES", 1, 1, {1}}, {"ESC\x1b[2J", 1, 1, {2}}, {"TAB\tDEL\x7f", 1, 1, {3}}}));
    const CliRun r = Pix({"info", pix});
    ASSERT_EQ(r.rc, 0) << r.err;
    // Three frame lines plus the total: a raw newline from a name would add a line.
    EXPECT_EQ(Lines(r.out), 4) << r.out;
    EXPECT_NE(r.out.find("1\tTWO\\nLINES\t1\t1\t"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("2\tESC\\x1b[2J\t"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("3\tTAB\\tDEL\\x7f\t"), std::string::npos) << r.out;
    // No raw escape byte may reach the terminal.
    EXPECT_EQ(r.out.find('\x1b'), std::string::npos);
}

TEST_F(PixCli, AnOutputThatIsAnInputIsRefused) {
    const std::string link = dir.file("LINK.PIX");
    std::filesystem::create_symlink(pix, link);
    const Bytes datBytes = ReadAll(dat);
    // Each output names an input: the PIX file itself, the data file, a symlink to the PIX file,
    // and a path through sub/.. that resolves to the PIX file. The sub directory is created first
    // so that path resolves. Both inputs must stay untouched.
    for (const std::string& out : {pix, dat, link, dir.file("sub/../DEMO.PIX")}) {
        std::filesystem::create_directories(dir.file("sub"));
        const CliRun r = Pix({"bmp", pix, "1", out, "--data", dat});
        EXPECT_EQ(r.rc, 1) << out;
        EXPECT_NE(r.err.find("one of the command's inputs"), std::string::npos) << r.err;
        EXPECT_EQ(ReadAll(pix), bytes);
        EXPECT_EQ(ReadAll(dat), datBytes);
    }
}

TEST_F(PixCli, ASaveOntoItsOwnBackupNameIsRefused) {
    // "CARS.bak" is its own backup name: backing it up would overwrite it with itself.
    const std::string bak = dir.file("CARS.bak");
    WriteAll(bak, bytes);
    const CliRun r = Pix({"flip", bak, "1", "h", "-o", bak});
    EXPECT_EQ(r.rc, 1);
    EXPECT_NE(r.err.find("it is the file being saved"), std::string::npos) << r.err;
    EXPECT_EQ(ReadAll(bak), bytes);
}

// A missing path and a FIFO are tried in every input and output role. Each failure must be a
// single stderr line naming the path exactly once. Opening a FIFO for reading blocks until a
// writer appears, so this test would hang if the command opened it without checking its type.
TEST_F(PixCli, FailuresNameTheFileOnceAndNeverWaitOnAFifo) {
    const std::string fifo = dir.file("FIFO.PIX");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    const std::string out = dir.file("OUT.PIX");
    for (const std::string& bad : {dir.file("MISSING.PIX"), fifo}) {
        const std::vector<std::vector<std::string>> cases = {
            {"info", bad},
            {"flip", bad, "1", "h", "-o", out},
            {"bmp", bad, "1", dir.file("o.bmp"), "--data", dat},
            {"bmp", pix, "1", dir.file("o.bmp"), "--data", bad},
            {"erase", pix, "1", "-o", bad},
        };
        for (const auto& args : cases) {
            if (bad != fifo && args[0] == "erase") continue;  // a missing output is simply made
            const CliRun r = Pix(args);
            EXPECT_EQ(r.rc, 1) << testing::PrintToString(args);
            EXPECT_EQ(Lines(r.err), 1) << r.err;
            std::size_t named = 0;
            // Counts occurrences of the path, searching again from one byte past each hit.
            for (auto at = r.err.find(bad); at != std::string::npos; at = r.err.find(bad, at + 1)) ++named;
            EXPECT_EQ(named, 1u) << r.err;
        }
    }
    // The FIFO must still be a FIFO; the erase output did not replace it with a regular file.
    EXPECT_TRUE(std::filesystem::is_fifo(fifo));
}

TEST_F(PixCli, FlipTakesLittleMoreMemoryThanTheFile) {
    constexpr int kSide = 8000;  // 64 MB of pixels
    WriteAll(pix, ComposePixFile({{"BIG", kSide, kSide, Bytes(std::size_t{kSide} * kSide, 7)}}));
    // About 62,500 KiB: the 64,000,000 pixel bytes plus the small header.
    const long fileKiB = static_cast<long>(std::filesystem::file_size(pix) / 1024);
    int rc = -1;
    // The command's exit code is captured by reference, since PeakGrowthKiB returns only the
    // memory growth.
    const long grewKiB = PeakGrowthKiB([&] { rc = Pix({"flip", pix, "1", "v", "-o", dir.file("OUT.PIX")}).rc; });
    ASSERT_EQ(rc, 0);
    // A negative growth skips the bound, leaving only the exit-code check.
    if (grewKiB >= 0) {
        // With a file of about 62,500 KiB the limit is about 93,750 KiB, which rules out holding
        // two full copies (about 125,000 KiB) at once.
        EXPECT_LT(grewKiB, fileKiB * 3 / 2) << "peak growth for a file of " << fileKiB << " KiB";
    }
}

// UsageLines() gives the whole usage text; with words it keeps only the commands whose words start
// with those given, matched word by word.
TEST(UsageLines, CutEachCommandsLinesFromTheOneList) {
    const std::string all = UsageLines();
    EXPECT_EQ(all.rfind("usage: pitwright-cli palettes build ", 0), 0u);
    // A command's continuation line comes with it, and only with it.
    const std::string import = UsageLines({"pix import"});
    // "pix import" has a second, indented line for its options, which must come along with it.
    EXPECT_EQ(Lines(import), 2) << import;
    EXPECT_EQ(import.rfind("usage: pitwright-cli pix import FILE FRAME PICTURE ", 0), 0u) << import;
    EXPECT_NE(import.find("\n                     [--avoid LIST]"), std::string::npos) << import;
    // "pix" selects exactly the six pix subcommands, in the same text as naming them one by one.
    EXPECT_EQ(UsageLines({"pix"}), UsageLines({"pix info", "pix bmp", "pix flip", "pix erase", "pix export", "pix import"}));
    // Words match whole: "pix" is no prefix of "picture".
    EXPECT_EQ(UsageLines({"pix"}).find("picture"), std::string::npos);
    EXPECT_EQ(UsageLines({"frobnicate"}), "");
    // What a command shows is the full list's lines, in its order.
    for (const std::vector<std::string>& words : std::vector<std::vector<std::string>>{{"fli"}, {"wav"}, {"picture"}}) {
        std::string block = UsageLines(words);
        block.replace(0, 7, "       ");
        EXPECT_NE(all.find(block), std::string::npos) << block;
    }
}

}  // namespace
}  // namespace pw
