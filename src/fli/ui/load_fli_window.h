#pragma once
#include "shell/ui/file_dialogs.h"

class QLabel;

namespace pw {

class FliEdWindow;
class FliStatusBox;

// The Load FLI File dialog: the user picks an animation; OK reads it, decodes every frame with the
// red bar running, has the editor make the pictures and closes. A file that cannot be read, or
// whose header is unusable, leaves the loaded animation as it was and the dialog open; a damaged
// file loads the frames before the damage and says what was lost.
class LoadFliWindow : public LoadFileDialog {
    Q_OBJECT
public:
    LoadFliWindow(AppState& state, FliEdWindow& editor);

private:
    void okClicked() override;
    void showBusy(bool busy);
    void failed(const QString& why);

    FliEdWindow& editor_;
    FliStatusBox* StatusIndicator = nullptr;
    QLabel* Label4 = nullptr;
};

}  // namespace pw
