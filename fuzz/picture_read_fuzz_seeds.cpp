// Writes the seed corpus of fuzz_picture_read into the directory given: small pictures of every
// kind the readers take, made by our own code (see tests/support/picture_fixture.h).
#include <iostream>
#include <string>

#include "base/file_io.h"
#include "support/picture_fixture.h"

int main(int argc, char** argv) {
    using namespace pw::test;
    if (argc != 2) {
        std::cerr << "usage: picture_fuzz_seeds DIR\n";
        return 2;
    }
    const std::string dir = argv[1];
    int n = 0;
    auto put = [&](const pw::Bytes& b) {
        if (!pw::WriteFileAtomic(dir + "/seed" + std::to_string(++n), b).ok()) std::exit(1);
    };
    auto sample = [](int x, int y, int c) -> unsigned { return static_cast<unsigned>(x * 40 + y * 9 + c * 70) & 255; };
    put(WritePng(Png(PNG_COLOR_TYPE_RGB_ALPHA, 8), 5, 4, sample));
    put(WritePng(Png(PNG_COLOR_TYPE_GRAY, 1), 9, 3, [](int x, int y, int) -> unsigned { return (x ^ y) & 1; }));
    put(WritePng(Png(PNG_COLOR_TYPE_RGB, 16), 3, 3, [&](int x, int y, int c) { return sample(x, y, c) * 257; }));
    PngSpec pal = Png(PNG_COLOR_TYPE_PALETTE, 4);
    pal.palette = {{1, 2, 3}, {200, 100, 50}, {9, 9, 9}};
    pal.trans = {0, 128};
    pal.interlaced = true;
    put(WritePng(pal, 9, 9, [](int x, int y, int) -> unsigned { return (x + y) % 3; }));
    PngSpec icc = Png(PNG_COLOR_TYPE_RGB, 8);
    icc.icc = LinearRgbProfile();
    put(WritePng(icc, 2, 2, sample));
    for (const int bits : {1, 4, 8, 16, 24, 32})
        put(WriteBmp(Bmp(bits, bits == 4), 7, 3, [](int x, int y) { return static_cast<std::uint32_t>(x * 0x112233 + y * 0x405060 + 1) & (1u << 31 | 0xFFFFFF); }));
    put(WriteBmp(Bmp(8, false, true), 9, 4, [](int x, int) { return static_cast<std::uint32_t>(x / 3); }));
    put(WriteBmp(Bmp(32, false, false, {0xFF0000, 0xFF00, 0xFF, 0xFF000000}), 3, 2, [](int x, int y) { return static_cast<std::uint32_t>(x * 0x50505050u + y); }));
    auto smooth = [](int x, int y, int c) { return static_cast<std::uint8_t>(x * 8 + y * 4 + c * 50); };
    put(WriteJpeg(16, 8, 3, smooth));
    put(WriteJpeg(9, 9, 1, smooth, {}, true));
    put(WriteJpeg(8, 8, 3, smooth, LinearRgbProfile()));
    const std::vector<GifColorType> colours = {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
    const pw::Bytes gif = WriteGif(6, 4, colours,
                                   {{0, 0, 6, 4, DISPOSAL_UNSPECIFIED, 5, NO_TRANSPARENT_COLOR, false, std::vector<std::uint8_t>(24, 1)},
                                    {1, 1, 2, 2, DISPOSE_BACKGROUND, 0, NO_TRANSPARENT_COLOR, true, {2, 2, 2, 2}},
                                    {3, 0, 2, 2, DISPOSE_PREVIOUS, 7, 0, false, {3, 0, 3, 0}}});
    put(gif);
    // A GIF whose frames are followed by a record of no known kind, one without its trailer, and
    // one whose frame is larger than its screen.
    pw::Bytes unknown(gif.begin(), gif.end() - 1);
    unknown.insert(unknown.end(), {'x', 1, 2, ';'});
    put(unknown);
    put(pw::Bytes(gif.begin(), gif.end() - 1));
    put(WriteGif(4, 4, colours, {{0, 0, 9, 5, DISPOSE_DO_NOT, 5, NO_TRANSPARENT_COLOR, true, std::vector<std::uint8_t>(45, 2)}}));
    // Run-length BMPs of 4 and 8 bits: runs, an absolute stretch with its pad, a delta, the end.
    put(WriteRleBmp(4, 6, 3, {6, 0x12, 0, 0, 0, 3, 0x34, 0x50, 0, 2, 2, 1, 1, 0x70, 0, 1}));
    put(WriteRleBmp(8, 6, 3, {0, 6, 1, 2, 1, 2, 1, 2, 0, 0, 0, 3, 3, 4, 5, 0, 0, 2, 2, 1, 1, 7, 0, 1}));
    // JPEGs: arithmetic-coded, turned by EXIF, with a colour profile in two parts and with a bad one.
    put(WriteJpeg(16, 16, 3, smooth, {}, false, true));
    put(WithJpegMarker(WriteJpeg(16, 8, 3, smooth), 0xE1, ExifApp1(ExifOrientation(6, true))));
    const pw::Bytes profile = LinearRgbProfile();
    const pw::Bytes half1(profile.begin(), profile.begin() + static_cast<std::ptrdiff_t>(profile.size() / 2));
    const pw::Bytes half2(profile.begin() + static_cast<std::ptrdiff_t>(profile.size() / 2), profile.end());
    put(WithJpegMarker(WithJpegMarker(WriteJpeg(8, 8, 3, smooth), 0xE2, IccMarkerPayload(2, 2, half2)), 0xE2, IccMarkerPayload(1, 2, half1)));
    put(WithJpegMarker(WriteJpeg(8, 8, 3, smooth), 0xE2, IccMarkerPayload(0, 1, half1)));
    // PNGs with an eXIf orientation, and with a text chunk that is skipped.
    PngSpec turned = Png(PNG_COLOR_TYPE_RGB, 8);
    turned.exif = ExifOrientation(8);
    put(WritePng(turned, 5, 3, sample));
    put(WithPngChunk(WritePng(Png(PNG_COLOR_TYPE_GRAY, 8), 3, 3, sample), "tEXt", {'k', 0, 'v'}));
    return 0;
}
