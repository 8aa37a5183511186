#pragma once
#include <QImage>
#include <QString>
#include <vector>

#include "fli/fli_document.h"
#include "imaging/palette.h"
#include "shell/ui/shell_context.h"

namespace pw {

// What the FLI editor and its dialogs use of the application's records.
struct FliContext {
    ShellContext shell;
    const PaletteData& Palettes;
    FliDocument& Fli;
    Bytes& BmpImage;                      // the shared BMP image buffer (header block, then pixels)
    QString& BrowseDir;                   // where the Load dialog starts
    std::vector<QImage>& FramePictures;  // [0] unused, one per frame of the loaded animation
};

}  // namespace pw
