#include "pix/ui/load_pix_window.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "shell/ui/file_panes.h"
#include "shell/ui/services.h"

namespace pw {

namespace {

QLabel* InfoField(QWidget* parent, const QString& name) {
    auto* l = new QLabel(parent);
    l->setObjectName(name);
    l->setFrameShape(QFrame::Panel);
    l->setFrameShadow(QFrame::Sunken);
    l->setStyleSheet("QLabel { background: white; color: black; padding: 1px 4px; }");
    l->setMinimumHeight(22);
    return l;
}

}  // namespace

LoadPixWindow::LoadPixWindow(AppState& state, QWidget* parent, std::function<void()> afterLoad)
    : QDialog(parent), state_(state), afterLoad_(std::move(afterLoad)) {
    setObjectName("LoadPixWindow");
    setWindowTitle("Load PIX File");
    MakeFixedDialog(this);
    FillBackground(this, QColor(0xc0, 0xc0, 0xc0));

    auto* title = MakeDialogTitle(this, "Load PIX File");
    title->setObjectName("Label1");

    panes_ = new FilePanes(state_, this, {"*.pix"});
    panes_->drive->setObjectName("Drive1");
    panes_->dir->setObjectName("Dir1");
    panes_->file->setObjectName("File1");
    panes_->dir->setFixedSize(230, 190);
    panes_->drive->setFixedWidth(230);
    panes_->file->setFixedSize(210, 140);
    connect(panes_, &FilePanes::fileClicked, this, &LoadPixWindow::fileClicked);
    // A double click (or Return) on a file loads it, as in any file dialog. The list keeps the key,
    // so the default button does not load it a second time.
    connect(panes_->file, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) {
        fileClicked(item->text());
        okClicked();
    });

    Date_Box = InfoField(this, "Date_Box");
    Size_Box = InfoField(this, "Size_Box");
    cmd_Cancel = new QPushButton("Cancel", this);
    cmd_Cancel->setObjectName("cmd_Cancel");
    cmd_Ok = new QPushButton("OK", this);
    cmd_Ok->setObjectName("cmd_Ok");
    cmd_Ok->setEnabled(false);
    cmd_Ok->setDefault(true);
    connect(cmd_Cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(cmd_Ok, &QPushButton::clicked, this, &LoadPixWindow::okClicked);
    Label4 = new QLabel("PROCCESSING  DATA", this);
    Label4->setObjectName("Label4");
    Label4->setAlignment(Qt::AlignCenter);
    Label4->setStyleSheet("QLabel { color: #800000; font-weight: bold; }");
    Label4->hide();

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(12, 8, 12, 12);
    grid->setHorizontalSpacing(12);
    grid->addWidget(title, 0, 0, 1, 2);
    auto* left = new QVBoxLayout;
    left->addWidget(panes_->drive);
    left->addWidget(panes_->dir);
    grid->addLayout(left, 1, 0);
    auto* right = new QVBoxLayout;
    right->addWidget(panes_->file);
    right->addWidget(new QLabel("Last Modified", this));
    right->addWidget(Date_Box);
    right->addWidget(new QLabel("FileSize", this));
    right->addWidget(Size_Box);
    right->addStretch();
    grid->addLayout(right, 1, 1);

    // The buttons and, in their place while a file loads, the busy label.
    auto* buttonRow = new QWidget(this);
    auto* row = new QHBoxLayout(buttonRow);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(cmd_Cancel);
    row->addWidget(cmd_Ok);
    buttonRow->setObjectName("buttonRow");
    grid->addWidget(buttonRow, 2, 1);
    grid->addWidget(Label4, 2, 1);
    setFixedSize(sizeHint());

    panes_->setStart(state_.BrowseDir);  // a start directory that is gone is no error here
}

void LoadPixWindow::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (!centred_) {
        centred_ = true;
        CentreOnScreen(this);
        panes_->file->refresh();  // the list shows the directory as it is now, not as it was built
    }
}

void LoadPixWindow::fileClicked(const QString& name) {
    ChosenPixPath = panes_->join(name);
    Date_Box->setText(FileDateText(ChosenPixPath));
    Size_Box->setText(FileSizeText(QFileInfo(ChosenPixPath).size()));
    cmd_Ok->setEnabled(true);
}

void LoadPixWindow::showBusy(bool busy) {
    cmd_Cancel->setVisible(!busy);
    cmd_Ok->setVisible(!busy);
    Label4->setVisible(busy);
    if (busy) Label4->repaint();
}

void LoadPixWindow::okClicked() {
    if (ChosenPixPath.isEmpty()) return;
    LoadFailed = false;
    showBusy(true);
    PixLoadResult result;
    {
        WaitCursor wait;
        result = LoadPixDocument(ChosenPixPath.toStdString(), state_.Pix);
        if (result.ok() && afterLoad_) afterLoad_();
    }

    if (!result.ok()) {
        // Nothing was replaced: the document loaded before (if any) is still the one shown.
        LoadFailed = true;
        showBusy(false);
        if (result.report.problem.empty()) {  // the file itself could not be read
            ShowMessage(this, QMessageBox::Warning, "ERROR LOADING PIX FILE",
                        "There was an error reading this file.\nThis file is either corrupt or it was\n"
                        "edited incorrectly.");
        } else {
            QString text = QString::fromStdString(result.report.problem);
            if (state_.Pix.PixFrameCount > 0) text += "\nThe file loaded before stays open.";
            ShowMessage(this, QMessageBox::Warning, "Load PIX File", text);
        }
        return;
    }

    if (!result.report.problem.empty())  // a damaged tail: the frames before it are loaded
        ShowMessage(this, QMessageBox::Warning, "Load PIX File", QString::fromStdString(result.report.problem));
    state_.BrowseDir = panes_->dir->path();
    accept();
}

}  // namespace pw
