/*
 * Shows a fixed-size export dialog: drive and directory panes, a name field with a ".BMP" tag for
 * the current frame, a preview centred in a sunken frame, and two boxes that choose all frames or
 * the chosen ones. On OK it gets the frames from the source's callbacks and writes them into the
 * directory shown, with the source's encoder when it has one and as BMP otherwise. It then warns
 * about frames the source left out, reports the files that failed, and closes. ExportPreviewRect
 * places the preview and ReportExportFailures builds the failure message, both also usable on
 * their own.
 */
#include "frames/ui/export_window.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>

#include "frames/ui/pictures.h"
#include "shell/ui/file_panes.h"
#include "shell/ui/services.h"

namespace pw {

namespace {

// The sunken frame around the preview: the largest preview and one pixel of line on each side.
const QRect kPreviewFrame(156, 72, 243, 213);
constexpr int kDialogWidth = 424;
constexpr int kDialogHeight = 352;

// How many failed files the message names in its text; the rest are in its details.
constexpr int kFailuresShown = 12;

}  // namespace

// Centres a preview smaller than 242 x 212 on the point (276, 180); a larger one is clipped to the
// 241 x 211 inside of kPreviewFrame. For example, 100 x 60 gives left 226 and top 150.
QRect ExportPreviewRect(int w, int h) {
    QRect r;
    if (w < 242) {
        r.setLeft(276 - w / 2);
        r.setWidth(w);
    } else {
        r.setLeft(157);
        r.setWidth(241);
    }
    if (h < 212) {
        r.setTop(180 - h / 2);
        r.setHeight(h);
    } else {
        r.setTop(73);
        r.setHeight(211);
    }
    return r;
}

// Shows nothing when no file failed. The first kFailuresShown failures go in the text; the full
// list becomes the details only when there are more. For example, 15 failed of 20 gives 12 named,
// "... and 3 more", and "The other 5 files were written."
void ReportExportFailures(QWidget* parent, const std::vector<BmpExportFailure>& failed, std::size_t attempted) {
    if (failed.empty()) return;
    QString text = failed.size() == 1 ? QString("This file could not be written:")
                                      : QString("These %1 files could not be written:").arg(failed.size());
    QString details;
    for (std::size_t i = 0; i < failed.size(); ++i) {
        const QString line = QString::fromStdString(failed[i].path) + "\n    " + QString::fromStdString(failed[i].reason);
        details += line + "\n";
        if (i < static_cast<std::size_t>(kFailuresShown)) text += "\n" + line;
    }
    if (failed.size() > static_cast<std::size_t>(kFailuresShown))
        text += QString("\n... and %1 more (see the details).").arg(failed.size() - kFailuresShown);
    // Floors at zero, so attempted being smaller than the failure count cannot wrap the unsigned
    // subtraction.
    const std::size_t written = attempted > failed.size() ? attempted - failed.size() : 0;
    if (written == 0)
        text += "\n\nNo file was written.";
    else if (written == 1)
        text += "\n\nThe other file was written.";
    else
        text += QString("\n\nThe other %1 files were written.").arg(written);
    QMessageBox box(QMessageBox::Warning, "ERROR EXPORTING", text, QMessageBox::Ok, parent);
    if (failed.size() > static_cast<std::size_t>(kFailuresShown)) box.setDetailedText(details);
    box.exec();
}

ExportWindow::ExportWindow(const VolumeLister& volumes, Bytes& bmpImage, ExportSource source, QWidget* parent)
    : FixedDialog(parent), volumes_(volumes), bmpImage_(bmpImage), source_(std::move(source)) {
    build();
}

// Every control sits at fixed coordinates and gets an object name.
void ExportWindow::build() {
    setObjectName("ExportWindow");
    setWindowTitle("Export Image(s)");
    if (source_.greyBackground) FillBackground(this, QColor(0xc0, 0xc0, 0xc0));
    setFixedSize(kDialogWidth, kDialogHeight);

    auto* title = MakeDialogTitle(this, "Export Image(s)");
    title->setObjectName("Label1");
    title->setGeometry(150, 4, 270, 34);

    panes_ = new FilePanes(volumes_, this);
    panes_->drive->setObjectName("Drive1");
    panes_->dir->setObjectName("Dir1");
    panes_->drive->setGeometry(8, 10, 140, 24);
    panes_->dir->setGeometry(8, 40, 140, 245);

    Text1 = new QLineEdit(source_.name, this);
    Text1->setObjectName("Text1");
    Text1->setGeometry(170, 42, 170, 24);
    Label2 = new QLabel(".BMP", this);
    Label2->setObjectName("Label2");
    Label2->setGeometry(344, 42, 50, 24);
    QFont bold = Label2->font();
    bold.setBold(true);
    Label2->setFont(bold);

    Image1 = new ThumbView(this);
    Image1->setObjectName("Image1");
    Image1->setCursor(Qt::ArrowCursor);
    // The preview is sized from the source's own width and height, not from the picture handed to
    // it.
    Image1->setGeometry(ExportPreviewRect(source_.width, source_.height));
    Image1->setPicture(source_.current);

    const char* boxText[2] = {"Export All", "Export All Selected"};
    for (int i = 0; i < 2; ++i) {
        auto* b = new QCheckBox(boxText[i], this);
        b->setObjectName(QString("Export_All%1").arg(i));
        b->setGeometry(8, 294 + 24 * i, 150, 22);
        connect(b, &QCheckBox::clicked, this, [this, i] { boxClicked(i); });
        Export_All[static_cast<std::size_t>(i)] = b;
    }
    // "Export All Selected" is only usable when the source says chosen frames can be exported.
    Export_All[1]->setEnabled(source_.canExportChosen);

    cmd_cancel = new QPushButton("Cancel", this);
    cmd_cancel->setObjectName("cmd_cancel");
    cmd_cancel->setGeometry(226, 312, 80, 28);
    cmd_OK = new QPushButton("OK", this);
    cmd_OK->setObjectName("cmd_OK");
    cmd_OK->setGeometry(316, 312, 80, 28);
    cmd_OK->setDefault(true);
    connect(cmd_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(cmd_OK, &QPushButton::clicked, this, &ExportWindow::okClicked);

    panes_->setStart(source_.startDir);
}

void ExportWindow::paintEvent(QPaintEvent* e) {
    QDialog::paintEvent(e);
    // The sunken frame: dark lines at the top and left, white at the bottom and right.
    QPainter p(this);
    const QRect f = kPreviewFrame;
    p.setPen(QColor(0x80, 0x80, 0x80));
    p.drawLine(f.topLeft(), f.topRight());
    p.drawLine(f.topLeft(), f.bottomLeft());
    p.setPen(Qt::white);
    p.drawLine(f.bottomLeft(), f.bottomRight());
    p.drawLine(f.topRight(), f.bottomRight());
}

// Runs on clicked, which Qt emits for both mouse and keyboard toggles but not for setChecked, so
// unchecking the other box does not call this again.
void ExportWindow::boxClicked(int i) {
    // At most one box is checked: checking one, by mouse or keyboard, unchecks the other.
    if (Export_All[static_cast<std::size_t>(i)]->isChecked()) Export_All[static_cast<std::size_t>(1 - i)]->setChecked(false);
}

// With no box checked, only the current frame is exported, under the typed name. With "Export All
// Selected" checked but no chosenFrames callback, nothing is attempted and no failure is reported.
void ExportWindow::okClicked() {
    const std::string dir = panes_->dir->path().toStdString();
    std::vector<BmpExportFailure> failed;
    std::size_t attempted = 0;
    {
        WaitCursor wait;
        std::vector<BmpExportFrame> frames;
        if (Export_All[0]->isChecked()) {
            frames = source_.allFrames();
        } else if (Export_All[1]->isChecked()) {
            if (source_.chosenFrames) frames = source_.chosenFrames();
        } else {
            // A typed name is made safe like a frame's: the file lands in the directory shown.
            frames = source_.currentFrame(SafeFileName(Text1->text().toStdString(), ".bmp"));
        }
        attempted = frames.size();
        failed = source_.encode ? ExportFrames(dir, frames, bmpImage_, source_.encode)
                                : ExportBmpFrames(dir, frames, bmpImage_);
    }
    // The left-out note is asked for only when not exporting chosen frames, and it is told whether
    // all frames were exported. An empty text means nothing was left out.
    if (source_.leftOut && !Export_All[1]->isChecked())
        if (const QString left = source_.leftOut(Export_All[0]->isChecked()); !left.isEmpty())
            ShowMessage(this, QMessageBox::Warning, "ERROR EXPORTING", left);
    ReportExportFailures(this, failed, attempted);
    // The dialog closes as accepted even when files failed; the failures have already been
    // reported by then.
    accept();
}

}  // namespace pw
