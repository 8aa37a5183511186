/*
 * Synthesises short sine-tone WAV files and writes them as the demo game's sounds. MakeToneWav
 * writes a 44-byte RIFF/WAVE header for uncompressed PCM, then the samples of each tone in turn.
 * WriteDemoSounds passes it a fixed rate, sample size, channel count and frequency list per file.
 * It writes each file atomically and stops at the first failure.
 */
#include "shell/demo_sound.h"

#include <algorithm>
#include <cmath>

#include "base/little_endian.h"
#include "base/file_io.h"
#include "shell/paths.h"

namespace pw {

Bytes MakeToneWav(int sampleRate, int bits, int channels, const int* freqs, int count, int msEach) {
    const int bytesPerSample = bits / 8;
    // Each tone's length in frames, truncated: at 11025 Hz and 180 ms this is 1984.
    const std::size_t framesEach = static_cast<std::size_t>(sampleRate) * msEach / 1000;
    const std::size_t frames = framesEach * static_cast<std::size_t>(count);
    const std::size_t dataBytes = frames * channels * bytesPerSample;
    Bytes w(44 + dataBytes);
    std::uint8_t* h = w.data();
    std::copy_n("RIFF", 4, h);
    // The RIFF size counts everything after its own 8 bytes: the 36 header bytes that follow plus
    // the data.
    putLe32(h + 4, static_cast<std::uint32_t>(36 + dataBytes));
    std::copy_n("WAVEfmt ", 8, h + 8);
    putLe32(h + 16, 16);
    putLe16(h + 20, 1);  // PCM
    putLe16(h + 22, static_cast<std::uint32_t>(channels));
    putLe32(h + 24, static_cast<std::uint32_t>(sampleRate));
    // Byte rate and block align: at 22050 Hz, 2 channels and 16 bits they are 88200 and 4.
    putLe32(h + 28, static_cast<std::uint32_t>(sampleRate * channels * bytesPerSample));
    putLe16(h + 32, static_cast<std::uint32_t>(channels * bytesPerSample));
    putLe16(h + 34, static_cast<std::uint32_t>(bits));
    std::copy_n("data", 4, h + 36);
    putLe32(h + 40, static_cast<std::uint32_t>(dataBytes));

    std::uint8_t* out = h + 44;
    const double pi = 3.14159265358979323846;
    for (std::size_t i = 0; i < frames; ++i) {
        // i / framesEach picks the tone and i % framesEach the position inside it.
        const int f = freqs[i / framesEach];
        const std::size_t j = i % framesEach;
        // A short fade at both ends of each tone keeps it from clicking.
        const double fade = std::min({1.0, static_cast<double>(j) / 200.0, static_cast<double>(framesEach - j) / 200.0});
        for (int c = 0; c < channels; ++c) {
            // The second channel runs 0.5% sharper. Because the phase uses the overall frame i, it
            // does not restart at each tone change.
            const double phase = 2 * pi * f * (c == 1 ? 1.005 : 1.0) * static_cast<double>(i) / sampleRate;
            const double v = 0.5 * fade * std::sin(phase);
            // 8-bit WAV samples are unsigned around 128 and 16-bit ones signed little-endian; the
            // 0.5 factor keeps both at half scale.
            if (bits == 8) {
                *out++ = static_cast<std::uint8_t>(std::lround(128 + 127 * v));
            } else {
                const auto s = static_cast<std::int16_t>(std::lround(32767 * v));
                putLe16(out, static_cast<std::uint16_t>(s));
                out += 2;
            }
        }
    }
    return w;
}

Result<void> WriteDemoSounds(const std::string& soundDir) {
    struct Sound {
        const char* name;
        int rate, bits, channels, ms;
        std::initializer_list<int> freqs;
    };
    const Sound sounds[] = {
        {"HORN.WAV", 11025, 8, 1, 180, {440, 554, 440}},
        {"CRASH.WAV", 11025, 8, 1, 60, {220, 180, 150, 120, 100, 90}},
        {"PICKUP.WAV", 11025, 8, 1, 70, {660, 880, 1320}},
        {"ENGINE.WAV", 22050, 16, 2, 400, {110, 123}},
        {"MENUMUSC.WAV", 22050, 16, 2, 250, {262, 330, 392, 523}},
        {"BEEP.WAV", 22050, 16, 2, 120, {1000}},
    };
    for (const Sound& s : sounds) {
        const Bytes wav = MakeToneWav(s.rate, s.bits, s.channels, std::data(s.freqs),
                                      static_cast<int>(s.freqs.size()), s.ms);
        if (auto written = WriteFileAtomic(PaneJoin(soundDir, s.name), wav); !written) return written;
    }
    return {};
}

}  // namespace pw
