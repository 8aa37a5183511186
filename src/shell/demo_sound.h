#pragma once
#include <string>

#include "imaging/palette.h"

namespace pw {

// A PCM WAV file of a tone sequence: `freqs` played one after another, each `msEach` long.
Bytes MakeToneWav(int sampleRate, int bits, int channels, const int* freqs, int count, int msEach);

// Writes the demo game's sounds into `soundDir` (which must exist). Empty string on success.
std::string WriteDemoSounds(const std::string& soundDir);

}  // namespace pw
