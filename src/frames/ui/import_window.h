#pragma once
#include <QImage>
#include <functional>

#include "imaging/bmp_read.h"
#include "frames/ui/pictures.h"
#include "imaging/picture_import.h"
#include "shell/ui/editor_menus.h"
#include "shell/ui/services.h"
#include "shell/ui/shell_context.h"

class QComboBox;
class QLabel;
class QPushButton;
class QScrollArea;

namespace pw {

class FilePanes;

// The outer size of an import preview's view; a picture that needs more is scrolled in it.
inline constexpr int kImportPreviewWidth = 240;
inline constexpr int kImportPreviewHeight = 210;
// The whole zooms a preview shows pictures at, so that every picture pixel is the same square of
// screen pixels and a dither pattern can be judged.
inline constexpr int kImportZooms[] = {1, 2, 4};
// A picture of another size than the frame is shown only up to this many pixels (the largest
// animation frame); a larger one only says its size.
inline constexpr qint64 kImportPreviewMaxPixels = qint64{4096} * 4096;

// An import preview: a 2-pixel border around the picture, each picture pixel a square of `zoom`
// screen pixels, never smoothed. It lies in a scrolling view of 240 x 210.
class ImportPreview : public QWidget {
    Q_OBJECT
public:
    explicit ImportPreview(QWidget* parent);
    void setPicture(const QImage& picture);
    // No picture: an empty box the size of the view (nothing chosen yet, or a file that would not
    // load).
    void clearPicture();
    const QImage& picture() const { return picture_; }
    void setZoom(int zoom);
    int zoom() const { return zoom_; }

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    QImage picture_;
    int zoom_ = 1;
};

// The outer size of the preview of a picture of w x h pixels at `zoom`.
QSize ImportPreviewSize(int w, int h, int zoom = 1);
// The largest zoom at which pictures of these sizes fit the view whole (1 when none does); an
// empty size fits at any zoom.
int ImportPreviewFitZoom(QSize a, QSize b);

// What an import dialog imports into: the frame's size, picture and indices, the palette it is
// shown in, and the document operations.
struct ImportTarget {
    QString startDir;
    QImage current;        // the frame's picture as it is
    Bytes currentIndices;  // and its indices: an import keeps them where a cut-short file has none
    ColourTable colours;   // the colours the frame is shown in: pictures are matched to them and shown in them
    int width = 0;
    int height = 0;
    bool greyBackground = true;
    // The import of a picture file's bytes into the document, matched to `palette` as `options`
    // say; the editor shows what it changed.
    using Copy = std::function<PixelCopyResult(const Bytes& file, const Palette256& palette, const PictureImportOptions& options)>;
    Copy copy;
};

// An editor's ImportTarget::Copy: runs the import command `make(&report)` gives on the document,
// updates Undo and Redo, and says how the copy went (the command's error when the copy said nothing).
template <class Doc, class MakeCommand>
PixelCopyResult RunImportCommand(Doc& doc, const EditorMenus& menus, MakeCommand make) {
    PixelCopyResult copy;
    if (const Result<void> r = doc.run(make(&copy)); !r.ok() && CopyProblem(copy).empty()) copy = r.failure();
    ShowUndoRedo(menus, doc.history());
    return copy;
}

// The Colours choice of the last import made (Diffuse until one is made): a picture pasted from
// another program is mapped as an import would map it.
Dither ImportColoursChoice();

// The Import Image dialog: shows the frame and the picture file clicked side by side, the picture
// as the frame will hold it (matched to the frame's palette as the Colours choice says, or an 8-bit
// picture's own indices kept), and OK imports exactly that when the two are the same size.
// Accepted when pixels were copied (the caller then refreshes what shows the frame). Each editor
// gives it its own target.
class ImportWindow : public FixedDialog {
    Q_OBJECT
public:
    ImportWindow(const VolumeLister& volumes, ImportTarget target, QWidget* parent);

    QString chosenPath() const { return ChosenBmpPath; }
    // A picture handed over (dropped on the frame's thumbnail): the panes go to its directory and,
    // once the dialog shows, it is chosen as a click on it in the file list would choose it.
    void choosePicture(const QString& path);

protected:
    void firstShown() override;

private:
    void build();
    void fileClicked(const QString& name);
    void choose(const QString& path);
    void showChosen();
    PictureImportOptions chosenOptions() const;
    void okClicked();
    // Both previews at the zoom chosen, or at the largest that fits until one is chosen.
    void showZoom();
    void setZoom(int zoom);
    bool eventFilter(QObject* watched, QEvent* event) override;

    const VolumeLister& volumes_;
    ImportTarget target_;
    FilePanes* panes_ = nullptr;
    QPushButton* cmd_OK = nullptr;
    QPushButton* cmd_cancel = nullptr;
    ImportPreview* Image1 = nullptr;
    ImportPreview* Image2 = nullptr;
    QLabel* Label5 = nullptr;
    QLabel* Label7 = nullptr;
    QLabel* Label10 = nullptr;
    QLabel* Label11 = nullptr;
    QLabel* ColoursLabel = nullptr;
    QComboBox* ColoursBox = nullptr;
    QLabel* ZoomLabel = nullptr;
    QComboBox* ZoomBox = nullptr;
    QScrollArea* views_[2] = {};
    bool zoomChosen_ = false;  // the user chose a zoom: it stays for the pictures clicked after
    QString ChosenBmpPath;
    QString handedOver_;  // choosePicture's path, chosen when the dialog first shows
    Bytes chosenFile_;  // the bytes shown, which OK imports
    QString chosenWarning_;  // what the picture's reader said beside the picture shown
    Palette256 palette_{};
};

}  // namespace pw
