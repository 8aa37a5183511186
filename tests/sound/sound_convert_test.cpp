/*
 * Tests the sound import path end to end. Files of many kinds are written by the test helpers,
 * then read by ProbeSound for their shape only or by DecodeSound for their samples. ConvertSound
 * turns each decode result into a plain PCM WAV at a target rate, channel count and bit depth. The
 * converted WAV is read back with ReadHeader and Channel and measured for pitch, level, dither
 * noise, clipping and exact sample equality. Other tests cut files short, damage MPEG frames or
 * Ogg pages byte by byte, or give oversized shapes and unwritable targets, and expect a refusal
 * that carries a reason and prints nothing to stderr.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <cmath>
#include <limits>

#include "base/little_endian.h"
#include "shell/demo_sound.h"
#include "sound/sound_convert.h"
#include "sound/sound_kind.h"
#include "sound/sound_test_util.h"

namespace pw {
namespace {

using namespace testsound;

// Source kinds fed to the decoder, each given as a file name, libsndfile format flags, a sample
// rate and a channel count. Later tests pick entries by index (1 = 16-bit stereo WAV, 6 = FLAC, 7
// = Vorbis, 8 = Opus, 9 = stereo MP3), so reordering this table changes what those tests cover.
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

// Output shapes the converter must produce, given as rate, channels and bits per sample; they
// cover 8- and 16-bit output and both mono and stereo.
const SoundTarget kGameFormats[] = {{11025, 1, 8}, {22050, 1, 8}, {22050, 1, 16}, {22050, 2, 16}};

TEST(SoundConvert, EveryKindBecomesTheGameFormatWithItsToneKept) {
    TempDir dir;
    const double freq = 440, amp = 0.2;
    for (const Source& s : kSources) {
        const Bytes file = MakeSine(dir, s, freq, amp, 1.0);
        // An empty result means libsndfile could not write this kind, and that stops the test
        // rather than skipping the kind.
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
            // An amplitude of 0.2 is far below full scale, so no conversion here may need to scale
            // the sound down.
            EXPECT_FALSE(out->scaled());
            const WavHeader h = ReadHeader(out->wav);
            ASSERT_TRUE(h.plain);
            EXPECT_EQ(h.tag, 1);
            EXPECT_EQ(h.channels, t.channels);
            EXPECT_EQ(h.rate, t.rate);
            EXPECT_EQ(h.bits, t.bits);
            // Block alignment is bytes per frame: stereo 16-bit gives 2 × 16 / 8 = 4, so the byte
            // rate at 22050 Hz is 88200.
            EXPECT_EQ(h.align, t.channels * t.bits / 8);
            EXPECT_EQ(h.byteRate, t.rate * h.align);
            const double frames = static_cast<double>(h.dataBytes) / h.align;
            // The frame count scales with the rate ratio and may be off by one frame from
            // rounding: one second at 44100 Hz converted to 11025 Hz gives about 11025 frames.
            EXPECT_NEAR(frames, static_cast<double>(src->info.frames) * t.rate / s.rate, 1.0);
            // Each output is the mean of the channels it takes: a sine alike in every channel keeps
            // its level, whatever the channels become.
            const double mix = 1.0;
            // Full-scale magnitude in integer steps for each bit depth, used to bring measured
            // amplitudes back to the 0..1 scale of `amp`.
            const double full = t.bits == 8 ? 128 : 32768;
            for (int c = 0; c < t.channels; ++c) {
                const std::vector<double> x = Channel(out->wav, c);
                EXPECT_NEAR(StrongestFrequency(x, t.rate, 400, 480), freq, 1.0);
                // Level relative to the source tone in dB: at 16 bits an amplitude of 0.2 should
                // measure about 0.2 × 32768 ≈ 6554 steps, giving a ratio of 1 and 0 dB, within
                // ±0.5 dB.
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
    const Source rifx{"big-endian.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16 | SF_ENDIAN_BIG, 22050, 2};
    // Lossy kinds report 0 bits, and a big-endian WAV is reported as its own kind, "rifx".
    for (const Case& c : {Case{kSources[0], "wav", 8}, Case{kSources[2], "wav", 24}, Case{kSources[4], "wav", 32},
                          Case{rifx, "rifx", 16}, Case{kSources[6], "flac", 24}, Case{kSources[7], "ogg", 0},
                          Case{kSources[8], "opus", 0}, Case{kSources[9], "mp3", 0}}) {
        SCOPED_TRACE(c.s.name);
        const Bytes file = MakeSine(dir, c.s, 1000, 0.5, 0.5);
        const DecodeResult probe = ProbeSound(file.data(), file.size());
        ASSERT_TRUE(probe.ok()) << probe.error();
        EXPECT_EQ(probe->info.kind, c.kind);
        EXPECT_EQ(probe->info.bits, c.bits);
        // A probe fills in the sound's info without decoding any samples, yet its frame count must
        // match the full decode below.
        EXPECT_TRUE(probe->samples.empty());
        const DecodeResult d = DecodeSound(file.data(), file.size());
        ASSERT_TRUE(d.ok()) << d.error();
        EXPECT_EQ(d->info.frames, probe->info.frames);
        EXPECT_NEAR(d->info.seconds(), 0.5, 0.001);
        // PCM kinds must keep the 0.5 peak (about −6.02 dBFS) within 0.01 dB.
        EXPECT_NEAR(d->info.peakDbfs, 20 * std::log10(0.5), c.bits ? 0.01 : 1.0);  // lossy kinds overshoot
    }
}

TEST(SoundConvert, EightBitOutputIsDitheredTheSameOnEveryRun) {
    TempDir dir;
    // A tone of 0.4 of an 8-bit step: rounded without dither it would vanish into one value.
    const double step = 1.0 / 128;
    // The source is the 16-bit stereo entry, so the output is a mono mix of two equal channels at
    // the same tiny level.
    const Bytes file = MakeSine(dir, kSources[1], 300, 0.4 * step, 1.0);
    const DecodeResult src = DecodeSound(file.data(), file.size());
    ASSERT_TRUE(src.ok()) << src.error();
    const SoundTarget t{11025, 1, 8};
    // Both conversions start from the same decode result; equal bytes show that the dither noise
    // is the same on each call.
    const ConvertResult a = ConvertSound(src, t), b = ConvertSound(src, t);
    ASSERT_TRUE(a.ok()) << a.error();
    EXPECT_EQ(a->wav, b->wav);
    const std::vector<double> x = Channel(a->wav, 0);
    // The tone is kept on average (mono of the stereo source at its level)...
    EXPECT_NEAR(ToneAmplitude(x, 300, 11025), 0.4, 0.1);
    // ...under triangular noise of at most one step each way, centred on the sound.
    EXPECT_LE(*std::max_element(x.begin(), x.end()), 2);
    EXPECT_GE(*std::min_element(x.begin(), x.end()), -2);
    const double noise = Rms(x);
    // The RMS must lie above the tone's level alone and below a bound that noise wider than one
    // step would exceed.
    EXPECT_GT(noise, 0.4);
    EXPECT_LT(noise, 0.8);
}

TEST(SoundConvert, MixingDownKeepsTheLevelAndOnlyWhatWouldClipIsScaled) {
    TempDir dir;
    // Full-scale stereo in phase: its mono mean is heard as loud as each side, and fits.
    const Bytes stereo = MakeSine(dir, kSources[1], 440, 0.999, 0.5);
    // A stereo 44.1 kHz 16-bit source is mixed to mono at the same rate and depth; only the
    // channel count changes.
    const ConvertResult mono = ConvertSound(DecodeSound(stereo.data(), stereo.size()), {44100, 1, 16});
    ASSERT_TRUE(mono.ok()) << mono.error();
    EXPECT_FALSE(mono->scaled());
    // The mono tone must keep the 0.999 level within 0.05 dB, which shows the mix is a mean of the
    // channels and not a sum.
    EXPECT_NEAR(20 * std::log10(ToneAmplitude(Channel(mono->wav, 0), 440, 44100) / 32768 / 0.999), 0.0, 0.05);

    // A float sound twice full scale is scaled down by 6 dB, to the top and no further; one whose
    // crest rounds to the top step is left as it is. (A sine of 40 samples a period has its crests
    // on samples.)
    struct Case {
        double amplitude;
        bool scaled;
        const char* told;
    };
    // 20·log10(2) ≈ 6.02 dB is reported as "6.0 dB". 1.0005 needs only about 0.004 dB, so it is
    // reported as "less than 0.1 dB". A crest of 32767.4 steps rounds to 32767, the top step, so
    // that sound is not scaled.
    for (const Case& c : {Case{2.0, true, "6.0 dB"}, Case{1.0005, true, "less than 0.1 dB"},
                          Case{32767.4 / 32768, false, ""}}) {
        SCOPED_TRACE(c.amplitude);
        // 22050 / 40 = 551.25 Hz, so one period spans exactly 40 samples and every crest falls on
        // a sample.
        const double tone = 22050 / 40.0;
        const Bytes file = MakeSine(dir, {"loud.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 22050, 1}, tone, c.amplitude, 0.5);
        const ConvertResult out = ConvertSound(DecodeSound(file.data(), file.size()), {22050, 1, 16});
        ASSERT_TRUE(out.ok()) << out.error();
        EXPECT_EQ(out->scaled(), c.scaled);
        if (c.scaled) {
            EXPECT_EQ(ScaledDownBy(out->gainDb), c.told);
        }
        const std::vector<double> x = Channel(out->wav, 0);
        // Peak magnitude is the larger of the highest sample and the negated lowest sample.
        const double peak = std::max(*std::max_element(x.begin(), x.end()), -*std::min_element(x.begin(), x.end()));
        EXPECT_GE(peak, 32767 * 0.999);
        EXPECT_LE(peak, 32768);
        // Crests cut flat would ring at three times the tone.
        EXPECT_LT(ToneAmplitude(x, 3 * tone, 22050) / ToneAmplitude(x, tone, 22050), 0.001);
    }
}

TEST(SoundConvert, HowFarASoundWasScaledIsToldInTenthsOrAsLessThanOne) {
    struct Case {
        double gainDb;
        const char* point;
        const char* text;
    };
    // Values are rounded to tenths before the "less than" test: −0.05 becomes "0.1 dB" but −0.049
    // does not. The second field sets the decimal mark. −769.54 is the gain the near-float-maximum
    // test below expects.
    for (const Case& c : {Case{-6.0206, ".", "6.0 dB"}, Case{-12.34, ".", "12.3 dB"}, Case{-0.05, ".", "0.1 dB"},
                          Case{-0.049, ".", "less than 0.1 dB"}, Case{-0.0001, ".", "less than 0.1 dB"},
                          Case{-3.0, ",", "3,0 dB"}, Case{-769.54, ".", "769.5 dB"}}) {
        EXPECT_EQ(ScaledDownBy(c.gainDb, c.point), c.text) << c.gainDb;
    }
}

TEST(SoundConvert, FloatSamplesNearTheirLargestAreScaledAndNonNumbersRefused) {
    // A sine at nearly the largest float in both channels: mixing or resampling in float would
    // overflow to infinity and then to NaN.
    std::vector<float> huge;
    for (int i = 0; i < 4410; ++i) {
        // Every other sample of this 441 Hz tone repeats each period of 100 samples at 44100 Hz.
        // 4410 frames make 0.1 s, and each value is written to both channels. Adding the two
        // channels in float would give about 6e38, beyond the float range.
        const float v = static_cast<float>(3.0e38 * std::sin(2 * M_PI * 441 * i / 44100.0));
        huge.insert(huge.end(), {v, v});
    }
    const Bytes file = FloatWav(44100, 2, huge);
    const DecodeResult src = DecodeSound(file.data(), file.size());
    ASSERT_TRUE(src.ok()) << src.error();
    // The last target has its fourth field set to true and is skipped by the `isFloat` check
    // below, so only its gain is checked.
    for (const SoundTarget& t : {SoundTarget{44100, 1, 16}, SoundTarget{22050, 2, 8}, SoundTarget{11025, 1, 32, true}}) {
        SCOPED_TRACE(t.rate);
        const ConvertResult out = ConvertSound(src, t);
        ASSERT_TRUE(out.ok()) << out.error();
        // Bringing a peak of 3e38 down to 1.0 is a gain of 20·log10(1/3e38) ≈ −769.5 dB.
        EXPECT_NEAR(out->gainDb, 20 * std::log10(1 / 3.0e38), 0.1);
        if (t.isFloat) continue;
        const std::vector<double> x = Channel(out->wav, 0);
        const double full = t.bits == 8 ? 128 : 32768;
        EXPECT_NEAR(ToneAmplitude(x, 441, t.rate) / full, 1.0, 0.02);  // at the top step, 127/128 at 8 bits
    }
    // Values that are no numbers are refused, with the reason.
    for (float bad : {std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                      std::numeric_limits<float>::quiet_NaN()}) {
        std::vector<float> samples(200, 0.25f);
        // A single bad value among 200 ordinary samples must be enough to refuse the whole file.
        samples[77] = bad;
        const Bytes w = FloatWav(22050, 1, samples);
        const DecodeResult d = DecodeSound(w.data(), w.size());
        EXPECT_NE(d.error().find("not numbers"), std::string::npos) << d.error();
    }
}

TEST(SoundConvert, ASoundThatNeedsNoRequantisingKeepsItsSamplesExactly) {
    TempDir dir;
    struct Case {
        Source src;
        SoundTarget target;
    };
    // Each case needs no requantising but may differ in container, channel count or bit width:
    // FLAC to WAV, mono to stereo, and 8-bit to 16-bit all keep every value exactly.
    const Case cases[] = {
        {{"same16.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 22050, 1}, {22050, 1, 16}},
        {{"same8.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 11025, 1}, {11025, 1, 8}},
        {{"stereo16.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 22050, 2}, {22050, 2, 16}},
        {{"up.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 22050, 1}, {22050, 2, 16}},
        {{"wider.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 11025, 1}, {11025, 2, 16}},
        {{"same16.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 22050, 1}, {22050, 1, 16}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.src.name);
        const Bytes file = MakeSine(dir, c.src, 440, 0.3, 0.5);
        const DecodeResult src = DecodeSound(file.data(), file.size());
        ASSERT_TRUE(src.ok()) << src.error();
        const ConvertResult out = ConvertSound(src, c.target);
        ASSERT_TRUE(out.ok()) << out.error();
        const double full = c.target.bits == 8 ? 128 : 32768;
        for (int ch = 0; ch < c.target.channels; ++ch) {
            const std::vector<double> got = Channel(out->wav, ch);
            ASSERT_EQ(got.size(), static_cast<std::size_t>(src->info.frames));
            std::size_t changed = 0;
            for (std::size_t i = 0; i < got.size(); ++i)
                changed += got[i] != src->samples[i * c.src.channels + ch % c.src.channels] * full;
            EXPECT_EQ(changed, 0u) << "channel " << ch;
        }
    }
    // Samples at both ends of the 16-bit range fit as they are: nothing is scaled or changed.
    const int f = 440;
    Bytes edges = MakeToneWav(22050, 16, 1, &f, 1, 100);
    // The two writes are two bytes apart, so they set neighbouring 16-bit mono samples to the
    // lowest and the highest value.
    putLe16(edges.data() + 44 + 20, 0x8000);
    putLe16(edges.data() + 44 + 22, 0x7FFF);
    const ConvertResult same = ConvertSound(DecodeSound(edges.data(), edges.size()), {22050, 1, 16});
    ASSERT_TRUE(same.ok()) << same.error();
    EXPECT_FALSE(same->scaled());
    // Byte equality with the input shows that neither extreme triggered scaling and that the
    // rewritten header matches the one given.
    EXPECT_EQ(same->wav, edges);
}

// Where each MPEG frame of an MP3 as our encoder writes it starts.
std::vector<std::size_t> Mp3Frames(const Bytes& mp3) {
    std::vector<std::size_t> at;
    // Steps from frame to frame by each frame's own length while the byte at that point is 0xFF.
    // It stops at the first byte that is not, such as the 'T' of an appended tag or the end of the
    // data.
    for (std::size_t p = 0; p + 4 <= mp3.size() && mp3[p] == 0xFF; p += Mp3FrameLength(mp3, p)) at.push_back(p);
    return at;
}

TEST(SoundConvert, AnMp3IsJudgedByItsLastFrameNotByAStatedLength) {
    TempDir dir;
    const Bytes withInfo = MakeSine(dir, kSources[9], 440, 0.3, 1.0, true);
    // The stream must carry its length frame at this offset for the first case to test a stated
    // length.
    ASSERT_EQ(std::memcmp(withInfo.data() + 36, "Info", 4), 0) << "no length frame where a CBR stream has it";
    const Bytes bare = WithoutLengthFrame(withInfo);
    const std::vector<std::size_t> frames = Mp3Frames(bare);
    ASSERT_GT(frames.size(), 10u);
    Bytes tagged = bare;
    // "TAG" plus 125 filler bytes makes a 128-byte ID3v1 tag after the last frame. It must not be
    // counted as sound or taken as a cut frame.
    tagged.insert(tagged.end(), {'T', 'A', 'G'});
    tagged.resize(tagged.size() + 125, ' ');
    struct Case {
        const char* label;
        Bytes bytes;
        std::int64_t frames;  // 0: refused as cut short
    };
    // Each MPEG-1 Layer III frame holds 1152 samples per channel, so streams without a length
    // frame are expected to count frames × 1152. The stream with one states exactly one second,
    // 44100.
    const Case cases[] = {
        {"with its length frame", withInfo, 44100},
        {"without one", bare, static_cast<std::int64_t>(frames.size()) * 1152},
        {"without one, with an ID3v1 tag", tagged, static_cast<std::int64_t>(frames.size()) * 1152},
        {"cut where a frame ends", Bytes(bare.begin(), bare.begin() + static_cast<std::ptrdiff_t>(frames.back())),
         static_cast<std::int64_t>(frames.size() - 1) * 1152},
        {"last frame cut", Bytes(bare.begin(), bare.end() - 100), 0},
        {"last frame cut, with a length frame", Bytes(withInfo.begin(), withInfo.end() - 100), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const DecodeResult probe = ProbeSound(c.bytes.data(), c.bytes.size());
        const DecodeResult d = DecodeSound(c.bytes.data(), c.bytes.size());
        // For the cut cases both probe and decode must name the cut, so a probe may not trust a
        // stated length over the frames it finds.
        if (c.frames == 0) {
            EXPECT_NE(d.error().find("cut short"), std::string::npos) << d.error();
            EXPECT_NE(probe.error().find("cut short"), std::string::npos) << probe.error();
            continue;
        }
        ASSERT_TRUE(d.ok()) << d.error();
        ASSERT_TRUE(probe.ok()) << probe.error();
        EXPECT_EQ(d->info.frames, c.frames);
        EXPECT_EQ(probe->info.frames, c.frames);
        EXPECT_EQ(d->info.channels, 2);
    }
}

// Where each Ogg page starts, and how long it is.
std::vector<std::pair<std::size_t, std::size_t>> OggPages(const Bytes& ogg) {
    std::vector<std::pair<std::size_t, std::size_t>> pages;
    for (std::size_t at = 0; at + 27 <= ogg.size();) {
        // An Ogg page has a 27-byte header whose byte 26 counts the lacing values that follow. The
        // page body is the sum of those values, so the page length is 27 + count + sum.
        std::size_t length = 27 + ogg[at + 26];
        for (int i = 0; i < ogg[at + 26]; ++i) length += ogg[at + 27 + i];
        pages.push_back({at, length});
        at += length;
    }
    return pages;
}

TEST(SoundConvert, ADamagedOggIsRefusedBeforeItsDecoderSeesIt) {
    TempDir dir;
    const Bytes vorbis = MakeSine(dir, kSources[7], 440, 0.3, 3.0);
    const Bytes opus = MakeSine(dir, kSources[8], 440, 0.3, 1.0);
    // Changes a byte of a page; `sign` puts the page's checksum right again, as a hostile file would.
    auto changed = [](Bytes b, std::size_t page, std::size_t offset, std::uint8_t value, bool sign) {
        const auto [at, length] = OggPages(b)[page];
        b[at + offset] = value;
        if (sign) putLe32(b.data() + at + 22, OggPageCrc(b.data() + at, length));
        return b;
    };
    const std::size_t last = OggPages(vorbis).size() - 1;
    ASSERT_GE(last, 3u);  // identification, setup, sound ... sound
    // Start of the first page's body, where the Vorbis identification header begins.
    const std::size_t firstBody = 27 + vorbis[26];
    struct Case {
        const char* label;
        Bytes bytes;
        const char* why;  // empty: decoded
    };
    const Case cases[] = {
        {"whole Vorbis", vorbis, ""},
        {"whole Opus", opus, ""},
        {"a byte of the identification header", changed(vorbis, 0, firstBody + 12, 0x99, false), "checksum"},
        {"a byte of the setup header", changed(vorbis, 1, 60, 0x5A, false), "checksum"},
        {"a byte of the sound", changed(vorbis, last - 1, 60, 0x5A, false), "checksum"},
        {"the Vorbis version, re-signed", changed(vorbis, 0, firstBody + 7, 1, true), "Vorbis header is damaged"},
        {"Vorbis without channels, re-signed", changed(vorbis, 0, firstBody + 11, 0, true), "Vorbis header is damaged"},
        {"Opus without channels, re-signed", changed(opus, 0, 27 + opus[26] + 9, 0, true), "Opus header is damaged"},
        {"the last page not marked last, re-signed", changed(vorbis, last, 5, 0, true), "cut short"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const DecodeResult d = DecodeSound(c.bytes.data(), c.bytes.size());
        // An empty `why` means the file must decode. Any other case must be refused by both decode
        // and probe, each naming that reason.
        if (*c.why == 0) {
            EXPECT_TRUE(d.ok()) << d.error();
        } else {
            EXPECT_NE(d.error().find(c.why), std::string::npos) << d.error();
            EXPECT_NE(ProbeSound(c.bytes.data(), c.bytes.size()).error().find(c.why), std::string::npos);
        }
    }
}

TEST(SoundConvert, DecodersKeepTheirMessagesToThemselves) {
    TempDir dir;
    const Bytes vbr = MakeSine(dir, kSources[9], 440, 0.3, 1.0);
    const Bytes cbr = WithoutLengthFrame(MakeSine(dir, kSources[9], 440, 0.3, 1.0, true));
    const std::vector<std::size_t> vbrFrames = Mp3Frames(vbr), cbrFrames = Mp3Frames(cbr);
    ASSERT_GT(cbrFrames.size(), 20u);
    std::vector<Bytes> files;
    // A stream shorter than its Xing header says; a frame header and a frame's side information
    // spoilt, where a decoder resyncs or gives up on the frame.
    files.emplace_back(vbr.begin(), vbr.begin() + static_cast<std::ptrdiff_t>(vbrFrames[vbrFrames.size() / 2]));
    Bytes header = cbr, side = cbr;
    // Overwrites the four header bytes of frame 10, so the frame sync is lost there.
    std::memcpy(header.data() + cbrFrames[10], "\x12\x34\x56\x78", 4);
    // Bytes 6 to 19 of frame 12 are set to 0xFF, spoiling that frame's side information.
    for (int i = 6; i < 20; ++i) side[cbrFrames[12] + i] = 0xFF;
    files.push_back(header);
    files.push_back(side);
    const Bytes ogg = MakeSine(dir, kSources[7], 440, 0.3, 0.5);
    // Keeps only the first 300 bytes of a short Vorbis file, leaving its headers incomplete.
    files.emplace_back(ogg.begin(), ogg.begin() + 300);
    // Every probe and decode in the loop runs while stderr is captured; any text a decoder library
    // prints fails the check below.
    testing::internal::CaptureStderr();
    for (const Bytes& f : files) {
        (void)ProbeSound(f.data(), f.size());
        (void)DecodeSound(f.data(), f.size());
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST(SoundConvert, DamagedFilesAreRefusedAtEveryCut) {
    TempDir dir;
    for (const Source& s : {kSources[1], kSources[6], kSources[7], kSources[8], kSources[9]}) {
        const Bytes file = MakeSine(dir, s, 440, 0.5, 0.5);
        ASSERT_TRUE(DecodeSound(file.data(), file.size()).ok()) << s.name;
        const std::size_t n = file.size();
        // The cuts cover empty and tiny inputs, points inside typical headers, fractions of the
        // file and the last few bytes. Each one must be refused with a non-empty message, down to
        // the loss of a single byte.
        for (std::size_t cut : {std::size_t{0}, std::size_t{1}, std::size_t{4}, std::size_t{12}, std::size_t{30},
                                std::size_t{44}, std::size_t{100}, n / 4, n / 2, n * 3 / 4, n - 100, n - 2, n - 1}) {
            SCOPED_TRACE(std::string(s.name) + " cut at " + std::to_string(cut));
            const DecodeResult d = DecodeSound(file.data(), cut);
            EXPECT_FALSE(d.ok());
            EXPECT_FALSE(d.error().empty());
        }
    }
}

TEST(SoundConvert, HostileShapesAreRefusedBeforeTheyTakeMemory) {
    TempDir dir;
    const Bytes file = MakeSine(dir, kSources[1], 440, 0.5, 1.0);
    // More samples than allowed: refused, not decoded into memory.
    const DecodeResult tooLong = DecodeSound(file.data(), file.size(), 1000);
    EXPECT_NE(tooLong.error().find("too long"), std::string::npos) << tooLong.error();
    EXPECT_FALSE(tooLong.ok());
    // A WAV whose data chunk claims four gigabytes it does not have.
    Bytes liar = file;
    for (int i = 0; i < 4; ++i) liar[40 + i] = 0xFE;
    EXPECT_FALSE(DecodeSound(liar.data(), liar.size()).ok());
    // Text, a lone header, a kind that is no game's (AIFF).
    const std::string text = "this is no sound at all, only words";
    EXPECT_FALSE(DecodeSound(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()).ok());
    const Bytes aiff = MakeSine(dir, {"x.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 22050, 1}, 440, 0.5, 0.1);
    const DecodeResult a = DecodeSound(aiff.data(), aiff.size());
    // Refusing a kind outside the accepted set must name the kinds that are accepted.
    EXPECT_NE(a.error().find("only WAV, FLAC"), std::string::npos) << a.error();
    // Targets that cannot be written.
    const DecodeResult src = DecodeSound(file.data(), file.size());
    // A bit depth of 12, a rate of 100 Hz and zero channels must each make ConvertSound fail
    // instead of writing a file.
    EXPECT_FALSE(ConvertSound(src, {22050, 1, 12}).ok());
    EXPECT_FALSE(ConvertSound(src, {100, 1, 8}).ok());
    EXPECT_FALSE(ConvertSound(src, {22050, 0, 8}).ok());
}

}  // namespace
}  // namespace pw
