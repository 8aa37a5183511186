/*
 * Builds the target the shared Import Image window works on from the FLI editor's state, then
 * opens that window on it under its own object name.
 */
#include "fli/ui/fli_import_window.h"

#include "fli/ui/fli_pictures.h"

namespace pw {

static ImportTarget FliTarget(const FliContext& ctx, const ColourTable& colours, ImportTarget::Copy copy) {
    ImportTarget t;
    t.startDir = QString::fromStdString(ctx.shell.Settings.FliPath);
    t.greyBackground = false;
    // Frame numbers start at 1 and FramePictures keeps index 0 empty, so only a frame from 1 to
    // its size minus one gives a current picture.
    const int n = ctx.Fli.FliCurrentFrame;
    if (n >= 1 && static_cast<std::size_t>(n) < ctx.FramePictures.size())
        t.current = ctx.FramePictures[static_cast<std::size_t>(n)];
    t.width = ctx.Fli.FliWidth;
    t.height = ctx.Fli.FliHeight;
    if (const std::uint8_t* data = ctx.Fli.frame(n)) t.currentIndices.assign(data, data + ctx.Fli.frameBytes());
    t.colours = colours;
    t.copy = std::move(copy);
    return t;
}

FliImportWindow::FliImportWindow(const FliContext& ctx, const ColourTable& colours, ImportTarget::Copy copy,
                                 QWidget* parent)
    : ImportWindow(ctx.shell.ListVolumes, FliTarget(ctx, colours, std::move(copy)), parent) {
    setObjectName("FliImportWindow");
}

}  // namespace pw
