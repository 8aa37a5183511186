#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "base/file_io.h"
#include "fli/demo_fli.h"
#include "fli/fli_document.h"
#include "fli/fli_encode.h"
#include "fli/fli_test_util.h"
#include "fli/ffmpeg_reads.h"
#include "imaging/bmp.h"
#include "support/file_util.h"
#include "support/result_text.h"

namespace pw {
namespace {

using namespace test;

const auto* const kFfmpegReadsOurFiles = ::testing::AddGlobalTestEnvironment(new FfmpegReadsOurFiles);

Bytes Line(std::initializer_list<int> px) {
    Bytes b;
    for (int v : px) b.push_back(static_cast<std::uint8_t>(v));
    return b;
}

Bytes ByteRun(const Bytes& px, int w) {
    Bytes out;
    EncodeByteRunFrame(px.data(), w, static_cast<int>(px.size()) / w, out);
    return out;
}

Palette256 Colours(int seed) {
    Palette256 p{};
    for (int i = 0; i < 256; ++i)
        p[i] = {std::uint8_t(i * seed), std::uint8_t(255 - i), std::uint8_t(i ^ seed)};
    return p;
}

TEST(FliEncode, ByteRunPackets) {
    // 5 5 5 5 7 8 8: a run of four 5s, then a literal packet of 7 8 8.
    EXPECT_EQ(ByteRun(Line({5, 5, 5, 5, 7, 8, 8}), 7), Line({2, 4, 5, 0xFD, 7, 8, 8}));
    // Zeros are runs like any value; a lone 0 between others is a literal pixel.
    EXPECT_EQ(ByteRun(Line({0, 0, 0, 1, 0, 2}), 6), Line({2, 3, 0, 0xFD, 1, 0, 2}));
    // 300 equal pixels: runs of 127, 127 and 46; 128 equal: a run of 127 and one literal.
    EXPECT_EQ(ByteRun(Bytes(300, 9), 300), Line({3, 127, 9, 127, 9, 46, 9}));
    EXPECT_EQ(ByteRun(Bytes(128, 9), 128), Line({2, 127, 9, 0xFF, 9}));
    // 129 different values: literal packets of 128 and 1.
    Bytes distinct(129);
    for (int i = 0; i < 129; ++i) distinct[i] = static_cast<std::uint8_t>(i);
    const Bytes enc = ByteRun(distinct, 129);
    ASSERT_EQ(enc.size(), 1 + 1 + 128 + 1 + 1u);
    EXPECT_EQ(enc[0], 2);
    EXPECT_EQ(enc[1], 0x80);
    EXPECT_EQ(enc[130], 0xFF);
    EXPECT_EQ(enc[131], 128);
}

// A line of 1024 pixels in groups "a a a b" would take 512 packets; its count must fit its byte,
// and the line must still decode to the same pixels.
TEST(FliEncode, LinesOfManyPacketsFitTheirCountByte) {
    constexpr int w = 1024;
    Bytes px(w);
    for (int i = 0; i < w; ++i) px[i] = static_cast<std::uint8_t>(i % 4 == 3 ? 200 : (i / 4) % 100);
    const Bytes enc = ByteRun(px, w);
    const FliDocument doc = DecodeBytes(File(1, w, 1, {Frame({Chunk(kFliChunkByteRun, enc)})}));
    EXPECT_EQ(FramePixels(doc, 1), px);
    // Count the packets as a reader would and compare with the count byte.
    std::size_t p = 1, x = 0;
    int packets = 0;
    while (x < w) {
        const int c = static_cast<std::int8_t>(enc[p]);
        p += c >= 0 ? 2 : 1 - c;
        x += static_cast<std::size_t>(c >= 0 ? c : -c);
        ++packets;
    }
    EXPECT_LE(packets, 255);
    EXPECT_EQ(enc[0], packets);
    EXPECT_EQ(p, enc.size());

    // As a delta: runs of four would take 512 packets, but a byte delta's reader takes the count
    // byte at its word, so a count that wrapped would not decode.
    Bytes frames(2 * w, 0);
    for (int i = 0; i < w; ++i) frames[w + i] = static_cast<std::uint8_t>(1 + (i / 4) % 200);
    for (const FliFrameKinds kinds : {FliFrameKinds::ByteDeltaOnly, FliFrameKinds::Smallest}) {
        FliDecodeReport report;
        EXPECT_EQ(DecodeBytes(WrittenAnimation(frames.data(), w, 1, 2, Colours(1), 70, {}, kinds), &report).FliPixels,
                  frames);
        EXPECT_TRUE(report.clean()) << report.problem;
    }
}

// The three size fields of the one-frame file: one line of alternating pixels is all literals,
// so the width sets n (1 count byte + one byte per 128 pixels + the pixels).
TEST(FliEncode, OneFrameFileSizeFields) {
    struct Case {
        int width;
        std::uint32_t n;
        Bytes at922, at128;
    };
    for (const Case& c : std::vector<Case>{{244, 247, {0xFE, 0, 0, 0}, {0x18, 0x04, 0, 0}},
                                           {245, 248, {0xFF, 0, 0, 0}, {0x19, 0x04, 0, 0}},
                                           {892, 900, {0x8B, 0x03, 0, 0}, {0xA5, 0x06, 0, 0}}}) {
        SCOPED_TRACE(c.width);
        Bytes px(c.width);
        for (int i = 0; i < c.width; ++i) px[i] = static_cast<std::uint8_t>(i & 1);
        const Bytes f = WrittenFrameFile({}, px.data(), c.width, 1, Colours(3));
        ASSERT_EQ(f.size(), 929 + c.n);
        EXPECT_EQ(getLe32(&f[0]), 929 + c.n);
        EXPECT_EQ(Bytes(f.begin() + 922, f.begin() + 926), c.at922);
        EXPECT_EQ(Bytes(f.begin() + 128, f.begin() + 132), c.at128);
        EXPECT_EQ(f[926], 15);
        FliDecodeReport report;
        const FliDocument doc = DecodeBytes(f, &report);
        EXPECT_TRUE(report.clean()) << report.problem;
        EXPECT_EQ(FramePixels(doc, 1), px);
        ASSERT_EQ(doc.FliPalettes.size(), 1u);
        EXPECT_EQ(doc.FliPalettes[0].colours, Colours(3));
    }
}

// Saving keeps the loaded file's first 928 bytes (its palette chunk unchanged) and the pad byte
// when it has the one-frame layout; another tool's one-frame file becomes a file of that layout
// with its own palette; a document of more frames is refused.
TEST(FliEncode, EncodeFliFrameKeepsTheLayoutOrMakesIt) {
    constexpr int w = 16, h = 4;
    Bytes px(w * h);
    for (int i = 0; i < w * h; ++i) px[i] = static_cast<std::uint8_t>(i / 5);
    Bytes loaded = WrittenFrameFile({}, Bytes(w * h, 1).data(), w, h, Colours(5));
    loaded[20] = 0x42;                // a header byte nobody reads
    loaded.insert(loaded.end(), 300, 0x99);  // room behind the data: its byte stands in for the pad
    FliDocument doc = DecodeBytes(loaded);
    std::copy(px.begin(), px.end(), doc.frame(1));
    ASSERT_TRUE(WrittenSave(doc, EncodeFliFrame));
    const Bytes& saved = doc.FliBytes;
    EXPECT_EQ(doc.FliFileLength, static_cast<std::int32_t>(saved.size()));
    EXPECT_TRUE(std::equal(saved.begin() + 4, saved.begin() + 128, loaded.begin() + 4));
    EXPECT_TRUE(std::equal(saved.begin() + 132, saved.begin() + 922, loaded.begin() + 132));
    EXPECT_EQ(saved.back(), 0x99);
    EXPECT_EQ(FramePixels(DecodeBytes(saved), 1), px);

    // Another tool's layout: a literal frame after a palette chunk of 2 colours, then a stamp.
    const Bytes pal = {1, 0, 0, 2, 1, 2, 3, 4, 5, 6};  // one packet: skip 0, 2 colours, their RGB
    const Bytes other = File(1, w, h, {Frame({Chunk(kFliChunkColour256, pal), Chunk(kFliChunkCopy, px),
                                              Chunk(kFliChunkStamp, Bytes(8, 0))})});
    FliDocument odoc = DecodeBytes(other);
    ASSERT_TRUE(WrittenSave(odoc, EncodeFliFrame));
    EXPECT_EQ(odoc.FliBytes.size(), getLe32(odoc.FliBytes.data()));
    EXPECT_EQ(getLe16(&odoc.FliBytes[926]), 15u);
    FliDecodeReport report;
    const FliDocument back = DecodeBytes(odoc.FliBytes, &report);
    EXPECT_TRUE(report.clean()) << report.problem;
    EXPECT_EQ(FramePixels(back, 1), px);
    ASSERT_EQ(back.FliPalettes.size(), 1u);
    EXPECT_EQ(back.FliPalettes[0].colours, odoc.FliPalettes[0].colours);
    EXPECT_EQ(back.FliPalettes[0].colours[1], (Rgb{4, 5, 6}));

    FliDocument two = DecodeBytes(File(2, w, h, {Frame({FlatByteRun(w, h, 1)}), Frame({})}));
    const Bytes before = two.FliBytes;
    EXPECT_FALSE(EncodeFliFrame(two).ok());
    EXPECT_EQ(two.FliBytes, before);
}

// Frames made to exercise the encoder: flat, noisy, 129 distinct values, a small thing moving on
// a still background, held frames.
Bytes MakeFrames(int w, int h, int n, unsigned seed) {
    std::mt19937 rng(seed);
    const std::size_t fb = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
    Bytes all;
    Bytes background(fb);
    for (std::size_t i = 0; i < fb; ++i) background[i] = static_cast<std::uint8_t>((i % static_cast<std::size_t>(w)) / 9);
    for (int k = 0; k < n; ++k) {
        Bytes f(fb);
        switch (k % 6) {
            case 0: std::fill(f.begin(), f.end(), static_cast<std::uint8_t>(k)); break;  // flat
            case 1: for (auto& v : f) v = static_cast<std::uint8_t>(rng()); break;      // noise
            case 2: for (std::size_t i = 0; i < fb; ++i) f[i] = static_cast<std::uint8_t>(i % 129); break;
            case 3:  // a block moving over the background, an odd column changed too
            case 4:
                f = background;
                for (int y = h / 3; y < std::min(h, h / 3 + 3); ++y)
                    for (int x = k; x < std::min(w, k + 5); ++x) f[static_cast<std::size_t>(y * w + x)] = 250;
                f[fb - 1] = static_cast<std::uint8_t>(k);
                if (w > 600) {  // changes far apart on one line: skips longer than a skip byte holds
                    f[0] = static_cast<std::uint8_t>(k);
                    f[static_cast<std::size_t>(w) - 2] = static_cast<std::uint8_t>(k);
                }
                break;
            case 5: f = Bytes(all.end() - static_cast<std::ptrdiff_t>(fb), all.end()); break;  // held
        }
        all.insert(all.end(), f.begin(), f.end());
    }
    return all;
}

// Every frame kind a save can choose, at widths 1, odd and wide (skips beyond a skip byte), in each
// mode: the frames and the ring frame decode to the pictures encoded.
TEST(FliEncode, AnimationRoundTrips) {
    for (const FliFrameKinds kinds : {FliFrameKinds::Smallest, FliFrameKinds::WordDeltaOnly, FliFrameKinds::ByteDeltaOnly})
        for (int w : {1, 2, 7, 320, 1024}) {
            const int h = w == 1024 ? 6 : 9, n = 13;
            SCOPED_TRACE(testing::Message() << "width " << w << ", kinds " << static_cast<int>(kinds));
            const Bytes frames = MakeFrames(w, h, n, static_cast<unsigned>(w));
            const Bytes file = WrittenAnimation(frames.data(), w, h, n, Colours(7), 55, {}, kinds);
            EXPECT_EQ(getLe32(file.data()), file.size());
            EXPECT_EQ(getLe16(&file[4]), kFlcMagic);
            EXPECT_EQ(getLe32(&file[16]), 55u);
            FliDecodeReport report;
            const FliDocument doc = DecodeBytes(file, &report);
            ASSERT_TRUE(report.clean()) << report.problem;
            EXPECT_EQ(doc.FliPixels, frames);
            EXPECT_EQ(doc.FliPalettes.size(), 1u);
            if (kinds == FliFrameKinds::WordDeltaOnly && w % 2 == 0) {  // odd: see the next test
                EXPECT_EQ(doc.FliChunkCounts.count(kFliChunkByteDelta), 0u);
            } else if (kinds == FliFrameKinds::ByteDeltaOnly) {
                EXPECT_EQ(doc.FliChunkCounts.count(kFliChunkWordDelta), 0u);
            }

            // The ring frame takes the last frame back to the first: read it as one more frame.
            Bytes withRing = file;
            putLe16(&withRing[6], n + 1);
            const FliDocument ring = DecodeBytes(withRing, &report);
            ASSERT_TRUE(report.clean()) << report.problem;
            EXPECT_EQ(FramePixels(ring, n + 1), FramePixels(doc, 1));
            EXPECT_EQ(getLe32(&file[80]), 128u);
            EXPECT_EQ(getLe32(&file[84]), 128u + getLe32(&file[128]));
        }
}

// The editor's save: one frame keeps the one-frame layout byte for byte; more frames become a
// whole FLC of the edited pixels with the file's first palette, an FLI's 1/70 s speed in ms.
TEST(FliEncode, EncodeFliDocumentSavesEveryFrame) {
    FliDocument one = DecodeBytes(WrittenFrameFile({}, Bytes(12, 4).data(), 4, 3, Colours(3)));
    FliDocument same = one;
    ASSERT_TRUE(WrittenSave(one, EncodeFliFrame));
    ASSERT_TRUE(WrittenSave(same));
    EXPECT_EQ(same.FliBytes, one.FliBytes);

    constexpr int w = 7, h = 5, n = 6;
    Bytes file = WrittenAnimation(MakeFrames(w, h, n, 9).data(), w, h, n, Colours(9));
    putLe16(&file[4], kFliMagic);
    putLe32(&file[16], 5);  // 5/70 s
    FliDocument doc = DecodeBytes(file);
    doc.frame(2)[3] = 201;                               // a pixel edited
    std::fill(doc.frame(4), doc.frame(4) + w * h, 17);  // a frame imported whole
    const PixelBytes edited = doc.FliPixels;
    ASSERT_TRUE(WrittenSave(doc));
    EXPECT_EQ(doc.FliFileLength, static_cast<std::int32_t>(doc.FliBytes.size()));
    EXPECT_EQ(getLe16(&doc.FliBytes[4]), kFlcMagic);
    EXPECT_EQ(getLe32(&doc.FliBytes[16]), 71u);
    EXPECT_EQ(doc.FliMagic, kFlcMagic);
    FliDecodeReport report;
    const FliDocument back = DecodeBytes(doc.FliBytes, &report);
    ASSERT_TRUE(report.clean()) << report.problem;
    EXPECT_EQ(back.FliPixels, edited);
    ASSERT_EQ(back.FliPalettes.size(), 1u);
    EXPECT_EQ(back.FliPalettes[0].colours, Colours(9));

    // Saved again, nothing changes: the speed is now in ms already.
    const Bytes first = doc.FliBytes;
    ASSERT_TRUE(WrittenSave(doc));
    EXPECT_EQ(doc.FliBytes, first);

    FliDocument empty;
    EXPECT_FALSE(EncodeFliDocument(empty).ok());
}

// Colours a file changes in later frames (a fade) change in the same frames of the saved file, and
// the ring frame sets the first colours again; a chunk that sets the colours already shown is dropped.
TEST(FliEncode, EncodeFliDocumentKeepsLaterPaletteChanges) {
    constexpr int w = 6, h = 3, n = 5;
    const Bytes frames = MakeFrames(w, h, n, 4);
    const std::vector<FliPalette> changes = {{1, Colours(1)}, {3, Colours(2)}, {4, Colours(2)}, {5, Colours(1)}};
    const Bytes file = WrittenAnimation(frames.data(), w, h, n, Colours(1), 70, changes);
    FliDecodeReport report;
    FliDocument doc = DecodeBytes(file, &report);
    ASSERT_TRUE(report.clean()) << report.problem;
    const std::vector<std::pair<int, Palette256>> want = {{1, Colours(1)}, {3, Colours(2)}, {5, Colours(1)}};
    auto got = [](const FliDocument& d) {
        std::vector<std::pair<int, Palette256>> v;
        for (const FliPalette& p : d.FliPalettes) v.emplace_back(p.frame, p.colours);
        return v;
    };
    EXPECT_EQ(got(doc), want);
    EXPECT_EQ(doc.FliPixels, frames);

    // Saved by the editor: the same changes; the ring frame (read as one more frame) restores frame 1's.
    ASSERT_TRUE(WrittenSave(doc));
    const FliDocument back = DecodeBytes(doc.FliBytes, &report);
    ASSERT_TRUE(report.clean()) << report.problem;
    EXPECT_EQ(got(back), want);
    Bytes withRing = doc.FliBytes;
    putLe16(&withRing[6], n + 1);
    const FliDocument ring = DecodeBytes(withRing, &report);
    ASSERT_TRUE(report.clean()) << report.problem;
    EXPECT_EQ(ring.FliPalettes.back().colours, Colours(1));
    EXPECT_EQ(FramePixels(ring, n + 1), FramePixels(back, 1));

    // A fade that ends on other colours: the ring frame sets the first ones again.
    Bytes held = WrittenAnimation(frames.data(), w, h, n, Colours(1), 70, {{2, Colours(3)}});
    putLe16(&held[6], n + 1);
    const FliDocument fade = DecodeBytes(held, &report);
    ASSERT_TRUE(report.clean()) << report.problem;
    EXPECT_EQ(got(fade), (std::vector<std::pair<int, Palette256>>{{1, Colours(1)}, {2, Colours(3)}, {n + 1, Colours(1)}}));
}

// Size and picture chunk type (0: none) of every frame of an encoded file, the ring frame last.
std::vector<std::pair<std::uint32_t, int>> FrameKinds(const Bytes& file) {
    std::vector<std::pair<std::uint32_t, int>> kinds;
    for (std::size_t pos = 128; pos + 16 <= file.size();) {
        const std::uint32_t size = getLe32(&file[pos]);
        int type = 0;
        for (std::size_t c = pos + 16; c < pos + size; c += getLe32(&file[c]))
            if (getLe16(&file[c + 4]) != kFliChunkColour256) type = static_cast<int>(getLe16(&file[c + 4]));
        kinds.emplace_back(size, type);
        pos += size;
    }
    return kinds;
}

// Two-frame animations whose second frame is best told by one kind each; the file's frame is that
// kind, no larger than the frame the single-kind modes write, and decodes to the picture.
TEST(FliEncode, EachFrameTakesTheSmallestChunk) {
    constexpr int w = 64, h = 8;
    const Bytes still(w * h, 3);
    std::mt19937 rng(5);
    struct Case {
        const char* what;
        int type;  // of frame 2
        std::function<void(Bytes&)> change;
    };
    const std::vector<Case> cases = {
        {"one pixel", kFliChunkByteDelta, [](Bytes& f) { f[100] = 9; }},
        {"an odd run of pixels", kFliChunkByteDelta, [](Bytes& f) { std::fill_n(f.begin() + 131, 9, 7); }},
        {"two lines of a repeating pair", kFliChunkWordDelta,
         [](Bytes& f) {
             for (int x = 0; x < 2 * w; ++x) f[w * 2 + x] = static_cast<std::uint8_t>(x & 1 ? 40 : 41);
         }},
        {"all flat", kFliChunkByteRun, [](Bytes& f) { std::fill(f.begin(), f.end(), 5); }},
        {"noise", kFliChunkByteRun, [&rng](Bytes& f) { for (auto& v : f) v = static_cast<std::uint8_t>(rng() | 1); }},
        {"black", kFliChunkBlack, [](Bytes& f) { std::fill(f.begin(), f.end(), 0); }},
        {"nothing", 0, [](Bytes&) {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes frames = still;
        Bytes second = still;
        c.change(second);
        frames.insert(frames.end(), second.begin(), second.end());
        const Bytes file = WrittenAnimation(frames.data(), w, h, 2, Colours(1));
        const auto kinds = FrameKinds(file);
        ASSERT_EQ(kinds.size(), 3u);
        EXPECT_EQ(kinds[1].second, c.type);
        EXPECT_EQ(kinds[1].first % 2, 0u);
        if (c.type == kFliChunkBlack || c.type == 0) {
            EXPECT_EQ(kinds[1].first, c.type ? 16u + 6u : 16u);
        }
        for (const FliFrameKinds only : {FliFrameKinds::WordDeltaOnly, FliFrameKinds::ByteDeltaOnly})
            EXPECT_LE(kinds[1].first, FrameKinds(WrittenAnimation(frames.data(), w, h, 2, Colours(1), 70, {}, only))[1].first);
        FliDecodeReport report;
        EXPECT_EQ(DecodeBytes(file, &report).FliPixels, frames);
        EXPECT_TRUE(report.clean()) << report.problem;
    }
    // The same changes in one animation, each after the still frame, forwards and back: what the
    // frames before took (the kind that won, the sizes of their lines) keeps no frame from its
    // smallest chunk.
    std::vector<const Case*> order;
    for (const Case& c : cases) order.push_back(&c);
    for (auto it = cases.rbegin(); it != cases.rend(); ++it) order.push_back(&*it);
    Bytes chain;
    for (const Case* c : order) {
        Bytes second = still;
        c->change(second);
        chain.insert(chain.end(), still.begin(), still.end());
        chain.insert(chain.end(), second.begin(), second.end());
    }
    const int chained = static_cast<int>(2 * order.size());
    const Bytes file = WrittenAnimation(chain.data(), w, h, chained, Colours(1));
    const auto kinds = FrameKinds(file);
    ASSERT_EQ(kinds.size(), static_cast<std::size_t>(chained) + 1);
    for (std::size_t i = 0; i < order.size(); ++i) EXPECT_EQ(kinds[2 * i + 1].second, order[i]->type) << order[i]->what;
    EXPECT_EQ(DecodeBytes(file).FliPixels, chain);
    // Frame 1 sets every pixel: a byte run, or black when that is smaller.
    Bytes noise(w * h);
    for (auto& v : noise) v = static_cast<std::uint8_t>(rng() | 1);
    EXPECT_EQ(FrameKinds(WrittenAnimation(still.data(), w, h, 1, Colours(1)))[0].second, kFliChunkByteRun);
    EXPECT_EQ(FrameKinds(WrittenAnimation(noise.data(), w, h, 1, Colours(1)))[0].second, kFliChunkByteRun);
    EXPECT_EQ(FrameKinds(WrittenAnimation(Bytes(w * h, 0).data(), w, h, 1, Colours(1)))[0].second, kFliChunkBlack);
}

// Only what other readers agree on: the literal frame (chunk 16) only at 320 x 200, elsewhere
// noise, which no run or delta can shorten, is a byte run of literal packets; no word delta where a
// frame of odd width changes its last column (FFmpeg puts that pixel past the line). Every kind of
// chunk, at widths odd and even, one pixel wide and one line high, in every mode, also goes to
// FFmpeg (ffmpeg_reads.h).
TEST(FliEncode, ChunksEveryReaderAgreesOn) {
    std::mt19937 rng(11);
    for (const auto& [w, h] : {std::pair{320, 200}, {319, 200}, {320, 201}, {64, 8}, {7, 5}, {14, 3}, {1, 9}, {9, 1}, {1, 1}}) {
        SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h));
        const std::size_t fb = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
        Bytes noise(fb), pattern(fb);
        for (auto& v : noise) v = static_cast<std::uint8_t>(rng() | 1);
        for (std::size_t i = 0; i < fb; ++i) pattern[i] = static_cast<std::uint8_t>(1 + (i / 3) % 7);
        Bytes dot = pattern;
        dot[fb / 2] = 200;
        // noise, black, noise, flat, a pattern, one pixel changed, nothing changed
        Bytes frames;
        for (const Bytes& f : {noise, Bytes(fb, 0), noise, Bytes(fb, 5), pattern, dot, dot})
            frames.insert(frames.end(), f.begin(), f.end());
        const int n = static_cast<int>(frames.size() / fb);
        const int literal = w == 320 && h == 200 ? kFliChunkCopy : kFliChunkByteRun;
        for (const FliFrameKinds kinds : {FliFrameKinds::Smallest, FliFrameKinds::WordDeltaOnly, FliFrameKinds::ByteDeltaOnly}) {
            const Bytes file = WrittenAnimation(frames.data(), w, h, n, Colours(3), 70, {{4, Colours(5)}}, kinds);
            const auto written = FrameKinds(file);
            ASSERT_EQ(written.size(), static_cast<std::size_t>(n) + 1);
            if (fb > 2) EXPECT_EQ(written[0].second, literal);
            if (kinds == FliFrameKinds::Smallest && fb > 2) EXPECT_EQ(written[2].second, literal);
            for (int k = 0; k < n; ++k) {
                EXPECT_TRUE(written[k].second != kFliChunkCopy || literal == kFliChunkCopy) << "frame " << k + 1;
                bool lastColumnChanged = false;
                for (std::size_t at = w - 1; k > 0 && w % 2 && at < fb; at += w)
                    lastColumnChanged |= frames[k * fb + at] != frames[(k - 1) * fb + at];
                EXPECT_FALSE(lastColumnChanged && written[k].second == kFliChunkWordDelta) << "frame " << k + 1;
            }
            EXPECT_EQ(DecodeBytes(file).FliPixels, frames);
        }
        WrittenFrameFile({}, noise.data(), w, h, Colours(4));
    }
}

// Over mixed clips no frame of a save is larger than the same frame in either single-kind mode.
TEST(FliEncode, SmallestIsNeverLargerThanOneKind) {
    for (int w : {1, 7, 320, 1024}) {
        SCOPED_TRACE(w);
        const int h = w == 1024 ? 6 : 9, n = 13;
        const Bytes frames = MakeFrames(w, h, n, static_cast<unsigned>(w) + 1);
        const auto best = FrameKinds(WrittenAnimation(frames.data(), w, h, n, Colours(2)));
        for (const FliFrameKinds only : {FliFrameKinds::WordDeltaOnly, FliFrameKinds::ByteDeltaOnly}) {
            const auto one = FrameKinds(WrittenAnimation(frames.data(), w, h, n, Colours(2), 70, {}, only));
            ASSERT_EQ(one.size(), best.size());
            for (std::size_t k = 0; k < best.size(); ++k) EXPECT_LE(best[k].first, one[k].first) << "frame " << k + 1;
        }
    }
}

// The fewest bytes of packets for a line, tried every way: skip up to maxSkip unchanged units
// (none without `prev`), then a literal or a run of any allowed length.
int FewestPacketBytes(const std::vector<int>& prev, const std::vector<int>& cur, int header, int unit, int maxSkip,
                      int maxLiteral, int maxRun) {
    const int n = static_cast<int>(cur.size());
    auto changed = [&](int i) { return prev.empty() || prev[i] != cur[i]; };
    std::vector<int> memo(n + 1, -1);
    std::function<int(int)> rest = [&](int i) -> int {
        int first = i;
        while (first < n && !changed(first)) ++first;
        if (first == n) return 0;
        if (memo[i] >= 0) return memo[i];
        int best = 1 << 30;
        for (int s = i; s <= first && s - i <= maxSkip; ++s) {
            for (int len = 1; s + len <= n && len <= maxLiteral; ++len)
                best = std::min(best, header + unit * len + rest(s + len));
            for (int len = 1; s + len <= n && len <= maxRun && cur[s + len - 1] == cur[s]; ++len)
                best = std::min(best, header + unit + rest(s + len));
        }
        return memo[i] = best;
    };
    return rest(0);
}

// Bytes of the packets of the one line of a delta frame, walked as a reader walks them.
std::size_t DeltaPacketBytes(const Bytes& file, bool words) {
    const auto kinds = FrameKinds(file);
    std::size_t p = 128 + kinds[0].first + 16 + 6;
    std::size_t packets = words ? getLe16(&file[p + 2]) : file[p + 4];
    p += words ? 4 : 5;
    const std::size_t start = p;
    for (; packets > 0; --packets) {
        const int c = static_cast<std::int8_t>(file[p + 1]);
        const std::size_t units = c > 0 ? static_cast<std::size_t>(c) : (c < 0 ? 1 : 0);  // a run holds one
        p += 2 + (words ? 2 : 1) * units;
    }
    return p - start;
}

// Lines of a few values where greedy choices go wrong: every line takes as few bytes as any
// packets could, in byte runs, byte deltas and word deltas.
TEST(FliEncode, LinesTakeTheFewestBytes) {
    std::mt19937 rng(11);
    for (int trial = 0; trial < 300; ++trial) {
        const int w = 1 + static_cast<int>(rng() % 40);
        SCOPED_TRACE(testing::Message() << "trial " << trial << ", width " << w);
        Bytes frames(2 * static_cast<std::size_t>(w));
        for (int x = 0; x < w; ++x) {
            frames[w + x] = static_cast<std::uint8_t>(rng() % 3);
            frames[x] = rng() % 2 ? frames[w + x] : static_cast<std::uint8_t>(rng() % 3);
        }
        if (std::equal(frames.begin(), frames.begin() + w, frames.begin() + w)) frames[0] ^= 1;
        const std::vector<int> prev(frames.begin(), frames.begin() + w), cur(frames.begin() + w, frames.end());

        Bytes run;
        EncodeByteRunFrame(frames.data() + w, w, 1, run);
        EXPECT_EQ(static_cast<int>(run.size()), 1 + FewestPacketBytes({}, cur, 1, 1, 0, 128, 127));

        const Bytes bytes = WrittenAnimation(frames.data(), w, 1, 2, Colours(1), 70, {}, FliFrameKinds::ByteDeltaOnly);
        EXPECT_EQ(static_cast<int>(DeltaPacketBytes(bytes, false)), FewestPacketBytes(prev, cur, 2, 1, 255, 127, 128));
        EXPECT_EQ(DecodeBytes(bytes).FliPixels, frames);

        const int words = w / 2;
        std::vector<int> prevWords(words), curWords(words);
        for (int i = 0; i < words; ++i) {
            prevWords[i] = prev[2 * i] | prev[2 * i + 1] << 8;
            curWords[i] = cur[2 * i] | cur[2 * i + 1] << 8;
        }
        if (w % 2 == 0 && prevWords != curWords) {
            const Bytes wd = WrittenAnimation(frames.data(), w, 1, 2, Colours(1), 70, {}, FliFrameKinds::WordDeltaOnly);
            EXPECT_EQ(static_cast<int>(DeltaPacketBytes(wd, true)), FewestPacketBytes(prevWords, curWords, 2, 2, 127, 127, 128));
            EXPECT_EQ(DecodeBytes(wd).FliPixels, frames);
        }
    }
}

// Wide lines: stretches of equal pixels around the lengths where runs split (127 .. 130, 254 ..
// 257) and unchanged stretches longer than one skip passes. Byte-run lines still take the fewest
// bytes. A delta line whose unchanged stretches are all within one skip does too; where one is
// longer, the packets that carry the plan over it are chosen on their own, so the line may take
// one such packet (a header and a unit) more than the fewest per long stretch, never less.
TEST(FliEncode, WideLinesTakeTheFewestBytesOrBridgeLongStretches) {
    std::mt19937 rng(5);
    auto makeLine = [&rng](int w) {
        std::vector<int> line;
        while (static_cast<int>(line.size()) < w) {
            static const int kLengths[] = {1, 2, 3, 4, 127, 128, 129, 130, 254, 255, 256, 257};
            const int len = rng() % 3 ? 1 + static_cast<int>(rng() % 6) : kLengths[rng() % 12];
            line.insert(line.end(), std::min(len, w - static_cast<int>(line.size())), static_cast<int>(rng() % 3));
        }
        return line;
    };
    for (int trial = 0; trial < 200; ++trial) {  // byte runs alone are quick to search
        const std::vector<int> line = makeLine(100 + static_cast<int>(rng() % 300));
        const Bytes px(line.begin(), line.end());
        EXPECT_EQ(static_cast<int>(ByteRun(px, static_cast<int>(px.size())).size()),
                  1 + FewestPacketBytes({}, line, 1, 1, 0, 128, 127))
            << "trial " << trial;
    }
    for (int trial = 0; trial < 8; ++trial) {
        const int w = 2 * (130 + static_cast<int>(rng() % 80));
        SCOPED_TRACE(testing::Message() << "trial " << trial << ", width " << w);
        const std::vector<int> cur = makeLine(w);
        std::vector<int> prev = cur;
        for (int c = 1 + static_cast<int>(rng() % 3); c > 0; --c) {  // a few changed places
            const int at = static_cast<int>(rng() % w), len = 1 + static_cast<int>(rng() % 12);
            for (int x = at; x < std::min(w, at + len); ++x) prev[x] = (cur[x] + 1 + static_cast<int>(rng() % 2)) % 3;
        }
        Bytes frames(2 * static_cast<std::size_t>(w));
        for (int x = 0; x < w; ++x) {
            frames[x] = static_cast<std::uint8_t>(prev[x]);
            frames[w + x] = static_cast<std::uint8_t>(cur[x]);
        }

        Bytes run;
        EncodeByteRunFrame(frames.data() + w, w, 1, run);
        EXPECT_EQ(static_cast<int>(run.size()), 1 + FewestPacketBytes({}, cur, 1, 1, 0, 128, 127));

        // Unchanged stretches before, between and after changes (the last one is never written).
        auto longStretches = [](const std::vector<int>& a, const std::vector<int>& b, int maxSkip) {
            int count = 0, from = 0;
            for (int x = 0; x < static_cast<int>(a.size()); ++x)
                if (a[x] != b[x]) {
                    count += x - from > maxSkip;
                    from = x + 1;
                }
            return count;
        };
        const Bytes bytes = WrittenAnimation(frames.data(), w, 1, 2, Colours(1), 70, {}, FliFrameKinds::ByteDeltaOnly);
        const int fewest = FewestPacketBytes(prev, cur, 2, 1, 255, 127, 128);
        const int got = static_cast<int>(DeltaPacketBytes(bytes, false));
        EXPECT_GE(got, fewest);
        EXPECT_LE(got, fewest + 3 * longStretches(prev, cur, 255));
        EXPECT_EQ(DecodeBytes(bytes).FliPixels, frames);

        std::vector<int> prevWords(w / 2), curWords(w / 2);
        for (int i = 0; i < w / 2; ++i) {
            prevWords[i] = prev[2 * i] | prev[2 * i + 1] << 8;
            curWords[i] = cur[2 * i] | cur[2 * i + 1] << 8;
        }
        const Bytes wd = WrittenAnimation(frames.data(), w, 1, 2, Colours(1), 70, {}, FliFrameKinds::WordDeltaOnly);
        const int fewestWords = FewestPacketBytes(prevWords, curWords, 2, 2, 127, 127, 128);
        const int gotWords = static_cast<int>(DeltaPacketBytes(wd, true));
        EXPECT_GE(gotWords, fewestWords);
        EXPECT_LE(gotWords, fewestWords + 4 * longStretches(prevWords, curWords, 127));
        EXPECT_EQ(DecodeBytes(wd).FliPixels, frames);
    }
}

// An unchanged stretch of one value, longer than one skip passes, between two changed pixels: it
// is carried by runs that start as late as a skip allows and reach as far as a run can, so the
// line takes as few bridging packets as possible (one unit at each latest start would take more).
TEST(FliEncode, LongEqualStretchesAreBridgedByFarReachingRuns) {
    struct Case {
        int width;
        std::size_t packetBytes;  // the two changed pixels' literals and the runs between them
    };
    for (const Case& c : {Case{522, 3 + 3 + 3}, Case{900, 3 + 3 + 3 + 3}}) {
        SCOPED_TRACE(testing::Message() << "width " << c.width);
        const std::size_t w = static_cast<std::size_t>(c.width);
        Bytes frames(2 * w, 5);
        frames[0] = frames[w - 1] = 1;
        frames[w] = frames[2 * w - 1] = 7;
        const Bytes bytes = WrittenAnimation(frames.data(), c.width, 1, 2, Colours(1), 70, {}, FliFrameKinds::ByteDeltaOnly);
        EXPECT_EQ(DeltaPacketBytes(bytes, false), c.packetBytes);
        EXPECT_EQ(DecodeBytes(bytes).FliPixels, frames);
    }
}

// Lines where nearly every pixel changed, longer than one literal holds, as flickering fire or noise
// makes them: values of a few levels (stretches of one to six equal pixels, now and then one longer
// than a run holds), with unchanged pixels alone or in pairs between; and lines where every pixel
// changed and differs from the one before, which only literals can write. The changed part is
// planned as one piece; its byte delta still takes the fewest bytes.
TEST(FliEncode, DenseLinesTakeTheFewestBytes) {
    std::mt19937 rng(23);
    for (int trial = 0; trial < 80; ++trial) {
        const bool literalsOnly = trial % 4 == 0;
        const int w = literalsOnly ? 128 + trial / 4 : 128 + static_cast<int>(rng() % 130);
        SCOPED_TRACE(testing::Message() << "trial " << trial << ", width " << w);
        std::vector<int> cur;
        while (static_cast<int>(cur.size()) < w) {
            if (literalsOnly) {
                cur.push_back(static_cast<int>(cur.size() % 3));
                continue;
            }
            const int len = trial % 10 == 9 && cur.empty() ? 129 + static_cast<int>(rng() % 3) : 1 + static_cast<int>(rng() % 6 == 0 ? rng() % 6 : 0);
            cur.insert(cur.end(), std::min(len, w - static_cast<int>(cur.size())), static_cast<int>(rng() % 5));
        }
        std::vector<int> prev(cur);
        for (int x = 0; x < w; ++x)  // changed, but for one pixel in eight
            if (literalsOnly || rng() % 8 != 0 || x == 0 || x == w - 1) prev[x] = cur[x] + 1;
        Bytes frames(2 * static_cast<std::size_t>(w));
        for (int x = 0; x < w; ++x) {
            frames[x] = static_cast<std::uint8_t>(prev[x]);
            frames[w + x] = static_cast<std::uint8_t>(cur[x]);
        }
        const Bytes bytes = WrittenAnimation(frames.data(), w, 1, 2, Colours(1), 70, {}, FliFrameKinds::ByteDeltaOnly);
        EXPECT_EQ(static_cast<int>(DeltaPacketBytes(bytes, false)), FewestPacketBytes(prev, cur, 2, 1, 255, 127, 128));
        EXPECT_EQ(DecodeBytes(bytes).FliPixels, frames);
    }
}

// Frame 1 may leave pixels unset (here a byte delta writes three pixels of line 2): they are
// black, and a save writes the frame whole.
TEST(FliEncode, PixelsFrameOneLeavesUnsetAreBlack) {
    constexpr int w = 8, h = 3;
    const Bytes partial = {1, 0, 1, 0, 1, 2, 0xFD, 9};  // line 1, one line, one packet: skip 2, run of 3
    FliDecodeReport report;
    FliDocument doc = DecodeBytes(File(2, w, h, {Frame({Chunk(kFliChunkByteDelta, partial)}), Frame({})}), &report);
    ASSERT_TRUE(report.clean()) << report.problem;
    Bytes want(w * h, 0);
    std::fill_n(want.begin() + w + 2, 3, 9);
    EXPECT_EQ(FramePixels(doc, 1), want);
    EXPECT_EQ(FramePixels(doc, 2), want);
    ASSERT_TRUE(WrittenSave(doc));
    const FliDocument back = DecodeBytes(doc.FliBytes, &report);
    ASSERT_TRUE(report.clean()) << report.problem;
    EXPECT_EQ(back.FliPixels, doc.FliPixels);
    EXPECT_EQ(FrameKinds(doc.FliBytes)[0].second, kFliChunkByteRun);
}

TEST(FliEncode, DemoAnimations) {
    const auto files = DemoFliFiles();
    ASSERT_EQ(files.size(), 3u);
    struct Want {
        int frames, w, h;
    };
    const Want want[] = {{1, 320, 200}, {30, 64, 40}, {24, 320, 200}};
    for (std::size_t i = 0; i < files.size(); ++i) {
        SCOPED_TRACE(files[i].first);
        FliDecodeReport report;
        const FliDocument doc = DecodeBytes(ReadByFfmpegToo(files[i].second, files[i].first), &report);
        EXPECT_TRUE(report.clean()) << report.problem;
        EXPECT_EQ(doc.FliFrameCount, want[i].frames);
        EXPECT_EQ(doc.FliWidth, want[i].w);
        EXPECT_EQ(doc.FliHeight, want[i].h);
        EXPECT_EQ(files[i].second, DemoFliFiles()[i].second);  // the same bytes every time
    }
    // The one-frame demo has the layout the save writes.
    const Bytes& one = files[0].second;
    EXPECT_EQ(one.size(), getLe32(&one[0]));
    EXPECT_EQ(getLe32(&one[128]) + 128, one.size());
    // The 24-frame one holds byte-run, delta and empty frames.
    FliDocument crash = DecodeBytes(files[2].second);
    EXPECT_GE(crash.FliChunkCounts.at(kFliChunkByteRun), 2);
    EXPECT_GE(crash.FliChunkCounts[kFliChunkWordDelta] + crash.FliChunkCounts[kFliChunkByteDelta], 5);
    int chunks = 0;
    for (auto [type, count] : crash.FliChunkCounts) chunks += count;
    EXPECT_LT(chunks - 1, 24);  // fewer chunks than frames (besides the palette): some are empty
}

bool FailAll(const std::string&) { return true; }

TEST(FliEncode, SaveMakesTheBackupAndAFailedWriteKeepsTheOldFile) {
    TempDir dir;
    const std::string target = dir.file("anim.fli");
    WriteAll(target, Bytes{1, 2, 3});
    FliDocument doc = DecodeBytes(DemoFliFiles()[0].second);
    ASSERT_TRUE(WrittenSave(doc, EncodeFliFrame));
    SaveOutcome r = SaveFliFile(doc, target, true);
    ASSERT_TRUE(r.ok()) << ReasonOf(r);
    EXPECT_TRUE(r->backupMade);
    EXPECT_EQ(ReadAll(dir.file("anim.bak")), (Bytes{1, 2, 3}));
    EXPECT_EQ(ReadAll(target), doc.FliBytes);

    SetWriteFailureHook(FailAll);
    FliDocument other = doc;
    other.FliBytes.assign(1000, 7);
    other.FliFileLength = 1000;
    r = SaveFliFile(other, target, false);
    SetWriteFailureHook(nullptr);
    EXPECT_FALSE(r.ok());
    EXPECT_NE(ReasonOf(r).find(target), std::string::npos);
    EXPECT_EQ(ReadAll(target), doc.FliBytes);

    // A file whose backup name is its own name is never "backed up" onto itself.
    const std::string selfBackup = dir.file("loop.bak");
    WriteAll(selfBackup, {4, 5, 6});
    r = SaveFliFile(doc, selfBackup, true);
    EXPECT_EQ(r.code(), ErrorCode::BackupFailed);
    EXPECT_EQ(ReadAll(selfBackup), (Bytes{4, 5, 6}));
}

}  // namespace
}  // namespace pw
