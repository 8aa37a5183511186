#pragma once
#include <QDialog>
#include <QImage>
#include <functional>

#include "app/app_state.h"
#include "imaging/bmp_read.h"

class QLabel;
class QPushButton;

namespace pw {

class FilePanes;

// The largest outer size of an import preview; a picture that needs more is squeezed into it.
inline constexpr int kImportPreviewWidth = 240;
inline constexpr int kImportPreviewHeight = 210;
// A picture of another size than the frame is shown only up to this many pixels (the largest
// animation frame); a larger one only says its size.
inline constexpr qint64 kImportPreviewMaxPixels = qint64{4096} * 4096;

// An import preview: a 2-pixel border around the picture at its natural size, each dimension
// that would pass 240 x 210 outside squeezed to it on its own.
class ImportPreview : public QWidget {
    Q_OBJECT
public:
    explicit ImportPreview(QWidget* parent);
    void setPicture(const QImage& picture);
    // No picture, at the largest size (a file that would not load).
    void clearPicture();
    const QImage& picture() const { return picture_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QImage picture_;
};

// The outer size the preview rule gives a picture of w x h pixels.
QSize ImportPreviewSize(int w, int h);

// The picture an import preview shows for the bytes of a BMP or PNG file; null when the file is no
// picture. Every pixel comes from the file or, where the file ends before it, from `current` (the
// frame's picture, when it has the file's size, as an import keeps those pixels) or black: a
// cut-short file never shows memory that nothing wrote.
QImage ImportPreviewPicture(const Bytes& file, const QImage& current);

// What an import dialog imports into: the frame's size and picture, and the document operations.
struct ImportTarget {
    QString startDir;
    QImage current;  // the frame's picture as it is
    int width = 0;
    int height = 0;
    bool greyBackground = true;
    // The pixel copy from the BMP or PNG file's bytes into the document.
    std::function<BmpCopyResult(const Bytes& file)> copy;
    // After a copy that changed pixels: make the frame's picture again from them.
    std::function<void()> rebuildPicture;
};

// The Import Image dialog: shows the frame and the BMP or PNG file clicked side by side, and OK copies the
// picture's pixels into the frame when the two are the same size. Accepted when pixels were copied
// (the caller then refreshes what shows the frame).
class ImportWindow : public QDialog {
    Q_OBJECT
public:
    // Into the current PIX frame; its picture is made again in palette `palette` (1 race, 2 menu).
    ImportWindow(AppState& state, int palette, QWidget* parent);

    QString chosenPath() const { return ChosenBmpPath; }

protected:
    ImportWindow(AppState& state, ImportTarget target, QWidget* parent);
    void showEvent(QShowEvent* e) override;

private:
    void build();
    void fileClicked(const QString& name);
    void okClicked();

    AppState& state_;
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
    QString ChosenBmpPath;
    bool centred_ = false;
};

}  // namespace pw
