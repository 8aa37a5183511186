#pragma once
#include <QImage>
#include <QString>
#include <functional>
#include <vector>

#include "app/open_file.h"
#include "fli/fli_document.h"
#include "fli/ui/fli_context.h"
#include "imaging/palette.h"
#include "pix/pix_document.h"
#include "pix/ui/pix_context.h"
#include "shell/settings.h"
#include "shell/ui/shell_context.h"
#include "shell/ui/title_window.h"

namespace pw {

// The application-wide records, made once by main() (or by a test). Each window is handed a
// context of references to the records it uses, and reads and writes them directly.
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

    // The drive lists' volumes; empty: the system's. Tests put their own here.
    VolumeLister ListVolumes;
    // Filled in by the navigator: the first editor, and the GoTo menus' switch.
    std::function<void(EditorKind)> OpenEditor;
    EditorSwitch SwitchEditor;
    FileOpener OpenFile;
    EditorOfFile EditorOf = EditorOfFileContent;

    ShellContext shell() { return {AppDir, Settings, ListVolumes, SwitchEditor, EditorOf, OpenFile}; }
    PixContext pix() { return {shell(), Palettes, Pix, PixEd, BmpImage, BrowseDir, FramePictures}; }
    FliContext fli() { return {shell(), Palettes, Fli, BmpImage, BrowseDir, FramePictures}; }
    StartupContext startup() { return {shell(), Palettes, BmpImage, OpenEditor}; }

    QString appFile(const QString& name) const { return AppFile(AppDir, name); }
};

}  // namespace pw
