/*
 * Runs the Import Image dialog: the user picks a picture file, sees it beside the current frame as
 * the frame would hold it, and OK hands those same bytes to the target's copy operation. Clicking
 * a file runs choose, which reads the file, checks the size its header gives, fills the Colours
 * choices and calls showChosen; that builds the preview with PreviewPictureImport and enables OK
 * only when the sizes match. ImportPreview paints a picture inside a 2-pixel border at a whole
 * zoom. showZoom puts both previews at one zoom and keeps the middle of the linked scroll views in
 * place. The Colours choice made at each OK is kept for ImportColoursChoice.
 */
#include "frames/ui/import_window.h"

#include <QBuffer>
#include <QComboBox>
#include <QFileInfo>
#include <QTimer>
#include <QGridLayout>
#include <QImageReader>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPaintEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>
#include <climits>

#include "base/file_io.h"
#include "shell/ui/file_panes.h"
#include "shell/ui/services.h"

namespace pw {

namespace {

// The dark border on each side of a preview, in screen pixels: ImportPreviewSize adds it twice on
// each axis and paintEvent draws the picture inside it.
constexpr int kBorder = 2;

// A fixed 56 x 20 white box with centred text, holding one width or height number.
QLabel* ValueLabel(QWidget* parent, const QString& name) {
    auto* l = new QLabel(parent);
    l->setObjectName(name);
    l->setAlignment(Qt::AlignCenter);
    l->setFixedSize(56, 20);
    l->setStyleSheet("QLabel { background: white; color: black; border: 1px solid #404040; }");
    return l;
}

// One preview with its caption above and its width and height below; its scrolling view in `area`.
QWidget* PreviewColumn(QWidget* parent, const QString& caption, const QString& captionName,
                       ImportPreview* view, QLabel* widthLabel, QLabel* heightLabel,
                       const QString& widthCaptionName, const QString& heightCaptionName, QScrollArea** area) {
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
    // The preview keeps its own size in the middle of the view, which scrolls when it is larger.
    auto* cell = new QScrollArea(column);
    cell->setObjectName(view->objectName() + "View");
    // A fixed size, so both columns keep the same view whatever picture they hold.
    cell->setFixedSize(kImportPreviewWidth, kImportPreviewHeight);
    cell->setFrameShape(QFrame::NoFrame);
    cell->setAlignment(Qt::AlignCenter);
    cell->setFocusPolicy(Qt::NoFocus);
    cell->setWidget(view);
    *area = cell;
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

}  // namespace

// Example: a 100 x 50 picture at zoom 2 gives 204 x 104. Negative sizes count as 0, so a null
// picture gives 4 x 4.
QSize ImportPreviewSize(int w, int h, int zoom) {
    return {std::max(w, 0) * zoom + 2 * kBorder, std::max(h, 0) * zoom + 2 * kBorder};
}

// Zooms are tried from the largest down. Example: two 100 x 80 pictures at zoom 4 need 404 x 324,
// which is too large; at zoom 2 they need 204 x 164, which fits 240 x 210, so the result is 2.
int ImportPreviewFitZoom(QSize a, QSize b) {
    for (auto it = std::rbegin(kImportZooms); it != std::rend(kImportZooms); ++it) {
        const auto fits = [z = *it](QSize s) {
            const QSize outer = ImportPreviewSize(s.width(), s.height(), z);
            // An empty size counts as fitting, so a missing picture never holds the zoom down.
            return s.isEmpty() || (outer.width() <= kImportPreviewWidth && outer.height() <= kImportPreviewHeight);
        };
        if (fits(a) && fits(b)) return *it;
    }
    return kImportZooms[0];
}

// --- ImportPreview ---

ImportPreview::ImportPreview(QWidget* parent) : QWidget(parent) { clearPicture(); }

void ImportPreview::setPicture(const QImage& picture) {
    picture_ = picture;
    // Sized to the zoomed picture, so the scroll area gets scroll bars when the picture is larger
    // than the view.
    resize(ImportPreviewSize(picture.width(), picture.height(), zoom_));
    update();
}

void ImportPreview::clearPicture() {
    picture_ = QImage();
    // Exactly the view's size, so an empty preview shows no scroll bars.
    resize(kImportPreviewWidth, kImportPreviewHeight);
    update();
}

void ImportPreview::setZoom(int zoom) {
    zoom_ = zoom;
    // With no picture, the widget keeps the view's size at any zoom.
    if (!picture_.isNull()) resize(ImportPreviewSize(picture_.width(), picture_.height(), zoom_));
    update();
}

void ImportPreview::paintEvent(QPaintEvent* e) {
    QPainter p(this);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x40, 0x40, 0x40));
    p.drawRect(rect());
    const QRect inner = rect().adjusted(kBorder, kBorder, -kBorder, -kBorder);
    // With no picture, or no room inside the border, only the window colour fills the inside.
    if (picture_.isNull() || inner.isEmpty()) {
        p.fillRect(inner, palette().window());
        return;
    }
    // Only the picture pixels under the part to paint: a large picture at zoom 4 is scrolled,
    // not drawn whole each time.
    const QRect exposed = e->rect().intersected(inner).translated(-kBorder, -kBorder);
    if (exposed.isEmpty()) return;
    // Left and top round down to their picture pixel, and right and bottom take the pixel they
    // fall in, so partly exposed pixels are painted whole. Example at zoom 4: exposed x 5..14
    // gives pixels 1..3, width 3, drawn at 4..15 plus the border.
    const QRect source(exposed.left() / zoom_, exposed.top() / zoom_, exposed.right() / zoom_ - exposed.left() / zoom_ + 1,
                       exposed.bottom() / zoom_ - exposed.top() / zoom_ + 1);
    // No smoothing: each picture pixel stays a hard square.
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    p.drawImage(QRect(source.topLeft() * zoom_, source.size() * zoom_).translated(kBorder, kBorder), picture_, source);
}

// --- ImportWindow ---

ImportWindow::ImportWindow(const VolumeLister& volumes, ImportTarget target, QWidget* parent)
    : FixedDialog(parent), volumes_(volumes), target_(std::move(target)) {
    // Worked out once from the frame's colours; each preview and the copy on OK use it.
    palette_ = PaletteOf(target_.colours);
    build();
}

void ImportWindow::build() {
    setObjectName("ImportWindow");
    setWindowTitle("Import Image");
    if (target_.greyBackground) FillBackground(this, QColor(0xc0, 0xc0, 0xc0));

    auto* title = MakeDialogTitle(this, "Import Image");
    title->setObjectName("Label1");

    QStringList patterns;
    for (const std::string& ext : PictureFileExtensions()) patterns << "*." + QString::fromStdString(ext);
    panes_ = new FilePanes(volumes_, this, patterns);
    panes_->drive->setObjectName("Drive1");
    panes_->dir->setObjectName("Dir1");
    panes_->file->setObjectName("File1");
    panes_->drive->setFixedWidth(220);
    panes_->dir->setFixedSize(220, 150);
    panes_->file->setFixedSize(200, 176);
    connect(panes_, &FilePanes::fileClicked, this, &ImportWindow::fileClicked);
    // A double click (or Enter) on a file of the right size imports it, as in any file dialog.
    connect(panes_->file, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) {
        // The file is chosen again only when it is not the one already shown, so the preview is
        // not rebuilt twice. The import then runs only if OK is enabled, that is, only when the
        // sizes matched.
        if (ChosenBmpPath != panes_->join(item->text())) fileClicked(item->text());
        if (cmd_OK->isEnabled()) okClicked();
    });

    cmd_OK = new QPushButton("OK", this);
    cmd_OK->setObjectName("cmd_OK");
    // Disabled until a picture that fits the frame is shown.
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
    // How a picture's colours become the frame's: shown for a picture once it is clicked.
    ColoursLabel = new QLabel("Colours", this);
    ColoursLabel->setObjectName("ColoursLabel");
    ColoursBox = new QComboBox(this);
    ColoursBox->setObjectName("ColoursBox");
    ColoursBox->setFixedWidth(140);
    ColoursLabel->setBuddy(ColoursBox);
    // Hidden until a picture previews, because its choices depend on the picture.
    ColoursLabel->hide();
    ColoursBox->hide();
    // Qt emits activated only for the user's choice, not for the setCurrentIndex in choose. The
    // preview is then rebuilt with the new Colours option.
    connect(ColoursBox, &QComboBox::activated, this, [this] { showChosen(); });
    // The previews' zoom: also the mouse wheel over either of them.
    ZoomLabel = new QLabel("&Zoom", this);
    ZoomLabel->setObjectName("ZoomLabel");
    ZoomBox = new QComboBox(this);
    ZoomBox->setObjectName("ZoomBox");
    // Each item's data is its zoom number; showZoom and setZoom find items by that number.
    for (const int z : kImportZooms) ZoomBox->addItem("x" + QString::number(z), z);
    ZoomLabel->setBuddy(ZoomBox);
    connect(ZoomBox, &QComboBox::activated, this, [this] {
        // Once the user picks a zoom, fitting the zoom to the pictures stops for the rest of the
        // dialog.
        zoomChosen_ = true;
        showZoom();
    });
    auto* colours = new QHBoxLayout;
    colours->addStretch();
    colours->addWidget(ColoursLabel);
    colours->addWidget(ColoursBox);
    colours->addSpacing(12);
    colours->addWidget(ZoomLabel);
    colours->addWidget(ZoomBox);

    auto* right = new QVBoxLayout;
    right->addWidget(title);
    right->addStretch();
    right->addLayout(colours);
    right->addSpacing(8);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmd_OK);
    buttons->addWidget(cmd_cancel);
    right->addLayout(buttons);
    grid->addLayout(right, 0, 1);
    // Tab goes as the eye does: from the picture list to its colours and the zoom, then to OK and
    // Cancel.
    setTabOrder(panes_->file, ColoursBox);
    setTabOrder(ColoursBox, ZoomBox);
    setTabOrder(ZoomBox, cmd_OK);
    setTabOrder(cmd_OK, cmd_cancel);
    grid->addWidget(PreviewColumn(this, "Replace This Picture", "Label2", Image1, Label5, Label7, "Label4", "Label6", &views_[0]),
                    1, 0);
    grid->addWidget(PreviewColumn(this, "With This Picture", "Label3", Image2, Label10, Label11, "Label8", "Label9", &views_[1]),
                    1, 1);
    // Fixed to what the layout asks for, the previews' views counting at their fixed size.
    setFixedSize(sizeHint());
    // The two views scroll together, so the same part of both pictures is side by side.
    for (const auto bar : {&QScrollArea::horizontalScrollBar, &QScrollArea::verticalScrollBar}) {
        QScrollBar* a = (views_[0]->*bar)();
        QScrollBar* b = (views_[1]->*bar)();
        connect(a, &QScrollBar::valueChanged, b, &QScrollBar::setValue);
        connect(b, &QScrollBar::valueChanged, a, &QScrollBar::setValue);
    }
    // Wheel events over either view come to eventFilter, which zooms instead of scrolling.
    for (QScrollArea* v : views_) v->viewport()->installEventFilter(this);

    Image1->setPicture(target_.current);
    // When the frame has no picture, the target's width and height stand in. OK compares these two
    // labels with the chosen picture's size.
    Label5->setText(QString::number(target_.current.isNull() ? target_.width : target_.current.width()));
    Label7->setText(QString::number(target_.current.isNull() ? target_.height : target_.current.height()));
    // Empty until a file is clicked, so showZoom first fits the zoom to the frame's picture alone.
    Image2->clearPicture();
    showZoom();

    panes_->setStart(target_.startDir);
}

// Only moves the panes and selects the file. The picture itself is chosen in firstShown, once the
// dialog is on screen.
void ImportWindow::choosePicture(const QString& path) {
    const QFileInfo info(path);
    panes_->setStart(info.absolutePath());
    handedOver_ = info.absoluteFilePath();
    const auto items = panes_->file->findItems(info.fileName(), Qt::MatchExactly);
    if (!items.isEmpty()) panes_->file->setCurrentItem(items.first());
}

void ImportWindow::firstShown() {
    // From the event loop, so that a message about the picture stands over the dialog.
    if (!handedOver_.isEmpty()) QTimer::singleShot(0, this, [this] { choose(handedOver_); });
}

void ImportWindow::fileClicked(const QString& name) { choose(panes_->join(name)); }

void ImportWindow::choose(const QString& path) {
    ChosenBmpPath = path;
    // The read is limited to kMaxPictureFileBytes. A failed read leaves chosenFile_ empty.
    const ReadResult read = ReadWholeFile(ChosenBmpPath.toStdString(), kMaxPictureFileBytes);
    chosenFile_ = read.ok() ? read.value() : Bytes();
    // The size comes from the header: a picture that cannot be imported here and is larger than
    // any frame is not decoded just to be shown (a few bytes can claim gigabytes).
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(chosenFile_.data()),
                                                     static_cast<int>(std::min<std::size_t>(chosenFile_.size(), INT_MAX)));
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    // QImageReader::size takes the size from the header without decoding. It is invalid when the
    // reader cannot tell, and the file is then decoded as usual.
    const QSize size = QImageReader(&buffer).size();
    // Decoding is skipped only when all three hold. Example: a 5000 x 4000 file for a 320 x 200
    // frame has 20,000,000 pixels, more than 16,777,216, so only its size shows and OK stays
    // disabled. A picture the frame's size is always decoded.
    if (size.isValid() && size != QSize(target_.width, target_.height) &&
        static_cast<qint64>(size.width()) * size.height() > kImportPreviewMaxPixels) {
        Image2->clearPicture();
        showZoom();
        Label10->setText(QString::number(size.width()));
        Label11->setText(QString::number(size.height()));
        ColoursLabel->hide();
        ColoursBox->hide();
        cmd_OK->setEnabled(false);
        return;
    }
    // The choices this picture has: an 8-bit one may keep its own indices, and does unless told.
    const PictureInfoResult info = ReadPictureInfo(chosenFile_);
    const bool indexed8 = info.ok() && info->indexed8;
    ColoursBox->clear();
    // Data -1 marks Keep indices; chosenOptions then leaves the dither at its default.
    if (indexed8) ColoursBox->addItem("Keep indices", -1);
    ColoursBox->addItem("Nearest", static_cast<int>(Dither::None));
    ColoursBox->addItem("Diffuse", static_cast<int>(Dither::Diffuse));
    ColoursBox->addItem("Ordered", static_cast<int>(Dither::Ordered));
    // An 8-bit picture starts on Keep indices (item 0); any other starts on Diffuse.
    ColoursBox->setCurrentIndex(indexed8 ? 0 : ColoursBox->findData(static_cast<int>(Dither::Diffuse)));
    // showChosen sets chosenWarning_, so the test below sees only this picture's warning. After a
    // failed preview it is empty, and the error message has already been shown.
    showChosen();
    // Said once, when the picture is chosen: a GIF damaged after some frames, a colour profile
    // left out.
    if (!chosenWarning_.isEmpty()) ShowMessage(this, QMessageBox::Warning, "Import Image", chosenWarning_);
}

PictureImportOptions ImportWindow::chosenOptions() const {
    PictureImportOptions options;
    const int mode = ColoursBox->currentData().toInt();
    // Only a real dither choice is set. Keep indices leaves the options as they were built.
    if (mode >= 0) options.dither = static_cast<Dither>(mode);
    return options;
}

void ImportWindow::showChosen() {
    ImportPreviewResult shown;
    {
        // The wait cursor covers only the preview, so it is gone before any message box.
        WaitCursor wait;
        shown = PreviewPictureImport(chosenFile_, target_.width, target_.height, target_.currentIndices, palette_, chosenOptions());
    }
    const QImage picture =
        shown.ok() ? MakeFramePicture(shown->indices.data(), shown->width, shown->height, target_.colours) : QImage();
    chosenWarning_ = shown.ok() ? QString::fromStdString(shown->warning) : QString();
    if (picture.isNull()) {
        Image2->clearPicture();
        showZoom();
        Label10->setText("Err");
        Label11->setText("Err");
        ColoursLabel->hide();
        ColoursBox->hide();
        cmd_OK->setEnabled(false);
        ShowMessage(this, QMessageBox::Warning, "ERROR LOADING IMAGE",
                    "There was an error loading this image.\nThis file is either corrupt or it was\n"
                    "saved in an unknown format.");
        return;
    }
    Label10->setText(QString::number(picture.width()));
    Label11->setText(QString::number(picture.height()));
    Image2->setPicture(picture);
    showZoom();
    ColoursLabel->show();
    ColoursBox->show();
    // OK needs both of these: PreviewPictureImport says the result fits the frame, and the numbers
    // shown match the frame's width and height in Label5 and Label7.
    cmd_OK->setEnabled(shown->fitsFrame && Label10->text().toInt() == Label5->text().toInt() &&
                       Label11->text().toInt() == Label7->text().toInt());
}

void ImportWindow::showZoom() {
    // Until the user picks a zoom, both previews fit, and ZoomBox is set to show the zoom used.
    const int zoom = zoomChosen_ ? ZoomBox->currentData().toInt()
                                 : ImportPreviewFitZoom(Image1->picture().size(), Image2->picture().size());
    ZoomBox->setCurrentIndex(ZoomBox->findData(zoom));
    const int before = Image1->zoom();
    // What lies in the middle of the views stays there.
    QScrollBar* bars[2] = {views_[0]->horizontalScrollBar(), views_[0]->verticalScrollBar()};
    double middle[2];
    // The middle is found in picture pixels: value plus half a page, divided by the old zoom.
    // Example: value 100, page 200, old zoom 2 gives 100; at zoom 4 the new value is 400 - 100 =
    // 300. Only the first view's bars are set here; the links carry the values to the second.
    for (int i = 0; i < 2; ++i) middle[i] = (bars[i]->value() + bars[i]->pageStep() / 2.0) / before;
    Image1->setZoom(zoom);
    Image2->setZoom(zoom);
    for (int i = 0; i < 2; ++i) bars[i]->setValue(static_cast<int>(middle[i] * zoom - bars[i]->pageStep() / 2.0));
}

// Marks the zoom as chosen, so showZoom reads ZoomBox instead of fitting.
void ImportWindow::setZoom(int zoom) {
    zoomChosen_ = true;
    ZoomBox->setCurrentIndex(ZoomBox->findData(zoom));
    showZoom();
}

bool ImportWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Wheel) {
        // Up zooms in, down zooms out, a step of the wheel a step of zoom.
        const int dy = static_cast<QWheelEvent*>(event)->angleDelta().y();
        const int at = ZoomBox->currentIndex();
        // One zoom step for each wheel event, whatever its size, held to the ends of the box.
        // Returning true takes the event even at an end, so the views never scroll by wheel.
        const int to = std::clamp(at + (dy > 0 ? 1 : dy < 0 ? -1 : 0), 0, ZoomBox->count() - 1);
        if (to != at) setZoom(ZoomBox->itemData(to).toInt());
        return true;
    }
    return FixedDialog::eventFilter(watched, event);
}

namespace {
// Kept for the rest of the run. Only OK with a dither choice sets it; Keep indices leaves it
// unchanged.
Dither lastImportColours = Dither::Diffuse;
}  // namespace

Dither ImportColoursChoice() { return lastImportColours; }

void ImportWindow::okClicked() {
    // With no picture chosen or no copy operation, OK does nothing and the dialog stays open.
    if (ChosenBmpPath.isEmpty() || !target_.copy) return;
    // Recorded before the copy runs, whatever the copy's outcome.
    if (const int mode = ColoursBox->currentData().toInt(); mode >= 0) lastImportColours = static_cast<Dither>(mode);
    PixelCopyResult copy;
    {
        WaitCursor wait;
        // The bytes shown, as they were shown: what OK writes is what the preview showed.
        copy = target_.copy(chosenFile_, palette_, chosenOptions());
    }
    // The warning is shown whenever CopyProblem has text. Accept or reject still depends only on
    // the pixels copied, so a copy that was partly done both warns and is accepted.
    if (const std::string problem = CopyProblem(copy); !problem.empty())
        ShowMessage(this, QMessageBox::Warning, "ERROR IMPOPORTING",
                    "There was a problem Inporting this Image.\n\nPossible Causes are:\n--Corrupt File--\n"
                    "--Incorrect Format--\n\n" +
                        QString::fromStdString(problem));
    // Nothing copied means nothing to show again: the frame is as it was.
    if (copy && copy->pixelsCopied > 0) accept();
    else reject();
}

}  // namespace pw
