#pragma once
#include <functional>

#include "fli/ui/fli_context.h"
#include "fli/ui/fli_pictures.h"
#include "shell/ui/file_dialogs.h"

class QLabel;

namespace pw {

class FliStatusBox;

// The Load FLI File dialog: the user picks an animation; OK reads it, decodes every frame with the
// red bar running, hands the new animation to `afterLoad` (which puts it in place and makes the
// pictures, telling the grey bar of each) and closes. A file that cannot be read, or whose header
// is unusable, leaves the loaded animation as it was and the dialog open; a damaged file loads the
// frames before the damage and says what was lost.
class LoadFliWindow : public LoadFileDialog {
    Q_OBJECT
public:
    using AfterLoad = std::function<void(FliDocument&& fresh, const FliProgress& pictureProgress)>;
    LoadFliWindow(const FliContext& ctx, QWidget* parent, AfterLoad afterLoad);

private:
    void okClicked() override;
    void showBusy(bool busy);
    void failed(const QString& why);

    FliContext ctx_;
    AfterLoad afterLoad_;
    FliStatusBox* StatusIndicator = nullptr;
    QLabel* Label4 = nullptr;
};

}  // namespace pw
