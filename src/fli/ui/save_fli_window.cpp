#include "fli/ui/save_fli_window.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "base/file_io.h"
#include "fli/fli_document.h"
#include "shell/ui/file_panes.h"
#include "shell/ui/services.h"

namespace pw {

SaveFliWindow::SaveFliWindow(AppState& state, QWidget* parent) : QDialog(parent), state_(state) {
    setObjectName("SaveFliWindow");
    setWindowTitle("Save FLI File");
    MakeFixedDialog(this);
    FillBackground(this, QColor(0xc0, 0xc0, 0xc0));

    const QString loaded = QString::fromStdString(state_.Fli.FliFilePath);
    auto* title = MakeDialogTitle(this, "Save FLI File");
    title->setObjectName("Label1");
    auto* label2 = new QLabel("Currently Loaded File is:", this);
    label2->setObjectName("Label2");
    Label3 = new QLabel(loaded, this);
    Label3->setObjectName("Label3");
    Label3->setFrameShape(QFrame::Box);
    Label3->setStyleSheet("QLabel { background: black; color: red; padding: 2px 4px; border: 1px solid #404040; }");
    Label3->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* label4 = new QLabel("Save As:", this);
    label4->setObjectName("Label4");
    Text1 = new QLineEdit(this);
    Text1->setObjectName("Text1");
    Text1->setStyleSheet("QLineEdit { background: black; color: red; }");

    panes_ = new FilePanes(state_, this, {"*.fli"});
    panes_->drive->setObjectName("Drive1");
    panes_->dir->setObjectName("Dir1");
    panes_->file->setObjectName("File1");
    panes_->drive->setFixedWidth(230);
    panes_->dir->setFixedSize(230, 170);
    panes_->file->setFixedSize(230, 196);

    Check1 = new QCheckBox("Make a Backup if file Exists whithout prompting", this);
    Check1->setObjectName("Check1");
    Check1->setChecked(true);
    Label5 = new QLabel("Compiling New File........", this);
    Label5->setObjectName("Label5");
    Label5->setStyleSheet("QLabel { color: #800000; font-weight: bold; }");
    Label5->hide();
    cmd_Cancel = new QPushButton("Cancel", this);
    cmd_Cancel->setObjectName("cmd_Cancel");
    cmd_Save = new QPushButton("Save", this);
    cmd_Save->setObjectName("cmd_Save");
    cmd_Save->setDefault(true);
    connect(cmd_Cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(cmd_Save, &QPushButton::clicked, this, &SaveFliWindow::saveClicked);

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(12, 8, 12, 12);
    grid->setHorizontalSpacing(12);
    grid->addWidget(title, 0, 0, 1, 2);
    grid->addWidget(label2, 1, 0, 1, 2);
    grid->addWidget(Label3, 2, 0, 1, 2);
    grid->addWidget(label4, 3, 0, 1, 2);
    grid->addWidget(Text1, 4, 0, 1, 2);
    auto* left = new QVBoxLayout;
    left->addWidget(panes_->drive);
    left->addWidget(panes_->dir);
    grid->addLayout(left, 5, 0);
    grid->addWidget(panes_->file, 5, 1);
    grid->addWidget(Check1, 6, 0, 1, 2);
    auto* row = new QHBoxLayout;
    row->addWidget(Label5);
    row->addStretch();
    row->addWidget(cmd_Cancel);
    row->addWidget(cmd_Save);
    grid->addLayout(row, 7, 0, 1, 2);
    Text1->setMinimumWidth(472);
    setFixedSize(sizeHint());

    // Changing directory offers the loaded file's name there; clicking a file takes its name.
    const QString name = QString::fromStdString(state_.Fli.FliFileName);
    connect(panes_, &FilePanes::directoryChanged, this, [this, name] { Text1->setText(panes_->join(name)); });
    connect(panes_, &FilePanes::fileClicked, this, [this](const QString& clicked) {
        Text1->setText(panes_->join(clicked));
    });
    panes_->setStart(QString::fromStdString(state_.Fli.FliFileDir));
    Text1->setText(loaded);
}

void SaveFliWindow::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (!centred_) {
        centred_ = true;
        CentreOnScreen(this);
    }
}

void SaveFliWindow::saveClicked() {
    QString target = Text1->text();
    // A bare name typed into the box means the directory the panes show, not the program's own.
    if (!target.isEmpty() && QFileInfo(target).isRelative()) target = panes_->join(target);
    const QFileInfo info(target);
    if (target.isEmpty() || target.endsWith('/') || info.isDir()) {
        ShowMessage(this, QMessageBox::Warning, "Save FLI File",
                    "Please type the name of the file to save to.\n\"" + target + "\" is no file name.");
        return;
    }

    Label5->show();
    Label5->repaint();
    {
        WaitCursor wait;
        if (const auto error = EncodeFliDocument(state_.Fli)) {
            Label5->hide();
            ShowMessage(this, QMessageBox::Warning, "ERROR SAVING FLI FILE", QString::fromStdString(error->what));
            return;
        }
        // Every new file is also kept as test.fli; not being able to keep it is no reason to fail.
        WriteFileAtomic(state_.appFile("test.fli").toStdString(), state_.Fli.FliBytes.data(),
                        static_cast<std::size_t>(state_.Fli.FliFileLength));
    }

    bool backup = false;
    const bool exists = info.exists() || info.isSymLink();
    if (Check1->isChecked()) {
        backup = exists;
    } else if (exists) {
        const auto answer = ShowMessage(this, QMessageBox::Question, "File Already Exists",
                                        "Do you want to back up this file.",
                                        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
                                        QMessageBox::Cancel);
        if (answer == QMessageBox::Cancel) {  // the file stays as it is; nothing is written
            reject();
            return;
        }
        backup = answer == QMessageBox::Yes;
    }

    SaveResult result;
    {
        WaitCursor wait;
        result = SaveFliFile(state_.Fli, target.toStdString(), backup);
    }
    if (!result.ok()) {
        Label5->hide();
        QString text = QString::fromStdString(result.error);
        text += exists ? "\nThe file on disk was left as it was." : "\nNo file was written.";
        if (result.backupMade) text += "\nIts backup was made.";
        text += "\nYou can choose another name or place and save again.";
        ShowMessage(this, QMessageBox::Warning, "ERROR SAVING FLI FILE", text);
        return;
    }
    accept();
}

}  // namespace pw
