#pragma once
#include "fli/ui/fli_context.h"
#include "frames/ui/import_window.h"

namespace pw {

// The Import Image dialog of the FLI editor: the same window as the PIX editor's, importing into
// the selected frame's decoded pixels (the file changes only when it is saved). Its pictures are
// made again in palette `palette` (1 race, 2 menu).
class FliImportWindow : public ImportWindow {
    Q_OBJECT
public:
    FliImportWindow(const FliContext& ctx, int palette, QWidget* parent);
};

}  // namespace pw
