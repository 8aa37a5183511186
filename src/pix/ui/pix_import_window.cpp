/*
 * Fills an ImportTarget for the PIX editor's import dialog from the current frame: its picture,
 * size and pixel indices, plus the chosen palette's colours and the copy callback that receives
 * the import. Each part is filled only when frame number k passes its own check.
 */
#include "pix/ui/pix_import_window.h"

#include "pix/ui/pix_ed_window.h"

namespace pw {

static ImportTarget PixTarget(const PixContext& ctx, int palette, ImportTarget::Copy copy) {
    ImportTarget t;
    t.startDir = QString::fromStdString(ctx.shell.Settings.PixPath);
    const int k = ctx.PixEd.PixCurrentFrame;
    if (k >= 1 && static_cast<std::size_t>(k) < ctx.FramePictures.size())
        t.current = ctx.FramePictures[static_cast<std::size_t>(k)];
    if (k >= 1 && k <= kMaxPixFrames) {
        t.width = ctx.Pix.FrameWidths[static_cast<std::size_t>(k)];
        t.height = ctx.Pix.FrameHeights[static_cast<std::size_t>(k)];
    }
    // When frame k has no pixel data, the index list stays empty; otherwise width × height bytes
    // are copied from it.
    if (const std::uint8_t* data = FramePixelData(ctx.Pix, k))
        t.currentIndices.assign(data, data + static_cast<std::size_t>(t.width) * static_cast<std::size_t>(t.height));
    t.colours = PaletteColourTable(ctx.Palettes, palette);
    t.copy = std::move(copy);
    return t;
}

PixImportWindow::PixImportWindow(const PixContext& ctx, int palette, ImportTarget::Copy copy, QWidget* parent)
    : ImportWindow(ctx.shell.ListVolumes, PixTarget(ctx, palette, std::move(copy)), parent) {}

}  // namespace pw
