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

// Every frame, 1 to FliFrameCount, as Fli1.bmp, Fli2.bmp and so on.
std::vector<BmpExportFrame> FliExportFrames(const FliDocument& doc);

// The import's pixel copy into decoded frame n from a BMP or an indexed PNG (see
// CopyIndexedPixels). FliBytes are not touched: the file changes only when it is saved.
BmpCopyResult ImportBmpIntoFliFrame(FliDocument& doc, int n, const Bytes& bmpFile);

// The import of any picture into decoded frame n (see ImportPicture), matched to `palette` where
// needed. FliBytes are not touched.
BmpCopyResult ImportPictureIntoFliFrame(FliDocument& doc, int n, const Bytes& file, const Palette256& palette,
                                        const PictureImportOptions& options);

}  // namespace pw
