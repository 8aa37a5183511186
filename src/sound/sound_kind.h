#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "base/result.h"

namespace pw {

// What a file is by its first bytes, and whether a sound file holds all of its sound. These checks
// run on the bytes before any decoding library sees them, so that a file of another kind is named
// for what it is, and a damaged or cut file is refused in our own words.

// A file's kind as its content tells it.
struct SniffedKind {
    // The kinds the conversion reads: "wav" (RIFF), "rifx" (big-endian WAV), "flac", "ogg" (Vorbis),
    // "opus" or "mp3"; empty for every other kind.
    std::string kind;
    // The kind in words with its article ("a FLAC sound", "an AIFF sound", "a PNG picture"); empty
    // when the content is of no kind we know.
    std::string what;
};
SniffedKind SniffKind(const std::uint8_t* data, std::size_t size);

// Whether the file at path is a WAV sound by its content (SniffKind's "wav": RIFF and WAVE). A file
// that cannot be read is none.
bool IsWavContent(const std::string& path);

// A game sound is replaced as it is only by what the game plays: a RIFF/WAVE file of PCM samples
// (format tag 1, or the extensible format with the PCM sub-format), whole. Fails for a RIFF/WAVE
// file that is not: `*notPcm` (when given) tells a whole file of another sample format (float,
// compressed), which a conversion takes, from a damaged one, which nothing takes.
Result<void> CheckPcmWav(const std::uint8_t* data, std::size_t size, bool* notPcm = nullptr);

// The reason every cut file gives.
std::string CutShortReason();

// A RIFF or RIFX WAVE file whose chunks run past its end, or whose data chunk does, is cut short
// (a data chunk of length 0xFFFFFFFF, as a stream writer leaves it, runs to the end).
bool WavCutShort(const std::uint8_t* data, std::size_t size);

// Why an Ogg stream cannot be decoded whole, or empty: every page must be whole, carry its own
// checksum and follow the format (the last one marked last), and a Vorbis or Opus stream's
// identification header must be sound. Decoders told of damage only midway lose memory.
std::string OggDamage(const std::uint8_t* data, std::size_t size);

// The checksum of the Ogg page of `length` bytes at `page` (its own checksum field counted as zeros).
std::uint32_t OggPageCrc(const std::uint8_t* page, std::size_t length);

// An MP3 is cut short when its last MPEG audio frame is not whole. Frames are walked from the
// first (after any ID3v2 tag) to the tags at the end (ID3v1, APE); damage between frames is passed
// over as decoders do. The stream's own length estimate is not consulted: a constant-bit-rate file
// often states none.
bool Mp3CutShort(const std::uint8_t* data, std::size_t size);

// The size of the ID3v2 tags at `data` (0 when there is none), as far as the bytes go.
std::size_t Id3v2Size(const std::uint8_t* data, std::size_t size);

}  // namespace pw
