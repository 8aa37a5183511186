#include "pix/ui/import_window.h"

#include <QBuffer>
#include <QGridLayout>
#include <QImageReader>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <climits>
#include <cstring>

#include "base/file_io.h"
#include "pix/pix_bmp.h"
#include "pix/ui/pictures.h"
#include "shell/ui/file_panes.h"
#include "shell/ui/services.h"

namespace pw {

namespace {

constexpr int kBorder = 2;

QLabel* ValueLabel(QWidget* parent, const QString& name) {
    auto* l = new QLabel(parent);
    l->setObjectName(name);
    l->setAlignment(Qt::AlignCenter);
    l->setFixedSize(56, 20);
    l->setStyleSheet("QLabel { background: white; color: black; border: 1px solid #404040; }");
    return l;
}

// One preview with its caption above and its width and height below.
QWidget* PreviewColumn(QWidget* parent, const QString& caption, const QString& captionName,
                       ImportPreview* view, QLabel* widthLabel, QLabel* heightLabel,
                       const QString& widthCaptionName, const QString& heightCaptionName) {
    auto* column = new QWidget(parent);
    auto* v = new QVBoxLayout(column);
    v->setContentsMargins(0, 0, 0, 0);
    auto* title = new QLabel(caption, column);
    title->setObjectName(captionName);
    title->setAlignment(Qt::AlignCenter);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    v->addWidget(title);
    // The view keeps its own size inside a cell of the largest preview size.
    auto* cell = new QWidget(column);
    cell->setFixedSize(kImportPreviewWidth, kImportPreviewHeight);
    view->setParent(cell);
    v->addWidget(cell, 0, Qt::AlignHCenter);
    auto* sizes = new QHBoxLayout;
    auto* w = new QLabel("Width", column);
    w->setObjectName(widthCaptionName);
    auto* h = new QLabel("Height", column);
    h->setObjectName(heightCaptionName);
    sizes->addStretch();
    sizes->addWidget(w);
    sizes->addWidget(widthLabel);
    sizes->addSpacing(16);
    sizes->addWidget(h);
    sizes->addWidget(heightLabel);
    sizes->addStretch();
    v->addLayout(sizes);
    return column;
}

// The view sits in the middle of its cell, whatever size the preview rule gave it.
void PlaceInCell(ImportPreview* view) {
    view->move((kImportPreviewWidth - view->width()) / 2, (kImportPreviewHeight - view->height()) / 2);
}

}  // namespace

QSize ImportPreviewSize(int w, int h) {
    return {std::min(std::max(w, 0) + 2 * kBorder, kImportPreviewWidth),
            std::min(std::max(h, 0) + 2 * kBorder, kImportPreviewHeight)};
}

namespace {

// What stands in for pixels a file lacks: the frame's picture when it has the file's size, else
// black. Always a picture whose every pixel was written.
QImage MissingPixels(const QImage& current, int w, int h) {
    if (!current.isNull() && current.size() == QSize(w, h)) return current.convertToFormat(QImage::Format_RGB32);
    QImage black(w, h, QImage::Format_RGB32);
    black.fill(Qt::black);
    return black;
}

}  // namespace

QImage ImportPreviewPicture(const Bytes& file, const QImage& current) {
    // The pictures an import takes are read here, exactly as the import reads them.
    std::vector<int> held;
    const IndexedPictureResult indexed = ReadIndexedPicture(file, &held);
    if (indexed.ok()) {
        const IndexedImage& in = indexed.image;
        QImage picture = MissingPixels(current, in.width, in.height);
        if (picture.isNull()) return {};
        for (int r = 0; r < in.height; ++r) {
            auto* line = reinterpret_cast<QRgb*>(picture.scanLine(r));
            const std::uint8_t* src = in.pixels.data() + static_cast<std::size_t>(r) * static_cast<std::size_t>(in.width);
            for (int c = 0; c < held[static_cast<std::size_t>(r)]; ++c) {
                const Rgb& colour = in.colours[src[c]];
                line[c] = qRgb(colour.r, colour.g, colour.b);
            }
        }
        return picture;
    }
    // Any other picture (24-bit, true colour) is shown as the toolkit reads it. Its BMP reader
    // stops at the first row the file lacks and leaves the rest of a picture it made unwritten, so
    // those rows are written here.
    QImage picture;
    picture.loadFromData(file.data(), static_cast<int>(std::min<std::size_t>(file.size(), INT_MAX)));
    if (picture.isNull()) return {};
    const BmpHeaderResult header = ReadBmpHeader(file);
    if (!header.ok()) return picture;
    const BmpLayout& l = header.layout;
    const bool rowsStored = l.compression == 0 || l.compression == 3;  // none, or bit fields
    if (!rowsStored || picture.size() != QSize(l.width, l.height)) {
        // A run-length picture cannot be checked row by row: only a file that could hold every row
        // uncompressed is sure to leave nothing unwritten; anything shorter is not shown.
        return file.size() >= l.dataOffset + l.stride * static_cast<std::uint64_t>(l.height) ? picture : QImage();
    }
    bool whole = true;
    for (int r = 0; r < l.height && whole; ++r) whole = BmpRowBytesHeld(l, file.size(), r) == l.stride;
    if (whole) return picture;
    picture = picture.convertToFormat(QImage::Format_RGB32);
    const QImage missing = MissingPixels(current, l.width, l.height);
    // The reader reads stored rows in file order and stops at the first it cannot read whole.
    bool read = true;
    for (int i = 0; i < l.height; ++i) {
        const int r = l.topDown ? i : l.height - 1 - i;
        read = read && BmpRowBytesHeld(l, file.size(), r) == l.stride;
        if (!read)
            std::memcpy(picture.scanLine(r), missing.constScanLine(r), static_cast<std::size_t>(l.width) * sizeof(QRgb));
    }
    return picture;
}

// --- ImportPreview ---

ImportPreview::ImportPreview(QWidget* parent) : QWidget(parent) { clearPicture(); }

void ImportPreview::setPicture(const QImage& picture) {
    picture_ = picture;
    resize(ImportPreviewSize(picture.width(), picture.height()));
    update();
}

void ImportPreview::clearPicture() {
    picture_ = QImage();
    resize(kImportPreviewWidth, kImportPreviewHeight);
    update();
}

void ImportPreview::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x40, 0x40, 0x40));
    p.drawRect(rect());
    const QRect inner = rect().adjusted(kBorder, kBorder, -kBorder, -kBorder);
    if (picture_.isNull() || inner.isEmpty()) {
        p.fillRect(inner, palette().window());
        return;
    }
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    p.drawImage(inner, picture_);
}

// --- ImportWindow ---

static ImportTarget PixTarget(AppState& state, int palette) {
    ImportTarget t;
    t.startDir = QString::fromStdString(state.Settings.PixPath);
    const int k = state.PixEd.PixCurrentFrame;
    if (k >= 1 && static_cast<std::size_t>(k) < state.FramePictures.size())
        t.current = state.FramePictures[static_cast<std::size_t>(k)];
    if (k >= 1 && k <= kMaxPixFrames) {
        t.width = state.Pix.FrameWidths[static_cast<std::size_t>(k)];
        t.height = state.Pix.FrameHeights[static_cast<std::size_t>(k)];
    }
    t.copy = [&state, k](const Bytes& file) { return ImportBmpIntoPixFrame(state.Pix, k, file); };
    t.rebuildPicture = [&state, k, palette] {
        if (k >= 1 && static_cast<std::size_t>(k) < state.FramePictures.size())
            state.FramePictures[static_cast<std::size_t>(k)] =
                MakeFramePicture(state.Pix, k, PaletteColourTable(state.Palettes, palette));
    };
    return t;
}

ImportWindow::ImportWindow(AppState& state, int palette, QWidget* parent)
    : ImportWindow(state, PixTarget(state, palette), parent) {}

ImportWindow::ImportWindow(AppState& state, ImportTarget target, QWidget* parent)
    : QDialog(parent), state_(state), target_(std::move(target)) {
    build();
}

void ImportWindow::build() {
    setObjectName("ImportWindow");
    setWindowTitle("Import Image");
    MakeFixedDialog(this);
    if (target_.greyBackground) FillBackground(this, QColor(0xc0, 0xc0, 0xc0));

    auto* title = MakeDialogTitle(this, "Import Image");
    title->setObjectName("Label1");

    panes_ = new FilePanes(state_, this, {"*.bmp", "*.png"});
    panes_->drive->setObjectName("Drive1");
    panes_->dir->setObjectName("Dir1");
    panes_->file->setObjectName("File1");
    panes_->drive->setFixedWidth(220);
    panes_->dir->setFixedSize(220, 150);
    panes_->file->setFixedSize(200, 176);
    connect(panes_, &FilePanes::fileClicked, this, &ImportWindow::fileClicked);
    // A double click (or Enter) on a file of the right size imports it, as in any file dialog.
    connect(panes_->file, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) {
        if (ChosenBmpPath != panes_->join(item->text())) fileClicked(item->text());
        if (cmd_OK->isEnabled()) okClicked();
    });

    cmd_OK = new QPushButton("OK", this);
    cmd_OK->setObjectName("cmd_OK");
    cmd_OK->setEnabled(false);
    cmd_OK->setDefault(true);
    cmd_cancel = new QPushButton("Cancel", this);
    cmd_cancel->setObjectName("cmd_cancel");
    connect(cmd_OK, &QPushButton::clicked, this, &ImportWindow::okClicked);
    connect(cmd_cancel, &QPushButton::clicked, this, &QDialog::reject);

    Image1 = new ImportPreview(this);
    Image1->setObjectName("Image1");
    Image2 = new ImportPreview(this);
    Image2->setObjectName("Image2");
    Label5 = ValueLabel(this, "Label5");
    Label7 = ValueLabel(this, "Label7");
    Label10 = ValueLabel(this, "Label10");
    Label11 = ValueLabel(this, "Label11");

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(12, 10, 12, 12);
    grid->setHorizontalSpacing(14);
    grid->setVerticalSpacing(10);
    auto* lists = new QGridLayout;
    lists->setHorizontalSpacing(10);
    lists->addWidget(panes_->drive, 0, 0);
    lists->addWidget(panes_->dir, 1, 0);
    lists->addWidget(panes_->file, 0, 1, 2, 1);
    grid->addLayout(lists, 0, 0);
    auto* right = new QVBoxLayout;
    right->addWidget(title);
    right->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmd_OK);
    buttons->addWidget(cmd_cancel);
    right->addLayout(buttons);
    grid->addLayout(right, 0, 1);
    grid->addWidget(PreviewColumn(this, "Replace This Picture", "Label2", Image1, Label5, Label7, "Label4", "Label6"), 1, 0);
    grid->addWidget(PreviewColumn(this, "With This Picture", "Label3", Image2, Label10, Label11, "Label8", "Label9"), 1, 1);
    setFixedSize(sizeHint());

    Image1->setPicture(target_.current);
    PlaceInCell(Image1);
    Label5->setText(QString::number(target_.current.isNull() ? target_.width : target_.current.width()));
    Label7->setText(QString::number(target_.current.isNull() ? target_.height : target_.current.height()));
    Image2->setPicture(QImage());
    PlaceInCell(Image2);

    panes_->setStart(target_.startDir);
}

void ImportWindow::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (!centred_) {
        centred_ = true;
        CentreOnScreen(this);
    }
}

void ImportWindow::fileClicked(const QString& name) {
    ChosenBmpPath = panes_->join(name);
    const ReadResult read = ReadWholeFile(ChosenBmpPath.toStdString(), kMaxBmpFileBytes);
    QImage picture;
    if (read.ok()) {
        const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(read.bytes.data()),
                                                         static_cast<int>(std::min<std::size_t>(read.bytes.size(), INT_MAX)));
        QBuffer buffer;
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer);
        // The size comes from the header: a picture that cannot be imported here and is larger
        // than any frame is not decoded just to be shown (a few bytes can claim gigabytes).
        const QSize size = reader.size();
        const QSize frame(Label5->text().toInt(), Label7->text().toInt());
        if (size.isValid() && size != frame &&
            static_cast<qint64>(size.width()) * size.height() > kImportPreviewMaxPixels) {
            Image2->clearPicture();
            PlaceInCell(Image2);
            Label10->setText(QString::number(size.width()));
            Label11->setText(QString::number(size.height()));
            cmd_OK->setEnabled(false);
            return;
        }
        picture = ImportPreviewPicture(read.bytes, target_.current);
    }
    if (picture.isNull()) {
        Image2->clearPicture();
        PlaceInCell(Image2);
        Label10->setText("Err");
        Label11->setText("Err");
        cmd_OK->setEnabled(false);
        ShowMessage(this, QMessageBox::Warning, "ERROR LOADING IMAGE",
                    "There was an error loading this image.\nThis file is either corrupt or it was\n"
                    "saved in an unknown format.");
        return;
    }
    Label10->setText(QString::number(picture.width()));
    Label11->setText(QString::number(picture.height()));
    Image2->setPicture(picture);
    PlaceInCell(Image2);
    cmd_OK->setEnabled(Label10->text().toInt() == Label5->text().toInt() &&
                       Label11->text().toInt() == Label7->text().toInt());
}

void ImportWindow::okClicked() {
    if (ChosenBmpPath.isEmpty() || !target_.copy) return;
    BmpCopyResult copy;
    {
        WaitCursor wait;
        // The file is read again: it may have changed since it was clicked.
        const ReadResult read = ReadWholeFile(ChosenBmpPath.toStdString(), kMaxBmpFileBytes);
        if (read.ok()) {
            copy = target_.copy(read.bytes);
        } else {
            copy.problem = read.error;
        }
        if (copy.pixelsCopied > 0 && target_.rebuildPicture) target_.rebuildPicture();
    }
    if (!copy.complete())
        ShowMessage(this, QMessageBox::Warning, "ERROR IMPOPORTING",
                    "There was a problem Inporting this Image.\n\nPossible Causes are:\n--Corrupt File--\n"
                    "--Incorrect Format--\n\n" +
                        QString::fromStdString(copy.problem));
    // Nothing copied means nothing to show again: the frame is as it was.
    if (copy.pixelsCopied > 0) accept();
    else reject();
}

}  // namespace pw
