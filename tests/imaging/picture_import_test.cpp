// The import dialogs' preview: exactly the indices the import then writes, whatever the picture.
#include <gtest/gtest.h>

#include "support/bmp_fixture.h"
#include "imaging/picture_import.h"
#include "support/picture_fixture.h"

namespace pw {
namespace {

// The 256 entries are distinct colours: red i, green 255 - i and blue i / 2.
Palette256 Greys() {
    Palette256 p{};
    for (int i = 0; i < 256; ++i) p[static_cast<std::size_t>(i)] = {std::uint8_t(i), std::uint8_t(255 - i), std::uint8_t(i / 2)};
    return p;
}

TEST(PreviewPictureImport, ShowsExactlyWhatTheImportWrites) {
    constexpr int W = 13, H = 7;
    const Bytes rgb = test::WritePng(test::Png(PNG_COLOR_TYPE_RGB, 8), W, H, [](int x, int y, int c) -> unsigned {
        return static_cast<unsigned>(c == 0 ? x * 19 : c == 1 ? y * 35 : (x * y * 11) & 255);
    });
    const std::vector<std::uint8_t> pattern = test::PatternPixels(W, H);
    const Bytes indexed = test::MakeTestBmp({W, H}, pattern);
    Bytes cut = indexed;
    // BMP rows are padded to 4 bytes, so each 13-pixel row takes 16 bytes and this cut removes two
    // rows.
    cut.resize(cut.size() - 2 * 16);  // the top rows are missing
    // Filling the current frame with 99 makes any pixel the import leaves alone visible.
    const Bytes current(static_cast<std::size_t>(W * H), 99);
    struct Case {
        const char* name;
        const Bytes* file;
        std::optional<Dither> dither;
        bool indexed8;
    };
    const Case cases[] = {{"rgb, diffused", &rgb, std::nullopt, false}, {"rgb, nearest", &rgb, Dither::None, false},
                          {"rgb, ordered", &rgb, Dither::Ordered, false}, {"8-bit, kept", &indexed, std::nullopt, true},
                          {"8-bit, matched", &indexed, Dither::Diffuse, true}, {"8-bit cut short, kept", &cut, std::nullopt, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PictureImportOptions options;
        options.dither = c.dither;
        // The preview is compared with what ImportPicture writes into a copy of the same current
        // frame, using the same options, across RGB and 8-bit inputs and each dither choice.
        const ImportPreviewResult shown = PreviewPictureImport(*c.file, W, H, current, Greys(), options);
        ASSERT_TRUE(shown.ok()) << shown.error();
        EXPECT_TRUE(shown->fitsFrame);
        EXPECT_EQ(shown->indexed8, c.indexed8);
        Bytes frame = current;
        const PixelCopyResult copy = ImportPicture(*c.file, W, H, Greys(), options, frame.data(), W);
        ASSERT_TRUE(copy.ok()) << copy.error();
        ASSERT_GT(copy->pixelsCopied, 0u);
        EXPECT_EQ(shown->indices, frame);
    }
    // The cut-short file leaves the frame's own pixels where it holds none; kept indices are the file's.
    const ImportPreviewResult kept = PreviewPictureImport(cut, W, H, current, Greys(), {});
    // Index 0 is the top-left pixel, which lies in the missing rows, so it keeps 99. The last
    // pixel is taken from the file.
    EXPECT_EQ(kept->indices[0], 99);
    EXPECT_EQ(kept->indices.back(), pattern.back());
}

TEST(PreviewPictureImport, OtherSizesShowThePictureAndDamageIsAnError) {
    const Bytes rgb = test::WritePng(test::Png(PNG_COLOR_TYPE_RGB, 8), 5, 4, [](int x, int, int c) -> unsigned { return c ? 0 : x * 60; });
    PictureImportOptions nearest;
    nearest.dither = Dither::None;
    // A 5 x 4 picture against an 8 x 8 frame does not fit, so the preview is shown at the
    // picture's own size with 20 indices.
    const ImportPreviewResult other = PreviewPictureImport(rgb, 8, 8, {}, Greys(), nearest);
    ASSERT_TRUE(other.ok()) << other.error();
    EXPECT_FALSE(other->fitsFrame);
    EXPECT_EQ(other->width, 5);
    EXPECT_EQ(other->height, 4);
    EXPECT_EQ(other->indices.size(), 20u);
    // Both a three-byte file and half of the PNG must give an error, not a preview.
    for (const Bytes& bad : {Bytes{1, 2, 3}, Bytes(rgb.begin(), rgb.begin() + static_cast<std::ptrdiff_t>(rgb.size() / 2))}) {
        const ImportPreviewResult r = PreviewPictureImport(bad, 5, 4, {}, Greys(), nearest);
        EXPECT_FALSE(r.ok());
    }
}

}  // namespace
}  // namespace pw
