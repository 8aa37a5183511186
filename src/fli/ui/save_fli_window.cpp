/*
 * Saves the FLI animation in a fixed order: confirm when it was loaded with damage, encode it,
 * keep a spare copy as test.fli, ask about a backup, then write the target. Each failure shows a
 * message and returns with the dialog still open; only refusing the damaged save closes it,
 * without writing.
 */
#include "fli/ui/save_fli_window.h"

#include <QLabel>

#include "base/file_io.h"
#include "fli/fli_bmp.h"
#include "fli/fli_document.h"
#include "fli/fli_encode.h"
#include "shell/ui/services.h"

namespace pw {

SaveFliWindow::SaveFliWindow(const FliContext& ctx, QWidget* parent)
    : SaveFileDialog(ctx.shell.ListVolumes, parent,
                     {"SaveFliWindow", "Save FLI File", {"*.fli"}, QString::fromStdString(ctx.Fli.FliFilePath),
                      QString::fromStdString(ctx.Fli.FliFileName), QString::fromStdString(ctx.Fli.FliFileDir),
                      "Compiling New File........"}),
      ctx_(ctx) {}

void SaveFliWindow::saveClicked() {
    const auto target = chosenTarget();
    if (!target) return;
    // Frames that could not be read are black in memory; written out they would pass for whole.
    if (const std::string damage = FliSaveDamageText(ctx_.Fli); !damage.empty()) {
        const auto answer = ShowMessage(this, QMessageBox::Question, "Save FLI File",
                                        "This animation was loaded with damage: " + QString::fromStdString(damage) +
                                            ".\n\nSave it all the same?",
                                        QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
        if (answer != QMessageBox::Yes) {  // nothing is written
            // Refusing closes the dialog as cancelled.
            reject();
            return;
        }
    }

    Label5->show();
    // Shown and painted at once, since the encode below holds the event loop.
    Label5->repaint();
    {
        WaitCursor wait;
        if (const auto encoded = EncodeFliDocument(ctx_.Fli); !encoded.ok()) {
            Label5->hide();
            ShowMessage(this, QMessageBox::Warning, "ERROR SAVING FLI FILE", QString::fromStdString(encoded.error()));
            return;
        }
        // Every new file is also kept as test.fli; not being able to keep it is no reason to fail.
        (void)WriteFileAtomic(ctx_.shell.appFile("test.fli").toStdString(), ctx_.Fli.FliBytes.data(),
                              static_cast<std::size_t>(ctx_.Fli.FliFileLength));
    }

    // Whether the target already exists decides the backup question and how a failure is reported.
    const bool exists = SaveReplacesFile(target->toStdString());
    const auto backup = askBackup(exists);
    // An empty answer means the user backed out of the backup question; the dialog stays open with
    // nothing written.
    if (!backup) return;

    SaveOutcome result;
    {
        WaitCursor wait;
        result = SaveFliFile(ctx_.Fli, target->toStdString(), *backup);
    }
    if (!result.ok()) {
        Label5->hide();
        reportSaveFailure("ERROR SAVING FLI FILE", result.failure(), exists);
        return;
    }
    accept();
}

}  // namespace pw
