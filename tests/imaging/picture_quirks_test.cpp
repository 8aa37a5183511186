// Pictures that other viewers open although they are odd or damaged, and what we say about them:
// GIFs damaged after some frames, frames larger than their screen, 4-bit run-length BMPs, JPEG
// colour profiles that cannot be used, arithmetic-coded JPEGs with data missing, pictures turned
// by their EXIF orientation, PNG text chunks, and which limit a picture too large crossed.
#include <gtest/gtest.h>

#include <zlib.h>

#include <cstdlib>

#include "imaging/bmp_read.h"
#include "imaging/picture.h"
#include "imaging/png_io.h"
#include "support/peak_memory.h"
#include "support/picture_fixture.h"

namespace pw {
namespace {

using namespace pw::test;

Bytes Cat(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
Bytes Head(const Bytes& b, std::size_t n) { return Bytes(b.begin(), b.begin() + static_cast<std::ptrdiff_t>(n)); }

const std::vector<GifColorType> kGifColours = {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}};

// Three full frames of 4 x 3, each of its own colour.
GifFrameSpec Full(int colour) {
    return {0, 0, 4, 3, DISPOSAL_UNSPECIFIED, 5, NO_TRANSPARENT_COLOR, false, std::vector<std::uint8_t>(12, std::uint8_t(colour))};
}

// Where frame k (1-based) of a file of full 4 x 3 frames ends, found by reading growing cuts.
std::size_t FrameEnd(const Bytes& gif, std::size_t k) {
    for (std::size_t n = 0; n <= gif.size(); ++n) {
        const PictureResult r = ReadPicture(Head(gif, n));
        if (r.ok() && r->frames.size() == k) return n;
    }
    return gif.size();
}

TEST(PictureQuirks, GifKeepsTheFramesBeforeDamageAndSaysHowMany) {
    const Bytes whole = WriteGif(4, 3, kGifColours, {Full(1), Full(2), Full(3)});
    ASSERT_EQ(whole.back(), ';');
    const Bytes noTrailer = Head(whole, whole.size() - 1);
    const Bytes one = WriteGif(4, 3, kGifColours, {Full(1)});
    const PictureResult clean = ReadPicture(whole);
    ASSERT_TRUE(clean.ok()) << clean.error();
    EXPECT_EQ(clean->problem, "");
    const struct {
        const char* what;
        Bytes file;
        std::size_t frames;
        const char* says;
    } cases[] = {
        {"the trailer missing", noTrailer, 3, "3 frames"},
        {"a record of an unknown kind after the last frame", Cat(noTrailer, {'x', 1, 2, 3, ';'}), 3, "3 frames"},
        {"a record of an unknown kind after frame 1", Cat(Head(one, one.size() - 1), Cat({0x00}, Head(whole, whole.size()))),
         1, "only the frame before the damage was read"},
        {"the file cut inside frame 3", Head(whole, whole.size() - 3), 2, "2 frames"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const PictureResult r = ReadPicture(c.file);
        ASSERT_TRUE(r.ok()) << r.error();
        ASSERT_EQ(r->frames.size(), c.frames);
        for (std::size_t f = 0; f < c.frames; ++f) EXPECT_EQ(r->frames[f].pixels, clean->frames[f].pixels) << f;
        EXPECT_NE(r->problem.find(c.says), std::string::npos) << r->problem;
        EXPECT_EQ(r->problem.find('\n'), std::string::npos);
        const PictureInfoResult info = ReadPictureInfo(c.file);
        ASSERT_TRUE(info.ok()) << info.error();
        EXPECT_EQ(info->frames, static_cast<int>(c.frames));
    }
    // Without one whole frame there is no picture.
    const std::size_t firstEnd = FrameEnd(whole, 1);
    for (const std::size_t cut : {std::size_t{13}, firstEnd - 4, firstEnd - 1}) {
        const PictureResult r = ReadPicture(Head(whole, cut));
        EXPECT_FALSE(r.ok()) << cut;
        EXPECT_EQ(r.error().find('\n'), std::string::npos);
    }
    EXPECT_FALSE(ReadPicture(Cat(Head(whole, 13 + 12), {'x', ';'})).ok());  // screen, colours, then nonsense
}

// Every cut of an animation is refused or read with a warning, never taken as whole.
TEST(PictureQuirks, NoCutGifReadsAsWhole) {
    const Bytes gif = WriteGif(4, 3, kGifColours, {Full(1), {1, 1, 2, 2, DISPOSE_BACKGROUND, 5, 0, true, {1, 0, 0, 1}}, Full(3)});
    for (std::size_t cut = 0; cut < gif.size(); ++cut) {
        const PictureResult r = ReadPicture(Head(gif, cut));
        if (r.ok()) {
            EXPECT_FALSE(r->problem.empty()) << cut;
            EXPECT_GE(r->frames.size(), 1u);
        } else {
            EXPECT_EQ(r.error().find('\n'), std::string::npos);
        }
    }
}

// Frames wider or taller than the screen (and than any picture this program reads) are shown as
// far as the screen reaches.
TEST(PictureQuirks, GifFramesLargerThanTheScreenAreClipped) {
    GifFrameSpec wide{0, 0, 65535, 3, DISPOSE_DO_NOT, 5, NO_TRANSPARENT_COLOR, false, {}};
    for (int i = 0; i < 65535 * 3; ++i) wide.indices.push_back(static_cast<std::uint8_t>(1 + (i % 65535) % 3));
    GifFrameSpec tall{2, 1, 2, 9000, DISPOSE_DO_NOT, 5, NO_TRANSPARENT_COLOR, true, std::vector<std::uint8_t>(18000, 0)};
    const Bytes file = WriteGif(4, 4, kGifColours, {wide, tall});
    const PictureResult r = ReadPicture(file);
    ASSERT_TRUE(r.ok()) << r.error();
    ASSERT_EQ(r->frames.size(), 2u);
    EXPECT_EQ(r->problem, "");
    auto show = [&](std::size_t f) {
        std::string s;
        const Bytes& px = r->frames[f].pixels;
        for (std::size_t i = 0; i < px.size(); i += 4) s += px[i + 3] == 0 ? '.' : px[i] ? 'R' : px[i + 1] ? 'G' : px[i + 2] ? 'B' : 'k';
        return s;
    };
    EXPECT_EQ(show(0), "RGBR" "RGBR" "RGBR" "....");
    EXPECT_EQ(show(1), "RGBR" "RGkk" "RGkk" "..kk");
}

// A 4-bit run-length stream of 6 x 3 (rows bottom-up): a run of two alternating values, an
// absolute run of an odd length with its pad byte, a delta that skips to the last column of the
// top row, and the end. The 8-bit stream draws the same.
TEST(PictureQuirks, RunLengthBmpsOfFourAndEightBits) {
    const Bytes rle4 = {6, 0x12, 0, 0,                   // bottom row: 1 2 1 2 1 2, end of line
                        0, 3, 0x34, 0x50,                // absolute: 3 4 5 (two bytes, no pad)
                        0, 2, 2, 1,                      // delta: 2 right, 1 up
                        1, 0x70,                         // 7 at (5, top row)
                        0, 1};                           // end of picture
    const Bytes rle8 = {0, 6, 1, 2, 1, 2, 1, 2, 0, 0,    // the same pixels: absolute, end of line
                        0, 3, 3, 4, 5, 0,                // absolute: 3 4 5 and a pad byte
                        0, 2, 2, 1, 1, 7, 0, 1};
    const Bytes odd4 = {0, 5, 0x12, 0x34, 0x50, 0,       // absolute of five: three bytes and a pad
                        1, 0x60, 0, 0, 0, 0, 6, 0xAB, 0, 1};
    const struct {
        const char* what;
        Bytes file;
        int bits, w, h;
        std::vector<std::uint8_t> top;  // indices, top row first
    } cases[] = {
        {"rle4", WriteRleBmp(4, 6, 3, rle4), 4, 6, 3, {0, 0, 0, 0, 0, 7, 3, 4, 5, 0, 0, 0, 1, 2, 1, 2, 1, 2}},
        {"rle8", WriteRleBmp(8, 6, 3, rle8), 8, 6, 3, {0, 0, 0, 0, 0, 7, 3, 4, 5, 0, 0, 0, 1, 2, 1, 2, 1, 2}},
        {"rle4 absolute of odd length", WriteRleBmp(4, 6, 3, odd4), 4, 6, 3, {10, 11, 10, 11, 10, 11, 0, 0, 0, 0, 0, 0, 1, 2, 3, 4, 5, 6}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const PictureResult r = ReadPicture(c.file);
        ASSERT_TRUE(r.ok()) << r.error();
        EXPECT_EQ(r->kind, Picture::Kind::Indexed);
        EXPECT_EQ(r->indexBits, c.bits);
        ASSERT_EQ(r->width, c.w);
        ASSERT_EQ(r->height, c.h);
        EXPECT_EQ(r->frames[0].pixels, Bytes(c.top.begin(), c.top.end()));
        EXPECT_EQ(r->colours[7], (Rgb{std::uint8_t(TestTableColour(7) >> 16), std::uint8_t(TestTableColour(7) >> 8),
                                      std::uint8_t(TestTableColour(7))}));
        const PictureInfoResult info = ReadPictureInfo(c.file);
        ASSERT_TRUE(info.ok()) << info.error();
        EXPECT_EQ(info->indexed8, c.bits == 8);
        // Cut short, the stream has no end: refused in one line.
        const PictureResult cut = ReadPicture(Head(c.file, c.file.size() - 2));
        EXPECT_FALSE(cut.ok());
        EXPECT_EQ(cut.error().find('\n'), std::string::npos);
    }
}

std::uint8_t Smooth(int x, int y, int c) { return static_cast<std::uint8_t>(c == 0 ? 60 + x * 4 : c == 1 ? 100 + y * 3 : 150); }

// A colour profile that cannot be used is left out, and the picture read as sRGB with a warning.
TEST(PictureQuirks, ColourProfilesThatCannotBeUsedAreLeftOutWithAWarning) {
    const Bytes plain = WriteJpeg(16, 16, 3, Smooth);
    const Bytes profile = LinearRgbProfile();
    const Bytes half1(profile.begin(), profile.begin() + static_cast<std::ptrdiff_t>(profile.size() / 2));
    const Bytes half2(profile.begin() + static_cast<std::ptrdiff_t>(profile.size() / 2), profile.end());
    const Bytes plainPng = WritePng(Png(PNG_COLOR_TYPE_RGB, 8), 16, 16, [](int x, int y, int c) -> unsigned { return Smooth(x, y, c); });
    // An iCCP chunk: a name, compression 0, and the zlib stream of `inside`.
    auto iccp = [](const Bytes& inside) {
        uLongf n = compressBound(static_cast<uLong>(inside.size()));
        Bytes packed(n);
        compress2(packed.data(), &n, inside.data(), static_cast<uLong>(inside.size()), 9);
        packed.resize(n);
        return Cat({'x', 0, 0}, packed);
    };
    const struct {
        const char* what;
        Bytes file;
        const Bytes* plain;
    } cases[] = {
        {"jpeg: part number 0", WithJpegMarker(plain, 0xE2, IccMarkerPayload(0, 1, profile)), &plain},
        {"jpeg: part 2 of 1", WithJpegMarker(plain, 0xE2, IccMarkerPayload(2, 1, profile)), &plain},
        {"jpeg: part 1 twice", WithJpegMarker(WithJpegMarker(plain, 0xE2, IccMarkerPayload(1, 2, half1)), 0xE2, IccMarkerPayload(1, 2, half2)),
         &plain},
        {"jpeg: part 2 of 2 missing", WithJpegMarker(plain, 0xE2, IccMarkerPayload(1, 2, half1)), &plain},
        {"jpeg: parts that disagree on their count",
         WithJpegMarker(WithJpegMarker(plain, 0xE2, IccMarkerPayload(2, 3, half2)), 0xE2, IccMarkerPayload(1, 2, half1)), &plain},
        {"jpeg: no profile inside", WithJpegMarker(plain, 0xE2, IccMarkerPayload(1, 1, Bytes(300, 0x41))), &plain},
        {"png: no profile inside", WithPngChunk(plainPng, "iCCP", iccp(Bytes(300, 0x41))), &plainPng},
        {"png: half a profile", WithPngChunk(plainPng, "iCCP", iccp(half1)), &plainPng},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const PictureResult want = ReadPicture(*c.plain);
        ASSERT_TRUE(want.ok());
        const PictureResult r = ReadPicture(c.file);
        ASSERT_TRUE(r.ok()) << r.error();
        EXPECT_EQ(r->frames[0].pixels, want->frames[0].pixels);
        EXPECT_NE(r->problem.find("colour profile"), std::string::npos) << r->problem;
    }
    // A good profile in two parts is used, with nothing to say.
    const Bytes split = WithJpegMarker(WithJpegMarker(plain, 0xE2, IccMarkerPayload(2, 2, half2)), 0xE2, IccMarkerPayload(1, 2, half1));
    const PictureResult r = ReadPicture(split);
    ASSERT_TRUE(r.ok()) << r.error();
    EXPECT_EQ(r->problem, "");
    EXPECT_NE(r->frames[0].pixels, ReadPicture(plain)->frames[0].pixels);
}

// Arithmetic coding has no "premature end" of its own: a stream whose data stops early (here cut
// and closed with an EOI) decodes on from zeros. It is refused as a Huffman one is; a picture
// whose last rows really are one flat colour (and so take no data) is not.
TEST(PictureQuirks, ArithmeticJpegWithDataMissingIsRefused) {
    auto busy = [](int x, int y, int c) { return static_cast<std::uint8_t>((x * 37 + y * 11 + c * 71 + ((x * y) % 13) * 9) & 255); };
    auto flatBottom = [&busy](int x, int y, int c) { return y < 40 ? busy(x, y, c) : std::uint8_t(30); };
    const Bytes arith = WriteJpeg(64, 128, 3, busy, {}, false, true);
    const Bytes huffman = WriteJpeg(64, 128, 3, busy);
    const Bytes eoi = {0xFF, 0xD9};
    const struct {
        const char* what;
        Bytes file;
        bool ok;
    } cases[] = {
        {"arithmetic", arith, true},
        {"arithmetic with a flat bottom", WriteJpeg(64, 128, 3, flatBottom, {}, false, true), true},
        {"arithmetic, grey", WriteJpeg(64, 128, 1, busy, {}, false, true), true},
        {"arithmetic cut at half, then EOI", Cat(Head(arith, arith.size() / 2), eoi), false},
        {"arithmetic cut at three quarters, then EOI", Cat(Head(arith, arith.size() * 3 / 4), eoi), false},
        {"arithmetic, grey, cut at half, then EOI",
         [&] { const Bytes g = WriteJpeg(64, 128, 1, busy, {}, false, true); return Cat(Head(g, g.size() / 2), eoi); }(), false},
        {"arithmetic cut at half", Head(arith, arith.size() / 2), false},
        {"huffman cut at half, then EOI", Cat(Head(huffman, huffman.size() / 2), eoi), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const PictureResult r = ReadPicture(c.file);
        EXPECT_EQ(r.ok(), c.ok) << (r.ok() ? "read" : r.error());
        if (!r.ok()) {
            EXPECT_EQ(r.error().find('\n'), std::string::npos);
        }
    }
}

// Where the stored pixel (x, y) of a w x h picture shows once its EXIF orientation is applied,
// as the EXIF standard words the eight values.
void Shown(int orientation, int w, int h, int x, int y, int& sx, int& sy) {
    switch (orientation) {
    case 2: sx = w - 1 - x, sy = y; break;          // mirrored left to right
    case 3: sx = w - 1 - x, sy = h - 1 - y; break;  // turned half round
    case 4: sx = x, sy = h - 1 - y; break;          // mirrored top to bottom
    case 5: sx = y, sy = x; break;                  // mirrored along the falling diagonal
    case 6: sx = h - 1 - y, sy = x; break;          // turned a quarter clockwise
    case 7: sx = h - 1 - y, sy = w - 1 - x; break;  // mirrored along the rising diagonal
    case 8: sx = y, sy = w - 1 - x; break;          // turned a quarter anticlockwise
    default: sx = x, sy = y; break;
    }
}

// Four blocks of 16 x 8 in four colours, so that a lossy JPEG keeps each block's colour.
std::uint8_t Block(int x, int y, int c) {
    static const std::uint8_t kColours[4][3] = {{220, 30, 30}, {30, 200, 40}, {40, 50, 210}, {230, 230, 230}};
    return kColours[(x / 16) + 2 * (y / 8)][c];
}

TEST(PictureQuirks, ExifOrientationTurnsThePictureUpright) {
    constexpr int W = 32, H = 16;
    for (const bool png : {false, true})
        for (const bool bigEndian : {false, true})
            for (int o = 1; o <= 8; ++o) {
                SCOPED_TRACE(std::string(png ? "png" : "jpeg") + (bigEndian ? " MM" : " II") + " orientation " + std::to_string(o));
                Bytes file;
                if (png) {
                    PngSpec s = Png(PNG_COLOR_TYPE_RGB, 8);
                    s.exif = ExifOrientation(o, bigEndian);
                    file = WritePng(s, W, H, [](int x, int y, int c) -> unsigned { return Block(x, y, c); });
                } else {
                    file = WithJpegMarker(WriteJpeg(W, H, 3, Block), 0xE1, ExifApp1(ExifOrientation(o, bigEndian)));
                }
                const PictureResult r = ReadPicture(file);
                ASSERT_TRUE(r.ok()) << r.error();
                const bool turned = o >= 5;
                ASSERT_EQ(r->width, turned ? H : W);
                ASSERT_EQ(r->height, turned ? W : H);
                const PictureInfoResult info = ReadPictureInfo(file);
                ASSERT_TRUE(info.ok());
                EXPECT_EQ(info->width, r->width);
                EXPECT_EQ(info->height, r->height);
                const Bytes rgba = FrameRgba(r.value(), 0);
                for (const auto& [x, y] : std::vector<std::pair<int, int>>{{4, 3}, {27, 3}, {4, 12}, {27, 12}}) {
                    int sx = 0, sy = 0;
                    Shown(o, W, H, x, y, sx, sy);
                    const std::uint8_t* px = rgba.data() + (static_cast<std::size_t>(sy) * static_cast<std::size_t>(r->width) + static_cast<std::size_t>(sx)) * 4;
                    for (int c = 0; c < 3; ++c) EXPECT_NEAR(px[c], Block(x, y, c), 12) << x << "," << y << " shown at " << sx << "," << sy;
                }
            }
    // An orientation beyond 1..8, or an EXIF block too short for its entry, changes nothing.
    const Bytes plain = WriteJpeg(W, H, 3, Block);
    Bytes cut = ExifOrientation(6);
    cut.resize(12);
    for (const Bytes& app1 : {ExifApp1(ExifOrientation(9)), ExifApp1(ExifOrientation(0)), ExifApp1(cut), Bytes{'E', 'x', 'i', 'f'}}) {
        const PictureResult r = ReadPicture(WithJpegMarker(plain, 0xE1, app1));
        ASSERT_TRUE(r.ok()) << r.error();
        EXPECT_EQ(r->width, W);
        EXPECT_EQ(r->frames[0].pixels, ReadPicture(plain)->frames[0].pixels);
    }
}

// A PNG's gAMA chunk says how its values were stored; without a colour profile (and unless an
// sRGB chunk says they are sRGB) they are shown as sRGB, as viewers show them: a stored 128 in
// linear light is 188.
TEST(PictureQuirks, PngGammaIsHonouredAsViewersHonourIt) {
    const struct {
        const char* what;
        int type, depth;
        double gamma;
        bool srgb;
        int shown;
    } cases[] = {
        {"linear, 8 bits", PNG_COLOR_TYPE_RGB, 8, 1.0, false, 188},
        {"linear, 16 bits", PNG_COLOR_TYPE_RGB, 16, 1.0, false, 188},
        {"linear, grey", PNG_COLOR_TYPE_GRAY, 8, 1.0, false, 188},
        {"linear, indexed", PNG_COLOR_TYPE_PALETTE, 8, 1.0, false, 188},
        {"sRGB's own gamma", PNG_COLOR_TYPE_RGB, 8, 1 / 2.2, false, 128},
        {"linear, but an sRGB chunk", PNG_COLOR_TYPE_RGB, 8, 1.0, true, 128},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PngSpec s = Png(c.type, c.depth);
        s.gamma = c.gamma;
        if (c.type == PNG_COLOR_TYPE_PALETTE) s.palette = {{128, 128, 128}};
        const unsigned stored = c.type == PNG_COLOR_TYPE_PALETTE ? 0 : c.depth == 16 ? 128 * 257 : 128;
        Bytes file = WritePng(s, 2, 2, [&](int, int, int) { return stored; });
        if (c.srgb) file = WithPngChunk(file, "sRGB", {0});  // libpng writes no sRGB chunk beside another gamma
        const PictureResult r = ReadPicture(file);
        ASSERT_TRUE(r.ok()) << r.error();
        const Bytes rgba = FrameRgba(r.value(), 0);
        EXPECT_NEAR(rgba[0], c.shown, 1);
        EXPECT_EQ(rgba[3], 255);
    }
}

// Text chunks are skipped unread: many zTXt chunks that would inflate to megabytes each take no
// memory, in every PNG reader.
TEST(PictureQuirks, PngTextChunksAreSkipped) {
    const Bytes text(3900 * 1024, 'a');
    uLongf packedSize = compressBound(static_cast<uLong>(text.size()));
    Bytes packed(packedSize);
    ASSERT_EQ(compress2(packed.data(), &packedSize, text.data(), static_cast<uLong>(text.size()), 9), Z_OK);
    packed.resize(packedSize);
    Bytes ztxt = {'k', 'e', 'y', 0, 0};  // keyword, its NUL, compression method 0
    ztxt.insert(ztxt.end(), packed.begin(), packed.end());
    PngSpec indexed = Png(PNG_COLOR_TYPE_PALETTE, 8);
    indexed.palette = {{1, 2, 3}, {4, 5, 6}};
    Bytes rgb = WritePng(Png(PNG_COLOR_TYPE_RGB, 8), 4, 4, [](int x, int, int) -> unsigned { return x * 60u; });
    Bytes pal = WritePng(indexed, 4, 4, [](int x, int, int) -> unsigned { return x & 1u; });
    for (int i = 0; i < 24; ++i) {
        rgb = WithPngChunk(rgb, "zTXt", ztxt);
        pal = WithPngChunk(pal, i % 2 ? "zTXt" : "iTXt", i % 2 ? ztxt : Cat({'k', 0, 1, 0, 0, 0}, packed));
    }
    PictureResult picture;
    PngReadResult indices;
    PictureInfoResult info;
    const long pictureKiB = PeakGrowthKiB([&] { picture = ReadPicture(rgb); });
    const long indicesKiB = PeakGrowthKiB([&] { indices = ReadIndexedPng(pal); });
    const long infoKiB = PeakGrowthKiB([&] { info = ReadPictureInfo(rgb); });
    ASSERT_TRUE(picture.ok()) << picture.error();
    ASSERT_TRUE(indices.ok()) << indices.error();
    ASSERT_TRUE(info.ok()) << info.error();
    EXPECT_EQ(picture->frames[0].pixels[4], 60);
    EXPECT_EQ(indices->pixels[1], 1);
    for (const long kib : {pictureKiB, indicesKiB, infoKiB}) {
        if (kib >= 0) {
            EXPECT_LT(kib, 8 * 1024) << "peak growth in KiB";
        }
    }
}

// A PNG's header of w x h: a 1 x 1 picture (true colour or 8-bit indexed) with its IHDR changed.
Bytes PngClaiming(std::uint32_t w, std::uint32_t h, bool indexed = false) {
    PngSpec spec = Png(indexed ? PNG_COLOR_TYPE_PALETTE : PNG_COLOR_TYPE_RGB, 8);
    spec.palette = {{1, 2, 3}};
    Bytes png = WritePng(spec, 1, 1, [](int, int, int) -> unsigned { return 0; });
    for (int i = 0; i < 4; ++i) {
        png[16 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(w >> (24 - 8 * i));
        png[20 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(h >> (24 - 8 * i));
    }
    const auto crc = static_cast<std::uint32_t>(crc32(0, png.data() + 12, 17));
    for (int i = 0; i < 4; ++i) png[29 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(crc >> (24 - 8 * i));
    return png;
}

Bytes BmpClaiming(std::uint32_t w, std::uint32_t h) {
    Bytes bmp = WriteBmp(Bmp(24), 1, 1, [](int, int) { return 0u; });
    Le32(bmp, 18, w);
    Le32(bmp, 22, h);
    return bmp;
}

Bytes GifClaiming(std::uint32_t w, std::uint32_t h) {
    Bytes gif = WriteGif(1, 1, kGifColours, {{0, 0, 1, 1, 0, 5, NO_TRANSPARENT_COLOR, false, {1}}});
    Le16(gif, 6, w);
    Le16(gif, 8, h);
    return gif;
}

Bytes JpegClaiming(std::uint32_t w, std::uint32_t h) {
    Bytes jpeg = WriteJpeg(8, 8, 3, [](int, int, int) { return std::uint8_t(9); });
    for (std::size_t i = 2; i + 8 < jpeg.size(); ++i)
        if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0) {  // SOF0: length, precision, height, width
            jpeg[i + 5] = static_cast<std::uint8_t>(h >> 8), jpeg[i + 6] = static_cast<std::uint8_t>(h);
            jpeg[i + 7] = static_cast<std::uint8_t>(w >> 8), jpeg[i + 8] = static_cast<std::uint8_t>(w);
            break;
        }
    return jpeg;
}

// A picture too large names the limit it crossed, before anything is decoded.
TEST(PictureQuirks, TooLargeNamesTheLimitCrossed) {
    const struct {
        std::uint32_t w, h;
        const char* says;
    } sizes[] = {
        {8193, 1, "It is 8193 x 1 pixels, wider than the 8192 pixels this program reads."},
        {1, 8193, "It is 1 x 8193 pixels, taller than the 8192 pixels this program reads."},
        {8192, 4097, "It is 8192 x 4097 pixels, more than the 33554432 pixels (8192 x 4096) this program reads in one frame."},
    };
    for (const auto& s : sizes)
        for (const auto& [kind, file] : std::vector<std::pair<std::string, Bytes>>{
                 {"png", PngClaiming(s.w, s.h)}, {"bmp", BmpClaiming(s.w, s.h)}, {"gif", GifClaiming(s.w, s.h)}, {"jpeg", JpegClaiming(s.w, s.h)}}) {
            SCOPED_TRACE(kind + " " + std::to_string(s.w) + " x " + std::to_string(s.h));
            const PictureResult r = ReadPicture(file);
            EXPECT_EQ(r.error(), s.says);
            EXPECT_EQ(ReadPictureInfo(file).error(), s.says);
        }
    // The indexed-picture path of the imports has the same limits and words.
    EXPECT_EQ(ReadIndexedPng(PngClaiming(8193, 1, true)).error(), sizes[0].says);
}

}  // namespace
}  // namespace pw
