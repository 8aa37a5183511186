// Any bytes as a PIX file: the scan must stay inside them, and every frame it takes must survive
// the editor's round trip (load for editing, mirror twice, commit) without changing a byte.
#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "imaging/bmp.h"
#include "pix/pix_document.h"
#include "pix/pix_edit.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > (std::size_t{1} << 24)) return 0;
    pw::PixDocument doc;
    doc.PixBytes.assign(data, data + size);
    doc.PixFileLength = static_cast<std::int32_t>(size);
    const pw::PixScanReport report = pw::ScanPixFrames(doc);
    if (report.framesFound != doc.PixFrameCount || doc.PixFrameCount > pw::kMaxPixFrames) std::abort();

    pw::Bytes bmp(pw::kBmpHeaderSize, 0);
    for (int k = 1; k <= doc.PixFrameCount; ++k) {
        const std::int64_t end = std::int64_t{doc.FrameDataOffsets[k]} +
                                 std::int64_t{doc.FrameWidths[k]} * doc.FrameHeights[k];
        if (doc.FrameDataOffsets[k] < 1 || end > static_cast<std::int64_t>(size)) std::abort();

        pw::PixEditorState state;
        if (!pw::LoadFrameForEditing(doc, state, k)) std::abort();
        const int w = doc.FrameWidths[k], h = doc.FrameHeights[k];
        pw::MirrorLeftRight(state.EditPixels, w, h);
        pw::MirrorUpsideDown(state.EditPixels, w, h);
        pw::MirrorUpsideDown(state.EditPixels, w, h);
        pw::MirrorLeftRight(state.EditPixels, w, h);
        if (!pw::CommitFrameEdits(doc, state, k, bmp)) std::abort();
        if (bmp.size() != pw::kBmpHeaderSize + pw::BmpRowStride(w) * static_cast<std::size_t>(h)) std::abort();
    }
    if (doc.PixBytes.size() != size || !std::equal(doc.PixBytes.begin(), doc.PixBytes.end(), data)) std::abort();
    return 0;
}
