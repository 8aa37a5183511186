#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "base/bytes.h"
#include "base/result.h"

namespace pw {

// Any sound the user brings (WAV of any PCM or float kind, FLAC, Ogg Vorbis, Opus, MP3), decoded
// and made into a WAV of the shape of the game sound it replaces. The copies of sound_files.h stay
// byte copies; this is the other way in, taken only when asked for.

// What a sound file is.
struct SoundInfo {
    std::string kind;      // "wav", "rifx" (big-endian WAV), "flac", "ogg" (Vorbis), "opus" or "mp3"
    int bits = 0;          // stored sample size (WAV PCM or float, FLAC); 0 for lossy kinds and ADPCM WAV
    bool isFloat = false;  // float samples (WAV)
    int channels = 0;
    int rate = 0;
    std::int64_t frames = 0;
    double peakDbfs = 0;  // of the decoded samples; -infinity for silence; not set by a header probe
    double seconds() const { return rate > 0 ? static_cast<double>(frames) / rate : 0.0; }
};

// A decoded sound: samples interleaved, full scale +-1.
struct DecodedSound {
    SoundInfo info;
    std::vector<float> samples;
};
// A sound, or why it cannot be read, in plain words ("it is damaged or cut short ...").
using DecodeResult = Result<DecodedSound>;

// Decoded sounds are held as floats; a sound longer than this many samples (all channels) is no
// game sound and is refused before it takes the memory: about 8 minutes of 48 kHz stereo.
inline constexpr std::int64_t kMaxSoundSamples = 48'000'000;
// The largest sound file read at all.
inline constexpr std::uint64_t kMaxSoundFileBytes = std::uint64_t{256} << 20;

// The header only: kind, size, channels, rate, frames (as the file states them). No samples.
DecodeResult ProbeSound(const std::uint8_t* data, std::size_t size);
// Every sample, with `info.frames` the frames really decoded and `info.peakDbfs` set. A sound of
// more than `maxSamples` samples is refused.
DecodeResult DecodeSound(const std::uint8_t* data, std::size_t size, std::int64_t maxSamples = kMaxSoundSamples);
// The same on a file read through the file layer.
DecodeResult ProbeSoundFile(const std::string& path);
DecodeResult DecodeSoundFile(const std::string& path);

// The shape of a WAV to write.
struct SoundTarget {
    int rate = 0;
    int channels = 0;
    int bits = 0;          // 8, 16, 24 or 32
    bool isFloat = false;  // 32-bit float samples
};

// The shape of a game sound: a PCM or float WAV (big-endian or not). Anything else (another kind, ADPCM) cannot be
// matched, and the reason says why.
Result<SoundTarget> TargetOf(const SoundInfo& game);
// TargetOf the sound in the file at `path`, probed; the reason says why it cannot be read or matched.
Result<SoundTarget> TargetOfFile(const std::string& path);
// Whether the target can be written; a plain reason when not.
Result<void> CheckTarget(const SoundTarget& target);

struct ConvertedSound {
    Bytes wav;                // the whole WAV file
    std::int64_t frames = 0;  // frames written
    double gainDb = 0;        // < 0 when the sound was scaled down so that it does not clip
    bool scaled() const { return gainDb < 0; }
};
using ConvertResult = Result<ConvertedSound>;

// Resamples (soxr, high quality), mixes the channels down to their mean (or copies them up), scales
// a sound that would clip down just enough, and quantises with TPDF dither below 24 bits where
// samples are requantised (the dither's noise is the same on every run); a sound that needs no
// change keeps its samples exactly. The length is the source's duration at the new rate, rounded.
// A sound that could not be decoded fails for that reason.
ConvertResult ConvertSound(const DecodeResult& sound, const SoundTarget& target);

// How far a sound was scaled down (gainDb < 0) as it is told: "3.0 dB", or "less than 0.1 dB" for
// a step too small to show in tenths; `point` is the decimal point.
std::string ScaledDownBy(double gainDb, const std::string& point = ".");

// "WAV", "big-endian WAV", "FLAC", "Ogg Vorbis", "Opus", "MP3" for a SoundInfo kind.
std::string KindName(const std::string& kind);

// True when a sound is a WAV of exactly the target's shape.
bool SameShape(const SoundInfo& info, const SoundTarget& target);

}  // namespace pw
