/*
 * Reads the PIX frame table from a file's raw bytes and hands out each frame's pixels. ReadFrameAt
 * follows one frame record from a start position. ScanPixFrames calls it again and again, each
 * time from the end of the previous frame's pixels, and fills the 1-based name, size and offset
 * arrays. LoadPixDocument and IsPixContent build a document and run the scan. FramePixelData is
 * the bounds check that the copy and BMP helpers rely on before they touch PixBytes.
 */
#include "pix/pix_document.h"

#include <algorithm>
#include <cstring>

#include "imaging/bmp.h"
#include "base/file_io.h"
#include "shell/paths.h"

namespace pw {
namespace {

constexpr std::uint8_t kMarker = 3;
constexpr std::uint8_t kNameEnd = '.';
constexpr std::uint8_t kPixelsFollow = 1;

// NoMarker means there is no byte 3 from the start position to the end; CutShort means a marker
// was found but the record ends before its pixels are whole.
struct FrameRead {
    enum Status { NoMarker, CutShort, Complete } status = NoMarker;
    std::int32_t width = 0, height = 0, offset = 0;
    std::string name;
    std::int64_t next = 0;  // where the search for the next marker starts
};

// Reads one frame whose marker is searched from p. Every access is checked against len, since
// the positions come from bytes of the file.
FrameRead ReadFrameAt(const std::uint8_t* b, std::int64_t len, std::int64_t p) {
    FrameRead f;
    while (p < len && b[p] != kMarker) ++p;
    if (p >= len) return f;
    f.status = FrameRead::CutShort;
    const std::int64_t m = p;
    // Width and height need the byte at m+11, so a marker among the last 11 bytes leaves the frame
    // CutShort with no size.
    if (m + 11 >= len) return f;
    // For example, bytes 0x01 0x40 at m+6 and m+7 give a width of 256*1+64 = 320.
    f.width = 256 * b[m + 6] + b[m + 7];
    f.height = 256 * b[m + 10] + b[m + 11];

    p = m + 16;
    if (p >= len) return f;
    const auto* dot = static_cast<const std::uint8_t*>(
        std::memchr(b + p, kNameEnd, static_cast<std::size_t>(len - p)));
    if (!dot) return f;
    const std::int64_t d = dot - b;

    // The 16 bytes after the dot are skipped; the pixel marker byte 1 is searched for from d+17
    // onward.
    p = d + 17;
    if (p >= len) return f;
    const auto* one = static_cast<const std::uint8_t*>(
        std::memchr(b + p, kPixelsFollow, static_cast<std::size_t>(len - p)));
    if (!one) return f;
    p = (one - b) + 1;

    // The product is computed in 64 bits because two 16-bit sizes can reach 65535*65535, which
    // overflows int32; the check then keeps the pixels inside len.
    const std::int64_t pixels = std::int64_t{f.width} * f.height;
    if (pixels > len - p) return f;
    // The name is taken only once the whole frame is present, so a CutShort frame carries no name.
    f.name.assign(reinterpret_cast<const char*>(b + m + 16), static_cast<std::size_t>(d - (m + 16)));
    f.offset = static_cast<std::int32_t>(p);
    f.next = p + pixels;
    f.status = FrameRead::Complete;
    return f;
}

std::string FramesWereRead(int n) {
    if (n == 0) return "no frame was read.";
    if (n == 1) return "1 frame was read.";
    return std::to_string(n) + " frames were read.";
}

}  // namespace

PixScanReport ScanPixFrames(PixDocument& doc) {
    // The table is cleared first so it holds only this scan's frames; entries past PixFrameCount
    // stay empty or zero.
    doc.FrameNames.fill({});
    doc.FrameWidths.fill(0);
    doc.FrameHeights.fill(0);
    doc.FrameDataOffsets.fill(0);
    doc.PixFrameCount = 0;

    PixScanReport report;
    // Trust the shorter of the two lengths: positions beyond either are not the file's bytes.
    const std::int64_t len = std::clamp<std::int64_t>(
        doc.PixFileLength, 0, static_cast<std::int64_t>(doc.PixBytes.size()));
    const std::uint8_t* b = doc.PixBytes.data();

    std::int64_t p = 1;  // byte 0 is never examined
    int k = 1;
    // After the loop, k is past kMaxPixFrames only when all 250 frames were read without a break.
    for (; k <= kMaxPixFrames; ++k) {
        FrameRead f = ReadFrameAt(b, len, p);
        if (f.status == FrameRead::NoMarker) break;
        if (f.status == FrameRead::CutShort) {
            report.damaged = true;
            report.damagedFrame = k;
            break;
        }
        doc.FrameNames[k] = std::move(f.name);
        doc.FrameWidths[k] = f.width;
        doc.FrameHeights[k] = f.height;
        doc.FrameDataOffsets[k] = f.offset;
        doc.PixFrameCount = k;
        // The next search starts right after this frame's pixels, so a pixel value of 3 is never
        // taken for a marker.
        p = f.next;
    }
    report.framesFound = doc.PixFrameCount;

    // Only a complete 251st frame sets moreThanLimit; a cut-short record after frame 250 is
    // ignored and not reported as damage.
    if (k > kMaxPixFrames && ReadFrameAt(b, len, p).status == FrameRead::Complete)
        report.moreThanLimit = true;

    // Damage is reported before the other problems. For example, three frames followed by a
    // cut-short fourth give "The file ends inside frame 4; 3 frames were read."
    if (report.damaged)
        report.problem = "The file ends inside frame " + std::to_string(report.damagedFrame) + "; " +
                         FramesWereRead(report.framesFound);
    else if (report.framesFound == 0)
        report.problem = "No frame was found in this file.";
    else if (report.moreThanLimit)
        report.problem = "The file holds more than " + std::to_string(kMaxPixFrames) +
                         " frames; only the first " + std::to_string(kMaxPixFrames) + " were read.";
    return report;
}

PixLoadResult LoadPixDocument(const std::string& path, PixDocument& doc) {
    Result<PixelBytes> read = ReadWholeFilePixels(path, kMaxPixFileBytes);
    if (!read.ok()) return read.failure();
    // The scan runs on a fresh document, so a read or scan that finds no frame leaves the caller's
    // doc as it was.
    PixDocument fresh;
    // The cast fits because kMaxPixFileBytes (256 MiB) is below the int32 range.
    fresh.PixFileLength = static_cast<std::int32_t>(read.value().size());
    fresh.PixBytes = std::move(read.value());
    fresh.PixFilePath = path;
    fresh.PixFileDir = DirectoryOf(path);
    fresh.PixFileName = FileNameOf(path);
    PixScanReport report = ScanPixFrames(fresh);
    if (report.framesFound == 0) return Failure(report.problem);
    doc = std::move(fresh);
    return report;
}

const std::uint8_t* FramePixelData(const PixDocument& doc, int k) {
    // The kMaxPixFrames test keeps the array index in range even if PixFrameCount were larger.
    if (k < 1 || k > doc.PixFrameCount || k > kMaxPixFrames) return nullptr;
    // The end is computed in 64 bits so that an offset plus width*height cannot wrap before it is
    // compared with the buffer size.
    const std::int64_t end = std::int64_t{doc.FrameDataOffsets[k]} +
                             std::int64_t{doc.FrameWidths[k]} * doc.FrameHeights[k];
    if (doc.FrameDataOffsets[k] < 0 || end > static_cast<std::int64_t>(doc.PixBytes.size()))
        return nullptr;
    return doc.PixBytes.data() + doc.FrameDataOffsets[k];
}

bool CopyFramePixels(const PixDocument& doc, int k, std::uint8_t* dst, std::size_t dstStride) {
    const std::uint8_t* src = FramePixelData(doc, k);
    if (!src || !dst) return false;
    const std::size_t w = static_cast<std::size_t>(doc.FrameWidths[k]);
    const std::size_t h = static_cast<std::size_t>(doc.FrameHeights[k]);
    if (dstStride == w) {
        std::memcpy(dst, src, w * h);  // rows without padding: one block
        return true;
    }
    // Each source row is w bytes and each destination row starts dstStride bytes after the one
    // before it; the bytes past w in each destination row are not written.
    for (std::size_t r = 0; r < h; ++r) std::memcpy(dst + r * dstStride, src + r * w, w);
    return true;
}

bool BuildPixFrameBmp(const PixDocument& doc, int k, Bytes& bmpImage) {
    const std::uint8_t* src = FramePixelData(doc, k);
    if (!src) return false;
    BuildBmpImage(bmpImage, doc.FrameWidths[k], doc.FrameHeights[k], src);
    return true;
}

bool IsPixContent(const std::string& path) {
    // Only the first 4 MiB are read, so a file larger than that shows the scan only its head.
    ReadResult head = ReadFileHead(path, std::uint64_t{4} << 20);
    if (!head.ok() || head.value().empty()) return false;
    PixDocument doc;
    doc.PixFileLength = static_cast<std::int32_t>(head.value().size());
    doc.PixBytes = ToPixelBytes(head.value());
    const PixScanReport report = ScanPixFrames(doc);
    // A frame found in the head must also have a nonzero width and height.
    if (report.framesFound > 0) return doc.FrameWidths[1] > 0 && doc.FrameHeights[1] > 0;
    // Cut short by the 4 MiB: a frame that is whole in a file that was read to its end is none.
    if (doc.PixBytes.size() < (std::size_t{4} << 20)) return false;
    // The first record is read again from position 1, as the scan reads it. It has to be cut short
    // by the end of the head and have a nonzero size, and the head must hold a '.' somewhere.
    const FrameRead f = ReadFrameAt(doc.PixBytes.data(), doc.PixFileLength, 1);
    return f.status == FrameRead::CutShort && f.width > 0 && f.height > 0 &&
           std::memchr(doc.PixBytes.data(), kNameEnd, doc.PixBytes.size()) != nullptr;
}

}  // namespace pw
