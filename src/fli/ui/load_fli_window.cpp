#include "fli/ui/load_fli_window.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "base/file_io.h"
#include "fli/fli_document.h"
#include "fli/ui/fli_ed_window.h"
#include "fli/ui/fli_pictures.h"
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

// Puts what was just drawn on the screen although the load holds the event loop. Drawing reaches
// the display server when the event loop is about to wait (the platform plugin sends its buffered
// requests then); a load never lets it wait, so the bar would only show once the load is over.
// Window-system events are taken too, but no input and no timers, so nothing else runs in between.
void ShowNow() {
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::X11ExcludeTimers);
    if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance()) emit dispatcher->aboutToBlock();
}

}  // namespace

LoadFliWindow::LoadFliWindow(AppState& state, FliEdWindow& editor)
    : QDialog(&editor), state_(state), editor_(editor) {
    setObjectName("LoadFliWindow");
    setWindowTitle("Load FLI File");
    MakeFixedDialog(this);
    FillBackground(this, QColor(0xc0, 0xc0, 0xc0));

    auto* title = MakeDialogTitle(this, "Load FLI File");
    title->setObjectName("Label1");

    // Animations from other tools often carry the FLC extension; they load as well.
    panes_ = new FilePanes(state_, this, {"*.fli", "*.flc"});
    panes_->drive->setObjectName("Drive1");
    panes_->dir->setObjectName("Dir1");
    panes_->file->setObjectName("File1");
    panes_->dir->setFixedSize(230, 190);
    panes_->drive->setFixedWidth(230);
    panes_->file->setFixedSize(210, 140);
    connect(panes_, &FilePanes::fileClicked, this, &LoadFliWindow::fileClicked);
    // A double click (or Enter) on a file loads it, as in any file dialog.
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
    connect(cmd_Ok, &QPushButton::clicked, this, &LoadFliWindow::okClicked);

    StatusIndicator = new FliStatusBox(this);
    StatusIndicator->setObjectName("StatusIndicator");
    StatusIndicator->hide();
    Label4 = new QLabel("Decompiling Data", this);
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

    // The buttons, and in their place while a file loads the label and the bar.
    auto* buttonRow = new QWidget(this);
    buttonRow->setObjectName("buttonRow");
    auto* row = new QHBoxLayout(buttonRow);
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch();
    row->addWidget(cmd_Cancel);
    row->addWidget(cmd_Ok);
    grid->addWidget(buttonRow, 2, 0, 1, 2);
    auto* status = new QVBoxLayout;
    status->setSpacing(2);
    status->addWidget(Label4);
    status->addWidget(StatusIndicator, 0, Qt::AlignHCenter);
    grid->addLayout(status, 3, 0, 1, 2);
    setFixedSize(sizeHint().width(), sizeHint().height() + 40);

    panes_->setStart(state_.BrowseDir);  // a start directory that is gone is no error here
}

void LoadFliWindow::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (!centred_) {
        centred_ = true;
        CentreOnScreen(this);
    }
}

void LoadFliWindow::fileClicked(const QString& name) {
    ChosenFliPath = panes_->join(name);
    chosenName_ = name;
    Date_Box->setText(FileDateText(ChosenFliPath));
    Size_Box->setText(FileSizeText(QFileInfo(ChosenFliPath).size()));
    cmd_Ok->setEnabled(true);
}

void LoadFliWindow::showBusy(bool busy) {
    cmd_Cancel->setVisible(!busy);
    cmd_Ok->setVisible(!busy);
    Label4->setText("Decompiling Data");
    Label4->setVisible(busy);
    StatusIndicator->setBars(0, 0);
    StatusIndicator->setVisible(busy);
    if (busy) {
        repaint();
        ShowNow();
    }
}

void LoadFliWindow::failed(const QString& why) {
    showBusy(false);
    QString text = "There was an error reading this file.\n" + why;
    if (state_.Fli.FliFrameCount > 0) text += "\nThe animation loaded before stays open.";
    ShowMessage(this, QMessageBox::Warning, "ERROR LOADING FLI FILE", text);
}

void LoadFliWindow::okClicked() {
    if (ChosenFliPath.isEmpty()) return;
    showBusy(true);
    FliDocument fresh;
    FliDecodeReport report;
    {
        WaitCursor wait;
        ReadResult file = ReadWholeFile(ChosenFliPath.toStdString(), kMaxFliFileBytes);
        if (!file.ok()) {
            failed(QString::fromStdString(file.error));
            return;
        }
        fresh.FliBytes = std::move(file.bytes);
        fresh.FliFileLength = static_cast<std::int32_t>(fresh.FliBytes.size());
        if (const auto error = ReadFliHeader(fresh)) {
            failed(QString::fromStdString(error->what));
            return;
        }

        // Decoding into a document of its own: the animation on show stays whole until the new
        // one is ready to take its place.
        const int total = fresh.FliFrameCount;
        const bool stepped = FliProgressStep(total) > 0;
        report = DecodeFliFrames(fresh, [this, total, stepped](int frame, int barX) {
            if (StatusIndicator->setBars(stepped ? barX : FliProgressWidth(frame, total), 0)) ShowNow();
        });
        StatusIndicator->setBars(FliProgressWidth(total, total), 0);

        fresh.FliFilePath = ChosenFliPath.toStdString();
        fresh.FliFileDir = panes_->dir->path().toStdString();
        fresh.FliFileName = chosenName_.toStdString();
        fresh.FliCurrentFrame = 1;
        editor_.dropPictures();  // they read the decoded bytes that are about to go
        state_.Fli = std::move(fresh);
        editor_.showLoadedFile();

        Label4->setText("Creating Images");
        Label4->repaint();
        ShowNow();
        const int red = StatusIndicator->redWidth();
        editor_.CreateFliPictures([this, red](int done, int count) {
            if (StatusIndicator->setBars(red, FliProgressWidth(done, count))) ShowNow();
        });
    }

    if (!report.problem.empty())  // a damaged file: the frames before the damage are loaded
        ShowMessage(this, QMessageBox::Information, "Load FLI File", QString::fromStdString(report.problem));
    accept();
}

}  // namespace pw
