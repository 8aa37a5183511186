#pragma once
#include "frames/ui/export_window.h"
#include "pix/ui/pix_context.h"

namespace pw {

// The Export Image(s) dialog of the PIX editor: the current frame under the name typed (the frame's
// name at first), every frame, or the frames chosen for the preview, each as NAME.bmp.
class PixExportWindow : public ExportWindow {
    Q_OBJECT
public:
    PixExportWindow(const PixContext& ctx, QWidget* parent);
};

}  // namespace pw
