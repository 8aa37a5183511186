/*
 * Recognises a file from its leading bytes, and checks WAV, Ogg and MP3 data for damage or
 * truncation without decoding samples. SniffKind tests fixed signatures first, then skips ID3v2
 * tags (Id3v2Size) and looks for FLAC, ADTS or MPEG frames. An MPEG header counts only when
 * Confirmed by a following frame of the same stream or by the end, so a stray sync byte does not
 * pass. WavCutShort and CheckPcmWav walk RIFF chunks, OggDamage walks Ogg pages with OggPageCrc
 * and IdentificationDamage, and Mp3CutShort walks frames between the ID3v2 tags and the trailing
 * tags AudioEnd finds. The only state is the CRC table, built on the first call.
 */
#include "sound/sound_kind.h"

#include <array>
#include <cstring>

#include "base/file_io.h"
#include "base/little_endian.h"

namespace pw {
namespace {

// Checking size >= at before size - at keeps the subtraction from wrapping, so callers may pass
// any offset, even one past the end.
bool At(const std::uint8_t* data, std::size_t size, std::size_t at, const char* magic) {
    const std::size_t n = std::strlen(magic);
    return size >= at && size - at >= n && std::memcmp(data + at, magic, n) == 0;
}

// Reads four bytes as a big-endian value, used for the chunk lengths of RIFX files.
std::uint32_t Be32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) << 24 | static_cast<std::uint32_t>(p[1]) << 16 |
           static_cast<std::uint32_t>(p[2]) << 8 | p[3];
}

// --- MPEG audio frames ---

struct MpegFrame {
    // Taken straight from the header's two version bits; 1 is reserved, and ParseMpegHeader
    // rejects it.
    int version = 0;  // 3 MPEG-1, 2 MPEG-2, 0 MPEG-2.5
    int layer = 0;    // 1, 2 or 3
    int rate = 0;
    // Bytes from this header to the next, header included; 0 marks no frame, and callers test this
    // field alone.
    std::size_t length = 0;
};

// The frame whose header is at p (4 bytes), or none (length 0): free-format frames, whose length
// the header does not give, count as none.
MpegFrame ParseMpegHeader(const std::uint8_t* p) {
    // Indexed by [0 for MPEG-1, 1 otherwise][layer - 1][bitrate index], scaled by 1000 below;
    // index 0 is a placeholder, since free format is rejected.
    static const int kBitrates[2][3][15] = {
        {{0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},
         {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},
         {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320}},
        {{0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},
         {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},
         {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160}}};
    // Indexed by the version bits, then the rate index; the row for reserved version 1 is never
    // read.
    static const int kRates[4][3] = {{11025, 12000, 8000}, {0, 0, 0}, {22050, 24000, 16000}, {44100, 48000, 32000}};
    MpegFrame f;
    // The frame sync: all of the first byte and the top three bits of the second.
    if (p[0] != 0xFF || (p[1] & 0xE0) != 0xE0) return f;
    const int version = (p[1] >> 3) & 3, layerBits = (p[1] >> 1) & 3;
    const int bitrateIndex = p[2] >> 4, rateIndex = (p[2] >> 2) & 3, padding = (p[2] >> 1) & 1;
    // Reserved version, reserved layer, free format, bitrate index 15 and rate index 3 all yield
    // no frame, so the length below never divides by zero.
    if (version == 1 || layerBits == 0 || bitrateIndex == 0 || bitrateIndex == 15 || rateIndex == 3) return f;
    const int layer = 4 - layerBits;
    const long bitrate = kBitrates[version == 3 ? 0 : 1][layer - 1][bitrateIndex] * 1000L;
    const long rate = kRates[version][rateIndex];
    long length = 0;
    // A bitrate of 128000 at 44100 Hz in MPEG-1 layer 3 gives 144 * 128000 / 44100 = 417 by
    // integer division, or 418 with padding. Layer 1 counts 4-byte slots, and layer 3 of MPEG-2 or
    // 2.5 uses 72.
    if (layer == 1) length = (12 * bitrate / rate + padding) * 4;
    else if (layer == 3 && version != 3) length = 72 * bitrate / rate + padding;
    else length = 144 * bitrate / rate + padding;
    f.version = version;
    f.layer = layer;
    f.rate = static_cast<int>(rate);
    f.length = static_cast<std::size_t>(length);
    return f;
}

// A frame of the stream that began with `first` (the same version, layer and rate) at `at`.
MpegFrame FrameAt(const std::uint8_t* data, std::size_t end, std::size_t at, const MpegFrame* first) {
    // The at > end test keeps end - at from wrapping; fewer than four bytes left hold no header.
    if (at > end || end - at < 4) return {};
    const MpegFrame f = ParseMpegHeader(data + at);
    // With first given, a header of another version, layer or rate is not a frame of that stream.
    if (f.length == 0 || (first && (f.version != first->version || f.layer != first->layer || f.rate != first->rate)))
        return {};
    return f;
}

// Whether a frame at `at` is followed by the end or by another frame of its stream: a lone header
// may be chance.
bool Confirmed(const std::uint8_t* data, std::size_t end, std::size_t at, const MpegFrame& f) {
    // A frame ending exactly at end counts. One running past end does not, since FrameAt then
    // finds nothing.
    const std::size_t next = at + f.length;
    return next == end || FrameAt(data, end, next, &f).length != 0;
}

// The end of the audio frames: the tags that may follow them (APE, then ID3v1) are not frames.
std::size_t AudioEnd(const std::uint8_t* data, std::size_t size) {
    std::size_t end = size;
    // A trailing ID3v1 tag is the last 128 bytes, starting with TAG; it is stripped first because
    // it follows any APE tag.
    if (end >= 128 && At(data, end, end - 128, "TAG")) end -= 128;
    if (end >= 32 && At(data, end, end - 32, "APETAGEX")) {
        // The size at offset 12 of the 32-byte APE footer, plus 32 when the top bit of the flags
        // at offset 20 is set. A size larger than what remains leaves the end unchanged.
        const std::uint64_t tag = getLe32(data + end - 32 + 12) + ((getLe32(data + end - 32 + 20) & 0x80000000u) ? 32u : 0u);
        if (tag <= end) end -= static_cast<std::size_t>(tag);
    }
    return end;
}

// --- Ogg pages ---

}  // namespace

// The Ogg page checksum: a table-driven CRC-32 over polynomial 0x04C11DB7, most significant bit
// first, starting from 0 with no final inversion. Bytes 22 to 25 count as zero, so the result can
// be compared directly with the value stored there.
std::uint32_t OggPageCrc(const std::uint8_t* data, std::size_t size) {
    // Entry i is the register after byte i is shifted through it eight times.
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t r = i << 24;
            for (int k = 0; k < 8; ++k) r = (r & 0x80000000u) ? (r << 1) ^ 0x04C11DB7u : r << 1;
            t[i] = r;
        }
        return t;
    }();
    std::uint32_t crc = 0;
    for (std::size_t i = 0; i < size; ++i) {
        // The checksum field itself counts as zeros.
        const std::uint8_t b = (i >= 22 && i < 26) ? 0 : data[i];
        crc = (crc << 8) ^ table[((crc >> 24) ^ b) & 0xFF];
    }
    return crc;
}

namespace {

// Why the first packet of a Vorbis or Opus stream cannot start it, or empty.
std::string IdentificationDamage(const std::uint8_t* p, std::size_t n) {
    // Version at byte 7 must be 0, channels at 11 and rate at 12 non-zero, the two block-size
    // exponents at 28 ordered and within 6 to 13, and the framing bit at 29 set.
    if (At(p, n, 0, "\x01vorbis")) {
        if (n < 30) return "its Vorbis header is cut short";
        const int small = p[28] & 15, large = p[28] >> 4;
        if (getLe32(p + 7) != 0 || p[11] == 0 || getLe32(p + 12) == 0 || small < 6 || large > 13 || small > large ||
            (p[29] & 1) == 0)
            return "its Vorbis header is damaged";
    } else if (At(p, n, 0, "OpusHead")) {
        if (n < 19) return "its Opus header is cut short";
        const int channels = p[9], family = p[18];
        // Family 0 allows at most two channels. Any other family needs at least one stream, no
        // more coupled streams than streams, a sum within 255, and a byte per channel after byte
        // 21.
        const bool mapped = family == 0 ? channels <= 2
                                        : n >= 21u + channels && p[19] >= 1 && p[20] <= p[19] && p[19] + p[20] <= 255;
        if ((p[8] & 0xF0) != 0 || channels == 0 || !mapped) return "its Opus header is damaged";
    }
    return {};
}

}  // namespace

// Bytes taken by the ID3v2 tags at the start, 0 when there are none. A tag claiming more than
// remains makes the whole data count as tag, so nothing is sought after it.
std::size_t Id3v2Size(const std::uint8_t* data, std::size_t size) {
    std::size_t at = 0;
    // Some files carry more than one tag in a row.
    while (At(data, size, at, "ID3") && size - at >= 10) {
        const std::uint8_t* h = data + at;
        if ((h[6] | h[7] | h[8] | h[9]) & 0x80) break;  // the size is "synchsafe": no high bits
        // Seven bits per byte: 00 00 02 01 gives 2 * 128 + 1 = 257 body bytes, a tag of 267 with
        // its header.
        const std::size_t body = (std::size_t{h[6]} << 21) | (std::size_t{h[7]} << 14) | (std::size_t{h[8]} << 7) | h[9];
        const std::size_t tag = 10 + body + ((h[5] & 0x10) ? 10 : 0);  // a footer repeats the header
        if (tag > size - at) return size;
        at += tag;
    }
    return at;
}

// kind is set only for wav, rifx, flac, ogg, opus and mp3, and what names any file recognised;
// both are empty for an unknown file. MPEG detection comes last, after every fixed signature.
SniffedKind SniffKind(const std::uint8_t* data, std::size_t size) {
    auto is = [&](std::size_t at, const char* magic) { return At(data, size, at, magic); };
    if (is(0, "RIFF") && is(8, "WAVE")) return {"wav", "a WAV sound"};
    if (is(0, "RIFX") && is(8, "WAVE")) return {"rifx", "a big-endian WAV sound (RIFX)"};
    if ((is(0, "RF64") || is(0, "BW64")) && is(8, "WAVE")) return {"", "an RF64 WAV sound"};
    if (is(0, "RIFF") && is(8, "AVI ")) return {"", "an AVI video"};
    if (is(0, "RIFF") && is(8, "WEBP")) return {"", "a WebP picture"};
    if (is(0, "FORM") && (is(8, "AIFF") || is(8, "AIFC"))) return {"", "an AIFF sound"};
    if (is(0, "fLaC")) return {"flac", "a FLAC sound"};
    if (is(0, "OggS")) {
        // The first packet of the first page names the codec.
        const std::size_t body = size >= 27 ? 27 + std::size_t{data[26]} : size;
        if (is(body, "\x01vorbis")) return {"ogg", "an Ogg Vorbis sound"};
        if (is(body, "OpusHead")) return {"opus", "an Opus sound"};
        if (is(body, "\x7F" "FLAC")) return {"", "an Ogg FLAC sound"};
        if (is(body, "Speex   ")) return {"", "an Ogg Speex sound"};
        if (is(body, "\x80theora")) return {"", "an Ogg Theora video"};
        return {"", "an Ogg file"};
    }
    if (is(4, "ftyp")) {
        if (is(8, "M4A ") || is(8, "M4B ") || is(8, "M4P ")) return {"", "an M4A sound"};
        if (is(8, "qt  ")) return {"", "a QuickTime movie"};
        return {"", "an MP4 file"};
    }
    if (is(0, "caff")) return {"", "a CAF sound"};
    if (is(0, ".snd")) return {"", "an AU sound"};
    if (is(0, "wvpk")) return {"", "a WavPack sound"};
    if (is(0, "MAC ")) return {"", "a Monkey's Audio sound"};
    if (is(0, "#!AMR")) return {"", "an AMR sound"};
    if (is(0, "MThd")) return {"", "a MIDI file"};
    if (is(0, "\x1A\x45\xDF\xA3")) return {"", "a Matroska or WebM file"};
    if (is(0, "\x89PNG\r\n\x1A\n")) return {"", "a PNG picture"};
    if (is(0, "\xFF\xD8\xFF")) return {"", "a JPEG picture"};
    if (is(0, "GIF87a") || is(0, "GIF89a")) return {"", "a GIF picture"};
    // Two letters are easily chance, so bytes 6 to 9 must also be zero.
    if (is(0, "BM") && size >= 14 && getLe32(data + 6) == 0) return {"", "a BMP picture"};
    if (is(0, "%PDF-")) return {"", "a PDF document"};
    if (is(0, "PK\x03\x04")) return {"", "a ZIP archive"};
    // MPEG audio: frames from the start, or after the ID3v2 tags (which may also lead a FLAC file).
    const std::size_t tags = Id3v2Size(data, size);
    // ID3v2 tags followed by fLaC count as FLAC.
    if (tags > 0 && tags < size && is(tags, "fLaC")) return {"flac", "a FLAC sound"};
    if (tags < size && size - tags >= 4) {
        // ADTS frames: the MPEG sync with the layer bits clear.
        if (data[tags] == 0xFF && (data[tags + 1] & 0xF6) == 0xF0) return {"", "an AAC sound"};
        // Some writers leave a little padding before the first frame, which decoders pass over.
        constexpr std::size_t kLeadingJunk = 4096;
        // Each offset up to 4096 bytes past the tags is tried. A header must be Confirmed, so a
        // stray sync byte in the padding is not taken for a frame.
        for (std::size_t at = tags; at < size && at - tags <= kLeadingJunk; ++at) {
            const MpegFrame f = FrameAt(data, size, at, nullptr);
            if (f.length != 0 && Confirmed(data, size, at, f))
                return f.layer == 3 ? SniffedKind{"mp3", "an MP3 sound"}
                                    : SniffedKind{"", "an MPEG layer " + std::to_string(f.layer) + " sound"};
        }
    }
    if (tags > 0) return {"", "a file with an ID3 tag but no sound we know after it"};
    return {};
}

// Only little-endian RIFF WAVE counts; RIFX is not WAV content here.
bool IsWavContent(const std::string& path) {
    // RIFF, its size and WAVE: twelve bytes tell it.
    const ReadResult head = ReadFileHead(path, 12);
    return head.ok() && SniffKind(head.value().data(), head.value().size()).kind == "wav";
}

std::string CutShortReason() { return "it is damaged or cut short: it ends before its sound does"; }

// Walks chunks from byte 12, each followed by a pad byte when its length is odd. A data chunk is
// cut only when its length is not 0xFFFFFFFF and exceeds what remains. Any earlier chunk must fit
// whole, and a walk that ends without data counts as cut.
bool WavCutShort(const std::uint8_t* data, std::size_t size) {
    if (size < 12) return true;
    const bool big = std::memcmp(data, "RIFX", 4) == 0;
    std::size_t at = 12;
    while (at + 8 <= size) {
        const std::uint32_t len = big ? Be32(data + at + 4) : getLe32(data + at + 4);
        const std::size_t avail = size - at - 8;
        if (std::memcmp(data + at, "data", 4) == 0) return len != 0xFFFFFFFFu && len > avail;
        if (len > avail) return true;
        at += 8 + static_cast<std::size_t>(len) + (len & 1u);
    }
    return true;
}

// Accepts only little-endian RIFF WAVE with a PCM fmt chunk, plain or extensible, before a
// non-empty data chunk that fits. notPcm is set only when the format tag names another sample
// kind; damage leaves it false.
Result<void> CheckPcmWav(const std::uint8_t* data, std::size_t size, bool* notPcm) {
    if (notPcm) *notPcm = false;
    if (size < 12 || std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WAVE", 4) != 0)
        return Failure("it is not a RIFF/WAVE file");
    // The PCM sub-format of the extensible header: 00000001-0000-0010-8000-00AA00389B71.
    static const std::uint8_t kPcmGuid[16] = {1, 0, 0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xAA, 0, 0x38, 0x9B, 0x71};
    bool haveFormat = false;
    std::size_t at = 12;
    while (at + 8 <= size) {
        const std::uint8_t* chunk = data + at;
        const std::uint32_t len = getLe32(chunk + 4);
        const std::size_t avail = size - at - 8;
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            if (len < 16 || avail < len) return Failure("its format header is damaged");
            const std::uint32_t tag = getLe16(chunk + 8);
            const int channels = getLe16(chunk + 10), align = getLe16(chunk + 20), bits = getLe16(chunk + 22);
            // Tag 1, or extensible (0xFFFE) whose sub-format at chunk offset 32 is the PCM GUID.
            const bool pcm = tag == 1 || (tag == 0xFFFE && len >= 40 && std::memcmp(chunk + 32, kPcmGuid, 16) == 0);
            if (!pcm) {
                if (notPcm) *notPcm = true;
                // Float is tag 3, or the extensible GUID with first byte 3 and the rest as for
                // PCM.
                const bool isFloat = tag == 3 || (tag == 0xFFFE && len >= 40 && chunk[32] == 3 &&
                                                  std::memcmp(chunk + 33, kPcmGuid + 1, 15) == 0);
                return Failure(isFloat ? "its samples are floating point, not PCM"
                                       : "its samples are compressed (format " + std::to_string(tag) + "), not PCM");
            }
            // Block align must be channels times whole bytes per sample: 2 channels of 24 bits
            // give 6.
            if (channels < 1 || getLe32(chunk + 12) == 0 || bits < 1 || bits > 32 || align != channels * ((bits + 7) / 8))
                return Failure("its format header is damaged");
            haveFormat = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            if (!haveFormat) return Failure("its sound data comes before its format header");
            if (len == 0) return Failure("it holds no sound");
            if (len > avail) return Failure(CutShortReason());
            return {};
        }
        // A chunk running past the end is cut short, since no later data chunk can be reached.
        if (len > avail) return Failure(CutShortReason());
        at += 8 + static_cast<std::size_t>(len) + (len & 1u);
    }
    return Failure(haveFormat ? "it holds no sound data" : "its format header is missing");
}

// Each page must be complete, have version 0 and known flags, and match its checksum. The first
// page must start the stream with a sound identification header, and the last page must end it.
// Empty data counts as cut short.
std::string OggDamage(const std::uint8_t* data, std::size_t size) {
    std::size_t at = 0;
    bool last = false;
    while (at < size) {
        const std::string where = " (at byte " + std::to_string(at) + ")";
        if (size - at < 27 || std::memcmp(data + at, "OggS", 4) != 0) return CutShortReason();
        const std::uint8_t* page = data + at;
        const std::size_t segments = page[26];
        if (size - at - 27 < segments) return CutShortReason();
        std::size_t body = 0;
        for (std::size_t i = 0; i < segments; ++i) body += page[27 + i];
        const std::size_t length = 27 + segments + body;
        if (size - at < length) return CutShortReason();
        // Only the continued, first-page and last-page flag bits may be set, and page 0 must carry
        // the first-page flag.
        if (page[4] != 0 || (page[5] & ~7u) != 0 || (at == 0 && (page[5] & 2) == 0))
            return "it is damaged: a page of its Ogg stream is not one" + where;
        if (OggPageCrc(page, length) != getLe32(page + 22))
            return "it is damaged: a page of its Ogg stream fails its checksum" + where;
        if (at == 0) {
            // The first page holds the identification header alone.
            std::size_t packet = 0;
            // The first packet's length sums lacing values up to and including the first one below
            // 255.
            for (std::size_t i = 0; i < segments; ++i) {
                packet += page[27 + i];
                if (page[27 + i] < 255) break;
            }
            if (std::string why = IdentificationDamage(page + 27 + segments, packet); !why.empty()) return "it is damaged: " + why;
        }
        // Only the final page's end-of-stream flag decides; a stream stopping without it is cut
        // short.
        last = (page[5] & 4) != 0;
        at += length;
    }
    return last ? std::string() : CutShortReason();
}

// True when the stream ends partway through a frame. Frames are sought between the ID3v2 tags and
// the trailing tags, and every later frame must match the first one's version, layer and rate.
bool Mp3CutShort(const std::uint8_t* data, std::size_t size) {
    const std::size_t end = AudioEnd(data, size);
    std::size_t at = Id3v2Size(data, size);
    // The first frame: the first header whose frame is followed by another (or by the end).
    MpegFrame first;
    for (; at < end; ++at) {
        first = FrameAt(data, end, at, nullptr);
        if (first.length != 0 && Confirmed(data, end, at, first)) break;
    }
    if (at >= end) return false;  // no frames: not cut, and the decoder finds no sound
    while (at < end) {
        if (end - at < 4) {
            // The start of a header and nothing more.
            return data[at] == 0xFF && (end - at < 2 || (data[at + 1] & 0xE0) == 0xE0);
        }
        const MpegFrame f = FrameAt(data, end, at, &first);
        if (f.length != 0) {
            // A frame longer than what is left is the cut.
            if (f.length > end - at) return true;
            at += f.length;
            continue;
        }
        // Damage between frames: on to the next frame of the stream, as a decoder resyncs.
        std::size_t next = at + 1;
        for (; next < end; ++next) {
            const MpegFrame g = FrameAt(data, end, next, &first);
            // A candidate that overruns the end is taken too, so the next pass reports it as cut.
            // When none is found, next reaches end and the stream counts as whole.
            if (g.length != 0 && (g.length > end - next || Confirmed(data, end, next, g))) break;
        }
        at = next;
    }
    return false;
}

}  // namespace pw
