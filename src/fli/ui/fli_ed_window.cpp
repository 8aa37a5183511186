/*
 * The FLI editor's main window builds its controls at fixed places, loads animations through
 * LoadFliWindow, and shows the document as a page of thumbnails, a view of the selected frame and
 * an animation view. Frame pictures live in ctx_.FramePictures, indexed by frame number, and are
 * made again whenever a load, a palette choice or a document change calls for it. Each thumbnail
 * slot knows its frame only through the text of its Frame_Num_Box label. Edits run through doc_,
 * whose onChange leads back to documentChanged and whose beforeFramesMove drops pictures before
 * the frame buffer can move. The chosen palette is also written as a header block into the shared
 * BmpImage buffer.
 */
#include "fli/ui/fli_ed_window.h"

#include <QAction>
#include <QCloseEvent>
#include <QFileInfo>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPaintEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTimer>
#include <algorithm>

#include "fli/fli_palette.h"
#include "fli/ui/fli_export_window.h"
#include "fli/ui/fli_import_window.h"
#include "fli/ui/load_fli_window.h"
#include "fli/ui/save_fli_window.h"
#include "frames/ui/button_art.h"
#include "imaging/bmp.h"
#include "shell/paths.h"
#include "shell/ui/file_drop.h"
#include "shell/ui/services.h"

namespace pw {

namespace {

// Thumbnail slots: slot s sits in row s / 9, column s % 9.
constexpr int kSlotPitch = 92;
constexpr int kRowPitch = 114;
// For example, slot 10 is in row 1, column 1, so it sits at (8 + 92, 6 + 114) = (100, 120).
QPoint SlotPlace(int s) { return {8 + kSlotPitch * (s % 9), 6 + kRowPitch * (s / 9)}; }

// The two large views and the column left of them.
constexpr int kViewsTop = 236;
// Both views are 322 × 202 and side by side, with an 8-pixel gap between x 508 and 516.
constexpr QRect kPicture1Rect(186, kViewsTop, 322, 202);
constexpr QRect kPicture2Rect(516, kViewsTop, 322, 202);

// The window's surface: grey, with the two framed dark strips behind the rows of thumbnails and
// thin dark red lines between their places.
class FliSurface : public QWidget {
public:
    explicit FliSurface(QWidget* parent) : QWidget(parent) { FillBackground(this, QColor(128, 128, 128)); }

protected:
    void paintEvent(QPaintEvent* e) override {
        QPainter p(this);
        for (int row = 0; row < 2; ++row) {
            // Each strip is 108 high on a 114-pixel row pitch, which leaves a 6-pixel gap between
            // the rows.
            const QRect strip(3, 2 + kRowPitch * row, 832, 108);
            // Strips outside the area being repainted are skipped.
            if (!e->rect().intersects(strip)) continue;
            p.fillRect(strip, QColor(0x40, 0x40, 0x40));
            p.setPen(QColor(0x20, 0x20, 0x20));
            // adjusted(0, 0, -1, -1) makes the outline fall inside the strip, since drawRect
            // reaches one pixel past width and height.
            p.drawRect(strip.adjusted(0, 0, -1, -1));
            p.setPen(QColor(0x80, 0x00, 0x00));
            for (int s = 1; s < 9; ++s) {
                // The lines stand 4 pixels left of each slot from column 1 on; for s = 1, x = 8 +
                // 92 - 4 = 96.
                const int x = SlotPlace(s).x() - 4;
                p.drawLine(x, strip.top() + 4, x, strip.bottom() - 4);
            }
        }
    }
};

const QString kInfoStyle =
    "QLabel { background: #004848; color: #ff9020; font-weight: bold; border: 1px solid #101010; }";

}  // namespace

FliEdWindow::FliEdWindow(const FliContext& ctx, QWidget* parent)
    : QMainWindow(parent), ctx_(ctx), doc_(ctx_.Fli) {
    setObjectName("FliEdWindow");
    // The callbacks are set before any control exists that could run a command.
    doc_.onChange = [this](const DocumentChange& change) { documentChanged(change); };
    // The frames may move in their buffer: no picture may read it meanwhile.
    doc_.beforeFramesMove = [this] { dropPictures(); };
    MakeEditorWindow(this);
    // Index 0 holds race colours and index 1 menu colours; shownColours and choosePaletteForLoad
    // rely on this order.
    colourTables_[0] = PaletteColourTable(ctx_.Palettes, kRacePalette);
    colourTables_[1] = PaletteColourTable(ctx_.Palettes, kMenuPalette);
    setWindowTitle(QString(kFliEditorTitle) + "        " + kProductAddress);
    setWindowIcon(QIcon(DrawButtonArt(ButtonArt::Pen, QSize(32, 32), false)));

    // Controls come before menus, because buildFrameMenu connects the buttons that
    // buildFrameCommands creates.
    buildControls();
    buildMenus();
    // The slot finder gives -1 off any thumbnail that shows a frame. A picture dropped on a slot
    // is imported only if clicking that slot made its frame the current one.
    AcceptFileDrops(this, ctx_.shell,
                    {EditorKind::Fli, [this](QPoint pos) { return thumbnailSlotAt(pos); },
                           [this](const QString& path) { loadDropped(path); },
                           [this](int slot, const QString& picture) {
                               thumbnailClicked(slot);
                               if (ctx_.Fli.FliCurrentFrame == frameInSlot(slot)) cmdImport(picture);
                           }});

    // An editor entered again starts without a document. The pictures of an earlier animation
    // go first, since they read its decoded bytes.
    ctx_.FramePictures.clear();
    ctx_.Fli = FliDocument{};
    ctx_.BrowseDir = QString::fromStdString(GameSubdir(ctx_.shell.Settings.GamePath, "data/anim"));
    ctx_.BmpImage.assign(1081, 0);

    // The palette the settings name: menu, or race for anything else. The animation's own colours
    // wait for an animation that has some.
    PalSelect[kFliFilePal]->setEnabled(false);
    // Any setting other than the menu one chooses the race palette.
    const int option = ctx_.shell.Settings.FliPalette == kFliSettingMenu ? kFliMenuPal : kFliRacePal;
    // No frame is loaded yet, so paletteChosen only sets the palette and builds no pictures.
    paletteChosen(option);
}

FliEdWindow::~FliEdWindow() {
    // Leaving the editor frees the animation, which may be large. Shared pictures that still read
    // its bytes go first; pictures another editor made since are left alone.
    for (ThumbView* view : ThumbNail) view->clearPicture();
    Picture1->clearPicture();
    Picture2->clearPicture();
    const std::uint8_t* lo = ctx_.Fli.FliPixels.data();
    const std::uint8_t* hi = lo + ctx_.Fli.FliPixels.size();
    // A picture whose bits lie inside this document's pixel buffer marks the shared pictures as
    // this editor's; otherwise another editor has replaced them since, and they are kept.
    const bool ours = std::any_of(ctx_.FramePictures.begin(), ctx_.FramePictures.end(), [&](const QImage& p) {
        return !p.isNull() && p.constBits() >= lo && p.constBits() < hi;
    });
    if (ours) ctx_.FramePictures.clear();
    ctx_.Fli = FliDocument{};
}

void FliEdWindow::buildControls() {
    auto* w = new FliSurface(this);
    w->setObjectName("FliSurface");
    setCentralWidget(w);
    w->setMinimumSize(842, 536);  // the controls stand at fixed places
    QFont compact = font();
    compact.setPixelSize(11);
    w->setFont(compact);

    for (int s = 0; s < kFliThumbSlots; ++s) {
        const auto i = static_cast<std::size_t>(s);
        const QPoint place = SlotPlace(s);
        ThumbNail[i] = new ThumbView(w);
        ThumbNail[i]->setObjectName(QString("ThumbNail%1").arg(s));
        ThumbNail[i]->setProperty("placeX", place.x());
        ThumbNail[i]->setProperty("placeY", place.y());
        ThumbNail[i]->setGeometry(place.x(), place.y(), 85, 85);
        // Slots start hidden and disabled, with no frame in them.
        ThumbNail[i]->hide();
        ThumbNail[i]->setEnabled(false);
        connect(ThumbNail[i], &ThumbView::clicked, this, [this, s] { thumbnailClicked(s); });
        // This label's text is the slot's frame number; frameInSlot reads it back, and an empty
        // label reads as 0.
        Frame_Num_Box[i] =
            MakeLabel(w, {}, QRect(place.x() + 20, place.y() + 88, 45, 15), QString("Frame_Num_Box%1").arg(s),
                      "QLabel { background: #303030; color: yellow; border: 1px solid #101010; }", Qt::AlignCenter);
        Frame_Num_Box[i]->hide();
    }

    // Left column: count, paging, the file commands and the frame details.
    TotalFramesCaption = MakeLabel(w, "Total Frames = 0", QRect(6, kViewsTop, 174, 20), "TotalFramesCaption",
                                   "QLabel { background: #000080; color: cyan; font-weight: bold; }",
                                   Qt::AlignCenter);
    const char* pageText[4] = {"<<", "<", ">", ">>"};
    const char* pageTip[4] = {"Page back nine frames", "Page back one frame", "Page on one frame",
                              "Page on nine frames"};
    for (int i = 0; i < 4; ++i) {
        auto* b = MakeButton(w, pageText[i], QRect(6 + 44 * i, kViewsTop + 24, 42, 22),
                             QString("cmd_FrameAdvance%1").arg(i));
        // The paging buttons stay off until updatePagingButtons finds more frames than slots.
        b->setEnabled(false);
        b->setToolTip(pageTip[i]);
        connect(b, &QPushButton::clicked, this, [this, i] { frameAdvance(i); });
        cmd_FrameAdvance[static_cast<std::size_t>(i)] = b;
    }

    const char* fileText[4] = {"Load", "Save", "Export", "Import"};
    for (int i = 0; i < 4; ++i) {
        auto* b = MakeButton(w, fileText[i], QRect(6, kViewsTop + 54 + 26 * i, 64, 24), QString("buttons%1").arg(i));
        // Only Load works before a file is loaded; takeLoadedFile enables Save, Export and Import.
        b->setEnabled(i == 0);
        buttons[static_cast<std::size_t>(i)] = b;
    }
    buttons[1]->setToolTip("Save the animation");
    connect(buttons[0], &QPushButton::clicked, this, &FliEdWindow::cmdLoad);
    connect(buttons[1], &QPushButton::clicked, this, &FliEdWindow::cmdSave);
    connect(buttons[2], &QPushButton::clicked, this, &FliEdWindow::cmdExport);
    connect(buttons[3], &QPushButton::clicked, this, [this] { cmdImport(); });

    struct Detail {
        const char* label;
        const char* labelName;
    };
    // InfoBox[0] holds the selected frame number, [1] the width and [2] the height;
    // showSelectedFrame and takeLoadedFile fill them in.
    const Detail details[3] = {{"Frame #", "Label3"}, {"Width", "Label1"}, {"Height", "Label2"}};
    for (int i = 0; i < 3; ++i) {
        const int y = kViewsTop + 54 + 26 * i;
        MakeLabel(w, details[i].label, QRect(74, y, 50, 24), details[i].labelName, {},
                  Qt::AlignRight | Qt::AlignVCenter);
        InfoBox[static_cast<std::size_t>(i)] =
            MakeLabel(w, {}, QRect(128, y, 52, 24), QString("InfoBox%1").arg(i), kInfoStyle, Qt::AlignCenter);
    }
    cmd_FullScreen = MakeButton(w, "Full Screen", QRect(6, kViewsTop + 164, 174, 24), "cmd_FullScreen");
    cmd_FullScreen->setEnabled(false);

    // The two views.
    Picture1 = new FrameView(w);
    Picture1->setObjectName("Picture1");
    Picture1->setGeometry(kPicture1Rect);
    Picture1->setToolTip("The selected frame");
    Picture2 = new FrameView(w);
    Picture2->setObjectName("Picture2");
    Picture2->setGeometry(kPicture2Rect);
    Picture2->setToolTip("The animation");

    // Below the views: the palette at the left, the animation controls at the right.
    const int below = kViewsTop + 208;
    const char* palText[3] = {"Menu Pal", "Race Pal", "File Pal"};
    const char* palTip[3] = {"Show the frames in the game's menu palette", "Show the frames in the game's race palette",
                             "Show the frames in the animation's own colours"};
    for (int i = 0; i < 3; ++i) {
        auto* r = new QRadioButton(palText[i], w);
        r->setObjectName(QString("PalSelect%1").arg(i));
        // Each button passes its index i as the palette option, so the kFli…Pal values must follow
        // this Menu, Race, File order.
        r->setGeometry(kPicture1Rect.left() + 4 + 90 * i, below, 86, 20);
        r->setToolTip(palTip[i]);
        // White bold caption on the grey window, as the labels around it; only the caption's colour
        // changes, so the checked mark stays dark and visible, as in the PIX editor.
        QPalette pal = r->palette();
        pal.setColor(QPalette::WindowText, Qt::white);
        r->setPalette(pal);
        QFont bold = r->font();
        bold.setBold(true);
        r->setFont(bold);
        connect(r, &QRadioButton::clicked, this, [this, i] { paletteChosen(i); });
        PalSelect[static_cast<std::size_t>(i)] = r;
    }

    const int ax = kPicture2Rect.left();
    MakeLabel(w, "Current Frame #", QRect(ax, below, 100, 20), "Label6", "QLabel { color: white; font-weight: bold; }");
    CurFrAniLabel = MakeLabel(w, {}, QRect(ax + 104, below, 56, 20), "CurFrAniLabel", kInfoStyle, Qt::AlignCenter);
    const char* animText[4] = {"<<", "<", ">", ">>"};
    const char* animTip[4] = {"Play backwards / stop", "One frame back", "One frame on", "Play forwards / stop"};
    for (int i = 0; i < 4; ++i) {
        auto* b = MakeButton(w, animText[i], QRect(ax + 46 * i, below + 24, 44, 22), QString("AnimateButs%1").arg(i));
        b->setEnabled(false);
        b->setToolTip(animTip[i]);
        connect(b, &QPushButton::clicked, this, [this, i] { animButtonClicked(i); });
        AnimateButs[static_cast<std::size_t>(i)] = b;
    }
    MakeLabel(w, "Animate Speed", QRect(ax, below + 52, 104, 18), "Label5", "QLabel { color: white; font-weight: bold; }");
    AnimSpeedScroll = new QScrollBar(Qt::Horizontal, w);
    AnimSpeedScroll->setObjectName("AnimSpeedScroll");
    AnimSpeedScroll->setGeometry(ax + 106, below + 53, 216, 16);
    // The step is 1 to 1500 ms, and it starts at 100 to match the timer's interval.
    AnimSpeedScroll->setRange(1, 1500);
    AnimSpeedScroll->setSingleStep(1);
    AnimSpeedScroll->setPageStep(20);
    AnimSpeedScroll->setValue(100);
    AnimSpeedScroll->setToolTip("Milliseconds per animation step");
    AnimTimer = new QTimer(this);
    AnimTimer->setObjectName("AnimTimer");
    AnimTimer->setInterval(100);
    connect(AnimTimer, &QTimer::timeout, this, &FliEdWindow::animTick);
    // setInterval on a running QTimer takes effect at once, so dragging the bar changes speed
    // while the animation plays.
    connect(AnimSpeedScroll, &QScrollBar::valueChanged, this, [this](int v) { AnimTimer->setInterval(v); });

    // This comes after the views, because buildFrameCommands connects Picture1's double-click.
    buildFrameCommands(w);
}

void FliEdWindow::buildMenus() {
    menus_ = BuildEditorMenus(this, ctx_.shell,
                             EditorMenuTexts{EditorKind::Fli, "Exit", "Fli Edit Help", "ReadMe.Txt File", true});
    connect(menus_.undoAction, &QAction::triggered, this, &FliEdWindow::undo);
    connect(menus_.redoAction, &QAction::triggered, this, &FliEdWindow::redo);
    menus_.exitAction->setObjectName("fliExit");
    AddFileActions(menus_, this, true);
    connect(menus_.loadAction, &QAction::triggered, this, &FliEdWindow::cmdLoad);
    connect(menus_.saveAction, &QAction::triggered, this, &FliEdWindow::cmdSave);
    connect(menus_.exportAction, &QAction::triggered, this, &FliEdWindow::cmdExport);
    connect(menus_.importAction, &QAction::triggered, this, [this] { cmdImport(); });
    // buildFrameMenu inserts before menus_.options, so it runs only after BuildEditorMenus.
    buildFrameMenu();
}

// --- palette ---

void FliEdWindow::choosePalette(int option) {
    // The animation's own colours only while it has some.
    if (option == kFliFilePal && ctx_.Fli.FliPalettes.empty()) option = gameOption_;
    palOption_ = option;
    // The button is checked here because the option shown may differ from the one clicked once the
    // fallback applies.
    PalSelect[static_cast<std::size_t>(option)]->setChecked(true);
    // Tab enters the options at the one chosen, as in any group of option buttons; the arrows
    // move along them.
    for (std::size_t i = 0; i < PalSelect.size(); ++i)
        PalSelect[i]->setFocusPolicy(static_cast<int>(i) == option ? Qt::StrongFocus : Qt::ClickFocus);
    if (option == kFliFilePal) {
        // BmpImage holds the colours shown, here the animation's first (an export takes each
        // frame's own).
        const auto block = MakeBmpHeaderBlock(ctx_.Fli.FliPalettes.front().colours);
        // The buffer grows to at least a header block, so the copy stays inside it.
        if (ctx_.BmpImage.size() < kBmpHeaderSize) ctx_.BmpImage.resize(kBmpHeaderSize);
        std::copy(block.begin(), block.end(), ctx_.BmpImage.begin());
        return;
    }
    // Only game palettes are remembered, so gameOption_ never names the file palette.
    gameOption_ = option;
    CopyBmpHeader(ctx_.BmpImage, ctx_.Palettes, option == kFliMenuPal ? kMenuPalette : kRacePalette);
}

void FliEdWindow::paletteChosen(int option) {
    choosePalette(option);
    // With no frames there are no pictures to draw again.
    if (ctx_.Fli.FliFrameCount == 0) return;
    WaitCursor wait;
    CreateFliPictures();
}

// An animation with colours of its own is shown in them; one in a game palette keeps the game
// palette chosen last.
void FliEdWindow::choosePaletteForLoad() {
    const FliDocument& doc = ctx_.Fli;
    PalSelect[kFliFilePal]->setEnabled(!doc.FliPalettes.empty());
    // Whether the animation has colours of its own is judged against both game palettes.
    const bool own = FliHasOwnColours(doc, PaletteOf(colourTables_[0]), PaletteOf(colourTables_[1]));
    choosePalette(own ? kFliFilePal : gameOption_);
}

void FliEdWindow::makeFileColourTables() {
    fileColourTables_.clear();
    fileColourTables_.reserve(ctx_.Fli.FliPalettes.size());
    // Tables follow the order of FliPalettes, so shownColours can index them by FliPaletteIndexAt.
    for (const FliPalette& p : ctx_.Fli.FliPalettes) fileColourTables_.push_back(FliColourTable(p.colours));
}

const ColourTable& FliEdWindow::shownColours(int k) const {
    if (palOption_ == kFliFilePal) {
        const int i = FliPaletteIndexAt(ctx_.Fli, k);
        // A frame with no matching file table is shown in the last game palette instead.
        if (i >= 0 && static_cast<std::size_t>(i) < fileColourTables_.size()) return fileColourTables_[static_cast<std::size_t>(i)];
    }
    const int game = palOption_ == kFliFilePal ? gameOption_ : palOption_;
    // With gameOption_ as menu, for example, this returns colourTables_[1].
    return colourTables_[game == kFliRacePal ? 0 : 1];
}

// --- file commands ---

void FliEdWindow::stopAnimation() { AnimTimer->stop(); }

void FliEdWindow::cmdLoad() { runLoad({}); }

void FliEdWindow::loadFile(const QString& path) { runLoad(path); }

// The Load command, or (with a path) the same dialog loading a file handed over.
void FliEdWindow::runLoad(const QString& path) {
    stopAnimation();
    LoadFliWindow dialog(ctx_, this, [this](FliDocument&& fresh, const FliProgress& progress) {
        takeLoadedFile(std::move(fresh), progress);
    });
    // With a path, the dialog starts loading that file as soon as it opens.
    if (!path.isEmpty()) dialog.loadAtOnce(path);
    dialog.exec();
}

// --- files dropped on the window ---

int FliEdWindow::thumbnailSlotAt(QPoint pos) const {
    const int s = PlaceUnder(this, pos, {ThumbNail.begin(), ThumbNail.end()});
    // A slot counts only while it shows a frame from 1 to the frame count.
    return s >= 0 && frameInSlot(s) >= 1 && frameInSlot(s) <= ctx_.Fli.FliFrameCount ? s : -1;
}

void FliEdWindow::loadDropped(const QString& path) {
    // The question is asked only when a loaded animation has unsaved edits.
    if (doc_.unsaved() && ctx_.Fli.FliFrameCount > 0 &&
        !ConfirmDiscardEdits(this, "Load FLI File", QFileInfo(QString::fromStdString(ctx_.Fli.FliFilePath)).fileName()))
        return;
    runLoad(path);
}

bool FliEdWindow::mayLeave() {
    // Once leaving has been confirmed or found unneeded, later calls pass without asking again.
    if (leaving_) return true;
    if (doc_.unsaved() && ctx_.Fli.FliFrameCount > 0 &&
        !ConfirmLeaveEdits(this, "Unsaved Changes", QFileInfo(QString::fromStdString(ctx_.Fli.FliFilePath)).fileName()))
        return false;
    leaving_ = true;
    return true;
}

void FliEdWindow::closeEvent(QCloseEvent* e) {
    if (!mayLeave()) {
        e->ignore();
        return;
    }
    QMainWindow::closeEvent(e);
}

void FliEdWindow::takeLoadedFile(FliDocument&& fresh, const FliProgress& progress) {
    dropPictures();  // they read the decoded bytes that are about to go
    ctx_.Fli = std::move(fresh);
    const FliDocument& doc = ctx_.Fli;
    // Commands on the animation that was on show mean nothing to the new one.
    doc_.startAfresh();
    ShowUndoRedo(menus_, doc_.history());
    TotalFramesCaption->setText("Total Frames = " + QString::number(doc.FliFrameCount));
    InfoBox[1]->setText(QString::number(doc.FliWidth));
    InfoBox[2]->setText(QString::number(doc.FliHeight));
    // Save needs at least one frame; cmdExport and cmdImport return by themselves when there are
    // no frames.
    const bool loaded = doc.FliFrameCount >= 1;
    buttons[1]->setEnabled(loaded);
    menus_.saveAction->setEnabled(loaded);
    buttons[2]->setEnabled(true);
    buttons[3]->setEnabled(true);
    menus_.exportAction->setEnabled(true);
    menus_.importAction->setEnabled(true);
    // The palette is settled before the pictures are made, so they are drawn in it.
    choosePaletteForLoad();
    CreateFliPictures(progress);
    updateFrameCommands();
}

void FliEdWindow::cmdSave() {
    stopAnimation();
    if (ctx_.Fli.FliFrameCount == 0) return;
    SaveFliWindow dialog(ctx_, this);
    // Only an accepted save marks the document as saved.
    if (dialog.exec() == QDialog::Accepted) doc_.saved();
}

void FliEdWindow::cmdExport() {
    stopAnimation();
    if (ctx_.Fli.FliFrameCount == 0) return;
    // Export is told whether the animation's own colours are shown.
    FliExportWindow dialog(ctx_, palOption_ == kFliFilePal, this);
    dialog.exec();
}

void FliEdWindow::cmdImport(const QString& picture) {
    stopAnimation();
    if (ctx_.Fli.FliFrameCount == 0) return;
    const int n = ctx_.Fli.FliCurrentFrame;
    // The dialog's OK imports through the document, as one command.
    FliImportWindow dialog(ctx_, shownColours(n),
                           [this, n](const Bytes& file, const Palette256& colours, const PictureImportOptions& options) {
                               // The import runs as one command on doc_, and the Edit menu's undo
                               // and redo are updated with it.
                               return RunImportCommand(doc_, menus_, [&](PixelCopyResult* report) {
                                   return FliImport(n, file, colours, options, report);
                               });
                           },
                           this);
    // A dropped picture is chosen in advance in the import dialog.
    if (!picture.isEmpty()) dialog.choosePicture(picture);
    dialog.exec();
}

// Every view that shows frame n takes its picture again.
void FliEdWindow::refreshFrame(int n) {
    // Frames outside the animation, or without a picture slot, are ignored.
    if (n < 1 || n > ctx_.Fli.FliFrameCount || static_cast<std::size_t>(n) >= ctx_.FramePictures.size()) return;
    const QImage& picture = ctx_.FramePictures[static_cast<std::size_t>(n)];
    if (ctx_.Fli.FliCurrentFrame == n) Picture1->setPicture(picture);
    // The animation view's frame is read from its label's text.
    if (CurFrAniLabel->text().toInt() == n) Picture2->setPicture(picture);
    for (int s = 0; s < kFliThumbSlots; ++s)
        if (frameInSlot(s) == n) ThumbNail[static_cast<std::size_t>(s)]->setPicture(picture);
}

// --- thumbnails and paging ---

int FliEdWindow::frameInSlot(int slot) const {
    return Frame_Num_Box[static_cast<std::size_t>(slot)]->text().toInt();
}

void FliEdWindow::showSelectedFrame(int n) {
    const auto k = static_cast<std::size_t>(n);
    // Frame 0, or a frame past the pictures, leaves the view empty.
    Picture1->setPicture(n >= 1 && k < ctx_.FramePictures.size() ? ctx_.FramePictures[k] : QImage());
    InfoBox[0]->setText(n >= 1 ? QString::number(n) : QString());
    updateFrameCommands();
}

void FliEdWindow::thumbnailClicked(int slot) {
    const int n = frameInSlot(slot);
    if (n < 1 || n > ctx_.Fli.FliFrameCount) return;
    ctx_.Fli.FliCurrentFrame = n;
    showSelectedFrame(n);
}

void FliEdWindow::frameAdvance(int button) {
    const int count = ctx_.Fli.FliFrameCount;
    // Paging does nothing while every frame fits on one page.
    if (count <= kFliThumbSlots) return;
    const int last = frameInSlot(kFliThumbSlots - 1);
    // The clamp keeps a full page in view: with 5 frames more than the slots, the first frame
    // shown is at most 6.
    const int first = std::clamp(PagedFirstFrame(button, frameInSlot(0), last, count), 1,
                                 count - kFliThumbSlots + 1);
    for (int s = 0; s < kFliThumbSlots; ++s) setSlot(s, first + s);
    updatePagingButtons();
}

void FliEdWindow::updatePagingButtons() {
    const int count = ctx_.Fli.FliFrameCount;
    // Counts that fit on one page disable all four buttons; otherwise the ends of the page decide.
    const bool atStart = count <= kFliThumbSlots || frameInSlot(0) <= 1;
    const bool atEnd = count <= kFliThumbSlots || frameInSlot(kFliThumbSlots - 1) >= count;
    cmd_FrameAdvance[0]->setEnabled(!atStart);
    cmd_FrameAdvance[1]->setEnabled(!atStart);
    cmd_FrameAdvance[2]->setEnabled(!atEnd);
    cmd_FrameAdvance[3]->setEnabled(!atEnd);
}

// --- animation ---

void FliEdWindow::showAnimFrame(int n) {
    const auto k = static_cast<std::size_t>(n);
    CurFrAniLabel->setText(n >= 1 ? QString::number(n) : QString());
    Picture2->setPicture(n >= 1 && k < ctx_.FramePictures.size() ? ctx_.FramePictures[k] : QImage());
}

void FliEdWindow::animButtonClicked(int button) {
    if (ctx_.Fli.FliFrameCount < 1) return;
    switch (button) {
    case 0:
    case 3:
        // A click on either play button stops a running animation; only a stopped one starts.
        if (AnimTimer->isActive()) {
            AnimTimer->stop();
        } else {
            // Button 3 plays forwards and button 0 backwards, in the direction animTick then
            // steps.
            animDirection_ = button == 3 ? AnimDirection::Forward : AnimDirection::Backward;
            AnimTimer->start();
        }
        break;
    case 1: animStep(AnimDirection::Backward); break;
    case 2: animStep(AnimDirection::Forward); break;
    }
}

void FliEdWindow::animStep(AnimDirection direction) {
    FliDocument& doc = ctx_.Fli;
    // RingStep gives the next frame in that direction within 1 to the frame count.
    doc.FliAnimFrame = RingStep(doc.FliAnimFrame, doc.FliFrameCount, direction);
    showAnimFrame(doc.FliAnimFrame);
}

void FliEdWindow::animTick() {
    // If the animation lost its frames while playing, the timer stops itself.
    if (ctx_.Fli.FliFrameCount < 1) {
        AnimTimer->stop();
        return;
    }
    animStep(animDirection_);
}

// --- undo and redo ---

void FliEdWindow::setHistoryLimit(std::size_t maxSteps, std::size_t maxBytes) {
    doc_.setHistoryLimit(maxSteps, maxBytes);
    // A new limit can drop old steps, so the menu items are refreshed.
    ShowUndoRedo(menus_, doc_.history());
}

void FliEdWindow::undo() {
    // The animation stops only when there is something to undo.
    if (doc_.history().canUndo()) {
        stopAnimation();
        WaitCursor wait;
        if (const Result<void> r = doc_.undo(); !r.ok())
            ShowMessage(this, QMessageBox::Warning, "Undo", QString::fromStdString(r.error()));
    }
    ShowUndoRedo(menus_, doc_.history());
}

void FliEdWindow::redo() {
    if (doc_.history().canRedo()) {
        stopAnimation();
        WaitCursor wait;
        if (const Result<void> r = doc_.redo(); !r.ok())
            ShowMessage(this, QMessageBox::Warning, "Redo", QString::fromStdString(r.error()));
    }
    ShowUndoRedo(menus_, doc_.history());
}

// A change to frames in number or order shows every frame anew; a change to a frame's pixels,
// wherever that frame is shown.
void FliEdWindow::documentChanged(const DocumentChange& change) {
    // A change in the number of frames rebuilds every picture and view, which covers any frames
    // also listed.
    if (change.frameCount) {
        showArrangedFrames();
        return;
    }
    for (const int n : change.frames) {
        // Frames without a picture slot are skipped.
        if (n < 1 || static_cast<std::size_t>(n) >= ctx_.FramePictures.size()) continue;
        // The picture is made first, because refreshFrame hands out the stored picture to every
        // view that shows frame n.
        ctx_.FramePictures[static_cast<std::size_t>(n)] = pictureOf(n);
        refreshFrame(n);
    }
}

}  // namespace pw
