#include "fli/ui/fli_export_window.h"

#include "fli/fli_bmp.h"

namespace pw {

static ExportSource FliSource(AppState& state) {
    ExportSource s;
    s.name = "FliTmp";
    s.greyBackground = false;
    s.canExportChosen = false;
    const int n = state.Fli.FliCurrentFrame;
    if (n >= 1 && static_cast<std::size_t>(n) < state.FramePictures.size())
        s.current = state.FramePictures[static_cast<std::size_t>(n)];
    s.width = state.Fli.FliWidth;
    s.height = state.Fli.FliHeight;
    // Of a damaged animation only the frames read whole are written; a message then names the damage.
    s.currentFrame = [&state, n](const std::string& fileName) {
        if (!state.Fli.frameRead(n)) return std::vector<BmpExportFrame>{};
        return std::vector<BmpExportFrame>{FliExportFrame(state.Fli, n, fileName)};
    };
    s.allFrames = [&state] { return FliExportFrames(state.Fli); };
    s.leftOut = [&state, n](bool all) { return QString::fromStdString(FliExportDamageText(state.Fli, all ? 0 : n)); };
    return s;
}

FliExportWindow::FliExportWindow(AppState& state, QWidget* parent) : ExportWindow(state, FliSource(state), parent) {
    setObjectName("FliExportWindow");
}

}  // namespace pw
