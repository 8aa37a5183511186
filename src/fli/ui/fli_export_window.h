#pragma once
#include "fli/ui/fli_context.h"
#include "frames/ui/export_window.h"

namespace pw {

// The Export Image(s) dialog of the FLI editor: the same window as the PIX editor's, writing the
// selected frame under the name typed ("FliTmp" at first) or every frame as Fli1.bmp, Fli2.bmp ...
// "Export All Selected" is not offered: an animation has no chosen frames. The files carry the
// game palette the editor shows, or with `ownColours` the colours the animation gives each frame.
class FliExportWindow : public ExportWindow {
    Q_OBJECT
public:
    FliExportWindow(const FliContext& ctx, bool ownColours, QWidget* parent);
};

}  // namespace pw
