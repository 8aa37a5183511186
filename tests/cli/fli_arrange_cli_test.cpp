/*
 * These tests run the fli delete, insert, move and speed commands on three animations: two demo
 * files and one two-frame file encoded here. Each result is reloaded and its decoded pixels are
 * compared with source frames picked out in the expected order, where 0 stands for the inserted
 * picture. Expected builds that reference, and Range and Join build the frame orders. Other tests
 * check that writing over the input leaves a backup, and that usage errors, a cut picture, a
 * damaged animation, or the picture named as output are refused with nothing written. A last test
 * checks that insert matches a true-colour picture to the palette exactly as import does.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <sstream>

#include "cli/fli_commands.h"
#include "fli/demo_fli.h"
#include "fli/fli_document.h"
#include "fli/fli_encode.h"
#include "fli/fli_test_util.h"
#include "imaging/bmp.h"
#include "support/cli_run.h"
#include "support/file_util.h"
#include "shell/paths.h"
#include "support/bmp_fixture.h"

namespace pw {
namespace {

using namespace test;
namespace fs = std::filesystem;

CliRun Fli(const std::vector<std::string>& args) { return RunCli(RunFliCommand, args); }

// Returns the bytes of the named demo animation, or an empty Bytes if no name matches.
Bytes DemoFile(const std::string& name) {
    for (const auto& [n, bytes] : DemoFliFiles())
        if (n == name) return bytes;
    return {};
}

// The demo's 1-, 30- and 24-frame animations, and 2 frames of 64 x 40 made here; a picture of
// the 64 x 40 size and one of 320 x 200.
class FliArrangeCli : public testing::Test {
protected:
    void SetUp() override {
        WriteAll(one, DemoFile("TITLE1.FLI"));
        WriteAll(thirty, DemoFile("FLAG30.FLI"));
        Bytes frames(64 * 40 * 2);
        // Byte i is i/64*3 + i%7, truncated to 8 bits. For example, i=130 lies in row 2 and gives
        // 6 + 4 = 10. The palette is all zeros and the speed is 90.
        for (std::size_t i = 0; i < frames.size(); ++i) frames[i] = static_cast<std::uint8_t>(i / 64 * 3 + i % 7);
        Palette256 grey{};
        WriteAll(two, EncodeFliAnimation(frames.data(), 64, 40, 2, grey, 90));
        // The pattern seeds 5 and 9 must match the pictures the tests rebuild with PatternPixels.
        // The cases expect the 64 x 40 picture to fit TWO.FLI and FLAG30.FLI, and the 320 x 200
        // picture to fit TITLE1.FLI.
        WriteAll(small, MakeTestBmp({64, 40}, PatternPixels(64, 40, 5)));
        WriteAll(large, MakeTestBmp({320, 200}, PatternPixels(320, 200, 9)));
    }

    // The frames of the file at `path`, picked out of `source` in `order` (0 for the picture
    // inserted), concatenated: what the result must decode to.
    static Bytes Expected(const FliDocument& source, const std::vector<int>& order, const Bytes& picture) {
        Bytes out;
        for (int k : order) {
            // FramePixels takes source frames by their 1-based number, and 0 selects picture. With
            // no 0 in order, picture may be empty.
            const Bytes px = k == 0 ? picture : FramePixels(source, k);
            out.insert(out.end(), px.begin(), px.end());
        }
        return out;
    }

    // dir must come first, since the path members are initialized from it in declaration order.
    TempDir dir;
    std::string one = dir.file("TITLE1.FLI");
    std::string two = dir.file("TWO.FLI");
    std::string thirty = dir.file("FLAG30.FLI");
    std::string small = dir.file("small.bmp");
    std::string large = dir.file("large.bmp");
    std::string out = dir.file("OUT.FLI");
};

std::vector<int> Range(int from, int to) {
    std::vector<int> v;
    // Both ends are included; when from > to the list is empty.
    for (int k = from; k <= to; ++k) v.push_back(k);
    return v;
}

std::vector<int> Join(std::vector<int> a, const std::vector<int>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST_F(FliArrangeCli, CommandsOnOneTwoAndThirtyFrames) {
    struct Case {
        std::string file;        // one of the fixture's animations
        std::vector<std::string> args;  // after the file; -o OUT is added
        int rc;
        std::vector<int> frames;  // the source frames in their new order (0: the inserted picture)
        std::string error;        // part of the message when rc is not 0
        std::uint32_t speedMs = 0;  // 0: as the source plays
    };
    // Each case gives the expected frame order after the command. Insert accepts positions 1 to
    // n+1, so 31 appends to thirty frames. A speed must lie between 1 and 65535 milliseconds.
    const std::vector<Case> cases = {
        {one, {"delete", "1"}, 1, {}, "keeps at least one frame"},
        {one, {"insert", "1", large}, 0, {0, 1}, ""},
        {one, {"insert", "2", large}, 0, {1, 0}, ""},
        {one, {"insert", "3", large}, 1, {}, "has 1 frame; a new frame can stand at 1 to 2, not at 3"},
        {one, {"insert", "1", small}, 1, {}, "64 x 40"},
        {one, {"move", "1", "1"}, 0, {1}, ""},
        {one, {"move", "1", "2"}, 1, {}, "has 1 frame; there is no frame 2"},
        {one, {"speed", "150"}, 0, {1}, "", 150},
        {two, {"delete", "2"}, 0, {1}, ""},
        {two, {"delete", "1"}, 0, {2}, ""},
        {two, {"delete", "3"}, 1, {}, "has 2 frames; there is no frame 3"},
        {two, {"delete", "0"}, 1, {}, "there is no frame 0"},
        {two, {"move", "2", "1"}, 0, {2, 1}, ""},
        {two, {"insert", "3", small}, 0, {1, 2, 0}, ""},
        {two, {"speed", "0"}, 1, {}, "1 to 65535 milliseconds"},
        {two, {"speed", "65536"}, 1, {}, "not 65536"},
        {thirty, {"delete", "30"}, 0, Range(1, 29), ""},
        {thirty, {"delete", "12"}, 0, Join(Range(1, 11), Range(13, 30)), ""},
        {thirty, {"move", "1", "30"}, 0, Join(Range(2, 30), {1}), ""},
        {thirty, {"move", "30", "1"}, 0, Join({30}, Range(1, 29)), ""},
        {thirty, {"insert", "15", small}, 0, Join(Join(Range(1, 14), {0}), Range(15, 30)), ""},
        {thirty, {"insert", "31", small}, 0, Join(Range(1, 30), {0}), ""},
        {thirty, {"insert", "32", small}, 1, {}, "not at 32"},
        {thirty, {"move", "31", "1"}, 1, {}, "has 30 frames; there is no frame 31"},
        {thirty, {"speed", "40"}, 0, Range(1, 30), "", 40},
    };
    for (const Case& c : cases) {
        std::string line = c.file;
        for (const auto& a : c.args) line += " " + a;
        SCOPED_TRACE(line);
        // The output is removed first, so a refused case can be checked for having written
        // nothing.
        fs::remove(out);
        FliDocument source;
        ASSERT_TRUE(LoadFliDocument(c.file, source).ok());
        std::vector<std::string> args = c.args;
        // The file goes right after the command name, and -o OUT goes at the end.
        args.insert(args.begin() + 1, c.file);
        args.insert(args.end(), {"-o", out});
        const CliRun r = Fli(args);
        EXPECT_EQ(r.rc, c.rc) << r.err;
        if (c.rc != 0) {
            EXPECT_NE(r.err.find(c.error), std::string::npos) << r.err;
            // A refusal is reported in one line, and nothing is created.
            EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
            EXPECT_FALSE(fs::exists(out));
            continue;
        }
        EXPECT_EQ(r.err, "");
        FliDocument result;
        const FliLoadResult load = LoadFliDocument(out, result);
        ASSERT_TRUE(load.ok());
        EXPECT_TRUE(load->clean()) << load->problem;
        ASSERT_EQ(result.FliFrameCount, static_cast<int>(c.frames.size()));
        // The same seeds as the fixture's pictures: the 320 x 200 one for TITLE1.FLI, the 64 x 40
        // one for the others.
        const Bytes picture(c.file == one ? PatternPixels(320, 200, 9) : PatternPixels(64, 40, 5));
        EXPECT_TRUE(result.FliPixels == Expected(source, c.frames, picture));
        // When a case sets no speed, the result must play at the source's speed.
        EXPECT_EQ(FliSpeedMs(result), c.speedMs ? c.speedMs : FliSpeedMs(source));
        // One frame left is written in the one-frame layout.
        if (result.FliFrameCount == 1) {
            // The 32-bit length at the start of the file must equal the file's real size. The
            // chunk type read at byte 926 must be the byte-run chunk.
            EXPECT_EQ(result.FliBytes.size(), getLe32(&result.FliBytes[0]));
            EXPECT_EQ(getLe16(&result.FliBytes[926]), static_cast<std::uint32_t>(kFliChunkByteRun));
        }
    }
}

TEST_F(FliArrangeCli, OutputOntoTheInputKeepsABackup) {
    const Bytes before = ReadAll(thirty);
    FliDocument source;
    ASSERT_TRUE(LoadFliDocument(thirty, source).ok());
    const CliRun r = Fli({"move", thirty, "2", "1", "-o", thirty});
    ASSERT_EQ(r.rc, 0) << r.err;
    // The backup holds the file exactly as it was before it was written over.
    EXPECT_EQ(ReadAll(BackupName(thirty)), before);
    FliDocument result;
    ASSERT_TRUE(LoadFliDocument(thirty, result).ok());
    EXPECT_TRUE(result.FliPixels == Expected(source, Join({2, 1}, Range(3, 30)), {}));

    // A refused command leaves the file and its backup as they were.
    const Bytes moved = ReadAll(thirty);
    // Frame 40 does not exist, so the command is refused. The refusal must leave both the moved
    // file and the first backup unchanged.
    EXPECT_EQ(Fli({"delete", thirty, "40", "-o", thirty}).rc, 1);
    EXPECT_EQ(ReadAll(thirty), moved);
    EXPECT_EQ(ReadAll(BackupName(thirty)), before);
}

TEST_F(FliArrangeCli, RefusesUsageDamageAndThePictureAsOutput) {
    // Each of these is a usage error: a frame that is not a number, a missing -o, move with one
    // position, a negative speed, or insert without a picture.
    EXPECT_EQ(Fli({"delete", two, "x", "-o", out}).rc, 2);
    EXPECT_EQ(Fli({"delete", two, "1"}).rc, 2);
    EXPECT_EQ(Fli({"move", two, "1", "-o", out}).rc, 2);
    EXPECT_EQ(Fli({"speed", two, "-5", "-o", out}).rc, 2);
    EXPECT_EQ(Fli({"insert", two, "1", "-o", out}).rc, 2);

    // The output may not be the picture it reads.
    const Bytes picture = ReadAll(small);
    EXPECT_EQ(Fli({"insert", two, "1", small, "-o", small}).rc, 1);
    EXPECT_EQ(ReadAll(small), picture);

    // A picture that ends inside its rows is not half a frame.
    Bytes cut = picture;
    // Removing 200 bytes makes the file end partway through its pixel rows; the insert refuses it
    // rather than filling in part of a frame.
    cut.resize(cut.size() - 200);
    WriteAll(dir.file("cut.bmp"), cut);
    EXPECT_EQ(Fli({"insert", two, "1", dir.file("cut.bmp"), "-o", out}).rc, 1);

    // An animation that loaded with damage is not written back.
    const std::string damaged = dir.file("CUT.FLI");
    // File and Frame build an animation that loads only with damage; every command on it is
    // refused, naming the damage.
    WriteAll(damaged, File(3, 5, 4, {Frame({FlatByteRun(5, 4, 6)}), Frame({})}));
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"delete", damaged, "1", "-o", out}, {"move", damaged, "1", "2", "-o", out},
          {"speed", damaged, "50", "-o", damaged}}) {
        const CliRun r = Fli(args);
        EXPECT_EQ(r.rc, 1);
        EXPECT_NE(r.err.find("damaged"), std::string::npos) << r.err;
    }
    EXPECT_FALSE(fs::exists(out));
    // Even with -o naming the damaged file itself, no backup is made, because nothing is written.
    EXPECT_FALSE(fs::exists(BackupName(damaged)));
    // The input is first shown not to exist, so the exit code 1 below comes from the missing
    // input.
    EXPECT_FALSE(fs::exists(dir.file("nothing.fli")));
    EXPECT_EQ(Fli({"delete", dir.file("nothing.fli"), "1", "-o", out}).rc, 1);
}

// A true-colour picture is matched to the game palette as `fli import` matches it: the inserted
// frame holds the indices an import of the same picture, with the same options, gives.
TEST_F(FliArrangeCli, InsertTakesWhatTheImportTakes) {
    Palette256 menu{}, race{};
    for (int i = 0; i < 256; ++i) {
        // The menu and race palettes differ in every entry, so a match against the wrong palette
        // would give different indices.
        menu[static_cast<std::size_t>(i)] = {std::uint8_t(i), std::uint8_t(255 - i), std::uint8_t(i / 2)};
        race[static_cast<std::size_t>(i)] = {std::uint8_t(i / 3), std::uint8_t(i), std::uint8_t(200)};
    }
    const std::string dat = dir.file("pitwr.dat");
    WriteAll(dat, MakePaletteFile(race, menu));
    BmpSpec spec{64, 40};
    spec.bitsPerPixel = 24;
    const std::string colour = dir.file("colour.bmp");
    WriteAll(colour, MakeTestBmp(spec, PatternPixels(64, 40, 3)));

    for (const std::string dither : {"none", "diffuse"}) {
        SCOPED_TRACE(dither);
        const CliRun ins = Fli({"insert", two, "2", colour, "-o", out, "--data", dat, "--dither", dither});
        ASSERT_EQ(ins.rc, 0) << ins.err;
        const std::string imported = dir.file("imported.fli");
        const CliRun imp = Fli({"import", two, colour, "-o", imported, "--frame", "2", "--data", dat, "--dither", dither});
        ASSERT_EQ(imp.rc, 0) << imp.err;
        FliDocument a, b, source;
        ASSERT_TRUE(LoadFliDocument(out, a).ok());
        ASSERT_TRUE(LoadFliDocument(imported, b).ok());
        ASSERT_TRUE(LoadFliDocument(two, source).ok());
        ASSERT_EQ(a.FliFrameCount, 3);
        // Insert and import with the same dither produce the same frame 2. That frame differs from
        // the old one, so the colour match really ran.
        EXPECT_EQ(FramePixels(a, 2), FramePixels(b, 2));
        EXPECT_NE(FramePixels(a, 2), FramePixels(source, 2));
        EXPECT_EQ(FramePixels(a, 1), FramePixels(source, 1));
        // The insert pushes the old frame 2 to position 3, while frame 1 is untouched.
        EXPECT_EQ(FramePixels(a, 3), FramePixels(source, 2));
    }
    // Without a palette file to match to, nothing is written.
    fs::remove(out);
    // A missing data file leaves no palette to match the colours to, so the insert exits 1 and
    // writes nothing. An unknown dither name is a usage error, exit code 2.
    EXPECT_EQ(Fli({"insert", two, "1", colour, "-o", out, "--data", dir.file("none.dat")}).rc, 1);
    EXPECT_FALSE(fs::exists(out));
    EXPECT_EQ(Fli({"insert", two, "1", colour, "-o", out, "--dither", "sideways"}).rc, 2);
}

}  // namespace
}  // namespace pw
