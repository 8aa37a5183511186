#include "pix/pix_bmp.h"

namespace pw {

std::string PixFrameFileName(const PixDocument& doc, int k) {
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
    for (int k = 1; k <= doc.PixFrameCount && k <= kMaxPixFrames; ++k)
        if (!chosenOnly || state.AnimFlags[static_cast<std::size_t>(k)] == 1)
            frames.push_back(PixExportFrame(doc, k, PixFrameFileName(doc, k)));
    return frames;
}

namespace {

// Runs `copy` on frame k's pixels (width, height, first pixel, row length), or says there is no
// such frame.
template <typename Copy>
BmpCopyResult IntoPixFrame(PixDocument& doc, int k, Copy copy) {
    if (!FramePixelData(doc, k)) {
        BmpCopyResult none;
        none.problem = "There is no frame " + std::to_string(k) + " to import into.";
        return none;
    }
    const auto i = static_cast<std::size_t>(k);
    const int w = doc.FrameWidths[i];
    return copy(w, doc.FrameHeights[i], doc.PixBytes.data() + doc.FrameDataOffsets[i], static_cast<std::size_t>(w));
}

}  // namespace

BmpCopyResult ImportBmpIntoPixFrame(PixDocument& doc, int k, const Bytes& bmpFile) {
    return IntoPixFrame(doc, k, [&](int w, int h, std::uint8_t* px, std::size_t stride) {
        return CopyIndexedPixels(bmpFile, w, h, px, stride);
    });
}

BmpCopyResult ImportPictureIntoPixFrame(PixDocument& doc, int k, const Bytes& file, const Palette256& palette,
                                        const PictureImportOptions& options) {
    return IntoPixFrame(doc, k, [&](int w, int h, std::uint8_t* px, std::size_t stride) {
        return ImportPicture(file, w, h, palette, options, px, stride);
    });
}

}  // namespace pw
