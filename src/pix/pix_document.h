#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "base/pixel_buffer.h"
#include "base/result.h"
#include "imaging/palette.h"

namespace pw {

constexpr int kMaxPixFrames = 250;

// The loaded PIX file: its bytes, kept whole so that whatever the scan does not look at survives a
// load and save unchanged, and the frame table the scan found. The bytes are pixel memory: a big
// file is read into fresh pages without a zero-fill first. Frame arrays are indexed 1..250;
// element 0 is unused so frame numbers read as they are shown to the user.
struct PixDocument {
    PixelBytes PixBytes;
    std::int32_t PixFileLength = 0;
    std::array<std::string, kMaxPixFrames + 1> FrameNames{};
    std::array<std::int32_t, kMaxPixFrames + 1> FrameWidths{};
    std::array<std::int32_t, kMaxPixFrames + 1> FrameHeights{};
    std::array<std::int32_t, kMaxPixFrames + 1> FrameDataOffsets{};
    int PixFrameCount = 0;  // 0: no PIX file loaded
    std::string PixFilePath;
    std::string PixFileDir;
    std::string PixFileName;
};

// The PIX editor's working state beside the document.
struct PixEditorState {
    int PixCurrentFrame = 0;
    Bytes EditPixels;  // w*h pixels of the current frame, rows top-down, then one spare byte
    std::uint8_t CurrentColour = 0;
    int PaletteBase = 1;  // 1 race, 769 menu
    std::array<std::uint8_t, kMaxPixFrames + 1> AnimFlags{};
    std::array<std::uint8_t, kMaxPixFrames + 1> AnimList{};  // [0] = count, then frame numbers
};

// What ScanPixFrames found, in a form the window can show in one message.
struct PixScanReport {
    int framesFound = 0;
    // The file ends inside frame damagedFrame (its header, its name, the search for its pixels or
    // the pixels themselves); the frames before it were read and are usable.
    bool damaged = false;
    int damagedFrame = 0;
    // Frame 250 was read and a complete 251st frame follows; only the first 250 are kept.
    bool moreThanLimit = false;
    std::string problem;  // plain words for the user; empty when the file read cleanly
    bool clean() const { return framesFound > 0 && problem.empty(); }
};

// Fills the frame table of doc from doc.PixBytes by the byte scan the game's files are read with:
// marker byte 3 (searched from position 1), big-endian width at +6 and height at +10, the name from
// +16 up to the first '.', then the first byte 1 at or after dot + 17, the pixels right after it.
// Never reads outside PixBytes and never takes more than 250 frames; a frame cut short by the end
// of the file is not taken and ends the scan.
PixScanReport ScanPixFrames(PixDocument& doc);

// Files larger than this are refused: nobody's pixelmaps come near it.
constexpr std::uint64_t kMaxPixFileBytes = std::uint64_t{256} << 20;

// The scan's report, or why nothing was loaded (the caller's document is then as it was): of the kind
// ErrorCode::Unreadable with the file layer's reason when the file itself could not be read.
using PixLoadResult = Result<PixScanReport>;

// Reads and scans the file at path into a new document, which replaces `doc` only when the read
// succeeded and at least one frame was found. A damaged tail still loads the frames before it;
// report.problem then says what was lost.
PixLoadResult LoadPixDocument(const std::string& path, PixDocument& doc);

// Whether the file at path is a PIX file by its content: the frame scan finds a whole frame in its
// first 4 MiB, or, for a first frame larger than that, the frame record begins there with a
// name. A file that cannot be read is none.
bool IsPixContent(const std::string& path);

// The first pixel of frame k (1..PixFrameCount), rows top-down, FrameWidths[k] bytes each; nullptr
// when k is no frame of the document.
const std::uint8_t* FramePixelData(const PixDocument& doc, int k);

// Copies frame k's pixels top-down into rows `dstStride` bytes apart (an indexed image's scan
// lines); the bytes past each row's width are left alone. False when k is no frame of the document.
bool CopyFramePixels(const PixDocument& doc, int k, std::uint8_t* dst, std::size_t dstStride);

// Builds frame k's BMP image in bmpImage from the document's bytes, keeping the header block
// already there (CopyBmpHeader). False when k is no frame of the document.
bool BuildPixFrameBmp(const PixDocument& doc, int k, Bytes& bmpImage);

}  // namespace pw
