#pragma once
#include "frames/ui/import_window.h"
#include "pix/ui/pix_context.h"

namespace pw {

// The Import Image dialog of the PIX editor: shows the current frame in palette `palette` (1 race,
// 2 menu) and imports into it through `copy`.
class PixImportWindow : public ImportWindow {
    Q_OBJECT
public:
    PixImportWindow(const PixContext& ctx, int palette, ImportTarget::Copy copy, QWidget* parent);
};

}  // namespace pw
