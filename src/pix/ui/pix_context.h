#pragma once
#include <QImage>
#include <QString>
#include <vector>

#include "imaging/palette.h"
#include "pix/pix_document.h"
#include "shell/ui/shell_context.h"

namespace pw {

// What the PIX editor and its dialogs use of the application's records.
struct PixContext {
    ShellContext shell;
    const PaletteData& Palettes;
    PixDocument& Pix;
    PixEditorState& PixEd;
    Bytes& BmpImage;                      // the shared BMP image buffer (header block, then pixels)
    QString& BrowseDir;                   // where the Load dialog starts
    std::vector<QImage>& FramePictures;  // [0] unused, one per frame of the loaded document
};

}  // namespace pw
