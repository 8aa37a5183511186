#include "pix/ui/save_pix_window.h"

#include <QFileInfo>

#include "pix/pix_write.h"
#include "shell/ui/services.h"

namespace pw {

SavePixWindow::SavePixWindow(AppState& state, QWidget* parent)
    : SaveFileDialog(state, parent,
                     {"SavePixWindow", "Save PIX File", {"*.pix"}, QString::fromStdString(state.Pix.PixFilePath),
                      QString::fromStdString(state.Pix.PixFileName), QString::fromStdString(state.Pix.PixFileDir),
                      {}}) {}

void SavePixWindow::saveClicked() {
    const auto target = chosenTarget();
    if (!target) return;
    const QFileInfo info(*target);
    const bool exists = info.exists() || info.isSymLink();
    const auto backup = askBackup(exists);
    if (!backup) return;

    SaveResult result;
    {
        WaitCursor wait;
        result = SavePixFile(state_.Pix, target->toStdString(), *backup);
    }
    if (!result.ok()) {
        reportSaveFailure("ERROR SAVING PIX FILE", result.error, exists, result.backupMade);
        return;
    }
    accept();
}

}  // namespace pw
