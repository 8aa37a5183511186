#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "base/result.h"

namespace pw {

// What playback needs to know of a WAV file before handing it to the sound service: whether it is
// PCM that the service can play, and its shape. The copies never look inside sound files; only
// Play does, so that a damaged or foreign file is told to the user instead of failing silently.
struct WavInfo {
    int channels = 0;
    int sampleRate = 0;
    int bitsPerSample = 0;
    std::uint32_t dataBytes = 0;  // sound bytes the file really holds
    double seconds() const {
        const int frame = channels * bitsPerSample / 8;
        return frame > 0 && sampleRate > 0 ? static_cast<double>(dataBytes) / frame / sampleRate : 0.0;
    }
};

// Fails with a plain reason when the sound cannot be played.
using WavProbeResult = Result<WavInfo>;
WavProbeResult ProbeWav(const std::uint8_t* data, std::size_t size);

// Reads the file through the file layer and probes it.
WavProbeResult ProbeWavFile(const std::string& path);

}  // namespace pw
