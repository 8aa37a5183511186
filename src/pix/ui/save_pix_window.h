#pragma once
#include "shell/ui/file_dialogs.h"

namespace pw {

// The Save PIX dialog: writes the document's bytes to the file named in the target box, keeping a
// backup of the file replaced when asked. A save that fails is reported and the dialog stays open,
// so another name or place can be tried; the old file stays as it was.
class SavePixWindow : public SaveFileDialog {
    Q_OBJECT
public:
    SavePixWindow(AppState& state, QWidget* parent);

private:
    void saveClicked() override;
};

}  // namespace pw
