/*
 * Tests ProbeWav on WAVs built by MakeToneWav. For each format the game uses, the rate, sample
 * size, channel count, data length and playing time come back as written. Files with an extra
 * chunk or cut short in their data still probe. Each damaged or unsupported file fails with an
 * error naming the reason. Bad cases are made by copying a good tone and patching bytes at fixed
 * offsets of its 44-byte header.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "imaging/bmp.h"
#include "shell/demo_sound.h"
#include "sound/wav_probe.h"

namespace pw {
namespace {

// One 440 Hz tone: MakeToneWav takes a pointer to the frequencies and their count, here one.
Bytes Tone(int rate, int bits, int channels, int ms = 100) {
    const int f = 440;
    return MakeToneWav(rate, bits, channels, &f, 1, ms);
}

// The tone with a chunk of `len` odd bytes put between the header and "fmt ".
Bytes WithChunkFirst(const Bytes& wav, const char* id, std::uint32_t len) {
    // The 8-byte chunk header, the body and one pad byte when `len` is odd, all zero. For example,
    // len 5 gives 8 + 5 + 1 = 14 bytes.
    Bytes chunk(8 + len + (len & 1u), 0);
    std::memcpy(chunk.data(), id, 4);
    putLe32(chunk.data() + 4, len);
    // The first 12 bytes are the RIFF/WAVE header, so the chunk lands just before "fmt ".
    Bytes out(wav.begin(), wav.begin() + 12);
    out.insert(out.end(), chunk.begin(), chunk.end());
    out.insert(out.end(), wav.begin() + 12, wav.end());
    return out;
}

// Each case is one of the game's rate/bits/channels layouts. dataBytes equal to size minus 44 also
// checks that the plain 44-byte header is all the tone has before its data.
TEST(WavProbe, TheGamesFormatsPlay) {
    struct Case {
        int rate, bits, channels;
    };
    for (const Case c : {Case{11025, 8, 1}, Case{11025, 16, 2}, Case{22050, 16, 1}, Case{22050, 8, 2},
                         Case{44100, 16, 2}}) {
        SCOPED_TRACE(std::to_string(c.rate) + "/" + std::to_string(c.bits) + "/" + std::to_string(c.channels));
        const Bytes wav = Tone(c.rate, c.bits, c.channels, 200);
        const WavProbeResult w = ProbeWav(wav.data(), wav.size());
        ASSERT_TRUE(w.ok()) << w.error();
        EXPECT_EQ(w->sampleRate, c.rate);
        EXPECT_EQ(w->bitsPerSample, c.bits);
        EXPECT_EQ(w->channels, c.channels);
        EXPECT_EQ(w->dataBytes, wav.size() - 44);
        EXPECT_NEAR(w->seconds(), 0.2, 0.001);
    }
}

TEST(WavProbe, OddChunksAndCutFilesAreReadAsFarAsTheyGo) {
    const Bytes wav = Tone(22050, 16, 2);
    // An unknown chunk of odd length before the format: skipped with its pad byte.
    const Bytes list = WithChunkFirst(wav, "LIST", 5);
    EXPECT_TRUE(ProbeWav(list.data(), list.size()).ok());
    // A file cut in its sound data plays what is there, in whole frames.
    const Bytes cut(wav.begin(), wav.begin() + 44 + 4 * 100 + 3);
    const WavProbeResult w = ProbeWav(cut.data(), cut.size());
    ASSERT_TRUE(w.ok()) << w.error();
    EXPECT_EQ(w->dataBytes, 400u);
}

TEST(WavProbe, FilesThatCannotBePlayedSayWhy) {
    const Bytes good = Tone(11025, 8, 1);
    // Writes a little-endian value, 2 or 4 bytes wide, into a copy of the good tone. The offsets
    // used below are 16 (fmt chunk size), 20 (format tag), 22 (channels), 24 (rate) and 34 (bits
    // per sample).
    auto patched = [&](std::size_t at, std::uint32_t value, int width) {
        Bytes b = good;
        if (width == 2) putLe16(b.data() + at, value);
        else putLe32(b.data() + at, value);
        return b;
    };
    Bytes bigEndian = good;
    std::memcpy(bigEndian.data(), "RIFX", 4);
    Bytes dataFirst = good;
    std::memcpy(dataFirst.data() + 12, "data", 4);  // the format chunk renamed: sound before format
    struct Case {
        const char* what;
        Bytes bytes;
        const char* reason;
    };
    // "cut format" ends at byte 30, inside the fmt chunk. "chunk past the end" gives fmt a size of
    // 0x7fffffff, far beyond the file's end.
    const Case cases[] = {
        {"empty", {}, "empty"},
        {"text", Bytes{'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!', '!'}, "not a WAV"},
        {"header only", Bytes(good.begin(), good.begin() + 12), "format header is missing"},
        {"big-endian", bigEndian, "big-endian WAV (RIFX)"},
        {"cut format", Bytes(good.begin(), good.begin() + 30), "damaged"},
        {"ADPCM", patched(20, 2, 2), "not PCM"},
        {"no channels", patched(22, 0, 2), "channels"},
        {"rate 0", patched(24, 0, 4), "sample rate"},
        {"24 bits", patched(34, 24, 2), "sample size"},
        {"no sound", Bytes(good.begin(), good.begin() + 44), "no sound"},
        {"sound before format", dataFirst, "before its format"},
        {"chunk past the end", patched(16, 0x7fffffff, 4), "damaged"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const WavProbeResult w = ProbeWav(c.bytes.data(), c.bytes.size());
        EXPECT_FALSE(w.ok());
        // The reason is matched as a substring, so the error may carry more text around it.
        EXPECT_NE(w.error().find(c.reason), std::string::npos) << w.error();
    }
    // A path that cannot be read must still give some error text, never an empty one.
    EXPECT_NE(ProbeWavFile("/nonexistent/pitwright/X.WAV").error(), "");
}

}  // namespace
}  // namespace pw
