#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "fli/fli_document.h"
#include "fli/fli_encode.h"
#include "fli/fli_test_util.h"
#include "base/little_endian.h"
#include "imaging/png_io.h"
#include "pix/pix_compose.h"
#include "shell/settings.h"
#include "support/file_util.h"
#include "support/ramp_palette.h"
#include "thumbnailer/thumbnail.h"

namespace pw {
namespace {

using namespace test;
namespace fs = std::filesystem;

// Race reds, menu greens, an animation's own blues.
const Palette256 kRace = ChannelRamp(0), kMenu = ChannelRamp(1), kOwn = ChannelRamp(2);

std::vector<std::string> Listing(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    return names;
}

// A thumbnailer with its own pitwr.dat (and pitwr.ini when a test writes one), as a portable copy
// keeps them; inputs in in/, thumbnails into out/.
class Thumbnailer : public testing::Test {
protected:
    Thumbnailer() : files{dir.sub("program"), dir.path() + "/program", true}, in(dir.sub("in")), out(dir.sub("out")) {
        WriteAll(files.file("pitwr.dat"), MakePaletteFile(kRace, kMenu));
    }

    void SetPixPalette(std::uint8_t choice) {
        AppSettings s{dir.path(), dir.path(), dir.path(), dir.path(), choice, kFliSettingMenu, 1};
        ASSERT_TRUE(WriteSettings(files.file("pitwr.ini"), s).ok());
    }
    std::string Input(const std::string& name, const Bytes& bytes) const {
        WriteAll(in + "/" + name, bytes);
        return in + "/" + name;
    }
    int Run(const std::vector<std::string>& args) {
        std::ostringstream o, e;
        const int rc = RunThumbnailer(args, files, o, e);
        err = e.str();
        return rc;
    }
    // The thumbnail written to out/thumb.png, read back; the test fails when there is none.
    IndexedImage Thumbnail(const std::string& input, int size) {
        const std::string png = out + "/thumb.png";
        EXPECT_EQ(Run({"-s", std::to_string(size), input, png}), 0) << err;
        EXPECT_EQ(Listing(out), std::vector<std::string>{"thumb.png"});
        if (!fs::exists(png)) return {};
        PngReadResult r = ReadIndexedPng(ReadAll(png));
        EXPECT_TRUE(r.ok()) << r.error();
        fs::remove(png);
        return r.ok() ? r.value() : IndexedImage{};
    }

    TempDir dir;
    ProgramFiles files;
    std::string in, out, err;
};

TEST(FitThumbnail, EnlargesByWholeFactorsAndShrinksKeepingTheShape) {
    struct Case {
        int w, h, size;
        ThumbnailSize fit;
    };
    const Case cases[] = {
        {16, 16, 128, {128, 128}},   // 8 times
        {40, 25, 128, {120, 75}},    // 3 times: 4 would not fit across
        {100, 10, 128, {100, 10}},   // as it is
        {1, 1, 256, {256, 256}},
        {320, 200, 128, {128, 80}},  // shrunk
        {129, 64, 128, {128, 64}},
        {4000, 1, 128, {128, 1}},    // never below one pixel
        {1, 4000, 128, {1, 128}},
        {3, 5, 4, {2, 4}},           // larger than SIZE one way only
    };
    for (const Case& c : cases) EXPECT_EQ(FitThumbnail(c.w, c.h, c.size), c.fit) << c.w << " x " << c.h << " in " << c.size;
}

// The first frame, enlarged by a whole factor, in the game palette the settings choose for PIX
// files; nothing is written but the thumbnail.
TEST_F(Thumbnailer, PixFirstFrameInTheChosenGamePalette) {
    const Bytes car = {1, 2, 3, 4, 5, 6, 7, 8};
    const std::string input = Input("CARS.PIX", ComposePixFile({{"CAR", 4, 2, car}, {"WHEEL", 3, 3, Bytes(9, 99)}}));
    struct Case {
        int iniChoice;  // 0: no pitwr.ini
        const Palette256* shown;
    };
    for (const Case& c : {Case{0, &kRace}, Case{kPixSettingMenu, &kMenu}, Case{kPixSettingRace, &kRace}}) {
        SCOPED_TRACE(c.iniChoice);
        if (c.iniChoice) SetPixPalette(static_cast<std::uint8_t>(c.iniChoice));
        const IndexedImage t = Thumbnail(input, 18);
        ASSERT_EQ(t.width, 16);
        ASSERT_EQ(t.height, 8);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 16; ++x)
                ASSERT_EQ(t.pixels[static_cast<std::size_t>(y * 16 + x)], car[static_cast<std::size_t>(y / 4 * 4 + x / 4)]) << x << "," << y;
        EXPECT_EQ(t.colours, *c.shown);
    }
    EXPECT_EQ(Listing(in), std::vector<std::string>{"CARS.PIX"});
}

// An animation's first frame is shown in the colours the file sets there (no pitwr.dat needed),
// else in the menu palette.
TEST_F(Thumbnailer, AnimationFirstFrameInItsOwnColoursElseTheMenuPalette) {
    constexpr int w = 5, h = 3;
    Bytes frames(3 * w * h);
    for (std::size_t i = 0; i < frames.size(); ++i) frames[i] = static_cast<std::uint8_t>(i * 7 % 256);
    const std::string own = Input("OWN.FLC", EncodeFliAnimation(frames.data(), w, h, 3, kOwn, 70, {{2, kRace}}));
    const std::string plain = Input("PLAIN.FLI", File(2, w, h, {Frame({FlatByteRun(w, h, 42)}), Frame({})}));
    SetPixPalette(kPixSettingRace);

    IndexedImage t = Thumbnail(plain, 10);
    EXPECT_EQ(t.width, 10);
    EXPECT_EQ(t.pixels, Bytes(60, 42));
    EXPECT_EQ(t.colours, kMenu);

    fs::remove(files.file("pitwr.dat"));
    t = Thumbnail(own, 10);
    ASSERT_EQ(t.width, 10);
    ASSERT_EQ(t.height, 6);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 10; ++x)
            ASSERT_EQ(t.pixels[static_cast<std::size_t>(y * 10 + x)], frames[static_cast<std::size_t>(y / 2 * w + x / 2)]);
    EXPECT_EQ(t.colours, kOwn);

    // Without pitwr.dat the other colours are not to be had.
    EXPECT_EQ(Run({"-s", "10", plain, out + "/thumb.png"}), 1);
    EXPECT_NE(err.find("pitwr.dat"), std::string::npos) << err;
    EXPECT_TRUE(Listing(out).empty());
}

// A frame larger than SIZE is shrunk by nearest neighbour: each thumbnail pixel shows the 16 x 16
// block under it. The frames lie past the first 4 MiB the thumbnailer reads at first, and the
// animation claims more frames than a load takes (it refuses the file): only frame 1 is decoded.
TEST_F(Thumbnailer, HugeFramesAreShrunkToFit) {
    constexpr int w = 4096, h = 2048;
    Bytes pixels(static_cast<std::size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) pixels[static_cast<std::size_t>(y) * w + x] = static_cast<std::uint8_t>(x / 16 + 7 * (y / 16));
    Bytes literal;
    Put16(literal, 0);  // a palette chunk of no packets: frame 1 sets colours, all black
    const std::string pix = Input("BIG.PIX", ComposePixFile({{"BIG", w, h, pixels}}));
    const std::string fli = Input("BIG.FLC", File(65535, w, h, {Frame({Chunk(kFliChunkColour256, literal), Chunk(kFliChunkCopy, pixels)}), Frame({})}));
    FliDocument refused;
    ASSERT_FALSE(LoadFliDocument(fli, refused).ok());
    for (const std::string& input : {pix, fli}) {
        SCOPED_TRACE(input);
        const IndexedImage t = Thumbnail(input, 256);
        ASSERT_EQ(t.width, 256);
        ASSERT_EQ(t.height, 128);
        for (int y = 0; y < 128; ++y)
            for (int x = 0; x < 256; ++x)
                ASSERT_EQ(t.pixels[static_cast<std::size_t>(y * 256 + x)], static_cast<std::uint8_t>(x + 7 * y)) << x << "," << y;
        EXPECT_EQ(t.colours, input == pix ? kRace : Palette256{});
    }
}

// A file whose first frame cannot be read whole gives exit 1, one line naming it, and no file.
TEST_F(Thumbnailer, DamagedFilesGiveNoThumbnail) {
    Bytes cutPix = ComposePixFile({{"CUT", 30, 30, Bytes(900, 5)}});
    cutPix.resize(cutPix.size() - 100);
    Bytes cutRun = FlatByteRun(8, 4, 1);
    cutRun.resize(cutRun.size() - 3);
    putLe32(cutRun.data(), static_cast<std::uint32_t>(cutRun.size()));
    Bytes shortHeader = Header(1, 8, 4);
    shortHeader.resize(60);
    struct Case {
        const char* name;
        Bytes bytes;
        const char* says;
    };
    const std::vector<Case> cases = {
        {"CUT.PIX", cutPix, "ends inside frame 1"},
        {"notes.pix", Bytes(200, 'a'), "No frame was found"},
        {"EMPTY.PIX", ComposePixFile({{"NONE", 0, 7, {}}}), "no pixels"},
        {"CUT.FLI", File(2, 8, 4, {Frame({cutRun}), Frame({})}), "damaged in frame 1 of 2"},
        {"NOFRAME.FLC", File(3, 8, 4, {}), "damaged in frame 1 of 3"},
        {"SHORT.FLC", shortHeader, "too short"},
        {"WIDE.FLC", File(1, 5000, 4, {Frame({})}), "5000 x 4"},
        {"ZERO.FLI", {}, "too short"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string input = Input(c.name, c.bytes);
        EXPECT_EQ(Run({"-s", "128", input, out + "/thumb.png"}), 1);
        EXPECT_EQ(err.rfind("pitwright-thumbnailer: " + input + ": ", 0), 0u) << err;
        EXPECT_NE(err.find(c.says), std::string::npos) << err;
        EXPECT_EQ(err.find('\n'), err.size() - 1) << err;
        EXPECT_TRUE(Listing(out).empty());
    }
    EXPECT_EQ(Run({"-s", "128", in + "/MISSING.PIX", out + "/thumb.png"}), 1);
    EXPECT_NE(err.find("MISSING.PIX"), std::string::npos) << err;
    EXPECT_TRUE(Listing(out).empty());
}

TEST_F(Thumbnailer, UsageErrorsAndAnOutputThatIsTheInput) {
    const std::string input = Input("ONE.PIX", ComposePixFile({{"ONE", 2, 2, Bytes(4, 3)}}));
    const std::string png = out + "/thumb.png";
    const std::vector<std::vector<std::string>> usage = {
        {}, {input}, {"-s", "64", input}, {"-s"}, {"-s", "0", input, png}, {"-s", "4097", input, png},
        {"-s", "1x", input, png}, {"-q", input, png}, {"-s", "64", input, png, png},
    };
    for (const auto& args : usage) {
        EXPECT_EQ(Run(args), 2) << testing::PrintToString(args);
        EXPECT_NE(err.find("usage: pitwright-thumbnailer"), std::string::npos);
    }
    EXPECT_TRUE(Listing(out).empty());

    EXPECT_EQ(Run({"-s", "64", input, input}), 1);
    EXPECT_EQ(ReadAll(input), ComposePixFile({{"ONE", 2, 2, Bytes(4, 3)}}));
    // Without -s, the freedesktop "normal" size.
    EXPECT_EQ(Run({input, png}), 0) << err;
    EXPECT_EQ(ReadIndexedPng(ReadAll(png))->width, 128);
}

}  // namespace
}  // namespace pw
