#pragma once
#include <QImage>
#include <QString>
#include <QVector>
#include <functional>
#include <memory>
#include <vector>

#include "fli/fli_document.h"
#include "imaging/palette.h"
#include "pix/pix_document.h"
#include "shell/settings.h"

namespace pw {

class Navigator;

// One mounted volume as the drive lists show it.
struct Volume {
    QString root;  // e.g. "/" or "/media/usb"
    QString name;  // shown beside the root
};

// The application-wide records, made once by main() (or by a test) and handed to every window,
// which read and write the fields directly.
struct AppState {
    QString AppDir;
    AppSettings Settings;
    PaletteData Palettes;
    Bytes BmpImage = Bytes(1081, 0);
    QString BrowseDir;
    std::vector<QImage> FramePictures;  // [0] unused, one per frame of the loaded document
    PixDocument Pix;
    PixEditorState PixEd;
    FliDocument Fli;

    // The drive lists' volumes; tests put their own here (a volume that cannot be listed, say).
    std::function<QVector<Volume>()> ListVolumes;

    Navigator* Nav = nullptr;

    // One of the program's own files (pitwr.dat, pitwr.ini, readme.txt, test.fli): beside the
    // program in a portable copy, else in the installed data or the user's configuration directory.
    QString appFile(const QString& name) const;
};

// Mounted real file systems, "/" first.
QVector<Volume> SystemVolumes();

}  // namespace pw
