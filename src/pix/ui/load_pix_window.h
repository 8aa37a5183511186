#pragma once
#include <functional>

#include "pix/ui/pix_context.h"
#include "shell/ui/file_dialogs.h"

class QLabel;

namespace pw {

// The Load PIX dialog: the user picks a file, OK reads and scans it into the document. A file that
// cannot be read or holds no frame leaves the loaded document as it was and the dialog usable.
class LoadPixWindow : public LoadFileDialog {
    Q_OBJECT
public:
    // `afterLoad` runs once a new document is in place, before the dialog closes (the editor builds
    // its pictures and enables its commands there, under the hourglass).
    LoadPixWindow(const PixContext& ctx, QWidget* parent, std::function<void()> afterLoad = {});

protected:
    void firstShown() override;

private:
    void okClicked() override;
    void showBusy(bool busy);

    PixContext ctx_;
    std::function<void()> afterLoad_;
    QLabel* Label4 = nullptr;
    bool LoadFailed = false;
};

}  // namespace pw
