#pragma once
#include "fli/ui/fli_context.h"
#include "shell/ui/file_dialogs.h"

namespace pw {

// The Save FLI File dialog: encodes the animation anew (one frame in the fixed one-frame layout,
// more as a whole FLC animation) and writes the file named in the target
// box, keeping a backup of the file replaced when asked. The target is replaced atomically, never
// deleted first: a save that fails is reported, the old file stays as it was and the dialog stays
// open so another name or place can be tried. Its busy label reads "Compiling New File........".
class SaveFliWindow : public SaveFileDialog {
    Q_OBJECT
public:
    SaveFliWindow(const FliContext& ctx, QWidget* parent);

private:
    void saveClicked() override;

    FliContext ctx_;
};

}  // namespace pw
