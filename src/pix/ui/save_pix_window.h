#pragma once
#include "pix/ui/pix_context.h"
#include "shell/ui/file_dialogs.h"

namespace pw {

// The Save PIX dialog: writes the document's bytes to the file named in the target box, keeping a
// backup of the file replaced when asked. A save that fails is reported and the dialog stays open,
// so another name or place can be tried; the old file stays as it was.
class SavePixWindow : public SaveFileDialog {
    Q_OBJECT
public:
    SavePixWindow(const PixContext& ctx, QWidget* parent);

private:
    void saveClicked() override;

    PixDocument& doc_;
};

}  // namespace pw
