#include "fli/ui/fli_import_window.h"

#include "fli/fli_bmp.h"
#include "fli/ui/fli_pictures.h"

namespace pw {

static ImportTarget FliTarget(AppState& state, int palette) {
    ImportTarget t;
    t.startDir = QString::fromStdString(state.Settings.FliPath);
    t.greyBackground = false;
    const int n = state.Fli.FliCurrentFrame;
    if (n >= 1 && static_cast<std::size_t>(n) < state.FramePictures.size())
        t.current = state.FramePictures[static_cast<std::size_t>(n)];
    t.width = state.Fli.FliWidth;
    t.height = state.Fli.FliHeight;
    if (const std::uint8_t* data = state.Fli.frame(n)) t.currentIndices.assign(data, data + state.Fli.frameBytes());
    t.colours = PaletteColourTable(state.Palettes, palette);
    t.copy = [&state, n](const Bytes& file, const Palette256& colours, const PictureImportOptions& options) {
        return ImportPictureIntoFliFrame(state.Fli, n, file, colours, options);
    };
    t.rebuildPicture = [&state, n, palette] {
        if (n >= 1 && static_cast<std::size_t>(n) < state.FramePictures.size())
            state.FramePictures[static_cast<std::size_t>(n)] =
                FliFramePicture(state.Fli.frame(n), state.Fli.FliWidth, state.Fli.FliHeight,
                                PaletteColourTable(state.Palettes, palette));
    };
    return t;
}

FliImportWindow::FliImportWindow(AppState& state, int palette, QWidget* parent)
    : ImportWindow(state, FliTarget(state, palette), parent) {
    setObjectName("FliImportWindow");
}

}  // namespace pw
