#pragma once
#include "frames/ui/import_window.h"
#include "pix/ui/pix_context.h"

namespace pw {

// The Import Image dialog of the PIX editor: imports into the current frame's bytes in the file;
// its picture is made again in palette `palette` (1 race, 2 menu).
class PixImportWindow : public ImportWindow {
    Q_OBJECT
public:
    PixImportWindow(const PixContext& ctx, int palette, QWidget* parent);
};

}  // namespace pw
