/*
 * Turns a loaded FLI document's frames into BMP export entries, builds the messages that report
 * frames lost to damage, and imports a picture into a frame. The exporters take pixel pointers
 * straight from doc.frame, so the entries point into the document's buffer. The damage texts use
 * FliDamage.framesDecoded to find the first unread frame.
 */
#include "fli/fli_bmp.h"

#include <algorithm>

namespace pw {

std::string FliFrameFileName(int n) { return "Fli" + std::to_string(n) + ".bmp"; }

BmpExportFrame FliExportFrame(const FliDocument& doc, int n, const std::string& fileName) {
    BmpExportFrame f;
    f.fileName = fileName;
    // doc.frame(n) may return null, and then width and height are left at their defaults.
    f.pixels = doc.frame(n);
    if (f.pixels) {
        f.width = doc.FliWidth;
        f.height = doc.FliHeight;
    }
    return f;
}

std::vector<BmpExportFrame> FliExportFrames(const FliDocument& doc) {
    std::vector<BmpExportFrame> frames;
    frames.reserve(static_cast<std::size_t>(std::max(doc.FliFrameCount, 0)));
    // Stops at the first frame not read, so frames after damage are not listed.
    for (int n = 1; doc.frameRead(n); ++n) frames.push_back(FliExportFrame(doc, n, FliFrameFileName(n)));
    return frames;
}

namespace {

// "frame 4" or "frames 4 to 9", capitalised at the start of a sentence.
std::string FrameRange(int first, int last, bool capital = false) {
    const std::string word = capital ? "Frame" : "frame";
    return first == last ? word + " " + std::to_string(first)
                         : word + "s " + std::to_string(first) + " to " + std::to_string(last);
}

}  // namespace

std::string FliExportDamageText(const FliDocument& doc, int frame) {
    if (!doc.FliDamage.damaged || doc.FliFrameCount < 1) return {};
    int first = frame, last = frame;
    // Frame 0 means the whole export. With 10 frames and 6 decoded, the text reports frames 7 to
    // 10; if every frame was decoded, it is empty.
    if (frame == 0) {
        first = std::max(doc.FliDamage.framesDecoded, 0) + 1;
        last = doc.FliFrameCount;
        if (first > last) return {};
    } else if (doc.frameRead(frame)) {
        return {};
    }
    return doc.FliDamage.problem + " " + FrameRange(first, last, true) + (first == last ? " was" : " were") +
           " not exported.";
}

std::string FliSaveDamageText(const FliDocument& doc) {
    if (!doc.FliDamage.damaged || doc.FliFrameCount < 1) return {};
    // Clamped so that a report of zero or too many decoded frames still names a frame in the range
    // 1 to FliFrameCount.
    const int first = std::clamp(doc.FliDamage.framesDecoded + 1, 1, doc.FliFrameCount);
    return FrameRange(first, doc.FliFrameCount) + " could not be read and would be saved black";
}

PixelCopyResult ImportPictureIntoFliFrame(FliDocument& doc, int n, const Bytes& file, const Palette256& palette,
                                          const PictureImportOptions& options) {
    std::uint8_t* target = doc.frame(n);
    // Frames a short file cannot hold share one black picture: a picture written into one would
    // land in all of them.
    if (!target || doc.frameShared(n))
        return Failure(target ? "Frame " + std::to_string(n) + " is not in the file, which is too short to hold it; "
                                "nothing can be imported into it."
                              : "There is no frame " + std::to_string(n) + " to import into.");
    // Writes directly into the frame, using the frame width as the row stride.
    return ImportPicture(file, doc.FliWidth, doc.FliHeight, palette, options, target, static_cast<std::size_t>(doc.FliWidth));
}

}  // namespace pw
