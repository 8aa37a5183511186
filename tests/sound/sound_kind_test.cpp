/*
 * Tests the byte-level sound checks. SniffKind names a file's kind from its leading bytes.
 * CheckPcmWav decides whether a WAV is a whole PCM WAV and reports whether its samples are PCM at
 * all. Mp3CutShort tells whether an MPEG stream's last frame is truncated. Inputs are built here
 * from tones, from libsndfile output, from literal byte strings, and from frames that are cut or
 * joined.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "base/little_endian.h"
#include "shell/demo_sound.h"
#include "sound/sound_kind.h"
#include "sound/sound_test_util.h"

namespace pw {
namespace {

// Literal strings with NUL bytes are first built as std::string with an explicit length, so the
// NULs survive.
Bytes Of(const std::string& s) { return Bytes(s.begin(), s.end()); }

Bytes Tone(int rate, int bits, int channels) {
    const int f = 440;
    return MakeToneWav(rate, bits, channels, &f, 1, 50);
}

// An MPEG-1 layer III stream at 128 kbit/s and 44.1 kHz: 417-byte frames of silence, and tags.
Bytes Frames(int n) {
    Bytes out;
    for (int i = 0; i < n; ++i) {
        // The 4-byte header and 413 zero bytes make the 417-byte frame described above.
        const std::uint8_t header[4] = {0xFF, 0xFB, 0x90, 0x44};
        out.insert(out.end(), header, header + 4);
        out.insert(out.end(), 413, 0);
    }
    return out;
}
Bytes Cat(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
// Drops n bytes from the end, to cut a stream short.
Bytes Cut(Bytes a, std::size_t n) {
    a.resize(a.size() - n);
    return a;
}

// kind is set only for kinds the code goes on to handle; AIFF, M4A, PNG, JPEG and AAC get a
// description but an empty kind, while text and empty input get neither. In the ID3 case the
// header's size field is 2, so the two bytes ".." are skipped and "fLaC" follows.
TEST(SoundKind, FilesAreNamedByTheirFirstBytes) {
    TempDir dir;
    using testsound::MakeSine;
    struct Case {
        const char* label;
        Bytes bytes;
        const char* kind;
        const char* what;
    };
    const Case cases[] = {
        {"PCM WAV", Tone(11025, 8, 1), "wav", "a WAV sound"},
        {"RIFX", MakeSine(dir, {"b.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16 | SF_ENDIAN_BIG, 22050, 1}, 440, 0.5, 0.1),
         "rifx", "a big-endian WAV sound (RIFX)"},
        {"FLAC", MakeSine(dir, {"a.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 22050, 1}, 440, 0.5, 0.1), "flac",
         "a FLAC sound"},
        {"FLAC after an ID3 tag", Of(std::string("ID3\x04\0\0\0\0\0\x02", 10) + "..fLaC"), "flac", "a FLAC sound"},
        {"Vorbis", MakeSine(dir, {"a.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 22050, 1}, 440, 0.5, 0.1), "ogg",
         "an Ogg Vorbis sound"},
        {"Opus", MakeSine(dir, {"a.opus", SF_FORMAT_OGG | SF_FORMAT_OPUS, 48000, 1}, 440, 0.5, 0.1), "opus",
         "an Opus sound"},
        {"MP3", MakeSine(dir, {"a.mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, 22050, 1}, 440, 0.5, 0.1), "mp3",
         "an MP3 sound"},
        {"AIFF", MakeSine(dir, {"a.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 22050, 1}, 440, 0.5, 0.1), "",
         "an AIFF sound"},
        {"M4A", Of(std::string("\0\0\0\x20" "ftypM4A \0\0\0\0", 16)), "", "an M4A sound"},
        {"PNG", Of("\x89PNG\r\n\x1A\n\0\0\0\rIHDR"), "", "a PNG picture"},
        {"JPEG", Of("\xFF\xD8\xFF\xE0\0\x10JFIF"), "", "a JPEG picture"},
        {"AAC", Of(std::string("\xFF\xF1\x50\x80\x02\x1F\xFC", 7)), "", "an AAC sound"},
        {"MP3 after padding", Cat(Bytes(300, 0), Frames(3)), "mp3", "an MP3 sound"},
        {"text", Of("just some words, no sound"), "", ""},
        {"empty", {}, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Only the case labelled "empty" may have no bytes; a libsndfile case that came back empty
        // would otherwise pass as the empty case.
        ASSERT_FALSE(c.bytes.empty() && std::strcmp(c.label, "empty") != 0) << "libsndfile cannot write it here";
        const SniffedKind k = SniffKind(c.bytes.data(), c.bytes.size());
        EXPECT_EQ(k.kind, c.kind);
        EXPECT_EQ(k.what, c.what);
    }
}

TEST(SoundKind, OnlyWholePcmWavsAreCopyable) {
    TempDir dir;
    using testsound::MakeSine;
    Bytes cut = Tone(22050, 16, 1);
    cut.resize(cut.size() - 10);
    Bytes dataFirst = Tone(22050, 8, 1);  // the format header moved behind the sound
    // In the tone's 44-byte header, offsets 12 to 35 hold the 24-byte format chunk; the rotation
    // moves the chunk behind the sample data.
    std::rotate(dataFirst.begin() + 12, dataFirst.begin() + 36, dataFirst.end());
    Bytes noData = Tone(11025, 8, 1);  // the format header and nothing after it
    // Keeps the RIFF header and the format chunk, with no data chunk after them.
    noData.resize(36);
    struct Case {
        const char* label;
        Bytes bytes;
        bool ok, notPcm;
        const char* why;
    };
    const Case cases[] = {
        {"8-bit", Tone(11025, 8, 1), true, false, ""},
        {"16-bit stereo", Tone(22050, 16, 2), true, false, ""},
        {"24-bit", MakeSine(dir, {"a.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_24, 22050, 1}, 440, 0.5, 0.1), true, false, ""},
        {"extensible PCM", MakeSine(dir, {"x.wav", SF_FORMAT_WAVEX | SF_FORMAT_PCM_16, 22050, 2}, 440, 0.5, 0.1), true,
         false, ""},
        {"float", MakeSine(dir, {"f.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 22050, 1}, 440, 0.5, 0.1), false, true,
         "floating point"},
        {"extensible float", MakeSine(dir, {"xf.wav", SF_FORMAT_WAVEX | SF_FORMAT_FLOAT, 22050, 1}, 440, 0.5, 0.1), false,
         true, "floating point"},
        {"IMA ADPCM", MakeSine(dir, {"i.wav", SF_FORMAT_WAV | SF_FORMAT_IMA_ADPCM, 22050, 1}, 440, 0.5, 0.1), false, true,
         "compressed (format 17)"},
        {"cut short", cut, false, false, "cut short"},
        {"data before format", dataFirst, false, false, "comes before its format"},
        {"no data", noData, false, false, "no sound data"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ASSERT_FALSE(c.bytes.empty());
        // Starts at the opposite of the expected value, so the check proves CheckPcmWav sets the
        // flag in every case.
        bool notPcm = !c.notPcm;
        const Result<void> r = CheckPcmWav(c.bytes.data(), c.bytes.size(), &notPcm);
        EXPECT_EQ(r.ok(), c.ok) << r.error();
        EXPECT_EQ(notPcm, c.notPcm);
        if (!c.ok) {
            EXPECT_NE(r.error().find(c.why), std::string::npos) << r.error();
        }
    }
}

// A stream cut exactly at a frame boundary counts as whole. For "cut inside the next header", 6 ×
// 417 − 415 = 2087 = 5 × 417 + 2, so two bytes of a sixth header remain and the stream counts as
// cut. Trailing tags and junk after the last frame do not count as a cut frame.
TEST(SoundKind, AnMp3IsCutOnlyWhenItsLastFrameIs) {
    const Bytes id3v2 = Of(std::string("ID3\x03\0\0\0\0\0\x05", 10) + "TITLE");
    Bytes id3v1 = Of("TAG");
    id3v1.resize(128, ' ');
    Bytes ape = Of("APETAGEX");
    ape.resize(32, 0);
    // Sets the tag size at offset 12 to 32, so the tag is these 32 footer bytes and nothing before
    // them.
    putLe32(ape.data() + 12, 32);  // the footer alone
    const Bytes junk = Of("some bytes that are no frame at all, thirty-nine or so");
    struct Case {
        const char* label;
        Bytes bytes;
        bool cut;
    };
    const Case cases[] = {
        {"whole", Frames(5), false},
        {"cut at a frame's end", Cut(Frames(5), 417), false},
        {"last frame cut", Cut(Frames(5), 100), true},
        {"cut one byte short", Cut(Frames(5), 1), true},
        {"cut inside the next header", Cut(Frames(6), 415), true},
        {"with an ID3v2 tag first", Cat(id3v2, Frames(3)), false},
        {"tagged and cut", Cat(id3v2, Cut(Frames(3), 50)), true},
        {"with an ID3v1 tag last", Cat(Frames(3), id3v1), false},
        {"cut before an ID3v1 tag", Cat(Cut(Frames(3), 20), id3v1), true},
        {"with an APE tag and an ID3v1 tag", Cat(Cat(Frames(3), ape), id3v1), false},
        {"damage between frames", Cat(Cat(Frames(2), junk), Frames(2)), false},
        {"damage, then cut", Cat(Cat(Frames(2), junk), Cut(Frames(2), 9)), true},
        {"junk after the last frame", Cat(Frames(3), junk), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(Mp3CutShort(c.bytes.data(), c.bytes.size()), c.cut);
    }
}

}  // namespace
}  // namespace pw
