/*
 * Fills an ExportSource for the PIX editor's export dialog. It sets the PIX path setting as the
 * start folder. When the current frame number lies within 1..kMaxPixFrames, it also copies that
 * frame's name, size and picture. The three frame producers read the document only when the dialog
 * calls them.
 */
#include "pix/ui/pix_export_window.h"

#include "pix/pix_bmp.h"

namespace pw {

static ExportSource PixSource(const PixContext& ctx) {
    ExportSource s;
    s.startDir = QString::fromStdString(ctx.shell.Settings.PixPath);
    const int k = ctx.PixEd.PixCurrentFrame;
    if (k >= 1 && k <= kMaxPixFrames) {
        const auto i = static_cast<std::size_t>(k);
        s.name = QString::fromLatin1(ctx.Pix.FrameNames[i].c_str());
        s.width = ctx.Pix.FrameWidths[i];
        s.height = ctx.Pix.FrameHeights[i];
        if (i < ctx.FramePictures.size()) s.current = ctx.FramePictures[i];
    }
    const PixDocument& doc = ctx.Pix;
    const PixEditorState& ed = ctx.PixEd;
    // These lambdas capture by reference, so the document and editor state in ctx must outlive the
    // dialog's calls to them.
    s.currentFrame = [&doc, k](const std::string& fileName) {
        return std::vector<BmpExportFrame>{PixExportFrame(doc, k, fileName)};
    };
    s.allFrames = [&doc, &ed] { return PixExportFrames(doc, ed, false); };
    s.chosenFrames = [&doc, &ed] { return PixExportFrames(doc, ed, true); };
    return s;
}

PixExportWindow::PixExportWindow(const PixContext& ctx, QWidget* parent)
    : ExportWindow(ctx.shell.ListVolumes, ctx.BmpImage, PixSource(ctx), parent) {}

}  // namespace pw
