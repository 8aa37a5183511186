// Any bytes as a WAV file to play: the probe must stay inside the bytes and either refuse them
// with a reason or describe sound the player can take: a known shape and whole sample frames that
// the file really holds.
#include <cstdint>
#include <cstdlib>

#include "sound/wav_probe.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const pw::WavProbeResult probed = pw::ProbeWav(data, size);
    if (!probed.ok()) return 0;
    const pw::WavInfo& w = probed.value();
    if (w.channels < 1 || w.channels > 8 || w.sampleRate < 1000 || w.sampleRate > 384000) std::abort();
    if (w.bitsPerSample != 8 && w.bitsPerSample != 16 && w.bitsPerSample != 32) std::abort();
    const std::uint32_t frame = static_cast<std::uint32_t>(w.channels * w.bitsPerSample / 8);
    if (w.dataBytes == 0 || w.dataBytes % frame != 0 || w.dataBytes > size - 12 || !(w.seconds() > 0)) std::abort();
    return 0;
}
