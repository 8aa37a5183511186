/*
 * Connects the scanned PIX document to BMP export and picture import. Frame names become file
 * names, and export frames point straight into PixBytes. An import writes over a frame's bytes in
 * place. Every frame lookup goes through FramePixelData, so a frame number that is not in the
 * document gives no pixels or a failure instead of an out-of-range read.
 */
#include "pix/pix_bmp.h"

namespace pw {

std::string PixFrameFileName(const PixDocument& doc, int k) {
    // The range check protects the array index; a number inside 1..250 but past PixFrameCount
    // reads the empty name that the scan left there.
    const std::string name = k >= 1 && k <= kMaxPixFrames ? doc.FrameNames[static_cast<std::size_t>(k)] : std::string();
    return SafeFileName(Latin1ToUtf8(name), ".bmp");
}

BmpExportFrame PixExportFrame(const PixDocument& doc, int k, const std::string& fileName) {
    BmpExportFrame f;
    f.fileName = fileName;
    f.pixels = FramePixelData(doc, k);
    if (f.pixels) {
        f.width = doc.FrameWidths[static_cast<std::size_t>(k)];
        f.height = doc.FrameHeights[static_cast<std::size_t>(k)];
    }
    return f;
}

std::vector<BmpExportFrame> PixExportFrames(const PixDocument& doc, const PixEditorState& state, bool chosenOnly) {
    std::vector<BmpExportFrame> frames;
    // The loop stops at whichever limit comes first, so a count above 250 never indexes past the
    // arrays.
    for (int k = 1; k <= doc.PixFrameCount && k <= kMaxPixFrames; ++k)
        if (!chosenOnly || state.AnimFlags[static_cast<std::size_t>(k)] == 1)
            frames.push_back(PixExportFrame(doc, k, PixFrameFileName(doc, k)));
    return frames;
}

PixelCopyResult ImportPictureIntoPixFrame(PixDocument& doc, int k, const Bytes& file, const Palette256& palette,
                                          const PictureImportOptions& options) {
    if (!FramePixelData(doc, k)) return Failure("There is no frame " + std::to_string(k) + " to import into.");
    const auto i = static_cast<std::size_t>(k);
    const int w = doc.FrameWidths[i];
    // The import writes from the frame's first byte in PixBytes with a stride equal to the width,
    // because frame rows are stored back to back without padding.
    return ImportPicture(file, w, doc.FrameHeights[i], palette, options, doc.PixBytes.data() + doc.FrameDataOffsets[i],
                         static_cast<std::size_t>(w));
}

}  // namespace pw
