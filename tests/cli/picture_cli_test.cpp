// The picture commands and the true-colour imports of pitwright-cli: picture map, pix import and
// fli import of any picture, fli build from true-colour pictures and an animated GIF.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "cli/fli_commands.h"
#include "cli/picture_commands.h"
#include "cli/pix_commands.h"
#include "fli/fli_document.h"
#include "fli/fli_encode.h"
#include "imaging/bmp_read.h"
#include "imaging/colour_map.h"
#include "pix/pix_compose.h"
#include "pix/pix_document.h"
#include "support/file_util.h"
#include "support/bmp_fixture.h"
#include "support/cli_run.h"
#include "support/peak_memory.h"
#include "support/picture_fixture.h"

namespace pw {
namespace {

namespace fs = std::filesystem;
using namespace pw::test;

// These run the picture, pix and fli commands and capture their exit codes and output.
CliRun Pic(const std::vector<std::string>& a) { return RunCli(RunPictureCommand, a); }
CliRun Pix(const std::vector<std::string>& a) { return RunCli(RunPixCommand, a); }
CliRun Fli(const std::vector<std::string>& a) { return RunCli(RunFliCommand, a); }

// Builds a pseudo-random palette from a fixed seed, so each seed always gives the same colours.
// Seeds 1 and 2 serve as the race and menu palettes.
Palette256 Spread(int seed) {
    std::mt19937 rng(static_cast<std::uint32_t>(seed));
    Palette256 p{};
    for (Rgb& c : p) c = {std::uint8_t(rng()), std::uint8_t(rng()), std::uint8_t(rng())};
    return p;
}

constexpr int W = 24, H = 16;

// A photo-like RGBA picture; the top-left 2 x 2 pixels are transparent.
std::uint8_t Sample(int x, int y, int c) {
    // Channel 3 is alpha: 0 for the top-left 2 x 2 pixels and 255 elsewhere.
    if (c == 3) return x < 2 && y < 2 ? 0 : 255;
    // Red is x * 10 (at most 230), green is y * 15 (at most 225) and blue is the low byte of x *
    // y.
    return static_cast<std::uint8_t>(c == 0 ? x * 10 : c == 1 ? y * 15 : (x * y) & 255);
}

// Rebuilds the photo as a one-frame RGBA Picture, row by row with four bytes a pixel. It matches
// the PNG written in SetUp, so MapPicture can compute the indices each command should produce.
Picture Expected() {
    Picture p;
    p.width = W;
    p.height = H;
    p.frames.resize(1);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            for (int c = 0; c < 4; ++c) p.frames[0].pixels.push_back(Sample(x, y, c));
    return p;
}

class PictureCli : public testing::Test {
protected:
    void SetUp() override {
        WriteAll(dat, MakePaletteFile(race, menu));
        // The photo is written as an 8-bit RGBA PNG from the same Sample function.
        WriteAll(photo, WritePng(Png(PNG_COLOR_TYPE_RGB_ALPHA, 8), W, H, [](int x, int y, int c) -> unsigned { return Sample(x, y, c); }));
        // The PIX file holds SMALL at 3 x 3 and PHOTO at W x H. Importing into "2" fits the
        // photo's size; importing into "1" does not.
        WriteAll(pix, ComposePixFile({{"SMALL", 3, 3, PatternPixels(3, 3)}, {"PHOTO", W, H, PatternPixels(W, H)}}));
    }
    // Gives the indices the library maps the photo to under these options. The tests compare
    // command output against this rather than against fixed bytes.
    Bytes Mapped(const Palette256& palette, const MapOptions& o) const { return MapPicture(Expected(), palette, o)->frames[0]; }

    TempDir dir;
    Palette256 race = Spread(1), menu = Spread(2);
    std::string dat = dir.file("pitwr.dat"), photo = dir.file("photo.png"), pix = dir.file("CARS.PIX");
};

TEST_F(PictureCli, MapWritesIndexedPngAndBmpInTheGamePalette) {
    // The avoided set is parsed the same way as the --avoid argument on the next line.
    const IndexSet avoid = ParseIndexList("1-100").value();
    for (const char* name : {"out.png", "OUT.BMP"}) {
        SCOPED_TRACE(name);
        const std::string out = dir.file(name);
        CliRun r = Pic({"map", photo, out, "--data", dat, "--dither", "ordered", "--avoid", "1-100", "--transparent", "7"});
        ASSERT_EQ(r.rc, 0) << r.err;
        const IndexedPictureResult back = ReadIndexedPicture(ReadAll(out));
        ASSERT_TRUE(back.ok()) << back.error();
        // With no --palette, both the PNG and the BMP output carry the data file's first palette,
        // race.
        EXPECT_EQ(back->colours, race);
        EXPECT_EQ(back->pixels, Mapped(race, {Dither::Ordered, avoid, 7}));
        // The transparent top-left pixel takes index 7 even though 7 lies in the avoided range.
        EXPECT_EQ(back->pixels[0], 7);
        for (std::size_t i = 0; i < back->pixels.size(); ++i) {
            // The avoided range is checked only outside the transparent 2 x 2 corner.
            if (i % W >= 2 || i / W >= 2) {
                ASSERT_FALSE(avoid.test(back->pixels[i])) << i;
            }
        }
    }
    // The menu palette, and diffusion by default.
    CliRun r = Pic({"map", photo, dir.file("m.png"), "--data", dat, "--palette", "menu"});
    ASSERT_EQ(r.rc, 0) << r.err;
    // With --palette menu and no --dither, the expected mapping uses diffusion and no avoided
    // indices.
    EXPECT_EQ(ReadIndexedPicture(ReadAll(dir.file("m.png")))->pixels, Mapped(menu, {Dither::Diffuse, {}, 0}));
}

TEST_F(PictureCli, MapRefusesBadInputAndWritesNothing) {
    Bytes damaged = ReadAll(photo);
    // Halving the PNG leaves a damaged file that the map command must report.
    damaged.resize(damaged.size() / 2);
    WriteAll(dir.file("cut.png"), damaged);
    const std::string out = dir.file("o.png");
    const struct {
        std::vector<std::string> args;
        int rc;
        const char* says;
    } cases[] = {
        {{"map", dir.file("cut.png"), out, "--data", dat}, 1, "damaged PNG"},
        {{"map", photo, out, "--data", dir.file("none.dat")}, 1, "palette file"},
        {{"map", photo, dir.file("o.gif"), "--data", dat}, 2, ".png or .bmp"},
        {{"map", photo, out, "--dither", "fs"}, 2, "--dither"},
        {{"map", photo, out, "--transparent", "256"}, 2, "--transparent"},
        {{"map", photo, out, "--avoid", "0-255", "--data", dat}, 1, "none left"},
        {{"map", photo, photo, "--data", dat}, 1, "inputs"},
    };
    for (const auto& c : cases) {
        const CliRun r = Pic(c.args);
        EXPECT_EQ(r.rc, c.rc) << testing::PrintToString(c.args) << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        // No refused case, whether a usage error or an unreadable input, may create the output.
        EXPECT_FALSE(fs::exists(out));
    }
}

TEST_F(PictureCli, PixImportMatchesTrueColourAndKeepsIndexedPictures) {
    const std::string out = dir.file("OUT.PIX");
    CliRun r = Pix({"import", pix, "2", photo, "-o", out, "--data", dat, "--dither", "none"});
    ASSERT_EQ(r.rc, 0) << r.err;
    PixDocument doc;
    ASSERT_TRUE(LoadPixDocument(out, doc).ok());
    const Bytes want = Mapped(race, {Dither::None, {}, 0});
    // The imported bytes must equal the library's mapping, starting at FrameDataOffsets[2] in the
    // saved PIX bytes.
    EXPECT_TRUE(std::equal(want.begin(), want.end(), doc.PixBytes.begin() + doc.FrameDataOffsets[2]));

    // An 8-bit picture keeps its indices, even with colours far from the game's ...
    const auto indices = PatternPixels(W, H, 3);
    WriteAll(dir.file("indexed.bmp"), MakeTestBmp({W, H}, indices));
    // An 8-bit picture keeps its indices here even though the data file does not exist.
    r = Pix({"import", pix, "2", dir.file("indexed.bmp"), "-o", out, "--data", dir.file("none.dat")});
    ASSERT_EQ(r.rc, 0) << r.err;
    ASSERT_TRUE(LoadPixDocument(out, doc).ok());
    EXPECT_TRUE(std::equal(indices.begin(), indices.end(), doc.PixBytes.begin() + doc.FrameDataOffsets[2]));
    // ... unless its colours are to be matched.
    r = Pix({"import", pix, "2", dir.file("indexed.bmp"), "-o", out, "--data", dat, "--dither", "none"});
    ASSERT_EQ(r.rc, 0) << r.err;
    ASSERT_TRUE(LoadPixDocument(out, doc).ok());
    // With --data and --dither none, the first pixel's index must be the race colour that
    // PaletteMatcher finds nearest, in Oklab, to that pixel's BMP colour. TestBmpColour is split
    // as 0xRRGGBB into its three bytes.
    const Rgb first = race[doc.PixBytes[static_cast<std::size_t>(doc.FrameDataOffsets[2])]];
    const PaletteMatcher m(race, {});
    EXPECT_EQ(first, race[static_cast<std::size_t>(m.nearest(SrgbToOklab({std::uint8_t(TestBmpColour(indices[0]) >> 16),
                                                                          std::uint8_t(TestBmpColour(indices[0]) >> 8),
                                                                          std::uint8_t(TestBmpColour(indices[0]))})))]);

    // A true-colour picture of another size is refused and nothing is written.
    fs::remove(out);
    // Frame 1 is SMALL at 3 x 3, so the 24 x 16 photo is refused, with the sizes in the message.
    r = Pix({"import", pix, "1", photo, "-o", out, "--data", dat});
    EXPECT_EQ(r.rc, 1);
    EXPECT_NE(r.err.find("It is 24 x 16 pixels; the frame is 3 x 3."), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(out));
}

TEST_F(PictureCli, FliImportUsesTheMenuPaletteByDefault) {
    const std::string anim = dir.file("A.FLI"), out = dir.file("B.FLI");
    const Bytes frames(static_cast<std::size_t>(W * H * 2), 5);
    // The animation's own palette is race, so a mapping in menu shows that the import ignored the
    // file's palette.
    WriteAll(anim, EncodeFliAnimation(frames.data(), W, H, 2, race, 40));
    CliRun r = Fli({"import", anim, photo, "-o", out, "--frame", "2", "--data", dat, "--transparent", "3"});
    ASSERT_EQ(r.rc, 0) << r.err;
    FliDocument doc;
    ASSERT_TRUE(LoadFliDocument(out, doc).ok());
    const Bytes want = Mapped(menu, {Dither::Diffuse, {}, 3});
    EXPECT_TRUE(std::equal(want.begin(), want.end(), doc.frame(2)));
    // Pixel 0 is transparent in the photo, so it takes the --transparent index 3.
    EXPECT_EQ(doc.frame(2)[0], 3);
}

TEST_F(PictureCli, FliBuildFromAnAnimatedGifTakesItsFramesAndSpeed) {
    std::vector<GifColorType> colours;
    for (int i = 0; i < 16; ++i) colours.push_back({std::uint8_t(i * 16), std::uint8_t(255 - i * 16), std::uint8_t(i * 5)});
    std::vector<GifFrameSpec> frames;
    for (int f = 0; f < 4; ++f) {
        // Each GIF frame covers the whole 8 x 6 screen. Frames 1 to 3 have a delay of 4 and frame
        // 4 a delay of 9.
        GifFrameSpec s{0, 0, 8, 6, DISPOSE_DO_NOT, f == 3 ? 9 : 4, NO_TRANSPARENT_COLOR, false, {}};
        // Frame f shifts the 16 colours by 3 * f, so every frame differs from the one before.
        for (int i = 0; i < 48; ++i) s.indices.push_back(static_cast<std::uint8_t>((i + f * 3) % 16));
        frames.push_back(s);
    }
    const std::string gif = dir.file("anim.gif"), out = dir.file("ANIM.FLI");
    WriteAll(gif, WriteGif(8, 6, colours, frames));
    CliRun r = Fli({"build", out, gif});
    ASSERT_EQ(r.rc, 0) << r.err;
    // The commonest delay, 4 on three frames against 9 on one, becomes 40 ms and is reported on
    // stderr.
    EXPECT_NE(r.err.find("40 ms"), std::string::npos) << r.err;  // 40 ms for three frames, 90 for one
    FliDocument doc;
    ASSERT_TRUE(LoadFliDocument(out, doc).ok());
    ASSERT_EQ(doc.FliFrameCount, 4);
    EXPECT_EQ(doc.FliSpeed, 40u);
    // Sixteen colours fit an optimised palette exactly: every frame shows its colours as they are.
    const Palette256& pal = doc.FliPalettes.at(0).colours;
    for (int f = 0; f < 4; ++f)
        for (int i = 0; i < 48; ++i) {
            const GifColorType want = colours[static_cast<std::size_t>((i + f * 3) % 16)];
            // Looking each pixel up in the built palette must give back its GIF colour exactly.
            ASSERT_EQ(pal[doc.frame(f + 1)[i]], (Rgb{want.Red, want.Green, want.Blue})) << f << " " << i;
        }

    // --speed wins; a game palette may be chosen instead; another size is refused.
    r = Fli({"build", out, gif, "--speed", "55", "--palette", "race", "--data", dat});
    ASSERT_EQ(r.rc, 0) << r.err;
    ASSERT_TRUE(LoadFliDocument(out, doc).ok());
    EXPECT_EQ(doc.FliSpeed, 55u);
    EXPECT_EQ(doc.FliPalettes.at(0).colours, race);
    // The 8 x 6 GIF and the 24 x 16 photo cannot share one animation.
    r = Fli({"build", dir.file("X.FLI"), gif, photo});
    EXPECT_EQ(r.rc, 1);
    EXPECT_NE(r.err.find("all frames of an animation are of one size"), std::string::npos) << r.err;
}

// A GIF damaged after some frames gives those frames, and the commands say how many on stderr;
// one without a whole frame is refused.
TEST_F(PictureCli, DamagedGifGivesTheFramesBeforeTheDamageWithAWarning) {
    const std::vector<GifColorType> colours = {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
    std::vector<GifFrameSpec> frames;
    for (int f = 0; f < 3; ++f)
        frames.push_back({0, 0, W, H, DISPOSE_DO_NOT, 4, NO_TRANSPARENT_COLOR, false, std::vector<std::uint8_t>(W * H, std::uint8_t(f + 1))});
    const Bytes whole = WriteGif(W, H, colours, frames);
    const std::string cut = dir.file("cut.gif"), early = dir.file("early.gif"), out = dir.file("CUT.FLI");
    // Dropping the last 4 bytes leaves frames 1 and 2 whole and cuts frame 3.
    WriteAll(cut, Bytes(whole.begin(), whole.end() - 4));  // the file ends inside frame 3
    // The first 40 bytes hold no whole frame, so a build from them is refused.
    WriteAll(early, Bytes(whole.begin(), whole.begin() + 40));
    CliRun r = Fli({"build", out, cut});
    ASSERT_EQ(r.rc, 0) << r.err;
    EXPECT_NE(r.err.find("warning: " + cut + ": It is a GIF damaged after frame 2"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("the 2 frames before the damage were read"), std::string::npos) << r.err;
    FliDocument doc;
    ASSERT_TRUE(LoadFliDocument(out, doc).ok());
    EXPECT_EQ(doc.FliFrameCount, 2);
    // Mapping the cut GIF and importing it into PIX frame 2 (24 x 16) both succeed with the same
    // warning.
    for (const auto& run : {Pic({"map", cut, dir.file("m.png"), "--data", dat}),
                            Pix({"import", pix, "2", cut, "-o", dir.file("NEW.PIX"), "--data", dat})}) {
        EXPECT_EQ(run.rc, 0) << run.err;
        EXPECT_NE(run.err.find("warning: " + cut + ": It is a GIF damaged after frame 2"), std::string::npos) << run.err;
    }
    r = Fli({"build", dir.file("EARLY.FLI"), early});
    EXPECT_EQ(r.rc, 1);
    EXPECT_NE(r.err.find("damaged GIF"), std::string::npos) << r.err;
    // The refused build leaves no output file.
    EXPECT_FALSE(fs::exists(dir.file("EARLY.FLI")));
}

// fli build maps and encodes frame by frame: whatever the pictures, it holds the animation it
// writes and a few frames, not every picture in true colour. Here a small GIF of 120 frames
// (a patch moving over a still screen) named twice: 240 frames of 256 x 256.
TEST_F(PictureCli, FliBuildHoldsAFewFramesWhateverItReads) {
    constexpr int S = 256, kFrames = 120;
    std::vector<GifColorType> colours;
    for (int i = 0; i < 64; ++i) colours.push_back({std::uint8_t(i * 4), std::uint8_t(255 - i * 4), std::uint8_t(i * 2)});
    std::vector<GifFrameSpec> frames;
    GifFrameSpec screen{0, 0, S, S, DISPOSE_DO_NOT, 4, NO_TRANSPARENT_COLOR, false, {}};
    // The first frame fills the screen with diagonal bands of 64 colours, eight pixels wide.
    for (int i = 0; i < S * S; ++i) screen.indices.push_back(static_cast<std::uint8_t>((i % S + i / S) / 8 % 64));
    frames.push_back(screen);
    // Frames 2 to 120 each paint one 8 x 8 patch at a position that moves with f and stays inside
    // the 256 x 256 screen.
    for (int f = 1; f < kFrames; ++f)
        frames.push_back({(f * 2) % (S - 8), (f * 3) % (S - 8), 8, 8, DISPOSE_DO_NOT, 4, NO_TRANSPARENT_COLOR, false,
                          std::vector<std::uint8_t>(64, std::uint8_t(f % 64))});
    const std::string gif = dir.file("many.gif"), out = dir.file("MANY.FLI");
    WriteAll(gif, WriteGif(S, S, colours, frames));
    CliRun r;
    // Naming the GIF twice gives 240 frames in one build while peak memory is measured.
    const long grewKiB = PeakGrowthKiB([&] { r = Fli({"build", out, gif, gif}); });
    ASSERT_EQ(r.rc, 0) << r.err;
    FliDocument doc;
    const FliLoadResult load = LoadFliDocument(out, doc);
    ASSERT_TRUE(load.ok() && load->clean());
    ASSERT_EQ(doc.FliFrameCount, 2 * kFrames);
    // 2 * 120 * 256 * 256 = 15,728,640 index bytes, the size of the animation itself.
    const std::size_t indices = std::size_t{2} * kFrames * S * S;
    if (grewKiB >= 0 && kPeakShowsFreedMemoryReused) {
        // The bound adds room for 8 frames of RGBA (8 * 65,536 * 4 = 2,097,152 bytes) plus 16 MiB
        // of slack: 17,408 + 16,384 = 33,792 KiB. All 240 frames held in RGBA would need 61,440
        // KiB.
        const long boundKiB = static_cast<long>((indices + 8 * std::size_t{S} * S * 4) / 1024) + 16 * 1024;
        EXPECT_LE(grewKiB, boundKiB) << "peak growth in KiB";
    }
}

}  // namespace
}  // namespace pw
