#pragma once
#include <string>

#include "base/result.h"
#include "imaging/palette.h"

namespace pw {

// A PCM WAV file of a tone sequence: `freqs` played one after another, each `msEach` long.
Bytes MakeToneWav(int sampleRate, int bits, int channels, const int* freqs, int count, int msEach);

// Writes the demo game's sounds into `soundDir` (which must exist).
Result<void> WriteDemoSounds(const std::string& soundDir);

}  // namespace pw
