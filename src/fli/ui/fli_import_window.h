#pragma once
#include "fli/ui/fli_context.h"
#include "frames/ui/import_window.h"

namespace pw {

// The Import Image dialog of the FLI editor: the same window as the PIX editor's, importing into
// the selected frame's decoded pixels (the file changes only when it is saved). Pictures are
// matched to the colours the editor shows the frame in, `colours`, shown in them, and imported
// through `copy`.
class FliImportWindow : public ImportWindow {
    Q_OBJECT
public:
    FliImportWindow(const FliContext& ctx, const ColourTable& colours, ImportTarget::Copy copy, QWidget* parent);
};

}  // namespace pw
