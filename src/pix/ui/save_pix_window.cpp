/*
 * Runs the Save PIX dialog's save step. It takes the chosen target, asks about a backup (told
 * whether a file would be replaced) and writes the document under a wait cursor. The dialog closes
 * only when the write succeeds.
 */
#include "pix/ui/save_pix_window.h"

#include "pix/pix_write.h"
#include "shell/ui/services.h"

namespace pw {

SavePixWindow::SavePixWindow(const PixContext& ctx, QWidget* parent)
    : SaveFileDialog(ctx.shell.ListVolumes, parent,
                     {"SavePixWindow", "Save PIX File", {"*.pix"}, QString::fromStdString(ctx.Pix.PixFilePath),
                      QString::fromStdString(ctx.Pix.PixFileName), QString::fromStdString(ctx.Pix.PixFileDir),
                      {}}),
      doc_(ctx.Pix) {}

void SavePixWindow::saveClicked() {
    const auto target = chosenTarget();
    if (!target) return;
    const bool exists = SaveReplacesFile(target->toStdString());
    const auto backup = askBackup(exists);
    if (!backup) return;

    SaveOutcome result;
    {
        // The inner scope ends the wait cursor before any failure is reported.
        WaitCursor wait;
        result = SavePixFile(doc_, target->toStdString(), *backup);
    }
    if (!result.ok()) {
        reportSaveFailure("ERROR SAVING PIX FILE", result.failure(), exists);
        return;
    }
    accept();
}

}  // namespace pw
