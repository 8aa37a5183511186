#include "fli/fli_bmp.h"

#include <algorithm>

namespace pw {

std::string FliFrameFileName(int n) { return "Fli" + std::to_string(n) + ".bmp"; }

BmpExportFrame FliExportFrame(const FliDocument& doc, int n, const std::string& fileName) {
    BmpExportFrame f;
    f.fileName = fileName;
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
    for (int n = 1; n <= doc.FliFrameCount; ++n) frames.push_back(FliExportFrame(doc, n, FliFrameFileName(n)));
    return frames;
}

BmpCopyResult ImportBmpIntoFliFrame(FliDocument& doc, int n, const Bytes& bmpFile) {
    std::uint8_t* target = doc.frame(n);
    if (!target) {
        BmpCopyResult none;
        none.problem = "There is no frame " + std::to_string(n) + " to import into.";
        return none;
    }
    return CopyIndexedPixels(bmpFile, doc.FliWidth, doc.FliHeight, target, static_cast<std::size_t>(doc.FliWidth));
}

BmpCopyResult ImportPictureIntoFliFrame(FliDocument& doc, int n, const Bytes& file, const Palette256& palette,
                                        const PictureImportOptions& options) {
    std::uint8_t* target = doc.frame(n);
    if (!target) {
        BmpCopyResult none;
        none.problem = "There is no frame " + std::to_string(n) + " to import into.";
        return none;
    }
    return ImportPicture(file, doc.FliWidth, doc.FliHeight, palette, options, target, static_cast<std::size_t>(doc.FliWidth));
}

}  // namespace pw
