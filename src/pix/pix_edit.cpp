/*
 * Moves a frame's pixels between the file bytes and the editor's edit copy. LoadFrameForEditing
 * copies them out, and CommitFrameEdits copies them back and rebuilds the frame's BMP. Both check
 * FramePixelData first, so a frame that is not in the document changes nothing.
 */
#include "pix/pix_edit.h"

#include <algorithm>
#include <cstring>

#include "imaging/bmp.h"

namespace pw {
namespace {

// Multiplied as size_t so that large sizes do not overflow int.
std::size_t PixelCount(int w, int h) { return static_cast<std::size_t>(w) * static_cast<std::size_t>(h); }

}  // namespace

bool LoadFrameForEditing(const PixDocument& doc, PixEditorState& state, int k) {
    const std::uint8_t* src = FramePixelData(doc, k);
    if (!src) return false;
    const std::size_t n = PixelCount(doc.FrameWidths[k], doc.FrameHeights[k]);
    state.EditPixels.assign(n + 1, 0);
    std::copy_n(src, n, state.EditPixels.begin());
    return true;
}

bool CommitFrameEdits(PixDocument& doc, const PixEditorState& state, int k, Bytes& bmpImage) {
    if (!FramePixelData(doc, k)) return false;
    const int w = doc.FrameWidths[k], h = doc.FrameHeights[k];
    const std::size_t n = PixelCount(w, h);
    if (state.EditPixels.size() < n) return false;
    std::copy_n(state.EditPixels.begin(), n, doc.PixBytes.begin() + doc.FrameDataOffsets[k]);
    BuildBmpImage(bmpImage, w, h, state.EditPixels.data());
    return true;
}

}  // namespace pw
