#pragma once
#include <string>
#include <vector>

#include "imaging/bmp_export.h"
#include "imaging/bmp_read.h"
#include "imaging/picture_import.h"
#include "pix/pix_document.h"

namespace pw {

// The file an "Export All" writes for frame k: its name, made safe ("_" when it has none), then
// ".bmp".
std::string PixFrameFileName(const PixDocument& doc, int k);

// Frame k for ExportBmpFrames under `fileName`; no pixels when k is no frame of the document (the
// export then lists it as not written).
BmpExportFrame PixExportFrame(const PixDocument& doc, int k, const std::string& fileName);

// Every frame (chosenOnly false), or the frames whose AnimFlags are 1, in ascending order, each
// under its frame name.
std::vector<BmpExportFrame> PixExportFrames(const PixDocument& doc, const PixEditorState& state, bool chosenOnly);

// The import of any picture into frame k's bytes in PixBytes (see ImportPicture), matched to
// `palette` where needed. Nothing else in the document changes.
PixelCopyResult ImportPictureIntoPixFrame(PixDocument& doc, int k, const Bytes& file, const Palette256& palette,
                                          const PictureImportOptions& options);

}  // namespace pw
