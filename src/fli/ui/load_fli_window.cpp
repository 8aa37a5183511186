#include "fli/ui/load_fli_window.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "fli/fli_document.h"
#include "fli/ui/fli_pictures.h"
#include "shell/ui/file_panes.h"
#include "shell/ui/services.h"

namespace pw {

namespace {

// Puts what was just drawn on the screen although the load holds the event loop. Drawing reaches
// the display server when the event loop is about to wait (the platform plugin sends its buffered
// requests then); a load never lets it wait, so the bar would only show once the load is over.
// Window-system events are taken too, but no input and no timers, so nothing else runs in between.
void ShowNow() {
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::X11ExcludeTimers);
    if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance()) emit dispatcher->aboutToBlock();
}

}  // namespace

LoadFliWindow::LoadFliWindow(const FliContext& ctx, QWidget* parent, AfterLoad afterLoad)
    // Animations from other tools often carry the FLC extension; they load as well.
    : LoadFileDialog(ctx.shell.ListVolumes, parent, "LoadFliWindow", "Load FLI File", {"*.fli", "*.flc"}),
      ctx_(ctx),
      afterLoad_(std::move(afterLoad)) {
    StatusIndicator = new FliStatusBox(this);
    StatusIndicator->setObjectName("StatusIndicator");
    StatusIndicator->hide();
    Label4 = new QLabel("Decompiling Data", this);
    Label4->setObjectName("Label4");
    Label4->setAlignment(Qt::AlignCenter);
    Label4->setStyleSheet("QLabel { color: #800000; font-weight: bold; }");
    Label4->hide();

    // The buttons, and in their place while a file loads the label and the bar.
    auto* buttonRow = new QWidget(this);
    buttonRow->setObjectName("buttonRow");
    auto* row = new QHBoxLayout(buttonRow);
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch();
    row->addWidget(cmd_Cancel);
    row->addWidget(cmd_Ok);
    grid_->addWidget(buttonRow, 2, 0, 1, 2);
    auto* status = new QVBoxLayout;
    status->setSpacing(2);
    status->addWidget(Label4);
    status->addWidget(StatusIndicator, 0, Qt::AlignHCenter);
    grid_->addLayout(status, 3, 0, 1, 2);
    setFixedSize(sizeHint().width(), sizeHint().height() + 40);

    panes_->setStart(ctx_.BrowseDir);  // a start directory that is gone is no error here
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
    if (ctx_.Fli.FliFrameCount > 0) text += "\nThe animation loaded before stays open.";
    ShowMessage(this, QMessageBox::Warning, "ERROR LOADING FLI FILE", text);
}

void LoadFliWindow::okClicked() {
    if (chosenPath_.isEmpty()) return;
    showBusy(true);
    FliDecodeReport report;
    {
        WaitCursor wait;
        // Decoding into a document of its own: the animation on show stays whole until the new
        // one is ready to take its place.
        FliDocument fresh;
        int total = 0;
        bool stepped = true;
        FliLoadResult load = LoadFliDocument(
            chosenPath_.toStdString(), fresh,
            [this, &total, &stepped](int frame, int barX) {
                if (StatusIndicator->setBars(stepped ? barX : FliProgressWidth(frame, total), 0)) ShowNow();
            },
            [&total, &stepped](int frameCount) {
                total = frameCount;
                stepped = FliProgressStep(frameCount) > 0;
            });
        if (!load.ok()) {
            failed(QString::fromStdString(load.error()));
            return;
        }
        report = std::move(load.value());
        StatusIndicator->setBars(FliProgressWidth(total, total), 0);

        fresh.FliFileDir = panes_->dir->path().toStdString();
        fresh.FliFileName = chosenName_.toStdString();
        fresh.FliCurrentFrame = 1;

        Label4->setText("Creating Images");
        Label4->repaint();
        ShowNow();
        const int red = StatusIndicator->redWidth();
        if (afterLoad_)
            afterLoad_(std::move(fresh), [this, red](int done, int count) {
                if (StatusIndicator->setBars(red, FliProgressWidth(done, count))) ShowNow();
            });
    }

    if (!report.problem.empty())  // a damaged file: the frames before the damage are loaded
        ShowMessage(this, QMessageBox::Information, "Load FLI File", QString::fromStdString(report.problem));
    accept();
}

}  // namespace pw
