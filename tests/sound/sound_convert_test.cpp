#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "sound/sound_convert.h"
#include "sound/sound_test_util.h"

namespace pw {
namespace {

using namespace testsound;

const Source kSources[] = {
    {"u8-mono-8k.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 8000, 1},
    {"s16-stereo-44k.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 2},
    {"s24-stereo-48k.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_24, 48000, 2},
    {"s32-mono-11k.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_32, 11025, 1},
    {"float-mono-96k.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 96000, 1},
    {"s16-5.1-32k.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 32000, 6},
    {"s24-stereo-96k.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_24, 96000, 2},
    {"vorbis-stereo-44k.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 44100, 2},
    {"opus-mono-48k.opus", SF_FORMAT_OGG | SF_FORMAT_OPUS, 48000, 1},
    {"mp3-stereo-44k.mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, 44100, 2},
    {"mp3-mono-22k.mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, 22050, 1},
};

const SoundTarget kGameFormats[] = {{11025, 1, 8}, {22050, 1, 8}, {22050, 1, 16}, {22050, 2, 16}};

TEST(SoundConvert, EveryKindBecomesTheGameFormatWithItsToneKept) {
    TempDir dir;
    const double freq = 440, amp = 0.2;
    for (const Source& s : kSources) {
        const Bytes file = MakeSine(dir, s, freq, amp, 1.0);
        ASSERT_FALSE(file.empty()) << s.name << ": libsndfile cannot write it here";
        const DecodeResult src = DecodeSound(file.data(), file.size());
        ASSERT_TRUE(src.ok()) << s.name << ": " << src.error();
        EXPECT_EQ(src->info.rate, s.rate);
        EXPECT_EQ(src->info.channels, s.channels);
        for (const SoundTarget& t : kGameFormats) {
            SCOPED_TRACE(std::string(s.name) + " -> " + std::to_string(t.bits) + "-bit " + std::to_string(t.channels) +
                         "ch " + std::to_string(t.rate));
            const ConvertResult out = ConvertSound(src, t);
            ASSERT_TRUE(out.ok()) << out.error();
            EXPECT_FALSE(out->scaled());
            const WavHeader h = ReadHeader(out->wav);
            ASSERT_TRUE(h.plain);
            EXPECT_EQ(h.tag, 1);
            EXPECT_EQ(h.channels, t.channels);
            EXPECT_EQ(h.rate, t.rate);
            EXPECT_EQ(h.bits, t.bits);
            EXPECT_EQ(h.align, t.channels * t.bits / 8);
            EXPECT_EQ(h.byteRate, t.rate * h.align);
            const double frames = static_cast<double>(h.dataBytes) / h.align;
            EXPECT_NEAR(frames, static_cast<double>(src->info.frames) * t.rate / s.rate, 1.0);
            // Equal power: the same sine in M channels is heard sqrt(M) times as loud in one; a mono
            // sound goes to both sides at its own level; 5.1 gives each side its front and back
            // channels and half the power of centre and LFE, all at sqrt(2/6).
            const double mix = t.channels == 1          ? std::sqrt(double(s.channels))
                               : s.channels == 6        ? (2 + std::sqrt(2.0)) * std::sqrt(2.0 / 6)
                                                        : 1.0;
            const double full = t.bits == 8 ? 128 : 32768;
            for (int c = 0; c < t.channels; ++c) {
                const std::vector<double> x = Channel(out->wav, c);
                EXPECT_NEAR(StrongestFrequency(x, t.rate, 400, 480), freq, 1.0);
                const double levelDb = 20 * std::log10(ToneAmplitude(x, freq, t.rate) / full / (amp * mix));
                EXPECT_NEAR(levelDb, 0.0, 0.5) << "channel " << c;
            }
        }
    }
}

TEST(SoundConvert, ProbeAndDecodeTellTheKindAndShape) {
    TempDir dir;
    struct Case {
        Source s;
        const char* kind;
        int bits;
    };
    for (const Case& c : {Case{kSources[0], "wav", 8}, Case{kSources[2], "wav", 24}, Case{kSources[4], "wav", 32},
                          Case{kSources[6], "flac", 24}, Case{kSources[7], "ogg", 0}, Case{kSources[8], "opus", 0},
                          Case{kSources[9], "mp3", 0}}) {
        SCOPED_TRACE(c.s.name);
        const Bytes file = MakeSine(dir, c.s, 1000, 0.5, 0.5);
        const DecodeResult probe = ProbeSound(file.data(), file.size());
        ASSERT_TRUE(probe.ok()) << probe.error();
        EXPECT_EQ(probe->info.kind, c.kind);
        EXPECT_EQ(probe->info.bits, c.bits);
        EXPECT_TRUE(probe->samples.empty());
        const DecodeResult d = DecodeSound(file.data(), file.size());
        ASSERT_TRUE(d.ok()) << d.error();
        EXPECT_NEAR(d->info.seconds(), 0.5, 0.001);
        EXPECT_NEAR(d->info.peakDbfs, 20 * std::log10(0.5), c.bits ? 0.01 : 1.0);  // lossy kinds overshoot
    }
}

TEST(SoundConvert, EightBitOutputIsDitheredTheSameOnEveryRun) {
    TempDir dir;
    // A tone of 0.4 of an 8-bit step: rounded without dither it would vanish into one value.
    const double step = 1.0 / 128;
    const Bytes file = MakeSine(dir, kSources[1], 300, 0.4 * step, 1.0);
    const DecodeResult src = DecodeSound(file.data(), file.size());
    ASSERT_TRUE(src.ok()) << src.error();
    const SoundTarget t{11025, 1, 8};
    const ConvertResult a = ConvertSound(src, t), b = ConvertSound(src, t);
    ASSERT_TRUE(a.ok()) << a.error();
    EXPECT_EQ(a->wav, b->wav);
    const std::vector<double> x = Channel(a->wav, 0);
    // The tone is kept on average (mono of the stereo source: sqrt 2 times its level)...
    EXPECT_NEAR(ToneAmplitude(x, 300, 11025), 0.4 * std::sqrt(2.0), 0.1);
    // ...under triangular noise of at most one step each way, centred on the sound.
    EXPECT_LE(*std::max_element(x.begin(), x.end()), 2);
    EXPECT_GE(*std::min_element(x.begin(), x.end()), -2);
    const double noise = Rms(x);
    EXPECT_GT(noise, 0.4);
    EXPECT_LT(noise, 0.8);
}

TEST(SoundConvert, ASoundThatWouldClipIsScaledDownJustEnough) {
    TempDir dir;
    // Full-scale stereo in phase: the equal-power mono mix is 3 dB above full scale.
    const Bytes file = MakeSine(dir, kSources[1], 440, 0.999, 0.5);
    const DecodeResult src = DecodeSound(file.data(), file.size());
    ASSERT_TRUE(src.ok()) << src.error();
    for (const SoundTarget& t : {SoundTarget{22050, 1, 8}, SoundTarget{22050, 1, 16}}) {
        const ConvertResult out = ConvertSound(src, t);
        ASSERT_TRUE(out.ok()) << out.error();
        EXPECT_TRUE(out->scaled());
        EXPECT_NEAR(out->gainDb, -3.0, 0.1);
        const std::vector<double> x = Channel(out->wav, 0);
        const double top = t.bits == 8 ? 127 : 32767;
        const double peak = std::max(*std::max_element(x.begin(), x.end()), -*std::min_element(x.begin(), x.end()));
        EXPECT_GE(peak, top * 0.98);
        // Crests cut flat would ring at three times the tone (about -20 dB for this much clipping).
        EXPECT_LT(ToneAmplitude(x, 3 * 440, 22050) / ToneAmplitude(x, 440, 22050), 0.003);
    }
    // A sound that fits is left at its level.
    const Bytes quiet = MakeSine(dir, kSources[0], 440, 0.5, 0.5);
    const DecodeResult q = DecodeSound(quiet.data(), quiet.size());
    EXPECT_FALSE(ConvertSound(q, {22050, 1, 16})->scaled());
}

TEST(SoundConvert, DamagedFilesAreRefusedAtEveryCut) {
    TempDir dir;
    for (const Source& s : {kSources[1], kSources[6], kSources[7], kSources[8], kSources[9]}) {
        const Bytes file = MakeSine(dir, s, 440, 0.5, 0.5);
        ASSERT_TRUE(DecodeSound(file.data(), file.size()).ok()) << s.name;
        const std::size_t n = file.size();
        for (std::size_t cut : {std::size_t{0}, std::size_t{1}, std::size_t{4}, std::size_t{12}, std::size_t{30},
                                std::size_t{44}, std::size_t{100}, n / 4, n / 2, n * 3 / 4, n - 100, n - 2, n - 1}) {
            SCOPED_TRACE(std::string(s.name) + " cut at " + std::to_string(cut));
            const DecodeResult d = DecodeSound(file.data(), cut);
            EXPECT_FALSE(d.ok());
            EXPECT_FALSE(d.error().empty());
            EXPECT_TRUE(d->samples.empty());
        }
    }
}

TEST(SoundConvert, HostileShapesAreRefusedBeforeTheyTakeMemory) {
    TempDir dir;
    const Bytes file = MakeSine(dir, kSources[1], 440, 0.5, 1.0);
    // More samples than allowed: refused, not decoded into memory.
    const DecodeResult tooLong = DecodeSound(file.data(), file.size(), 1000);
    EXPECT_NE(tooLong.error().find("too long"), std::string::npos) << tooLong.error();
    EXPECT_TRUE(tooLong->samples.empty());
    // A WAV whose data chunk claims four gigabytes it does not have.
    Bytes liar = file;
    for (int i = 0; i < 4; ++i) liar[40 + i] = 0xFE;
    EXPECT_FALSE(DecodeSound(liar.data(), liar.size()).ok());
    // Text, a lone header, a kind that is no game's (AIFF).
    const std::string text = "this is no sound at all, only words";
    EXPECT_FALSE(DecodeSound(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()).ok());
    const Bytes aiff = MakeSine(dir, {"x.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 22050, 1}, 440, 0.5, 0.1);
    const DecodeResult a = DecodeSound(aiff.data(), aiff.size());
    EXPECT_NE(a.error().find("only WAV, FLAC"), std::string::npos) << a.error();
    // Targets that cannot be written.
    const DecodeResult src = DecodeSound(file.data(), file.size());
    EXPECT_FALSE(ConvertSound(src, {22050, 1, 12}).ok());
    EXPECT_FALSE(ConvertSound(src, {100, 1, 8}).ok());
    EXPECT_FALSE(ConvertSound(src, {22050, 0, 8}).ok());
}

TEST(SoundConvert, UpmixAndSameShapeKeepTheSound) {
    TempDir dir;
    const Bytes file = MakeSine(dir, {"m.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 22050, 1}, 440, 0.3, 0.5);
    const DecodeResult src = DecodeSound(file.data(), file.size());
    ASSERT_TRUE(src.ok());
    // The same shape: only the dither's single step moves a sample.
    const ConvertResult same = ConvertSound(src, {22050, 1, 16});
    ASSERT_TRUE(same.ok());
    const std::vector<double> in = Channel(file, 0), out = Channel(same->wav, 0);
    ASSERT_EQ(in.size(), out.size());
    for (std::size_t i = 0; i < in.size(); ++i) ASSERT_NEAR(in[i], out[i], 1.0) << i;
    // Mono to stereo: both sides carry it.
    const ConvertResult up = ConvertSound(src, {22050, 2, 16});
    ASSERT_TRUE(up.ok());
    EXPECT_NEAR(ToneAmplitude(Channel(up->wav, 0), 440, 22050), ToneAmplitude(Channel(up->wav, 1), 440, 22050), 2.0);
}

}  // namespace
}  // namespace pw
