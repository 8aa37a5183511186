// Reading pictures of every kind through libpng, libjpeg, giflib and our BMP reader: what comes
// out, ICC profiles, animated GIFs as a viewer composes them, and damaged or hostile files.
#include <gtest/gtest.h>

#include <zlib.h>

#include <cstdlib>

#include "imaging/bmp_read.h"
#include "imaging/picture.h"
#include "support/picture_fixture.h"

namespace pw {
namespace {

using namespace pw::test;

// Every case built by Cases() is this size, and the reading test asserts it back; for x < 8 and y
// < 10 the colour functions below stay within 0..255 without wrapping, except Blue, which masks.
constexpr int W = 8, H = 10;

// The colour every true-colour case stores at (x, y).
std::uint8_t Red(int x, int y) { return static_cast<std::uint8_t>(x * 30 + y); }
std::uint8_t Green(int, int y) { return static_cast<std::uint8_t>(200 - y * 17); }
// Blue can pass 255 (x = 7, y = 9 gives 441), so it keeps the low byte: 441 & 255 = 185.
std::uint8_t Blue(int x, int y) { return static_cast<std::uint8_t>((x * y * 7) & 255); }
// Alpha drops 13 per step of x + y, from 255 at (0, 0) to 47 at (7, 9), so the alpha cases mix
// opaque and partly transparent pixels.
std::uint8_t Alpha(int x, int y) { return static_cast<std::uint8_t>(255 - (x + y) * 13); }
std::uint8_t Grey(int x, int y) { return static_cast<std::uint8_t>(x * 31 + y * 2); }
// Gives 0..15, one value per entry of the 16-colour palettes; for example (1, 1) gives 8 % 16 = 8.
int Index(int x, int y) { return (x * 3 + y * 5) % 16; }

// One picture file and what reading it must give: the kind and index depth the Picture should
// report, the RGBA expected at each pixel, and the largest per-channel difference allowed.
struct Case {
    const char* name;
    Bytes file;
    Picture::Kind kind;
    int indexBits;
    std::function<void(int, int, std::uint8_t*)> expect;  // RGBA
    // Zero means exact; only the lossy JPEG cases set it.
    int tolerance = 0;
};

// Sixteen distinct colours, entry k being (16k, 255 - 9k, k*k); entry 15 is (240, 120, 225).
std::vector<png_color> PngPalette() {
    std::vector<png_color> p;
    for (int k = 0; k < 16; ++k) p.push_back({std::uint8_t(k * 16), std::uint8_t(255 - k * 9), std::uint8_t(k * k)});
    return p;
}

// Unpacks a 0xRRGGBB value into four RGBA bytes, opaque unless an alpha is given.
void ExpectRgb(std::uint8_t* o, std::uint32_t rgb, std::uint8_t a = 255) {
    o[0] = static_cast<std::uint8_t>(rgb >> 16);
    o[1] = static_cast<std::uint8_t>(rgb >> 8);
    o[2] = static_cast<std::uint8_t>(rgb);
    o[3] = a;
}

// Builds every single-frame test picture at W x H: PNGs of each colour type and depth, indexed and
// true-colour BMPs in both row orders, and JPEGs, each paired with the pixels a reader should
// produce.
std::vector<Case> Cases() {
    std::vector<Case> cases;
    auto rgb = [](int x, int y, std::uint8_t* o) { o[0] = Red(x, y), o[1] = Green(x, y), o[2] = Blue(x, y), o[3] = 255; };
    auto rgba = [](int x, int y, std::uint8_t* o) { o[0] = Red(x, y), o[1] = Green(x, y), o[2] = Blue(x, y), o[3] = Alpha(x, y); };
    auto grey = [](int x, int y, std::uint8_t* o) { o[0] = o[1] = o[2] = Grey(x, y), o[3] = 255; };
    // Sample function for the PNG writer: channel 0, 1, 2 or 3 gives red, green, blue or alpha, so
    // one function feeds both the RGB and RGBA files.
    auto rgbSample = [](int x, int y, int c) -> unsigned { return c == 0 ? Red(x, y) : c == 1 ? Green(x, y) : c == 2 ? Blue(x, y) : Alpha(x, y); };
    const auto pal = PngPalette();
    // Expected colour of an indexed pixel: its index looked up in the same palette written to the
    // file, always opaque.
    auto fromPal = [pal](int x, int y, std::uint8_t* o) {
        const png_color c = pal[static_cast<std::size_t>(Index(x, y))];
        o[0] = c.red, o[1] = c.green, o[2] = c.blue, o[3] = 255;
    };

    cases.push_back({"png grey 8", WritePng(Png(PNG_COLOR_TYPE_GRAY, 8), W, H, [](int x, int y, int) -> unsigned { return Grey(x, y); }),
                     Picture::Kind::Rgba, 0, grey});
    // A 1-bit grey sample of 1 must expand to full white, 255, and 0 to black.
    cases.push_back({"png grey 1", WritePng(Png(PNG_COLOR_TYPE_GRAY, 1), W, H, [](int x, int y, int) -> unsigned { return (x + y) & 1; }),
                     Picture::Kind::Rgba, 0, [](int x, int y, std::uint8_t* o) { o[0] = o[1] = o[2] = (x + y) & 1 ? 255 : 0, o[3] = 255; }});
    cases.push_back({"png grey+alpha", WritePng(Png(PNG_COLOR_TYPE_GRAY_ALPHA, 8), W, H, [](int x, int y, int c) -> unsigned { return c ? Alpha(x, y) : Grey(x, y); }),
                     Picture::Kind::Rgba, 0, [](int x, int y, std::uint8_t* o) { o[0] = o[1] = o[2] = Grey(x, y), o[3] = Alpha(x, y); }});
    cases.push_back({"png rgb", WritePng(Png(PNG_COLOR_TYPE_RGB, 8), W, H, rgbSample), Picture::Kind::Rgba, 0, rgb});
    cases.push_back({"png rgba", WritePng(Png(PNG_COLOR_TYPE_RGB_ALPHA, 8), W, H, rgbSample), Picture::Kind::Rgba, 0, rgba});
    // Each 8-bit sample v is written as v * 257, which puts v in both bytes (200 becomes 0xC8C8),
    // so reading back to 8 bits must give v exactly.
    cases.push_back({"png rgb 16", WritePng(Png(PNG_COLOR_TYPE_RGB, 16), W, H, [&](int x, int y, int c) { return rgbSample(x, y, c) * 257; }),
                     Picture::Kind::Rgba, 0, rgb});
    {
        PngSpec s = Png(PNG_COLOR_TYPE_RGB_ALPHA, 8);
        s.interlaced = true;
        cases.push_back({"png rgba interlaced", WritePng(s, W, H, rgbSample), Picture::Kind::Rgba, 0, rgba});
    }
    {
        PngSpec s = Png(PNG_COLOR_TYPE_PALETTE, 8);
        s.palette = pal;
        // tRNS alphas for the first three palette entries: index 0 opaque, 1 fully transparent, 2
        // at 100; entries past the list stay opaque, which the expected colour below mirrors.
        s.trans = {255, 0, 100};
        cases.push_back({"png indexed 8 with tRNS", WritePng(s, W, H, [](int x, int y, int) -> unsigned { return Index(x, y); }),
                         Picture::Kind::Indexed, 8, [pal, fromPal](int x, int y, std::uint8_t* o) {
                             fromPal(x, y, o);
                             const int k = Index(x, y);
                             o[3] = k == 1 ? 0 : k == 2 ? 100 : 255;
                         }});
        // The same palette at 4 bits: all 16 indices still fit, and the tRNS list is dropped so
        // every pixel is opaque.
        s.depth = 4;
        s.trans.clear();
        s.interlaced = true;
        cases.push_back({"png indexed 4 interlaced", WritePng(s, W, H, [](int x, int y, int) -> unsigned { return Index(x, y); }),
                         Picture::Kind::Indexed, 4, fromPal});
    }
    auto table = [](int k) { return TestTableColour(k); };
    // Indexed BMP of the given depth; indices are reduced modulo 1 << bits to fit, so a 1-bit file
    // holds Index % 2, and the expected colour is TestTableColour of that index read as 0xRRGGBB.
    // The generic name is overwritten after each push.
    auto bmpIndexed = [&](int bits, bool topDown, bool rle) {
        const int mod = 1 << bits;
        return Case{"bmp", WriteBmp(Bmp(bits, topDown, rle), W, H, [mod](int x, int y) { return std::uint32_t(Index(x, y) % mod); }),
                    Picture::Kind::Indexed, bits, [table, mod](int x, int y, std::uint8_t* o) { ExpectRgb(o, table(Index(x, y) % mod)); }};
    };
    // Packs each pixel as 0xAARRGGBB, alpha included, for the true-colour BMP writer.
    auto colour = [](int x, int y) { return std::uint32_t(Alpha(x, y)) << 24 | std::uint32_t(Red(x, y)) << 16 | std::uint32_t(Green(x, y)) << 8 | Blue(x, y); };
    cases.push_back(bmpIndexed(1, false, false));
    cases.back().name = "bmp 1 bit";
    cases.push_back(bmpIndexed(4, true, false));
    cases.back().name = "bmp 4 bit top-down";
    cases.push_back(bmpIndexed(8, false, false));
    cases.back().name = "bmp 8 bit";
    cases.push_back(bmpIndexed(8, true, false));
    cases.back().name = "bmp 8 bit top-down";
    cases.push_back(bmpIndexed(8, false, true));
    cases.back().name = "bmp 8 bit rle";
    cases.push_back({"bmp 16 bit", WriteBmp(Bmp(16), W, H, colour), Picture::Kind::Rgba, 0,
                     [](int x, int y, std::uint8_t* o) {
                         for (int c = 0; c < 3; ++c) {
                             // A 16-bit pixel keeps the top 5 bits of each channel, scaled back to
                             // 0..255 with rounding: Red 219 becomes 27, then (27 * 255 + 15) / 31
                             // = 222. Alpha comes out opaque.
                             const int v = (c == 0 ? Red(x, y) : c == 1 ? Green(x, y) : Blue(x, y)) >> 3;
                             o[c] = static_cast<std::uint8_t>((v * 255 + 15) / 31);
                         }
                         o[3] = 255;
                     }});
    // The 24-bit and plain 32-bit files expect full alpha even though colour supplies one; only
    // the file with an alpha mask expects it back.
    cases.push_back({"bmp 24 bit", WriteBmp(Bmp(24), W, H, colour), Picture::Kind::Rgba, 0, rgb});
    cases.push_back({"bmp 24 bit top-down", WriteBmp(Bmp(24, true), W, H, colour), Picture::Kind::Rgba, 0, rgb});
    cases.push_back({"bmp 32 bit", WriteBmp(Bmp(32), W, H, colour), Picture::Kind::Rgba, 0, rgb});
    // Masks for red, green, blue and alpha; with the alpha mask the stored top byte is read as
    // alpha.
    cases.push_back({"bmp 32 bit with alpha mask", WriteBmp(Bmp(32, false, false, {0xFF0000, 0xFF00, 0xFF, 0xFF000000}), W, H, colour),
                     Picture::Kind::Rgba, 0, rgba});
    // JPEG is lossy: close is enough, and smooth pictures keep it close.
    auto smooth = [](int x, int y, int c) { return static_cast<std::uint8_t>(c == 0 ? 60 + x * 4 : c == 1 ? 100 + y * 3 : 150); };
    auto smoothRgba = [smooth](int x, int y, std::uint8_t* o) { o[0] = smooth(x, y, 0), o[1] = smooth(x, y, 1), o[2] = smooth(x, y, 2), o[3] = 255; };
    cases.push_back({"jpeg rgb", WriteJpeg(W, H, 3, smooth), Picture::Kind::Rgba, 0, smoothRgba, 6});
    // The same picture stored progressively; the expected pixels and tolerance do not change.
    cases.push_back({"jpeg progressive", WriteJpeg(W, H, 3, smooth, {}, true), Picture::Kind::Rgba, 0, smoothRgba, 6});
    // A one-channel JPEG expects channel 0 of smooth in red, green and blue alike, with a tighter
    // tolerance of 3.
    cases.push_back({"jpeg grey", WriteJpeg(W, H, 1, smooth), Picture::Kind::Rgba, 0,
                     [smooth](int x, int y, std::uint8_t* o) { o[0] = o[1] = o[2] = smooth(x, y, 0), o[3] = 255; }, 3});
    return cases;
}

// Checks kind, index depth, size and a single frame, then compares frame 0's RGBA with the
// expected colours; worst is the largest difference over every channel of every pixel.
// ReadPictureInfo must agree on width and report indexed8 only for 8-bit indexed files, so 1- and
// 4-bit ones give false.
TEST(PictureRead, EveryKindReadsAsItWasWritten) {
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.name);
        const PictureResult r = ReadPicture(c.file);
        ASSERT_TRUE(r.ok()) << r.error();
        const Picture& p = r.value();
        EXPECT_EQ(p.kind, c.kind);
        EXPECT_EQ(p.indexBits, c.indexBits);
        ASSERT_EQ(p.width, W);
        ASSERT_EQ(p.height, H);
        ASSERT_EQ(p.frames.size(), 1u);
        const Bytes rgba = FrameRgba(p, 0);
        int worst = 0;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                std::uint8_t want[4];
                c.expect(x, y, want);
                for (int k = 0; k < 4; ++k)
                    worst = std::max(worst, std::abs(int(rgba[static_cast<std::size_t>((y * W + x) * 4 + k)]) - int(want[k])));
            }
        EXPECT_LE(worst, c.tolerance);
        const PictureInfoResult info = ReadPictureInfo(c.file);
        ASSERT_TRUE(info.ok()) << info.error();
        EXPECT_EQ(info->width, W);
        EXPECT_EQ(info->indexed8, c.indexBits == 8);
    }
}

// An 8-bit indexed picture gives the indices the import has always taken from it.
TEST(PictureRead, EightBitIndicesAreTheImportsIndices) {
    for (const Case& c : Cases()) {
        // Three cases pass this filter: the 8-bit PNG and the two 8-bit BMPs that are not
        // RLE-compressed; each is checked against ReadIndexedPicture on both pixel indices and
        // palette.
        if (c.indexBits != 8 || std::string(c.name).find("rle") != std::string::npos) continue;
        SCOPED_TRACE(c.name);
        const IndexedPictureResult old = ReadIndexedPicture(c.file);
        ASSERT_TRUE(old.ok());
        const PictureResult now = ReadPicture(c.file);
        ASSERT_TRUE(now.ok());
        EXPECT_EQ(now->frames[0].pixels, old->pixels);
        EXPECT_EQ(now->colours, old->colours);
    }
}

TEST(PictureRead, IccProfilesAreConvertedToSrgb) {
    // Stored 128 in a linear-light profile is half the light: 188 in sRGB.
    const Bytes profile = LinearRgbProfile();
    PngSpec s = Png(PNG_COLOR_TYPE_RGB, 8);
    s.icc = profile;
    // Red and green at 128, blue 0, at every pixel.
    const auto flat = [](int, int, int c) -> unsigned { return c == 2 ? 0 : 128; };
    const Bytes png = WritePng(s, 4, 4, flat);
    // The JPEG carries the same profile and colour, at 16 x 16.
    const Bytes jpeg = WriteJpeg(16, 16, 3, [](int, int, int c) { return std::uint8_t(c == 2 ? 0 : 128); }, profile);
    PngSpec indexed = Png(PNG_COLOR_TYPE_PALETTE, 8);
    // Entry 0 is the same colour and every pixel uses it, so the profile must also apply to
    // palette colours.
    indexed.palette = {{128, 128, 0}, {0, 0, 0}};
    indexed.icc = profile;
    const Bytes indexedPng = WritePng(indexed, 4, 4, [](int, int, int) -> unsigned { return 0; });
    for (const Bytes* file : {&png, &jpeg, &indexedPng}) {
        const PictureResult r = ReadPicture(*file);
        ASSERT_TRUE(r.ok()) << r.error();
        const Bytes rgba = FrameRgba(r.value(), 0);
        // Two of slack either way covers rounding in the conversion and JPEG's loss.
        EXPECT_NEAR(rgba[0], 188, 2);
        EXPECT_NEAR(rgba[1], 188, 2);
        EXPECT_LE(rgba[2], 2);
    }
    // Without the profile the same bytes stay as they are.
    const PictureResult plain = ReadPicture(WritePng(Png(PNG_COLOR_TYPE_RGB, 8), 4, 4, flat));
    // Without a profile the first stored byte of the frame comes back as 128, unchanged.
    EXPECT_EQ(plain->frames[0].pixels[0], 128);
}

// Four frames over a 6 x 4 screen: a full frame, a 2 x 2 patch that is cleared to the background
// afterwards, a patch drawn and then restored to what was before, and a transparent-keyed patch.
TEST(PictureRead, AnimatedGifIsComposedAsViewersShowIt) {
    const std::vector<GifColorType> colours = {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
    // Fields as used here: left, top, width, height, disposal, delay in hundredths of a second,
    // transparent index, a flag, then one palette index per pixel, row by row; this frame paints
    // all 24 pixels red.
    GifFrameSpec full{0, 0, 6, 4, DISPOSAL_UNSPECIFIED, 5, NO_TRANSPARENT_COLOR, false, std::vector<std::uint8_t>(24, 1)};
    GifFrameSpec cleared{1, 1, 2, 2, DISPOSE_BACKGROUND, 20, NO_TRANSPARENT_COLOR, true, std::vector<std::uint8_t>(4, 2)};
    GifFrameSpec restored{3, 0, 2, 2, DISPOSE_PREVIOUS, 0, NO_TRANSPARENT_COLOR, false, std::vector<std::uint8_t>(4, 3)};
    // Indices of 0 here are the transparent key, so those pixels keep what the screen showed
    // before this frame.
    GifFrameSpec keyed{0, 2, 3, 2, DISPOSE_DO_NOT, 7, 0, false, {2, 0, 2, 0, 2, 0}};
    const Bytes file = WriteGif(6, 4, colours, {full, cleared, restored, keyed});
    const PictureResult r = ReadPicture(file);
    ASSERT_TRUE(r.ok()) << r.error();
    const Picture& p = r.value();
    ASSERT_EQ(p.frames.size(), 4u);
    EXPECT_EQ(p.frames[0].delayMs, 50);
    EXPECT_EQ(p.frames[1].delayMs, 200);
    EXPECT_EQ(p.frames[2].delayMs, 100);  // 0 shows as 100 ms
    EXPECT_EQ(p.frames[3].delayMs, 70);
    // One letter a pixel: R red, G green, B blue, . transparent.
    auto show = [&p](std::size_t f) {
        std::string s;
        const Bytes& px = p.frames[f].pixels;
        for (std::size_t i = 0; i < px.size(); i += 4)
            s += px[i + 3] == 0 ? '.' : px[i] ? 'R' : px[i + 1] ? 'G' : px[i + 2] ? 'B' : 'k';
        return s;
    };
    EXPECT_EQ(show(0), "RRRRRR" "RRRRRR" "RRRRRR" "RRRRRR");
    // Frame 1 draws its green 2 x 2 at (1, 1) over frame 0.
    EXPECT_EQ(show(1), "RRRRRR" "RGGRRR" "RGGRRR" "RRRRRR");
    EXPECT_EQ(show(2), "RRRBBR" "R..BBR" "R..RRR" "RRRRRR");  // the cleared patch shows through
    // Frame 2's blue patch is undone by DISPOSE_PREVIOUS, bringing back the cleared patch; the
    // keyed frame at (0, 2) then draws green where its index is 2 and keeps what lies under index
    // 0, so row 2 becomes G . G with the hole at x = 1 still showing, and row 3 becomes R G R.
    EXPECT_EQ(show(3), "RRRRRR" "R..RRR" "G.GRRR" "RGRRRR");  // frame 3 restored; 0 is the key
}

// (A GIF keeps the frames before its damage: see picture_quirks_test.cpp.)
TEST(PictureRead, DamagedFilesAreRefusedAtEveryCut) {
    // Names and bytes are taken once from Cases(), so every prefix is sliced from the same file.
    std::vector<std::pair<std::string, Bytes>> files;
    for (const Case& c : Cases()) files.emplace_back(c.name, c.file);
    for (const auto& [name, file] : files) {
        SCOPED_TRACE(name);
        // The whole file must read, so each failure below comes from the cut.
        ASSERT_TRUE(ReadPicture(file).ok());
        // Every prefix, from empty up to one byte short, must be refused, with an error on a
        // single line.
        for (std::size_t cut = 0; cut < file.size(); ++cut) {
            const Bytes part(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(cut));
            const PictureResult r = ReadPicture(part);
            EXPECT_FALSE(r.ok()) << "cut at " << cut << " of " << file.size();
            EXPECT_EQ(r.error().find('\n'), std::string::npos);
        }
    }
}

// Headers that claim a huge picture are refused by the size check, before any pixel memory.
TEST(PictureRead, HugeHeadersAreRefusedBeforeDecoding) {
    Bytes png = WritePng(Png(PNG_COLOR_TYPE_RGB, 8), 4, 4, [](int, int, int) -> unsigned { return 0; });
    // Offsets 16 and 20 lie past the 8-byte signature, IHDR's length and its type; little-endian
    // 0x00400000 is written as 00 00 40 00.
    Le32(png, 16, 0x00400000u);  // big-endian 16384 in IHDR's width and height
    Le32(png, 20, 0x00400000u);
    // IHDR's CRC covers its type and 13 data bytes, 17 bytes from offset 12, and is stored
    // big-endian right after them at 29; without recomputing it libpng would refuse the file on
    // the checksum instead of the size.
    const std::uint32_t crc = static_cast<std::uint32_t>(crc32(0, png.data() + 12, 17));
    for (int i = 0; i < 4; ++i) png[29 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(crc >> (24 - 8 * i));
    Bytes bmp = WriteBmp(Bmp(24), 4, 4, [](int, int) { return 0u; });
    // Offsets 18 and 22 hold the BMP info header's width and height, little-endian: 16384 x 16384.
    Le32(bmp, 18, 16384);
    Le32(bmp, 22, 16384);
    const std::vector<GifColorType> two = {{0, 0, 0}, {255, 255, 255}};
    Bytes gif = WriteGif(4, 4, two, {{0, 0, 4, 4, 0, 5, NO_TRANSPARENT_COLOR, false, std::vector<std::uint8_t>(16, 1)}});
    // The GIF's logical screen size, at offsets 6 and 8, becomes 65535 x 65535 while the frame
    // itself stays 4 x 4.
    Le16(gif, 6, 65535);
    Le16(gif, 8, 65535);
    Bytes jpeg = WriteJpeg(8, 8, 3, [](int, int, int) { return std::uint8_t(9); });
    // Scans from past the SOI marker for the SOF0 frame header; the bound keeps i + 8 inside the
    // file.
    for (std::size_t i = 2; i + 8 < jpeg.size(); ++i)
        if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0) {  // SOF0: length, precision, height, width
            jpeg[i + 5] = 0x4E, jpeg[i + 6] = 0x20, jpeg[i + 7] = 0x4E, jpeg[i + 8] = 0x20;  // 20000 x 20000
            break;
        }
    for (const Bytes* f : {&png, &bmp, &gif, &jpeg}) {
        const PictureResult r = ReadPicture(*f);
        EXPECT_FALSE(r.ok());
        // All four must fail at the size check, named in the message, and the info reader must
        // refuse them too.
        EXPECT_NE(r.error().find("pixels this program reads"), std::string::npos) << r.error();
        EXPECT_FALSE(ReadPictureInfo(*f).ok());
    }
    // And a file that is none of the kinds.
    EXPECT_EQ(ReadPicture(Bytes{'h', 'e', 'l', 'l', 'o'}).error(), "It is not a picture this program reads (PNG, BMP, JPEG or GIF).");
}

}  // namespace
}  // namespace pw
