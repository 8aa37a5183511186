#include "pix/ui/load_pix_window.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include "shell/ui/file_panes.h"
#include "shell/ui/services.h"

namespace pw {

LoadPixWindow::LoadPixWindow(const PixContext& ctx, QWidget* parent, std::function<void()> afterLoad)
    : LoadFileDialog(ctx.shell.ListVolumes, parent, "LoadPixWindow", "Load PIX File", {"*.pix"}),
      ctx_(ctx),
      afterLoad_(std::move(afterLoad)) {
    Label4 = new QLabel("PROCCESSING  DATA", this);
    Label4->setObjectName("Label4");
    Label4->setAlignment(Qt::AlignCenter);
    Label4->setStyleSheet("QLabel { color: #800000; font-weight: bold; }");
    Label4->hide();

    // The buttons and, in their place while a file loads, the busy label.
    auto* buttonRow = new QWidget(this);
    auto* row = new QHBoxLayout(buttonRow);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(cmd_Cancel);
    row->addWidget(cmd_Ok);
    buttonRow->setObjectName("buttonRow");
    grid_->addWidget(buttonRow, 2, 1);
    grid_->addWidget(Label4, 2, 1);
    setFixedSize(sizeHint());

    panes_->setStart(ctx_.BrowseDir);  // a start directory that is gone is no error here
}

void LoadPixWindow::firstShown() {
    panes_->file->refresh();  // the list shows the directory as it is now, not as it was built
}

void LoadPixWindow::showBusy(bool busy) {
    cmd_Cancel->setVisible(!busy);
    cmd_Ok->setVisible(!busy);
    Label4->setVisible(busy);
    if (busy) Label4->repaint();
}

void LoadPixWindow::okClicked() {
    if (chosenPath_.isEmpty()) return;
    LoadFailed = false;
    showBusy(true);
    PixLoadResult result;
    {
        WaitCursor wait;
        result = LoadPixDocument(chosenPath_.toStdString(), ctx_.Pix);
        if (result.ok() && afterLoad_) afterLoad_();
    }

    if (!result.ok()) {
        // Nothing was replaced: the document loaded before (if any) is still the one shown.
        LoadFailed = true;
        showBusy(false);
        if (result.code() == ErrorCode::Unreadable) {  // the file itself could not be read
            // A file that is gone or may not be read is not corrupt: say which.
            const QFileInfo file(chosenPath_);
            ShowMessage(this, QMessageBox::Warning, "ERROR LOADING PIX FILE",
                        file.isFile() && file.isReadable()
                            ? QString("There was an error reading this file.\nThis file is either corrupt or it was\n"
                                      "edited incorrectly.")
                            : "There was an error reading this file.\n" +
                                  QString::fromStdString(result.error()));
        } else {
            QString text = QString::fromStdString(result.error());
            if (ctx_.Pix.PixFrameCount > 0) text += "\nThe file loaded before stays open.";
            ShowMessage(this, QMessageBox::Warning, "Load PIX File", text);
        }
        return;
    }

    if (!result->problem.empty())  // a damaged tail: the frames before it are loaded
        ShowMessage(this, QMessageBox::Warning, "Load PIX File", QString::fromStdString(result->problem));
    ctx_.BrowseDir = panes_->dir->path();
    accept();
}

}  // namespace pw
