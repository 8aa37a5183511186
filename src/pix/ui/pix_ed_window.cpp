/*
 * The PIX editor's main window: it lays out fixed-place controls on a grey surface (nine thumbnail
 * places, frame paging, file buttons, an animation preview, the canvas tools and a palette choice)
 * and wires them to commands. Commands that change data run through doc_, whose onChange hook
 * calls documentChanged, which rebuilds frame pictures, thumbnails, the display copy BmpHolder and
 * the canvas. ctx_ holds the file's data (Pix), the editor state (PixEd) and the frame pictures
 * that all methods read and write. Most controls start disabled, and the load dialog's callback
 * resets the history, builds the pictures and enables them. Ticking AnimChoose boxes fills
 * PixEd.AnimList (count at index 0, frames from 1), and buttons or a timer step AnimPos through
 * it.
 */
#include "pix/ui/pix_ed_window.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTimer>
#include <algorithm>

#include "frames/ui/button_art.h"
#include "frames/ui/canvas.h"
#include "pix/pix_bmp.h"
#include "pix/pix_edit.h"
#include "pix/ui/full_screen_window.h"
#include "pix/ui/load_pix_window.h"
#include "pix/ui/pix_export_window.h"
#include "pix/ui/pix_import_window.h"
#include "pix/ui/save_pix_window.h"
#include "shell/paths.h"
#include "shell/ui/editor_menus.h"
#include "shell/ui/file_drop.h"
#include "shell/ui/services.h"

namespace pw {

int PreviewOffset(int boxSide, int largestSide) {
    // A side at least as long as the box is squeezed to the box by PreviewSide, so it starts at
    // the edge. Example: box 170, side 99 gives twice 71, down 35 (odd), result 36; box 182, side
    // 101 gives twice 81, down 40 (even), result 40.
    if (largestSide >= boxSide) return 0;
    // boxSide/2 - largestSide/2 = twice/2; an odd `twice` is a half, which goes to the even neighbour.
    const int twice = boxSide - largestSide;
    const int down = twice / 2;  // twice > 0 here
    if (twice % 2 == 0) return down;
    return down % 2 == 0 ? down : down + 1;
}

// The window's own surface: grey, with the thumbnail strip's frame, the colour sample and the
// palette swatch drawn on it at their fixed places. Presses on it pick from the swatch.
class PixSurface : public QWidget {
public:
    PixSurface(PixEdWindow* window, const PixContext& ctx) : QWidget(window), window_(window), ctx_(ctx) {
        FillBackground(this, QColor(0x80, 0x80, 0x80));
    }

protected:
    void paintEvent(QPaintEvent* e) override {
        QPainter p(this);
        const PaletteData& pal = ctx_.Palettes;
        const int base = ctx_.PixEd.PaletteBase;
        auto colourOf = [&](int k) {
            const Rgb c = pal.colour(base, k);
            return QColor(c.r, c.g, c.b);
        };
        // The thumbnail strip (Shape1) and the lines between its places (Line1).
        const QRect strip(2, 2, 796, 126);
        // Only repaints the strip when the dirty area touches it; the swatch and sample get the
        // dirty rect to decide for themselves.
        if (e->rect().intersects(strip)) {
            p.fillRect(strip, QColor(0x40, 0x40, 0x40));
            p.setPen(QColor(0x20, 0x20, 0x20));
            p.drawRect(strip.adjusted(0, 0, -1, -1));
            p.setPen(QColor(0xa0, 0xa0, 0xa0));
            // A divider at x = 4 + 88s falls between place s-1 (6 + 88(s-1), 85 wide) and place s;
            // for s = 1 it is at 92, between place 0 at 6..90 and place 1 starting at 94.
            for (int s = 1; s < 9; ++s) p.drawLine(4 + 88 * s, 6, 4 + 88 * s, 124);
        }
        PaintSwatchAndSample(p, e->rect(), ctx_.PixEd.CurrentColour, colourOf);
    }
    void mousePressEvent(QMouseEvent* e) override {
        // Presses are passed on in surface coordinates with the button, so the window's canvas
        // tools can pick from the swatch.
        window_->tools_->surfaceMouseDown(e->position().toPoint(), e->button());
    }

private:
    PixEdWindow* window_;
    PixContext ctx_;
};

namespace {

// Style of the preview's two number boxes (frame count and current frame).
const QString kBoxStyle = "QLabel { background: white; color: black; border: 1px solid #202020; }";

}  // namespace

PixEdWindow::PixEdWindow(const PixContext& ctx, QWidget* parent)
    : QMainWindow(parent), ctx_(ctx), doc_(ctx_.Pix, ctx_.PixEd) {
    setObjectName("PixEdWindow");
    // The hook is set before any control exists, so every command the document runs reports back
    // through documentChanged.
    doc_.onChange = [this](const DocumentChange& change) { documentChanged(change); };
    MakeEditorWindow(this);
    // Indexed by palette_ - 1: slot 0 holds the race palette and slot 1 the menu palette.
    colourTables_[0] = PaletteColourTable(ctx_.Palettes, kRacePalette);
    colourTables_[1] = PaletteColourTable(ctx_.Palettes, kMenuPalette);
    setWindowTitle(QString(kPixEditorTitle) + "        " + kProductAddress);
    setWindowIcon(QIcon(DrawButtonArt(ButtonArt::Pen, QSize(32, 32), false)));

    // Controls come before the menus, the drop handler and the palette choice, because all of
    // these use the widgets it creates.
    buildControls();
    buildMenus();
    AcceptFileDrops(this, ctx_.shell,
                    {EditorKind::Pix, [this](QPoint pos) { return thumbnailPlaceAt(pos); },
                           [this](const QString& path) { loadDropped(path); },
                           [this](int place, const QString& picture) { importInto(place, picture); }});

    // The window opens with the palette the settings name, race unless they say menu.
    const int n = ctx_.shell.Settings.PixPalette == kPixSettingMenu ? kMenuPalette : kRacePalette;
    // n is 1 or 2, so PalSelect[n - 1] is the matching radio button; setChecked does not emit
    // clicked, so paletteOptionClicked is not run a second time.
    SelectPixPalette(n);
    PalSelect[static_cast<std::size_t>(n - 1)]->setChecked(true);

    ctx_.PixEd.PixCurrentFrame = 0;
    // AnimList[0] is the count of chosen preview frames.
    ctx_.PixEd.AnimList[0] = 0;  // a fresh window has an empty preview
    ctx_.BrowseDir = QString::fromStdString(GameSubdir(ctx_.shell.Settings.GamePath, "data/pixelmap"));
}

PixEdWindow::~PixEdWindow() = default;

void PixEdWindow::buildControls() {
    surface_ = new PixSurface(this, ctx_);
    surface_->setObjectName("PixSurface");
    setCentralWidget(surface_);
    QWidget* w = surface_;
    // The controls stand at fixed places; the surface never gets smaller than they need.
    w->setMinimumSize(802, 586);
    QFont compact = font();
    compact.setPixelSize(11);  // the fixed places are laid out for a small dialog font
    w->setFont(compact);
    QFont small = compact;
    small.setPixelSize(10);

    // Thumbnail places along the top.
    for (int s = 0; s < 9; ++s) {
        const auto i = static_cast<std::size_t>(s);
        // Places sit 88 pixels apart, so place 8 starts at 710 and ends at 794, inside the
        // 796-wide strip.
        const int x0 = 6 + 88 * s;
        ThumbNail[i] = new ThumbView(w);
        ThumbNail[i]->setObjectName(QString("ThumbNail%1").arg(s));
        ThumbNail[i]->setProperty("placeX", x0);
        ThumbNail[i]->setProperty("placeY", 6);
        ThumbNail[i]->setGeometry(x0, 6, 85, 85);
        connect(ThumbNail[i], &ThumbView::clicked, this, [this, s] { thumbnailClicked(s); });

        IdNameBox[i] = MakeLabel(w, {}, QRect(x0, 94, 85, 14), {}, "QLabel { background: black; color: #c0c0c0; }",
                                 Qt::AlignCenter);
        IdNameBox[i]->setObjectName(QString("IdNameBox%1").arg(s));
        IdNameBox[i]->setFont(small);
        // The text of this box is the frame number the place shows; frameAtPlace reads it back, so
        // it is the record of which frame each place holds.
        IdNumBox[i] = MakeLabel(w, {}, QRect(x0 + 14, 110, 36, 14), {}, "QLabel { background: black; color: yellow; }",
                                Qt::AlignCenter);
        IdNumBox[i]->setObjectName(QString("IdNumBox%1").arg(s));
        IdNumBox[i]->setFont(small);
        AnimChoose[i] = new QCheckBox(w);
        AnimChoose[i]->setObjectName(QString("AnimChoose%1").arg(s));
        AnimChoose[i]->setGeometry(x0 + 54, 109, 18, 16);
        AnimChoose[i]->setToolTip("Play this frame in the preview");
        connect(AnimChoose[i], &QCheckBox::clicked, this, [this, s] { animChooseClicked(s); });

        // The places stay hidden until a file's frames are put into them.
        ThumbNail[i]->hide();
        IdNameBox[i]->hide();
        IdNumBox[i]->hide();
        AnimChoose[i]->hide();
    }

    // Left column: frame count, paging and commit.
    FramesLabel = MakeLabel(w, "Total Frames = 0", QRect(6, 132, 128, 20), {},
                            "QLabel { background: #000080; color: cyan; font-weight: bold; padding-left: 3px; }");
    FramesLabel->setObjectName("FramesLabel");
    const char* pageText[4] = {"<<", "<", ">", ">>"};
    for (int i = 0; i < 4; ++i) {
        // The button index is what frameAdvance passes to PagedFirstFrame: 0 and 3 page by nine
        // frames, 1 and 2 by one.
        auto* b = MakeButton(w, pageText[i], QRect(6 + 32 * i, 156, 30, 22), QString("cmd_FrameAdvance%1").arg(i));
        b->setEnabled(false);
        connect(b, &QPushButton::clicked, this, [this, i] { frameAdvance(i); });
        cmd_FrameAdvance[static_cast<std::size_t>(i)] = b;
    }
    cmd_FrameAdvance[0]->setToolTip("Page back nine frames");
    cmd_FrameAdvance[1]->setToolTip("Page back one frame");
    cmd_FrameAdvance[2]->setToolTip("Page on one frame");
    cmd_FrameAdvance[3]->setToolTip("Page on nine frames");

    UpdateArrow = new ImageButton(ButtonArt::Commit, QSize(40, 44), w);
    UpdateArrow->setObjectName("UpdateArrow");
    UpdateArrow->move(142, 132);
    UpdateArrow->setToolTip("Commit the edits into the file");
    UpdateArrow->setEnabled(false);
    // Commit runs on press, not on click; the pressed look is cleared on release, also when
    // commitPressed returned early.
    connect(UpdateArrow, &ImageButton::mouseDown, this, &PixEdWindow::commitPressed);
    connect(UpdateArrow, &ImageButton::mouseUp, this, [this] { UpdateArrow->setPressedLook(false); });

    // File buttons beside the frame details.
    const char* fileText[4] = {"Load", "Save", "Export", "Import"};
    const char* detailText[4] = {"Name", "Frame #", "Width", "Height"};
    for (int i = 0; i < 4; ++i) {
        const int y = 184 + 24 * i;
        auto* b = MakeButton(w, fileText[i], QRect(6, y, 56, 22), QString("buttons%1").arg(i));
        // Only Load works before a file is loaded; enableAfterLoad turns on Save, Export and
        // Import.
        b->setEnabled(i == 0);
        buttons[static_cast<std::size_t>(i)] = b;
        MakeLabel(w, detailText[i], QRect(62, y, 50, 22), {}, {}, Qt::AlignRight | Qt::AlignVCenter)
            ->setObjectName(QString("Label%1").arg(5 + i));
        InfoBox[static_cast<std::size_t>(i)] =
            MakeLabel(w, {}, QRect(115, y, 69, 22), {},
                      "QLabel { background: #004848; color: #ff9020; font-weight: bold; border: 1px solid #101010; }",
                      Qt::AlignCenter);
        InfoBox[static_cast<std::size_t>(i)]->setObjectName(QString("InfoBox%1").arg(i));
    }
    connect(buttons[0], &QPushButton::clicked, this, &PixEdWindow::cmdLoad);
    connect(buttons[1], &QPushButton::clicked, this, &PixEdWindow::cmdSave);
    connect(buttons[2], &QPushButton::clicked, this, &PixEdWindow::cmdExport);
    // A lambda is used because cmdImport has a default argument, which a member-function pointer
    // cannot supply.
    connect(buttons[3], &QPushButton::clicked, this, [this] { cmdImport(); });

    cmd_FullScreen = MakeButton(w, "Full Screen", QRect(6, 282, 178, 24), "cmd_FullScreen");
    cmd_FullScreen->setEnabled(false);
    connect(cmd_FullScreen, &QPushButton::clicked, this, &PixEdWindow::cmdFullScreen);

    // The animation preview.
    MakeLabel(w, "# of frames", QRect(6, 312, 104, 18), "Label1");
    TotAniFrLabel = MakeLabel(w, {}, QRect(112, 312, 72, 18), {}, kBoxStyle, Qt::AlignCenter);
    TotAniFrLabel->setObjectName("TotAniFrLabel");
    MakeLabel(w, "Current Frame #", QRect(6, 332, 104, 18), "Label3");
    CurFrAniLabel = MakeLabel(w, {}, QRect(112, 332, 72, 18), {}, kBoxStyle, Qt::AlignCenter);
    CurFrAniLabel->setObjectName("CurFrAniLabel");
    AnimBox = new PreviewBox(w);
    AnimBox->setObjectName("AnimBox");
    AnimBox->setGeometry(10, 354, kAnimBoxWidth, kAnimBoxHeight);
    const char* animText[4] = {"<<", "<", ">", ">>"};
    for (int i = 0; i < 4; ++i) {
        auto* b = MakeButton(w, animText[i], QRect(6 + 45 * i, 540, 43, 22), QString("AnimateButs%1").arg(i));
        b->setEnabled(false);
        connect(b, &QPushButton::clicked, this, [this, i] { animButtonClicked(i); });
        AnimateButs[static_cast<std::size_t>(i)] = b;
    }
    AnimateButs[0]->setToolTip("Play backward / stop");
    AnimateButs[1]->setToolTip("One frame back");
    AnimateButs[2]->setToolTip("One frame on");
    AnimateButs[3]->setToolTip("Play forward / stop");
    MakeLabel(w, "Animate Speed", QRect(6, 566, 84, 16), "Label2");
    AnimSpeedScroll = MakeScrollBar(w, Qt::Horizontal, QRect(92, 566, 92, 16), "AnimSpeedScroll");
    // The value is the timer interval in milliseconds (1 to 2000); the start value 200 matches the
    // timer's interval set below.
    AnimSpeedScroll->setRange(1, 2000);
    AnimSpeedScroll->setPageStep(10);
    AnimSpeedScroll->setValue(200);
    AnimSpeedScroll->setToolTip("Milliseconds per frame");
    AnimTimer = new QTimer(this);
    AnimTimer->setObjectName("AnimTimer");
    AnimTimer->setInterval(200);
    // The direction is the one the play buttons last set.
    connect(AnimTimer, &QTimer::timeout, this, [this] { animStep(animDirection_); });
    connect(AnimSpeedScroll, &QScrollBar::valueChanged, this, [this](int v) { AnimTimer->setInterval(v); });

    // The canvas with its scroll bars and the zoom, and the tools beside it: all wait for a file.
    canvas_ = CanvasTools::Build(this, w);
    canvas_.canvas->setEnabled(false);
    canvas_.zoom->setEnabled(false);
    for (ImageButton* b : canvas_.tools) b->setEnabled(false);
    for (ImageButton* b : canvas_.flips) b->setEnabled(false);
    const char* palText[2] = {"Race Pal", "Menu Pal"};
    for (int i = 0; i < 2; ++i) {
        auto* r = new QRadioButton(palText[i], w);
        r->setObjectName(QString("PalSelect%1").arg(i));
        r->setGeometry(729, 526 + 20 * i, 72, 18);
        // Button 0 selects the race palette and button 1 the menu palette.
        connect(r, &QRadioButton::clicked, this, [this, i] { paletteOptionClicked(i == 0 ? kRacePalette : kMenuPalette); });
        PalSelect[static_cast<std::size_t>(i)] = r;
    }
    buildCanvasTools();
}

void PixEdWindow::buildMenus() {
    menus_ = BuildEditorMenus(this, ctx_.shell,
                              EditorMenuTexts{EditorKind::Pix, "EXIT", "Pix Edit Help", "ReadMe.txt File", true});
    const EditorMenus& m = menus_;
    connect(m.undoAction, &QAction::triggered, this, &PixEdWindow::undo);
    connect(m.redoAction, &QAction::triggered, this, &PixEdWindow::redo);
    // The file actions are added before their triggered signals are connected below.
    AddFileActions(menus_, this, false);
    connect(m.loadAction, &QAction::triggered, this, &PixEdWindow::cmdLoad);
    connect(m.saveAction, &QAction::triggered, this, &PixEdWindow::cmdSave);
    // A lambda for the same default-argument reason as the Import button.
    connect(m.importAction, &QAction::triggered, this, [this] { cmdImport(); });
    connect(m.exportAction, &QAction::triggered, this, &PixEdWindow::cmdExport);
}

// --- commands ---

void PixEdWindow::cmdLoad() { runLoad({}); }

void PixEdWindow::loadFile(const QString& path) { runLoad(path); }

// The Load command, or (with a path) the same dialog loading a file handed over.
void PixEdWindow::runLoad(const QString& path) {
    // The preview steps through frames of the file being replaced, so it is stopped first.
    AnimTimer->stop();
    // The zoom is enabled only after a load, so it is reset only when a file was on show.
    if (canvas_.zoom->isEnabled()) canvas_.zoom->setValue(1);
    LoadPixWindow dialog(ctx_, this, [this] {
        // Commands on the file that was on show mean nothing to the new one.
        doc_.startAfresh();
        ShowUndoRedo(menus_, doc_.history());
        BuildFramePictures();
        enableAfterLoad();
    });
    // A handed-over path is loaded before the dialog is shown.
    if (!path.isEmpty()) dialog.loadAtOnce(path);
    dialog.exec();
    // Frame 0 means no frame is current, and then there is nothing to repaint.
    if (ctx_.PixEd.PixCurrentFrame != 0) RepaintCanvas();
}

// --- files dropped on the window ---

int PixEdWindow::thumbnailPlaceAt(QPoint pos) const {
    const int s = PlaceUnder(this, pos, {ThumbNail.begin(), ThumbNail.end()});
    // An empty place reads as frame 0, so only places that show a frame in 1..PixFrameCount count
    // as drop targets.
    return s >= 0 && frameAtPlace(s) >= 1 && frameAtPlace(s) <= ctx_.Pix.PixFrameCount ? s : -1;
}

void PixEdWindow::loadDropped(const QString& path) {
    // The user is asked only when there are unsaved edits to a loaded file that has frames; a No
    // keeps the current file.
    if (doc_.unsaved() && ctx_.Pix.PixFrameCount > 0 &&
        !ConfirmDiscardEdits(this, "Load PIX File", QString::fromStdString(ctx_.Pix.PixFileName)))
        return;
    runLoad(path);
}

bool PixEdWindow::mayLeave() {
    // Once the user has agreed to leave, later checks pass without asking again.
    if (leaving_) return true;
    if (doc_.unsaved() && ctx_.Pix.PixFrameCount > 0 &&
        !ConfirmLeaveEdits(this, "Unsaved Changes", QString::fromStdString(ctx_.Pix.PixFileName)))
        return false;
    leaving_ = true;
    return true;
}

void PixEdWindow::closeEvent(QCloseEvent* e) {
    if (!mayLeave()) {
        e->ignore();
        return;
    }
    QMainWindow::closeEvent(e);
}

void PixEdWindow::importInto(int place, const QString& picture) {
    // Only places 0..8 exist. If the place shows no frame, selecting fails, the current frame
    // differs and nothing is imported.
    if (place < 0 || place > 8) return;
    thumbnailClicked(place);
    if (ctx_.PixEd.PixCurrentFrame != frameAtPlace(place)) return;
    cmdImport(picture);
}

void PixEdWindow::enableAfterLoad() {
    canvas_.zoom->setEnabled(true);
    for (ImageButton* b : canvas_.flips) b->setEnabled(true);
    for (ImageButton* b : canvas_.tools) b->setEnabled(true);
    menus_.saveAction->setEnabled(true);
    menus_.exportAction->setEnabled(true);
    menus_.importAction->setEnabled(true);
    // Index 0 (Load) is on from the start; this turns on Save, Export and Import.
    for (std::size_t i = 1; i < 4; ++i) buttons[i]->setEnabled(true);
    UpdateArrow->setEnabled(true);
    canvas_.canvas->setEnabled(true);
    // Preview buttons stay off until at least two frames are chosen in animChooseClicked.
    for (QPushButton* b : AnimateButs) b->setEnabled(false);
}

void PixEdWindow::cmdSave() {
    SavePixWindow dialog(ctx_, this);
    // Edits count as saved only when the dialog was accepted; the canvas is repainted either way.
    if (dialog.exec() == QDialog::Accepted) doc_.saved();
    RepaintCanvas();
}

void PixEdWindow::cmdExport() {
    // Export works on the current frame, so it does nothing without one.
    if (ctx_.PixEd.PixCurrentFrame == 0) return;
    PixExportWindow dialog(ctx_, this);
    dialog.exec();
    RepaintCanvas();
}

void PixEdWindow::cmdImport(const QString& picture) {
    // k is captured so that the import goes to the frame that was current when the dialog opened.
    const int k = ctx_.PixEd.PixCurrentFrame;
    if (k == 0) return;
    // A stroke still in progress is ended first, so it is recorded before the import command.
    endStroke();
    // The dialog's OK imports through the document, as one command; what changed is shown as the
    // document tells it.
    PixImportWindow dialog(ctx_, palette_,
                           [this, k](const Bytes& file, const Palette256& colours, const PictureImportOptions& options) {
                               // The import runs as a document command, so it can be undone, and
                               // its changes come back through documentChanged.
                               return RunImportCommand(doc_, menus_, [&](PixelCopyResult* report) {
                                   return PixImport(k, file, colours, options, report);
                               });
                           },
                           this);
    if (!picture.isEmpty()) dialog.choosePicture(picture);
    dialog.exec();
    RepaintCanvas();
    RepaintPreview();
}

void PixEdWindow::cmdFullScreen() {
    // Shows the display copy, so edits not yet committed appear too.
    FullScreenWindow view(BmpHolder, this);
    view.exec();
    RepaintCanvas();
    RepaintPreview();
}

// --- frame operations ---

int PixEdWindow::currentWidth() const {
    const int k = ctx_.PixEd.PixCurrentFrame;
    // Frame arrays are indexed by frame number from 1; any k outside 1..kMaxPixFrames, including 0
    // for no frame, gives 0.
    return k >= 1 && k <= kMaxPixFrames ? ctx_.Pix.FrameWidths[static_cast<std::size_t>(k)] : 0;
}

int PixEdWindow::currentHeight() const {
    const int k = ctx_.PixEd.PixCurrentFrame;
    return k >= 1 && k <= kMaxPixFrames ? ctx_.Pix.FrameHeights[static_cast<std::size_t>(k)] : 0;
}

int PixEdWindow::frameAtPlace(int place) const {
    // toInt gives 0 for an empty or non-numeric text, so an unfilled place reads as frame 0, which
    // the callers' range checks reject.
    return IdNumBox[static_cast<std::size_t>(place)]->text().toInt();
}

void PixEdWindow::commitPressed() {
    // The pressed look is painted at once so it shows during the commit's wait cursor.
    UpdateArrow->setPressedLook(true);
    UpdateArrow->repaint();
    const int k = ctx_.PixEd.PixCurrentFrame;
    // Without a current frame or its pixel data there is nothing to commit.
    if (k == 0 || !FramePixelData(ctx_.Pix, k)) return;
    WaitCursor wait;
    endStroke();
    run(PixCommit(doc_, k));
    // The shared BMP buffer holds the frame's image as committed.
    BuildPixFrameBmp(ctx_.Pix, k, ctx_.BmpImage);
}

void PixEdWindow::thumbnailClicked(int place) {
    // A stroke in progress belongs to the old frame, so it is ended before the switch.
    endStroke();
    selectFrame(frameAtPlace(place));
}

void PixEdWindow::selectFrame(int n) {
    // Out-of-range numbers, such as 0 from an empty place, leave the current frame unchanged.
    if (n < 1 || n > ctx_.Pix.PixFrameCount) return;
    // The display copy starts as the frame's file picture; PixCurrentFrame is set before
    // showCanvasFrame, which reads it through zoomChanged.
    BmpHolder = ctx_.FramePictures[static_cast<std::size_t>(n)];
    ctx_.PixEd.PixCurrentFrame = n;
    showCanvasFrame(n);
    LoadFrameForEditing(ctx_.Pix, ctx_.PixEd, n);
}

void PixEdWindow::showCanvasFrame(int n) {
    const auto k = static_cast<std::size_t>(n);
    ShowFrameName(InfoBox[0], QString::fromLatin1(ctx_.Pix.FrameNames[k].c_str()));
    InfoBox[1]->setText(QString::number(n));
    InfoBox[2]->setText(QString::number(ctx_.Pix.FrameWidths[k]));
    InfoBox[3]->setText(QString::number(ctx_.Pix.FrameHeights[k]));
    // When the zoom is already 1, setting it changes nothing, so zoomChanged is called directly to
    // redraw the canvas for the new frame.
    if (canvas_.zoom->value() != 1)
        canvas_.zoom->setValue(1);
    else
        zoomChanged();
}

void PixEdWindow::frameAdvance(int button) {
    const int n = ctx_.Pix.PixFrameCount;
    // The new first frame comes from the button and the frames now shown at places 0 and 8; the
    // button states are then worked out from what the places show after the page.
    const int first = PagedFirstFrame(button, frameAtPlace(0), frameAtPlace(8), n);
    for (int s = 0; s < 9; ++s) showFrameAt(s, first + s);
    const bool atEnd = frameAtPlace(8) == n;
    // Example: with 20 frames and places showing 1..9, atStart is true and both back buttons are
    // disabled.
    const bool atStart = frameAtPlace(0) == 1;
    cmd_FrameAdvance[2]->setEnabled(!atEnd);
    cmd_FrameAdvance[3]->setEnabled(!atEnd);
    cmd_FrameAdvance[0]->setEnabled(!atStart);
    cmd_FrameAdvance[1]->setEnabled(!atStart);
}

// --- animation preview ---

void PixEdWindow::drawPreviewFrame(int f) {
    const auto k = static_cast<std::size_t>(f);
    // A frame wider than the box is squeezed, so a 200-pixel-wide frame draws 170 wide.
    AnimWidth = PreviewSide(ctx_.Pix.FrameWidths[k], kAnimBoxWidth);
    AnimHeight = PreviewSide(ctx_.Pix.FrameHeights[k], kAnimBoxHeight);
    // A frame number without a picture draws an empty image rather than indexing past the list.
    const QImage picture = k < ctx_.FramePictures.size() ? ctx_.FramePictures[k] : QImage();
    AnimBox->showPicture(picture, QRect(AnimLeft, AnimTop, AnimWidth, AnimHeight));
}

void PixEdWindow::animChooseClicked(int place) {
    PixEditorState& ed = ctx_.PixEd;
    const int chosen = frameAtPlace(place);
    // Only the clicked place's flag changes; flags for other frames persist across paging.
    if (chosen >= 1 && chosen <= kMaxPixFrames)
        ed.AnimFlags[static_cast<std::size_t>(chosen)] = AnimChoose[static_cast<std::size_t>(place)]->isChecked() ? 1 : 0;

    // The list is rebuilt from all flags, in frame order. Example: frames 3 and 7 ticked give
    // AnimList = {2, 3, 7, 0, ...}.
    ed.AnimList.fill(0);
    int widest = 0, tallest = 0, count = 0;
    for (int j = 1; j <= ctx_.Pix.PixFrameCount && j <= kMaxPixFrames; ++j) {
        const auto k = static_cast<std::size_t>(j);
        if (ed.AnimFlags[k] != 1) continue;
        ++count;
        ed.AnimList[static_cast<std::size_t>(count)] = static_cast<std::uint8_t>(j);
        widest = std::max(widest, static_cast<int>(ctx_.Pix.FrameWidths[k]));
        tallest = std::max(tallest, static_cast<int>(ctx_.Pix.FrameHeights[k]));
    }
    ed.AnimList[0] = static_cast<std::uint8_t>(count);
    // Stepping and playing need at least two frames.
    for (QPushButton* b : AnimateButs) b->setEnabled(count >= 2);

    if (count == 0) {
        AnimBox->clearBox();
    } else {
        // Offsets come from the widest and tallest chosen frames, so every frame shares the same
        // top-left corner in the box.
        AnimLeft = PreviewOffset(kAnimBoxWidth, widest);
        AnimTop = PreviewOffset(kAnimBoxHeight, tallest);
        drawPreviewFrame(ed.AnimList[1]);
    }
    // With no frame chosen AnimList[1] is 0, so the label shows 0.
    CurFrAniLabel->setText(QString::number(ed.AnimList[1]));
    TotAniFrLabel->setText(QString::number(count));
    AnimPos = 1;
}

void PixEdWindow::animStep(AnimDirection direction) {
    const PixEditorState& ed = ctx_.PixEd;
    const int count = ed.AnimList[0];
    if (count == 0) return;
    // RingStep moves AnimPos within 1..count in the given direction.
    AnimPos = RingStep(AnimPos, count, direction);
    const int f = ed.AnimList[static_cast<std::size_t>(AnimPos)];
    drawPreviewFrame(f);
    CurFrAniLabel->setText(QString::number(f));
}

void PixEdWindow::animButtonClicked(int i) {
    switch (i) {
    case 0:
    case 3:
        animDirection_ = i == 0 ? AnimDirection::Backward : AnimDirection::Forward;
        // Pressing either play button toggles the timer. Pressing the other one while playing
        // stops it and sets the new direction for the next start.
        if (AnimTimer->isActive())
            AnimTimer->stop();
        else
            AnimTimer->start();
        break;
    case 1: animStep(AnimDirection::Backward); break;
    case 2: animStep(AnimDirection::Forward); break;
    }
}

void PixEdWindow::RepaintPreview() {
    const PixEditorState& ed = ctx_.PixEd;
    const int count = ed.AnimList[0];
    if (count == 0) return;
    // The list may have shrunk since AnimPos was set, so it is pulled back into 1..count.
    AnimPos = std::clamp(AnimPos, 1, count);
    drawPreviewFrame(ed.AnimList[static_cast<std::size_t>(AnimPos)]);
}

// --- undo and redo ---

void PixEdWindow::setHistoryLimit(std::size_t maxSteps, std::size_t maxBytes) {
    doc_.setHistoryLimit(maxSteps, maxBytes);
    // The menus' undo and redo entries are refreshed after the history is replaced.
    ShowUndoRedo(menus_, doc_.history());
}

void PixEdWindow::run(std::unique_ptr<PixCommand> command) {
    // The label is read before the command is moved into the document, because command is empty
    // after the move.
    const std::string label = command->label();
    if (const Result<void> r = doc_.run(std::move(command)); !r.ok())
        ShowMessage(this, QMessageBox::Warning, QString::fromStdString(label), QString::fromStdString(r.error()));
    ShowUndoRedo(menus_, doc_.history());
}

void PixEdWindow::undo() {
    endStroke();  // Ctrl+Z with the button still held ends the stroke and takes it back
    // Without a step to undo, only the menu state is refreshed.
    if (doc_.history().canUndo()) {
        WaitCursor wait;
        if (const Result<void> r = doc_.undo(); !r.ok())
            ShowMessage(this, QMessageBox::Warning, "Undo", QString::fromStdString(r.error()));
    }
    ShowUndoRedo(menus_, doc_.history());
}

void PixEdWindow::redo() {
    endStroke();  // a stroke made now would clear what could be redone
    if (doc_.history().canRedo()) {
        WaitCursor wait;
        if (const Result<void> r = doc_.redo(); !r.ok())
            ShowMessage(this, QMessageBox::Warning, "Redo", QString::fromStdString(r.error()));
    }
    ShowUndoRedo(menus_, doc_.history());
}

void PixEdWindow::refreshFilePicture(int k) {
    // The picture is drawn with the colour table of the current palette.
    ctx_.FramePictures[static_cast<std::size_t>(k)] = MakeFramePicture(ctx_.Pix, k, colourTables_[palette_ - 1]);
    for (int s = 0; s < 9; ++s)
        if (!ThumbNail[static_cast<std::size_t>(s)]->isHidden() && frameAtPlace(s) == k) setThumbnailPicture(s, k);
    RepaintPreview();
}

void PixEdWindow::documentChanged(const DocumentChange& change) {
    const int current = ctx_.PixEd.PixCurrentFrame;
    // Refreshes the frame's details and zoom and redraws the canvas for the current frame.
    if (change.frameOnCanvas) showCanvasFrame(current);
    if (change.fileFrames)
        for (const int k : change.frames)
            if (k >= 1 && static_cast<std::size_t>(k) < ctx_.FramePictures.size()) refreshFilePicture(k);
    if (change.editCopy || change.frameOnCanvas) {
        // The display copy shows the edit copy as it is now.
        BmpHolder = MakeFramePicture(ctx_.PixEd.EditPixels.data(), currentWidth(), currentHeight(),
                                     colourTables_[palette_ - 1]);
        RepaintCanvas();
    }
}

}  // namespace pw
