#pragma once
#include <cstddef>
#include <cstdint>

#include "sound/sound_convert.h"

namespace pw {

// MP3 sounds go to libmpg123 directly rather than through libsndfile: only so can the decoder be
// told to keep its messages to itself (it writes them to stderr otherwise), and the length of a
// file without a Xing header be counted rather than guessed. The file must have been sniffed as an
// MP3 and found whole (Mp3CutShort).

// The header and the length counted from the frames; no samples.
DecodeResult ProbeMp3(const std::uint8_t* data, std::size_t size);
// Every sample, as DecodeSound gives them (info.peakDbfs is left to the caller).
DecodeResult DecodeMp3(const std::uint8_t* data, std::size_t size, std::int64_t maxSamples);

}  // namespace pw
