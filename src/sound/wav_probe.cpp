#include "sound/wav_probe.h"

#include <cstring>

#include "base/file_io.h"
#include "base/little_endian.h"

namespace pw {
namespace {

WavProbeResult Fail(const char* why) { return Failure(why); }

// Game sounds are a few hundred kilobytes; anything far beyond that is no sound we should load.
constexpr std::uint64_t kMaxSoundFile = std::uint64_t{256} << 20;

}  // namespace

WavProbeResult ProbeWav(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return Fail("the file is empty");
    if (size >= 12 && std::memcmp(data, "RIFX", 4) == 0 && std::memcmp(data + 8, "WAVE", 4) == 0)
        return Fail("it is a big-endian WAV (RIFX), which the sound service cannot play");
    if (size < 12 || std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WAVE", 4) != 0)
        return Fail("it is not a WAV file");
    WavInfo w;
    bool haveFormat = false;
    // Chunks follow one another, each padded to an even length; unknown ones are skipped.
    std::size_t at = 12;
    while (at + 8 <= size) {
        const std::uint8_t* chunk = data + at;
        const std::uint32_t len = getLe32(chunk + 4);
        const std::size_t body = at + 8;
        const std::size_t avail = size - body;
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            if (len < 16 || avail < 16) return Fail("its format header is damaged");
            const std::uint32_t tag = getLe16(chunk + 8);
            w.channels = getLe16(chunk + 10);
            w.sampleRate = static_cast<int>(getLe32(chunk + 12));
            w.bitsPerSample = getLe16(chunk + 22);
            // 1 is PCM, 3 float samples, 0xFFFE the extended header that wider PCM often carries.
            if (tag != 1 && tag != 3 && tag != 0xFFFE)
                return Fail("it is not PCM sound (compressed WAV files cannot be played)");
            if (w.channels < 1 || w.channels > 8) return Fail("its number of channels is damaged");
            if (w.sampleRate < 1000 || w.sampleRate > 384000) return Fail("its sample rate is damaged");
            if (tag == 3 ? w.bitsPerSample != 32 : w.bitsPerSample != 8 && w.bitsPerSample != 16 && w.bitsPerSample != 32)
                return Fail("its sample size is not one that can be played");
            haveFormat = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            if (!haveFormat) return Fail("its sound data comes before its format header");
            // A length beyond the end of the file is common in cut files: play what is there.
            const std::size_t frame = static_cast<std::size_t>(w.channels) * (w.bitsPerSample / 8);
            std::size_t bytes = len < avail ? len : avail;
            bytes -= bytes % frame;
            if (bytes == 0) return Fail("it holds no sound");
            w.dataBytes = static_cast<std::uint32_t>(bytes);
            return w;
        }
        const std::size_t next = body + static_cast<std::size_t>(len) + (len & 1u);
        if (next > size) return Fail("its chunk layout is damaged");
        at = next;
    }
    return Fail(haveFormat ? "it holds no sound" : "its format header is missing");
}

WavProbeResult ProbeWavFile(const std::string& path) {
    ReadResult r = ReadWholeFile(path, kMaxSoundFile);
    if (!r.ok()) return Failure(r.error());
    return ProbeWav(r.value().data(), r.value().size());
}

}  // namespace pw
