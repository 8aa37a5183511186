// The colours an animation brings of its own: the palette each frame is shown in, whether those
// colours are a game palette's, and an exported frame's BMP in them.
#include <gtest/gtest.h>

#include "fli/fli_bmp.h"
#include "fli/fli_encode.h"
#include "fli/fli_palette.h"
#include "fli_test_util.h"
#include "imaging/bmp.h"

using namespace pw;
using namespace pw::test;

namespace {

// Fills all 256 entries by calling colour with each index, so each palette below follows one
// formula throughout.
Palette256 Colours(Rgb (*colour)(int)) {
    Palette256 p{};
    for (int k = 0; k < 256; ++k) p[static_cast<std::size_t>(k)] = colour(k);
    return p;
}
Rgb RaceRgb(int k) { return {std::uint8_t(k), std::uint8_t(255 - k), 17}; }
Rgb MenuRgb(int k) { return {std::uint8_t(255 - k), std::uint8_t(k), 200}; }
// The three formulas differ in every entry because blue is 17 for race, 200 for menu and 90 here,
// so no own colour equals a game colour. Index 2, for example, gives {2, 253, 17}, {253, 2, 200}
// and {2, 1, 90}.
Rgb OwnRgb(int k) { return {std::uint8_t(k), std::uint8_t(k / 2), 90}; }
const Palette256 kRace = Colours(RaceRgb), kMenu = Colours(MenuRgb), kOwn = Colours(OwnRgb);

// Two 4 x 2 frames: the first uses indices 1 and 2, the second index 3 alone.
constexpr int kW = 4, kH = 2;
const Bytes kFrames = {1, 2, 1, 2, 2, 1, 2, 1, /**/ 3, 3, 3, 3, 3, 3, 3, 3};

// Encodes the two frames of kFrames with first as the colours from the start and each entry of
// changes as a palette set at its frame. It then decodes the bytes as a load would.
FliDocument Animation(const Palette256& first, const std::vector<FliPalette>& changes = {}) {
    return DecodeBytes(EncodeFliAnimation(kFrames.data(), kW, kH, 2, first, 70, changes));
}

// A one-frame file whose palette chunk holds `colours` in 6 bits a channel (type 11), every pixel `v`.
FliDocument SixBitAnimation(const Palette256& colours, std::uint8_t v) {
    Bytes data;
    Put16(data, 1);
    data.push_back(0);
    data.push_back(0);  // 256 colours
    for (const Rgb& c : colours)
        for (std::uint8_t x : {c.r, c.g, c.b}) data.push_back(static_cast<std::uint8_t>(x >> 2));
    return DecodeBytes(File(1, kW, kH, {Frame({Chunk(kFliChunkColour64, data), FlatByteRun(kW, kH, v)})}));
}

}  // namespace

TEST(FliPaletteAt, LastSetAtOrBeforeTheFrameAndTheFirstBeforeIt) {
    FliDocument doc;
    doc.FliFrameCount = 6;
    EXPECT_EQ(FliPaletteIndexAt(doc, 1), -1);  // no colours of its own
    EXPECT_EQ(FliPaletteAt(doc, 1), nullptr);
    doc.FliPalettes = {{3, kRace}, {5, kMenu}};
    // Each pair is a frame and its expected palette index. Frames 1 and 2 come before the first
    // palette (set at frame 3) and still take it, frame 5 switches to the second, and frames 0 and
    // 7 fall outside the six frames.
    const std::pair<int, int> cases[] = {{0, -1}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 1}, {6, 1}, {7, -1}};
    for (const auto& [k, index] : cases) EXPECT_EQ(FliPaletteIndexAt(doc, k), index) << "frame " << k;
    EXPECT_EQ(FliPaletteAt(doc, 6), &doc.FliPalettes[1].colours);
}

TEST(FliHasOwnColours, OnlyColoursTheFramesUseCount) {
    Palette256 menuElsewhere = kMenu;  // the menu palette wherever a frame looks
    // Only indices 1 to 3 appear in kFrames, so replacing entries 4 to 255 with own colours must
    // still leave the animation in the menu palette.
    for (int k = 4; k < 256; ++k) menuElsewhere[std::size_t(k)] = OwnRgb(k);
    Palette256 menuOffInAUsedColour = kMenu;
    // Entry 2 is drawn by the first frame, and its green goes from 2 to 10. That one used colour
    // alone must make the colours the animation's own.
    menuOffInAUsedColour[2].g = static_cast<std::uint8_t>(menuOffInAUsedColour[2].g + 8);
    struct Case {
        const char* name;
        FliDocument doc;
        bool own;
    } cases[] = {
        {"race palette", Animation(kRace), false},
        {"menu palette", Animation(kMenu), false},
        {"menu palette stored in 6 bits", SixBitAnimation(kMenu, 77), false},
        {"menu palette where frames look", Animation(menuElsewhere), false},
        {"own palette", Animation(kOwn), true},
        {"menu palette off in a used colour", Animation(menuOffInAUsedColour), true},
        {"own palette stored in 6 bits", SixBitAnimation(kOwn, 77), true},
        {"menu, then own colours from frame 2", Animation(kMenu, {{1, kMenu}, {2, kOwn}}), true},
        {"menu, then race from frame 2", Animation(kMenu, {{1, kMenu}, {2, kRace}}), true},
        {"no palette chunk", DecodeBytes(File(1, kW, kH, {Frame({FlatByteRun(kW, kH, 5)})})), false},
    };
    for (const Case& c : cases) {
        ASSERT_GE(c.doc.FliFrameCount, 1) << c.name;
        // Every case is judged against both game palettes. The two change cases expect a switch
        // between palettes within one animation to count as own colours, even a switch from menu
        // to race.
        EXPECT_EQ(FliHasOwnColours(c.doc, kRace, kMenu), c.own) << c.name;
    }
}

TEST(BuildFliOwnColoursBmp, EachFrameInTheColoursInEffectThere) {
    const FliDocument doc = Animation(kMenu, {{1, kMenu}, {2, kOwn}});
    ASSERT_EQ(doc.FliPalettes.size(), 2u);
    for (int k : {1, 2}) {
        Bytes image, expected;
        // Frame 1 is shown in the menu palette set at frame 1 and frame 2 in the own palette set
        // at frame 2. Each expected BMP is built from that frame's palette and its decoded pixels.
        const auto block = MakeBmpHeaderBlock(k == 1 ? kMenu : kOwn);
        expected.assign(block.begin(), block.end());
        BuildBmpImage(expected, kW, kH, doc.frame(k));
        ASSERT_TRUE(BuildFliOwnColoursBmp(doc, FliExportFrame(doc, k, "f.bmp"), image).ok()) << k;
        EXPECT_EQ(image, expected) << "frame " << k;
    }

    Bytes image;
    BmpExportFrame elsewhere = FliExportFrame(doc, 1, "f.bmp");
    // Pointing the pixels at kFrames, outside the document's own frame storage, must make the
    // build fail even though the frame number is valid.
    elsewhere.pixels = kFrames.data();
    EXPECT_FALSE(BuildFliOwnColoursBmp(doc, elsewhere, image).ok());
    // A file with no palette chunk has no colours of its own to export, so the build fails.
    const FliDocument none = DecodeBytes(File(1, kW, kH, {Frame({FlatByteRun(kW, kH, 5)})}));
    EXPECT_FALSE(BuildFliOwnColoursBmp(none, FliExportFrame(none, 1, "f.bmp"), image).ok());
}
