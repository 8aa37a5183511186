#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <utility>
#include <vector>

#include "fli/fli_bmp.h"
#include "fli/fli_document.h"
#include "fli/fli_encode.h"
#include "fli/fli_test_util.h"
#include "fli/ffmpeg_reads.h"
#include "imaging/bmp.h"
#include "support/file_util.h"
#include "support/bmp_fixture.h"
#include "support/peak_memory.h"
#include "support/temp_dir.h"

namespace pw {
namespace {

using namespace test;

Bytes Seq(std::size_t n, int first) {
    Bytes b(n);
    for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<std::uint8_t>(first + i);
    return b;
}

// The one-frame layout the game's tools write: palette chunk at 144, byte-run chunk at 922 with
// its data at 928 and a pad byte, 261 pixels wide (05 01) so the width needs both header bytes.
TEST(FliDecode, OneFrameFileOfTheGameLayout) {
    Bytes pal;
    Put16(pal, 1);
    pal.push_back(0);
    pal.push_back(0);  // 256 colours
    for (int i = 0; i < 256; ++i) {
        pal.push_back(63);
        pal.push_back(32);
        pal.push_back(static_cast<std::uint8_t>(i & 63));
    }
    // Line 0: runs of 127 fives and 127 sixes, then 7 literals; line 1: 100 nines and 161 literals
    // in packets of 128 and 33. The packet-count bytes are what the writer put there.
    Bytes run = {3, 127, 5, 127, 6, 0xF9};
    const Bytes lit0 = Seq(7, 20), lit1 = Seq(128, 100), lit2 = Seq(33, 1);
    run.insert(run.end(), lit0.begin(), lit0.end());
    run.insert(run.end(), {3, 100, 9, 0x80});
    run.insert(run.end(), lit1.begin(), lit1.end());
    run.push_back(0xDF);
    run.insert(run.end(), lit2.begin(), lit2.end());
    run.push_back(0x5A);  // pad byte, inside the chunk
    const Bytes file = File(1, 261, 2, {Frame({Chunk(kFliChunkColour64, pal), Chunk(kFliChunkByteRun, run)})});
    ASSERT_EQ(file[8], 0x05);
    ASSERT_EQ(file[9], 0x01);
    ASSERT_EQ(file[926], 15);
    ASSERT_EQ(getLe32(&file[922]), 7 + run.size() - 1);

    FliDecodeReport report;
    const FliDocument doc = DecodeBytes(file, &report);
    EXPECT_TRUE(report.clean()) << report.problem;
    EXPECT_EQ(doc.FliFrameCount, 1);
    EXPECT_EQ(doc.FliWidth, 261);
    EXPECT_EQ(doc.FliFrameStarts[1], 0);
    EXPECT_EQ(doc.FliCurrentFrame, 1);
    Bytes want(127, 5);
    want.insert(want.end(), 127, 6);
    want.insert(want.end(), lit0.begin(), lit0.end());
    want.insert(want.end(), 100, 9);
    want.insert(want.end(), lit1.begin(), lit1.end());
    want.insert(want.end(), lit2.begin(), lit2.end());
    EXPECT_EQ(doc.FliPixels, want);
    // 6-bit values widened: 63 -> 255, 32 -> 130, 1 -> 4.
    ASSERT_EQ(doc.FliPalettes.size(), 1u);
    EXPECT_EQ(doc.FliPalettes[0].frame, 1);
    EXPECT_EQ(doc.FliPalettes[0].colours[1], (Rgb{255, 130, 4}));
    EXPECT_EQ(doc.FliPalettes[0].colours[63], (Rgb{255, 130, 255}));
}

TEST(FliDecode, ByteRunLineEndsWhenItsWidthIsFilled) {
    // 300 one-pixel runs: the count byte says 300 & 255 = 44. A run count of 0 consumes its data
    // byte and writes nothing.
    Bytes run = {44};
    for (int x = 0; x < 300; ++x) run.insert(run.end(), {1, static_cast<std::uint8_t>(x)});
    // Line 1: count byte 0, a run of 0 that still takes its data byte, then runs of 127 threes,
    // the third clipped at the line's end.
    run.insert(run.end(), {0, 0, 0x7F, 127, 3, 127, 3, 127, 3});
    const FliDocument doc = DecodeBytes(File(1, 300, 2, {Frame({Chunk(kFliChunkByteRun, run)})}));
    ASSERT_EQ(doc.FliPixels.size(), 600u);
    for (int x = 0; x < 300; ++x) ASSERT_EQ(doc.FliPixels[x], static_cast<std::uint8_t>(x));
    EXPECT_EQ(Bytes(doc.FliPixels.begin() + 300, doc.FliPixels.end()), Bytes(300, 3));
}

TEST(FliDecode, ProgressStepRoundsHalvesToEven) {
    for (auto [frames, step] : std::vector<std::pair<int, int>>{
             {1, 300}, {7, 43}, {8, 38}, {24, 12}, {200, 2}, {600, 0}})
        EXPECT_EQ(FliProgressStep(frames), step) << frames << " frames";

    Bytes file = File(8, 4, 2, {Frame({FlatByteRun(4, 2, 1)})});
    for (int k = 2; k <= 8; ++k) {
        const Bytes empty = Frame({});
        file.insert(file.end(), empty.begin(), empty.end());
    }
    std::vector<std::pair<int, int>> calls;
    FliDecodeReport report;
    DecodeBytes(file, &report, [&](int frame, int bar) { calls.emplace_back(frame, bar); });
    EXPECT_TRUE(report.clean()) << report.problem;
    std::vector<std::pair<int, int>> want;
    for (int k = 1; k <= 8; ++k) want.emplace_back(k, 38 * k);
    EXPECT_EQ(calls, want);
}

// Frame 2 of a w x h animation whose frame 1 is all zero, given frame 2's word-delta data.
struct WordDeltaCase {
    const char* name;
    int w, h;
    Bytes data;
    std::vector<std::pair<int, std::uint8_t>> changed;  // index in the frame, value
};

TEST(FliDecode, WordDeltaLines) {
    const std::vector<WordDeltaCase> cases = {
        {"skip word 00 FF is 256 lines", 2, 258, {1, 0, 0x00, 0xFF, 1, 0, 0, 1, 0xAB, 0xCD}, {{512, 0xAB}, {513, 0xCD}}},
        {"count-0 packet ends the line whatever its skip", 4, 2,
         {2, 0, 2, 0, 0, 1, 0x11, 0x22, 9, 0, 1, 0, 0, 1, 0x33, 0x44},
         {{0, 0x11}, {1, 0x22}, {4, 0x33}, {5, 0x44}}},
        {"a line ending early: the next starts at line start + width", 4, 2,
         {2, 0, 1, 0, 0, 1, 0x11, 0x22, 1, 0, 0, 1, 0x33, 0x44}, {{0, 0x11}, {1, 0x22}, {4, 0x33}, {5, 0x44}}},
        {"opcode word 0 is a line without packets", 2, 2, {2, 0, 0, 0, 1, 0, 0, 1, 0x55, 0x66}, {{2, 0x55}, {3, 0x66}}},
        {"last-pixel opcode, then the packet count", 3, 1, {1, 0, 0x77, 0x80, 1, 0, 0, 1, 0x11, 0x22},
         {{0, 0x11}, {1, 0x22}, {2, 0x77}}},
        {"replicated word", 6, 1, {1, 0, 1, 0, 0, 0xFD, 0x12, 0x34},
         {{0, 0x12}, {1, 0x34}, {2, 0x12}, {3, 0x34}, {4, 0x12}, {5, 0x34}}},
        {"skip byte before a copy, then skip lines", 6, 3, {1, 0, 0xFE, 0xFF, 1, 0, 2, 1, 9, 8}, {{14, 9}, {15, 8}}},
    };
    for (const WordDeltaCase& c : cases) {
        SCOPED_TRACE(c.name);
        FliDecodeReport report;
        const FliDocument doc = DecodeBytes(
            File(2, c.w, c.h, {Frame({FlatByteRun(c.w, c.h, 0)}), Frame({Chunk(kFliChunkWordDelta, c.data)})}), &report);
        EXPECT_TRUE(report.clean()) << report.problem;
        Bytes want(static_cast<std::size_t>(c.w * c.h), 0);
        for (auto [i, v] : c.changed) want[static_cast<std::size_t>(i)] = v;
        EXPECT_EQ(FramePixels(doc, 1), Bytes(want.size(), 0));
        EXPECT_EQ(FramePixels(doc, 2), want);
    }
}

// Every chunk kind and the quirks of other writers in one animation.
TEST(FliDecode, ChunkKindsAndOtherWritersQuirks) {
    constexpr int w = 6, h = 3;
    Bytes pal8;  // one packet: skip 2 colours, set 1
    Put16(pal8, 1);
    pal8.insert(pal8.end(), {2, 1, 10, 20, 30});
    Bytes pal6;
    Put16(pal6, 1);
    pal6.insert(pal6.end(), {0, 1, 63, 32, 1});
    const Bytes byteDelta = {1, 0, 1, 0, 2, 1, 2, 0xAA, 0xBB, 0, 0xFE, 0xCC};  // line 1: skip 1, copy 2, run of 2
    const Bytes still = {h, 0, 0, 0};  // no lines, starting at the height: a still frame
    const Bytes literal = Seq(w * h, 40);
    Bytes file = File(7, w, h,
                      {Chunk(kFliPrefixMagic, Bytes(10, 0xF1)),  // the prefix chunk before frame 1
                       Frame({Chunk(kFliChunkColour256, pal8), Chunk(kFliChunkStamp, Bytes(9, 0xFF)),
                              FlatByteRun(w, h, 7), Chunk(99, {0xFF})},  // an unknown chunk of odd size
                             3),                                          // bytes after the last chunk
                       Frame({}, 0, -1, 1), Frame({Chunk(kFliChunkByteDelta, byteDelta)}), Frame({Chunk(kFliChunkBlack, {})}),
                       Frame({Chunk(kFliChunkCopy, literal)}), Frame({Chunk(kFliChunkByteDelta, still)}),
                       Frame({Chunk(kFliChunkColour64, pal6)}),
                       Bytes{3, 0, 0, 0, 0xFA, 0xF1, 0xFF}});  // a broken ring frame is never read
    file[0] = static_cast<std::uint8_t>(file[0] + 1);            // a file size one byte beyond the end

    FliDecodeReport report;
    const FliDocument doc = DecodeBytes(file, &report);
    EXPECT_TRUE(report.clean()) << report.problem;
    EXPECT_EQ(report.framesDecoded, 7);
    const Bytes flat(w * h, 7);
    EXPECT_EQ(FramePixels(doc, 1), flat);
    // Frame 2 is a 16-byte frame whose chunk count says 1: empty, as its size says.
    EXPECT_EQ(FramePixels(doc, 2), flat);
    Bytes f3 = flat;
    f3[w + 1] = 0xAA;
    f3[w + 2] = 0xBB;
    f3[w + 3] = 0xCC;
    f3[w + 4] = 0xCC;
    EXPECT_EQ(FramePixels(doc, 3), f3);
    EXPECT_EQ(FramePixels(doc, 4), Bytes(w * h, 0));
    EXPECT_EQ(FramePixels(doc, 5), literal);
    EXPECT_EQ(FramePixels(doc, 6), literal);
    EXPECT_EQ(FramePixels(doc, 7), literal);
    for (int k = 1; k <= 7; ++k) EXPECT_EQ(doc.FliFrameStarts[k], (k - 1) * w * h);

    const std::map<int, int> counts = {{kFliPrefixMagic, 1}, {4, 1}, {18, 1}, {15, 1}, {99, 1},
                                       {12, 2},              {13, 1}, {16, 1}, {11, 1}};
    EXPECT_EQ(doc.FliChunkCounts, counts);
    ASSERT_EQ(doc.FliPalettes.size(), 2u);
    EXPECT_EQ(doc.FliPalettes[0].frame, 1);
    EXPECT_EQ(doc.FliPalettes[0].colours[2], (Rgb{10, 20, 30}));
    EXPECT_EQ(doc.FliPalettes[0].colours[0], (Rgb{0, 0, 0}));
    EXPECT_EQ(doc.FliPalettes[1].frame, 7);
    EXPECT_EQ(doc.FliPalettes[1].colours[0], (Rgb{255, 130, 4}));
    EXPECT_EQ(doc.FliPalettes[1].colours[2], (Rgb{10, 20, 30}));
}

TEST(FliDecode, DamageKeepsTheFramesBeforeIt) {
    constexpr int w = 4, h = 3;
    const Bytes f1 = Frame({FlatByteRun(w, h, 1)});
    const Bytes f2 = Frame({Chunk(kFliChunkWordDelta, {1, 0, 1, 0, 0, 1, 2, 2})});  // row 0 starts 2 2
    const Bytes f3 = Frame({Chunk(kFliChunkWordDelta, {1, 0, 0xFF, 0xFF, 1, 0, 0, 1, 3, 3})});
    struct Case {
        const char* name;
        Bytes file;
        int damagedFrame;
        const char* says;
    };
    Bytes cutRun = FlatByteRun(w, h, 1);
    cutRun.resize(cutRun.size() - 2);
    putLe32(cutRun.data(), static_cast<std::uint32_t>(cutRun.size()));
    const std::vector<Case> cases = {
        {"frame size below 16", File(3, w, h, {f1, Frame({}, 0, 8), f3}), 2, "below 16"},
        {"not a frame header", File(3, w, h, {f1, Chunk(kFliChunkWordDelta, {1, 0, 0, 0}), f3}), 2,
         "does not start with a frame header"},
        {"chunk size past the end of the file", File(3, w, h, {f1, f2, Frame({Chunk(7, {1, 0}, 5000)})}), 3,
         "past the end of the file"},
        {"chunk size past the end of its frame", File(3, w, h, {f1, Frame({Chunk(7, {1, 0}, 40)}), f3}), 2,
         "past the end of the frame"},
        {"chunk size below its header", File(3, w, h, {f1, Frame({Chunk(7, {1, 0}, 4)}), f3}), 2, "below the chunk"},
        {"delta writes past the frame", File(3, w, h, {f1, f2, Frame({Chunk(7, {1, 0, 0xFE, 0xFF, 1, 0, 0, 7, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1})})}),
         3, "past the end of the frame"},
        {"delta skips past the last line", File(3, w, h, {f1, f2, Frame({Chunk(7, {1, 0, 0xFC, 0xFF})})}), 3,
         "skips past the last line"},
        {"byte delta past the last line", File(3, w, h, {f1, Frame({Chunk(12, {2, 0, 2, 0, 0, 0})}), f3}), 2,
         "skips past the last line"},
        {"byte run ends early", File(3, w, h, {Frame({cutRun}), f2, f3}), 1, "byte-run data ends"},
        {"fewer frames than the header says", File(4, w, h, {f1, f2, f3}), 4, "ends before this frame"},
        {"file ends inside a frame header", File(3, w, h, {f1, f2, Bytes(f3.begin(), f3.begin() + 10)}), 3,
         "inside its frame header"},
    };
    const FliDocument good = DecodeBytes(File(3, w, h, {f1, f2, f3}));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FliDecodeReport report;
        const FliDocument doc = DecodeBytes(c.file, &report);
        EXPECT_TRUE(report.damaged);
        EXPECT_EQ(report.damagedFrame, c.damagedFrame);
        EXPECT_EQ(report.framesDecoded, c.damagedFrame - 1);
        EXPECT_NE(report.problem.find("frame " + std::to_string(c.damagedFrame) + " of " + std::to_string(doc.FliFrameCount)), std::string::npos)
            << report.problem;
        EXPECT_NE(report.problem.find(c.says), std::string::npos) << report.problem;
        for (int k = 1; k < c.damagedFrame; ++k) EXPECT_EQ(FramePixels(doc, k), FramePixels(good, k)) << k;
        if (c.damagedFrame < doc.FliFrameCount) {  // frames not reached stay black
            EXPECT_EQ(FramePixels(doc, doc.FliFrameCount), Bytes(w * h, 0));
        }
    }
}

// Cut a small animation made by our encoder at every length: never out of bounds (the sanitizer
// build checks), the frames before the damage are exact, and a cut after the last counted frame
// (in the ring frame) still loads cleanly.
TEST(FliDecode, EveryTruncationIsReportedWithTheFramesBeforeIt) {
    constexpr int w = 7, h = 5, n = 4;
    Bytes frames;
    for (int k = 0; k < n; ++k)
        for (int i = 0; i < w * h; ++i) frames.push_back(static_cast<std::uint8_t>(k == 2 ? 9 : (i * (k + 3)) % 11));
    const Bytes file = WrittenAnimation(frames.data(), w, h, n, Palette256{});
    const FliDocument good = DecodeBytes(file);
    for (int k = 1; k <= n; ++k) ASSERT_EQ(FramePixels(good, k), Bytes(frames.begin() + (k - 1) * w * h, frames.begin() + k * w * h));
    for (std::size_t cut = 128; cut < file.size(); ++cut) {
        SCOPED_TRACE(cut);
        FliDecodeReport report;
        const FliDocument doc = DecodeBytes(Bytes(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(cut)), &report);
        if (!report.damaged) {
            EXPECT_EQ(doc.FliPixels, good.FliPixels);
            continue;
        }
        EXPECT_EQ(report.framesDecoded, report.damagedFrame - 1);
        for (int k = 1; k <= report.framesDecoded; ++k) EXPECT_EQ(FramePixels(doc, k), FramePixels(good, k));
    }
}

TEST(FliDecode, HeadersThatCannotBeLoaded) {
    struct Case {
        const char* name;
        Bytes file;
        const char* says;
    };
    const std::vector<Case> cases = {
        {"shorter than a header", Bytes(100, 0), "too short"},
        {"no frames", Header(0, 4, 4), "no frames"},
        {"zero width", Header(1, 0, 4), "0 x 4"},
        {"width beyond 4096", Header(1, 4097, 4), "4097 x 4"},
        {"zero height", Header(1, 4, 0), "4 x 0"},
        {"height beyond 4096", Header(1, 4, 4097), "4 x 4097"},
        // Room for 65 empty frames, each of which would need 16 MB of its own.
        {"beyond the memory budget", Cat({Header(65, 4096, 4096), Bytes(65 * 16, 0)}), "too large"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FliDocument doc;
        doc.FliBytes = c.file;
        const auto err = ReadFliHeader(doc);
        ASSERT_FALSE(err.ok());
        EXPECT_NE(err.error().find(c.says), std::string::npos) << err.error();
        EXPECT_EQ(doc.FliFrameCount, 0);
        EXPECT_TRUE(doc.FliPixels.empty());
    }
    // The frame count is the header's whole 16-bit word.
    FliDocument doc;
    doc.FliBytes = Cat({Header(300, 2, 1), Bytes(300 * 16, 0)});
    ASSERT_TRUE(ReadFliHeader(doc).ok());
    EXPECT_EQ(doc.FliFrameCount, 300);
    EXPECT_EQ(doc.FliFramesInFile, 300);
    EXPECT_EQ(doc.FliPixels.size(), 600u);
    EXPECT_EQ(doc.FliFrameStarts.size(), 301u);
}

// Frame 1 is zero wherever its chunks set nothing, and so is every later frame that changes
// nothing, even where the memory was just held by another animation full of colour: pixel
// buffers are taken fresh, never filled, so nothing of an earlier load may show through. Small
// and large (mapped) buffers alike.
TEST(FliDecode, PixelsFrame1LeavesUnsetAreZeroAfterAnEarlierLoad) {
    for (const auto& [w, h] : {std::pair{64, 32}, std::pair{1024, 1024}}) {
        SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h));
        const std::size_t fb = std::size_t(w) * h;
        FliDocument doc = DecodeBytes(File(3, w, h, {Frame({FlatByteRun(w, h, 0xAB)}), Frame({}), Frame({})}));
        ASSERT_EQ(doc.FliPixels.size(), 3 * fb);
        ASSERT_EQ(doc.FliPixels[3 * fb - 1], 0xAB);
        doc = FliDocument();
        // Frame 1 sets two pixels of line 0 by a word delta; frame 2 changes nothing.
        FliDecodeReport report;
        doc = DecodeBytes(File(2, w, h, {Frame({Chunk(kFliChunkWordDelta, {1, 0, 1, 0, 0, 1, 7, 9})}), Frame({})}),
                          &report);
        ASSERT_TRUE(report.clean()) << report.problem;
        Bytes want(fb, 0);
        want[0] = 7;
        want[1] = 9;
        EXPECT_EQ(FramePixels(doc, 1), want);
        EXPECT_EQ(FramePixels(doc, 2), want);
    }
}

// A load from disk takes no more than the decoded frames, the file and a little besides: no
// second copy of either, and nothing kept of the buffers it built on the way.
TEST(FliDecode, PeakMemoryOfALoadIsTheFramesAndTheFile) {
    constexpr int w = 640, h = 480, frames = 80;  // 24.6 MB decoded
    TempDir dir;
    std::string path;
    std::size_t fileBytes = 0;
    {
        Bytes pixels(std::size_t(w) * h * frames);
        for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<std::uint8_t>((i * 2654435761u) >> 13);
        Palette256 pal{};
        const Bytes file = EncodeFliAnimation(pixels.data(), w, h, frames, pal);
        ASSERT_FALSE(file.empty());
        fileBytes = file.size();
        path = dir.write("BIG.FLC", std::string(file.begin(), file.end()));
    }
    FliDocument doc;
    FliLoadResult r;
    const long grewKiB = PeakGrowthKiB([&] { r = LoadFliDocument(path, doc); });
    ASSERT_TRUE(r.ok());
    ASSERT_TRUE(r->clean()) << r->problem;
    ASSERT_EQ(doc.FliPixels.size(), std::size_t(w) * h * frames);
    if (grewKiB >= 0) {
        const long boundKiB = long((doc.FliPixels.size() + fileBytes) / 1024) + 16 * 1024;
        EXPECT_LE(grewKiB, boundKiB) << "peak growth in KiB";
    }
}

// Every frame takes at least 16 bytes: frames a file is too short to hold are damage from the
// first of them on, take no memory of their own (they share one black frame) and keep the
// header's count; the frames the file can hold are decoded as ever.
TEST(FliDecode, FramesTheFileCannotHoldTakeNoMemory) {
    // A frameless file claiming 65535 frames of 40 x 40: 100 MB if each had its own pixels.
    const Bytes bare = File(65535, 40, 40, {});
    FliDocument doc;
    FliDecodeReport report;
    const long grewKiB = PeakGrowthKiB([&] { doc = DecodeBytes(bare, &report); });
    if (grewKiB >= 0) {
        EXPECT_LT(grewKiB, 8 * 1024) << "peak growth in KiB";
    }
    EXPECT_EQ(doc.FliFrameCount, 65535);
    EXPECT_EQ(doc.FliPixels.size(), 1600u);
    EXPECT_TRUE(report.damaged);
    EXPECT_EQ(report.damagedFrame, 1);
    EXPECT_EQ(report.framesDecoded, 0);
    EXPECT_NE(report.problem.find("too short to hold frames 1 to 65535"), std::string::npos) << report.problem;
    EXPECT_EQ(doc.frame(65535), doc.frame(1));
    EXPECT_EQ(FramePixels(doc, 65535), Bytes(1600, 0));
    EXPECT_FALSE(doc.frameRead(1));

    // Two real frames and room for a few more: those have pixels of their own, the rest share.
    constexpr int w = 6, h = 4;
    const Bytes f1 = Frame({FlatByteRun(w, h, 1)});
    const Bytes f2 = Frame({Chunk(kFliChunkWordDelta, {1, 0, 1, 0, 0, 1, 2, 2})});
    const Bytes two = File(1000, w, h, {f1, f2});
    const int held = static_cast<int>((two.size() - 128) / 16);
    ASSERT_GT(held, 2);
    doc = DecodeBytes(two, &report);
    EXPECT_EQ(doc.FliFrameCount, 1000);
    EXPECT_EQ(doc.FliFramesInFile, held);
    EXPECT_EQ(doc.FliPixels.size(), std::size_t(held + 1) * w * h);
    EXPECT_EQ(report.damagedFrame, 3);
    EXPECT_EQ(report.framesDecoded, 2);
    EXPECT_EQ(doc.FliDamage.damagedFrame, 3);
    EXPECT_NE(report.problem.find("ends before this frame"), std::string::npos) << report.problem;
    Bytes second(w * h, 1);
    second[0] = second[1] = 2;
    EXPECT_EQ(FramePixels(doc, 2), second);
    EXPECT_TRUE(doc.frameRead(2));
    EXPECT_FALSE(doc.frameRead(3));
    EXPECT_FALSE(doc.frameShared(held));
    EXPECT_TRUE(doc.frameShared(held + 1));
    EXPECT_EQ(doc.frame(held + 1), doc.frame(1000));
    EXPECT_EQ(FramePixels(doc, 1000), Bytes(w * h, 0));

    // A frame the file cannot hold shares its pixels, so nothing is imported into it; the last
    // frame with pixels of its own takes an import.
    const Bytes bmp = MakeTestBmp({w, h}, PatternPixels(w, h));
    const PixelCopyResult shared = ImportPictureIntoFliFrame(doc, held + 1, bmp, {}, {});
    EXPECT_FALSE(shared.ok());
    EXPECT_NE(shared.error().find("not in the file"), std::string::npos) << shared.error();
    EXPECT_EQ(FramePixels(doc, 1000), Bytes(w * h, 0));
    EXPECT_EQ(CopyProblem(ImportPictureIntoFliFrame(doc, held, bmp, {}, {})), "");
    EXPECT_EQ(FramePixels(doc, held + 1), Bytes(w * h, 0));
    ASSERT_TRUE(ImportPictureIntoFliFrame(doc, held, MakeTestBmp({w, h}, Bytes(w * h, 0)), {}, {}).ok());

    // Written out (as a save that was told to go ahead), every frame is there: the unread ones black.
    ASSERT_TRUE(WrittenSave(doc));
    FliDecodeReport again;
    const FliDocument back = DecodeBytes(doc.FliBytes, &again);
    EXPECT_TRUE(again.clean()) << again.problem;
    ASSERT_EQ(back.FliFrameCount, 1000);
    EXPECT_EQ(FramePixels(back, 2), second);
    EXPECT_EQ(FramePixels(back, 3), second);  // the damaged frame keeps what it had: frame 2
    EXPECT_EQ(FramePixels(back, 4), Bytes(w * h, 0));
    EXPECT_EQ(FramePixels(back, 1000), Bytes(w * h, 0));
}

TEST(FliDecode, LoadReplacesTheDocumentOnlyWhenTheHeaderIsReadable) {
    TempDir dir;
    FliDocument doc;
    doc.FliFrameCount = 5;
    doc.FliFilePath = "before";
    EXPECT_FALSE(LoadFliDocument(dir.file("missing.fli"), doc).ok());
    WriteAll(dir.file("bad.fli"), Header(1, 0, 0));
    const FliLoadResult bad = LoadFliDocument(dir.file("bad.fli"), doc);
    ASSERT_FALSE(bad.ok());
    EXPECT_EQ(doc.FliFrameCount, 5);
    EXPECT_EQ(doc.FliFilePath, "before");

    // A damaged file loads what it has.
    WriteAll(dir.file("cut.fli"), File(2, 2, 2, {Frame({FlatByteRun(2, 2, 4)})}));
    const FliLoadResult cut = LoadFliDocument(dir.file("cut.fli"), doc);
    ASSERT_TRUE(cut.ok());
    EXPECT_EQ(cut->damagedFrame, 2);
    EXPECT_EQ(doc.FliFrameCount, 2);
    EXPECT_EQ(doc.FliFilePath, dir.file("cut.fli"));
    EXPECT_EQ(FramePixels(doc, 1), Bytes(4, 4));
    EXPECT_EQ(doc.FliFileLength, static_cast<std::int32_t>(doc.FliBytes.size()));
}

}  // namespace
}  // namespace pw
