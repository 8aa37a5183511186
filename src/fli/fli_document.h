#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/bytes.h"
#include "base/pixel_buffer.h"
#include "imaging/palette.h"
#include "base/result.h"
#include "base/file_io.h"

namespace pw {

constexpr int kMaxFliSide = 4096;                                   // width and height: 1..4096
constexpr std::uint64_t kMaxFliDecodedBytes = std::uint64_t{1} << 30;  // width x height x frames
// Files larger than this are refused before they are read: even an animation of uncompressed
// frames within the decoded budget stays below it.
constexpr std::uint64_t kMaxFliFileBytes = kMaxFliDecodedBytes + (std::uint64_t{64} << 20);

constexpr std::uint16_t kFliMagic = 0xAF11;   // FLI: speed in 1/70 s
constexpr std::uint16_t kFlcMagic = 0xAF12;   // FLC: speed in milliseconds
constexpr bool IsFliMagic(unsigned typeWord) { return typeWord == kFliMagic || typeWord == kFlcMagic; }
constexpr std::uint16_t kFliFrameMagic = 0xF1FA;
constexpr std::uint16_t kFliPrefixMagic = 0xF100;

// Chunk kinds the decoder knows.
enum FliChunk : int {
    kFliChunkColour256 = 4,   // palette, 8-bit values
    kFliChunkWordDelta = 7,   // word-oriented delta (FLC)
    kFliChunkColour64 = 11,   // palette, 6-bit values
    kFliChunkByteDelta = 12,  // byte-oriented delta (FLI)
    kFliChunkBlack = 13,
    kFliChunkByteRun = 15,
    kFliChunkCopy = 16,       // width x height literal bytes
    kFliChunkStamp = 18,      // thumbnail: skipped
};

// A palette the file set, as it stood after the palette chunks of `frame` (1-based): palette
// chunks may change only some colours, so each entry is the whole running palette, 8-bit values.
struct FliPalette {
    int frame = 0;
    Palette256 colours{};
};

// What DecodeFliFrames found, for one message.
struct FliDecodeReport {
    int framesDecoded = 0;   // frames 1..framesDecoded are complete
    bool damaged = false;    // decoding stopped inside frame damagedFrame, which keeps what was
                             // decoded of it; the frames after it stay black
    int damagedFrame = 0;
    std::string problem;     // plain words for the user (what was wrong, from which frame); empty if clean
    bool clean() const { return !damaged && problem.empty(); }
};

// The loaded animation. Replaced as a whole by each load.
struct FliDocument {
    Bytes FliBytes;                  // the whole file as read (after a save: the new file)
    std::int32_t FliFileLength = 0;
    int FliFrameCount = 0;           // 0: no file loaded; else 1..65535 (the header's 16-bit word)
    std::int32_t FliWidth = 0;
    std::int32_t FliHeight = 0;
    std::uint16_t FliMagic = 0;      // header word at 4, as found (not checked)
    std::uint32_t FliSpeed = 0;      // header dword at 16: 1/70 s (FLI) or ms (FLC); 0 if unset
    // Decoded pixels of all frames in one buffer: frame k (1-based) starts at FliFrameStarts[k],
    // width x height bytes, rows top-down with no padding. Pictures may point into it. Frames
    // 1..FliFramesInFile lie one after the other; the frames after them, which the file is too
    // short to hold, all start at one black frame at the end, so a short file claiming many frames
    // takes no more memory than its bytes allow.
    PixelBytes FliPixels;
    std::vector<std::int32_t> FliFrameStarts;  // index 0..FliFrameCount; [0] unused
    int FliFramesInFile = 0;         // frames with pixels of their own
    int FliCurrentFrame = 0;         // 1-based; 1 after every load
    int FliAnimFrame = 0;            // 1-based; frame the animation view shows
    std::string FliFilePath;
    std::string FliFileDir;
    std::string FliFileName;
    std::vector<FliPalette> FliPalettes;  // in file order; empty when the file has none
    std::map<int, int> FliChunkCounts;     // chunk type -> how many were found in decoded frames
    FliDecodeReport FliDamage;       // what decoding found; damage stays with the pixels until a load

    std::size_t frameBytes() const {
        return static_cast<std::size_t>(FliWidth) * static_cast<std::size_t>(FliHeight);
    }
    // First pixel of frame k (1..FliFrameCount), or nullptr.
    const std::uint8_t* frame(int k) const;
    std::uint8_t* frame(int k);
    // Frame k was decoded whole (not black or cut short by damage).
    bool frameRead(int k) const {
        return k >= 1 && k <= FliFrameCount && (!FliDamage.damaged || k <= FliDamage.framesDecoded);
    }
    // Frame k is one of the frames the file is too short to hold: it shares the one black frame.
    bool frameShared(int k) const { return k > FliFramesInFile && k <= FliFrameCount; }
};

// Progress of a load, once per frame before it is decoded: `frame` (1-based) and `barX`, the right
// edge of the status box's red bar in pixels, frame x FliProgressStep(frame count) as the load
// dialog draws it (it may pass 300 by a few pixels: the box clips it).
using FliProgressFn = std::function<void(int frame, int barX)>;

// 300 / frameCount rounded to the nearest integer, halves to even (8 frames: 38, 24 frames: 12).
int FliProgressStep(int frameCount);

// The header fields a decoder needs: frame count at 6, width at 8, height at 10 (16-bit), the type
// word at 4 (not checked) and the speed at 16.
struct FliHeader {
    int frames = 0;
    int width = 0;
    int height = 0;
    std::uint16_t magic = 0;
    std::uint32_t speed = 0;
};

// Reads the header of an animation's first `size` bytes: an error when they are too short for a
// header, a size is 0 or beyond 4096, or there are no frames.
Result<FliHeader> ParseFliHeader(const std::uint8_t* data, std::size_t size);

// Reads the header of doc.FliBytes (frame count at 6, width at 8, height at 10, magic, speed),
// then creates FliPixels zero-filled and FliFrameStarts and clears the palettes, chunk counts and
// damage. Every frame takes at least 16 bytes of the file, so only the frames the rest of the file
// can hold get pixels of their own (FliFramesInFile); any frames beyond share one black frame.
// An error when the file is too short for a header, a size is 0 or beyond 4096, there are no
// frames, or the pixels would take more than kMaxFliDecodedBytes; the document's sizes are then
// left at 0 and nothing is allocated.
Result<void> ReadFliHeader(FliDocument& doc);

// Decodes every frame of doc.FliBytes into doc.FliPixels (which ReadFliHeader made): frames and
// chunks are walked by their size fields; frame k starts as a copy of frame k-1. Never reads or
// writes outside the buffers; on damage, the frames before it are kept and the rest stay black.
// Frames the file is too short to hold are damage from the first of them on, found without
// walking them. Sets FliCurrentFrame and FliAnimFrame to 1, fills FliPalettes, FliChunkCounts and
// FliDamage (the report returned).
FliDecodeReport DecodeFliFrames(FliDocument& doc, const FliProgressFn& progress = {});

// Decodes the frame that starts at `pos` (after any prefix chunks) of the `fileSize` bytes at
// `file` over `out`, width x height bytes that hold the frame before it, and moves pos past it. Its
// palette chunks are applied to `palette`, each whole or not at all; `paletteSet` tells whether one
// was. `chunkCounts`, when given, counts the chunks met. Returns nullptr, or what was wrong (the
// frame then keeps what was decoded of it, and pos is not moved past it). Never reads outside the
// file or writes outside the frame.
const char* DecodeFliFrameAt(const std::uint8_t* file, std::size_t fileSize, std::size_t& pos, std::uint8_t* out,
                             int width, int height, Palette256& palette, bool& paletteSet,
                             std::map<int, int>* chunkCounts = nullptr);

// The decoding's report, or why nothing was loaded (the caller's document is then as it was): of the kind
// ErrorCode::Unreadable with the file layer's reason when the file itself could not be read.
using FliLoadResult = Result<FliDecodeReport>;

// Reads the file at path (through the file layer), its header and every frame into a new
// document, which replaces `doc` when the header was readable (a damaged file still loads the
// frames before the damage; report.problem says what was lost). FliFilePath is set to path;
// FliFileDir and FliFileName are left for the caller.
// `headerRead` hears the frame count once the header is read, before any frame is decoded.
FliLoadResult LoadFliDocument(const std::string& path, FliDocument& doc, const FliProgressFn& progress = {},
                              const std::function<void(int frameCount)>& headerRead = {});

// Whether the file at path is an FLI or FLC animation by its content: the type word at offset 4 is
// 0xAF11 or 0xAF12. A file that cannot be read is none.
bool IsFliContent(const std::string& path);
// The same test on a file's first bytes already read.
bool IsFliHead(const std::uint8_t* data, std::size_t size);

// The header's speed in milliseconds: FLI files count in 1/70 s, FLC files in ms; 70 ms when the
// file gave none.
std::uint32_t FliSpeedMs(const FliDocument& doc);
// The same from the header's type word and speed field.
std::uint32_t FliSpeedMs(std::uint16_t magic, std::uint32_t speed);

// ---- Writing (the encoders are in fli_encode.h) -------------------------------------------------

// Writes doc's FliFileLength bytes of FliBytes to target atomically through the file layer; with
// makeBackup and an existing target, its old content is kept under BackupName(target) once the new
// content is written, and nothing is saved when that fails (a backup name that is the target
// itself is refused). The target is never deleted: a failed save leaves it and its old backup.
SaveOutcome SaveFliFile(const FliDocument& doc, const std::string& target, bool makeBackup);

}  // namespace pw
