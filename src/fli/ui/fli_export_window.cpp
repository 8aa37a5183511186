#include "fli/ui/fli_export_window.h"

#include "fli/fli_bmp.h"
#include "fli/fli_palette.h"

namespace pw {

static ExportSource FliSource(const FliContext& ctx, bool ownColours) {
    ExportSource s;
    // The export starts where the PIX exports do, as it always has.
    s.startDir = QString::fromStdString(ctx.shell.Settings.PixPath);
    s.name = "FliTmp";
    s.greyBackground = false;
    s.canExportChosen = false;
    const int n = ctx.Fli.FliCurrentFrame;
    if (n >= 1 && static_cast<std::size_t>(n) < ctx.FramePictures.size())
        s.current = ctx.FramePictures[static_cast<std::size_t>(n)];
    s.width = ctx.Fli.FliWidth;
    s.height = ctx.Fli.FliHeight;
    // Of a damaged animation only the frames read whole are written; a message then names the damage.
    s.currentFrame = [ctx, n](const std::string& fileName) {
        if (!ctx.Fli.frameRead(n)) return std::vector<BmpExportFrame>{};
        return std::vector<BmpExportFrame>{FliExportFrame(ctx.Fli, n, fileName)};
    };
    s.allFrames = [ctx] { return FliExportFrames(ctx.Fli); };
    s.leftOut = [ctx, n](bool all) { return QString::fromStdString(FliExportDamageText(ctx.Fli, all ? 0 : n)); };
    if (ownColours)
        s.encode = [&doc = ctx.Fli](const BmpExportFrame& f, Bytes& image) { return BuildFliOwnColoursBmp(doc, f, image); };
    return s;
}

FliExportWindow::FliExportWindow(const FliContext& ctx, bool ownColours, QWidget* parent)
    : ExportWindow(ctx.shell.ListVolumes, ctx.BmpImage, FliSource(ctx, ownColours), parent) {
    setObjectName("FliExportWindow");
}

}  // namespace pw
