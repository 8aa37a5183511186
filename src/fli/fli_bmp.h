#pragma once
#include <string>
#include <vector>

#include "fli/fli_document.h"
#include "imaging/bmp_export.h"
#include "imaging/bmp_read.h"
#include "imaging/picture_import.h"

namespace pw {

// The file an "Export All" writes for frame n: "Fli" + n + ".bmp".
std::string FliFrameFileName(int n);

// Decoded frame n for ExportBmpFrames under `fileName`; no pixels when n is no frame.
BmpExportFrame FliExportFrame(const FliDocument& doc, int n, const std::string& fileName);

// Every frame that was decoded whole, as Fli1.bmp, Fli2.bmp and so on: 1 to FliFrameCount, or of
// a damaged animation the frames before the damage.
std::vector<BmpExportFrame> FliExportFrames(const FliDocument& doc);

// What an export of a damaged animation left out, in plain words, for every frame (frame 0) or
// for frame n alone; empty when nothing was left out.
std::string FliExportDamageText(const FliDocument& doc, int frame);

// The question before a damaged animation is written: which frames could not be read and would
// be saved black. Empty when the animation was read whole.
std::string FliSaveDamageText(const FliDocument& doc);

// The import of any picture into decoded frame n (see ImportPicture), matched to `palette` where
// needed. FliBytes are not touched: the file changes only when it is saved. A frame that the
// loaded file was too short to hold shares its black pixels with the frames after it, so nothing
// is imported into it.
PixelCopyResult ImportPictureIntoFliFrame(FliDocument& doc, int n, const Bytes& file, const Palette256& palette,
                                          const PictureImportOptions& options);

}  // namespace pw
