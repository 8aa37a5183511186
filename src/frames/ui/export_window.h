#pragma once
#include <QImage>
#include <array>
#include <functional>
#include <vector>

#include "imaging/bmp_export.h"
#include "shell/ui/services.h"
#include "shell/ui/shell_context.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace pw {

class FilePanes;
class ThumbView;

// Where the export preview stands for a frame of w x h pixels, in the dialog's pixels: a frame
// that fits is shown at its natural size centred on (276, 180), a larger side is squeezed into the
// sunken frame from (157, 73), 241 x 211.
QRect ExportPreviewRect(int w, int h);

// What an export dialog writes: the current frame, every frame, or the chosen frames.
struct ExportSource {
    QString startDir;  // where the directory list starts
    QString name;     // the name box's text at the start
    QImage current;   // the current frame's picture
    int width = 0;    // the current frame's size
    int height = 0;
    bool greyBackground = true;
    bool canExportChosen = true;  // "Export All Selected"
    // The current frame under `fileName`; all frames; the chosen frames.
    std::function<std::vector<BmpExportFrame>(const std::string& fileName)> currentFrame;
    std::function<std::vector<BmpExportFrame>()> allFrames;
    std::function<std::vector<BmpExportFrame>()> chosenFrames;
    // How a frame becomes its file when frames differ in their colours; when empty, each is a BMP
    // in the palette whose header block stands in bmpImage.
    ExportEncoder encode;
    // What the export left out (frames a damaged file did not give), said after the writes; empty
    // when nothing was. `allFrames`: "Export All" was checked, else the current frame.
    std::function<QString(bool allFrames)> leftOut;
};

// The Export Image(s) dialog: writes BMP files into the directory chosen, in the colours the
// editor shows (the header block in bmpImage, or the source's own encoder), then names in one message the files that
// could not be written. Each editor gives it its own source.
class ExportWindow : public FixedDialog {
    Q_OBJECT
public:
    ExportWindow(const VolumeLister& volumes, Bytes& bmpImage, ExportSource source, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    void build();
    void boxClicked(int i);
    void okClicked();

    const VolumeLister& volumes_;
    Bytes& bmpImage_;
    ExportSource source_;
    FilePanes* panes_ = nullptr;
    QLineEdit* Text1 = nullptr;
    QLabel* Label2 = nullptr;
    ThumbView* Image1 = nullptr;
    std::array<QCheckBox*, 2> Export_All{};
    QPushButton* cmd_cancel = nullptr;
    QPushButton* cmd_OK = nullptr;
};

// After an export of `attempted` files: one message naming the files that could not be written
// and saying whether any others were; nothing when none failed.
void ReportExportFailures(QWidget* parent, const std::vector<BmpExportFailure>& failed, std::size_t attempted);

}  // namespace pw
