#pragma once
#include "fli/ui/fli_context.h"
#include "frames/ui/export_window.h"

namespace pw {

// The Export Image(s) dialog of the FLI editor: the same window as the PIX editor's, writing the
// selected frame under the name typed ("FliTmp" at first) or every frame as Fli1.bmp, Fli2.bmp ...
// "Export All Selected" is not offered: an animation has no chosen frames.
class FliExportWindow : public ExportWindow {
    Q_OBJECT
public:
    FliExportWindow(const FliContext& ctx, QWidget* parent);
};

}  // namespace pw
