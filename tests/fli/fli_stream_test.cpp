#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fli/demo_fli.h"
#include "fli/fli_document.h"
#include "fli/fli_encode.h"
#include "fli/fli_palette.h"
#include "fli/fli_stream.h"
#include "fli/fli_test_util.h"
#include "support/peak_memory.h"

namespace pw {
namespace {

using namespace test;

FliFrameStream OpenStream(const Bytes& file) {
    Result<FliFrameStream> s = FliFrameStream::Open(file.data(), file.size());
    EXPECT_TRUE(s.ok()) << s.error();
    return std::move(s.value());
}

Bytes StreamPixels(const FliFrameStream& s) { return Bytes(s.pixels(), s.pixels() + s.frameBytes()); }

// An animation whose colours change at frame 3, as our encoder writes it (with its ring frame).
Bytes ColourChangingAnimation() {
    constexpr int w = 9, h = 5, n = 4;
    Bytes frames;
    for (int k = 0; k < n; ++k)
        for (int i = 0; i < w * h; ++i) frames.push_back(static_cast<std::uint8_t>((i * (k + 2) + k) % 13));
    Palette256 first{}, later{};
    for (int i = 0; i < 256; ++i) {
        first[i] = {static_cast<std::uint8_t>(i), 10, 20};
        later[i] = {30, static_cast<std::uint8_t>(i), 40};
    }
    return EncodeFliAnimation(frames.data(), w, h, n, first, 70, {{3, later}});
}

// Frame by frame the stream shows what a load decodes, in the colours set up to that frame; it
// goes back by decoding from the start, tells a ring frame from none, and ends after the last frame.
TEST(FliFrameStream, GivesTheFramesALoadDecodes) {
    std::vector<std::pair<std::string, Bytes>> files = DemoFliFiles();
    files.emplace_back("colour change", ColourChangingAnimation());
    for (const auto& [name, file] : files) {
        SCOPED_TRACE(name);
        FliDecodeReport report;
        const FliDocument doc = DecodeBytes(file, &report);
        ASSERT_TRUE(report.clean()) << report.problem;
        FliFrameStream s = OpenStream(file);
        ASSERT_EQ(s.frameCount(), doc.FliFrameCount);
        EXPECT_EQ(s.width(), doc.FliWidth);
        EXPECT_EQ(s.speedMs(), FliSpeedMs(doc));
        // Our whole animations end with the ring frame; the one-frame save layout has none.
        EXPECT_EQ(s.hasRingFrame(), doc.FliFrameCount > 1);
        for (int k = 1; k <= doc.FliFrameCount; ++k) {
            ASSERT_TRUE(s.next().ok()) << k;
            EXPECT_EQ(s.frame(), k);
            EXPECT_EQ(StreamPixels(s), FramePixels(doc, k)) << k;
            ASSERT_NE(s.colours(), nullptr);
            EXPECT_EQ(*s.colours(), *FliPaletteAt(doc, k)) << k;
        }
        EXPECT_FALSE(s.next().ok());
        ASSERT_TRUE(s.seek(2 <= doc.FliFrameCount ? 2 : 1).ok());
        EXPECT_EQ(StreamPixels(s), FramePixels(doc, s.frame()));
        EXPECT_FALSE(s.seek(doc.FliFrameCount + 1).ok());
    }
}

// Cut at every length, the stream stops in the frame where a load stops, with the same frames
// before it, and says where.
TEST(FliFrameStream, StopsWhereALoadFindsDamage) {
    const Bytes file = ColourChangingAnimation();
    for (std::size_t cut = 128; cut < file.size(); ++cut) {
        SCOPED_TRACE(cut);
        const Bytes part(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(cut));
        FliDecodeReport report;
        const FliDocument doc = DecodeBytes(part, &report);
        FliFrameStream s = OpenStream(part);
        int k = 1;
        for (; k <= s.frameCount(); ++k) {
            const Result<void> r = s.next();
            if (!r) {
                EXPECT_NE(r.error().find("damaged in frame " + std::to_string(k) + " of 4"), std::string::npos) << r.error();
                // Later calls keep failing the same way.
                EXPECT_EQ(s.next().error(), r.error());
                EXPECT_EQ(s.seek(s.frameCount()).error(), r.error());
                break;
            }
            EXPECT_EQ(StreamPixels(s), FramePixels(doc, k)) << k;
        }
        EXPECT_EQ(report.damaged ? report.damagedFrame : 5, k);
    }
}

// The stream needs one frame of memory however many frames the header claims: an animation whose
// frames a load refuses as too large still shows its frames, up to where the file ends.
TEST(FliFrameStream, TakesOneFrameOfMemory) {
    constexpr int side = 4096;
    const Bytes file = File(65535, side, side, {Frame({FlatByteRun(side, side, 7)}), Frame({Chunk(kFliChunkBlack, {})})});
    FliDocument doc;
    doc.FliBytes = file;
    ASSERT_FALSE(ReadFliHeader(doc).ok());

    FliFrameStream s;
    Result<void> first, second;
    const long grewKiB = PeakGrowthKiB([&] {
        s = OpenStream(file);
        first = s.next();
        EXPECT_EQ(s.pixels()[side * side - 1], 7);
        second = s.next();
    });
    ASSERT_TRUE(first.ok()) << first.error();
    ASSERT_TRUE(second.ok()) << second.error();
    EXPECT_EQ(s.pixels()[0], 0);
    if (grewKiB >= 0) {
        EXPECT_LT(grewKiB, 2 * side * side / 1024) << "peak growth in KiB";
    }
    EXPECT_NE(s.next().error().find("damaged in frame 3 of 65535"), std::string::npos);
    EXPECT_FALSE(s.hasRingFrame());
}

}  // namespace
}  // namespace pw
