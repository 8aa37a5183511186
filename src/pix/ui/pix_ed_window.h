#pragma once
#include <QImage>
#include <QMainWindow>
#include <QPoint>
#include <array>

#include "frames/ui/canvas_tools.h"
#include "frames/ui/pictures.h"
#include "imaging/frame_paging.h"
#include "pix/pix_edit_document.h"
#include "pix/ui/pix_context.h"
#include "shell/ui/editor_menus.h"

class QAction;
class QCheckBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QScrollBar;
class QTimer;

namespace pw {

class CanvasTools;
class ImageButton;
class FrameCanvas;
class PixSurface;

// Opening caption of the window; after a load eight blanks and the file's path follow it.
inline constexpr const char* kPixEditorTitle = "Pitwright (PIX Editor) v0.6 Beta";

// The preview box and the frames in it.
inline constexpr int kAnimBoxWidth = 170;
inline constexpr int kAnimBoxHeight = 182;
// Where the largest chosen frame side starts so that it sits in the middle of a box side:
// box/2 - side/2, a half going to the even neighbour; 0 when the side fills the box.
int PreviewOffset(int boxSide, int largestSide);
// A frame side as the preview draws it: as it is, but squeezed to the box side when longer.
inline int PreviewSide(int side, int boxSide) { return side >= boxSide ? boxSide : side; }

// Frame k of the document straight from its bytes; null when k is no frame.
QImage MakeFramePicture(const PixDocument& doc, int k, const ColourTable& colours);

// The PIX editor's main window. Its code is spread over the files of pix/ui by concern:
// pix_ed_window.cpp (the window, its commands, frame operations and preview), pix_ed_pictures.cpp
// (frame pictures and thumbnails), pix_ed_canvas.cpp (the canvas tools and the palette).
class PixEdWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit PixEdWindow(const PixContext& ctx, QWidget* parent = nullptr);
    ~PixEdWindow() override;

    // The display copy of the current frame, with the edits not yet committed.
    const QImage& displayCopy() const { return BmpHolder; }
    CanvasTools& canvasTools() { return *tools_; }
    int currentPalette() const { return palette_; }

    // Every frame picture and the first page of thumbnails from the document, then frame 1 on the
    // canvas at zoom 1 with no frame chosen for the preview.
    void BuildFramePictures();
    void RepaintCanvas();
    void RepaintPreview();
    // Palette 1 (race) or 2 (menu) for everything shown from now on; draws the swatch.
    void SelectPixPalette(int n);

    // Undo and redo (Edit menu, Ctrl+Z, Ctrl+Shift+Z, Ctrl+Y). A pen stroke, a mirror and Erase
    // change the edit copy of their frame; Commit and Import change the file's data.
    void undo();
    void redo();
    const PixEditDocument::History& history() const { return doc_.history(); }
    // A fresh, empty history with these bounds (a load clears it too).
    void setHistoryLimit(std::size_t maxSteps, std::size_t maxBytes = PixEditDocument::History::kDefaultBytes);
    const EditorMenus& menus() const { return menus_; }

    // Loads a file handed to the program (its command line, or a drop) through the Load PIX
    // dialog, which opens on it and runs its OK at once.
    void loadFile(const QString& path);
    // Edits made since the file was loaded or saved last.
    bool hasUnsavedEdits() const { return doc_.unsaved(); }
    // Whether the editor may go (Exit, the close box, GoTo, another editor's file): with edits not
    // saved the user is asked first, and No keeps the editor. Once it may go, it is not asked again.
    bool mayLeave();

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    // The thumbnail place (0..8) showing a frame under pos (window coordinates), or -1.
    int thumbnailPlaceAt(QPoint pos) const;
    // A PIX file dropped on the window loads, asking first when edits would be lost; a picture
    // dropped on a thumbnail opens the import dialog for that frame with it chosen.
    void loadDropped(const QString& path);
    void runLoad(const QString& path);
    void importInto(int place, const QString& picture);

    friend class PixSurface;

    // pix_ed_window.cpp
    void buildControls();
    void buildMenus();
    void cmdLoad();
    void cmdSave();
    void cmdExport();
    void cmdImport(const QString& picture = {});
    void cmdFullScreen();
    void enableAfterLoad();
    void commitPressed();
    void thumbnailClicked(int place);
    void frameAdvance(int button);
    void animChooseClicked(int place);
    void animStep(AnimDirection direction);
    void animButtonClicked(int i);
    void drawPreviewFrame(int f);
    int frameAtPlace(int place) const;
    void selectFrame(int n);
    // Shows frame n on the canvas: its name, number and size, at zoom 1.
    void showCanvasFrame(int n);
    // Runs a command on the document; a failure is told in a message.
    void run(std::unique_ptr<PixCommand> command);
    // What the document's commands changed, shown.
    void documentChanged(const DocumentChange& change);
    void refreshFilePicture(int k);
    int currentWidth() const;
    int currentHeight() const;

    // pix_ed_pictures.cpp
    void showFrameAt(int place, int n);
    void setThumbnailPicture(int place, int n);

    // pix_ed_canvas.cpp
    void buildCanvasTools();
    CanvasFrame canvasFrame();
    void ShowColourSample();
    void DrawPaletteSwatch();
    void paletteOptionClicked(int n);
    void zoomChanged();
    void endStroke();

    PixContext ctx_;
    PixEditDocument doc_;
    bool leaving_ = false;  // the user agreed to leave
    ColourTable colourTables_[2];
    int palette_ = 1;

    QWidget* surface_ = nullptr;  // the PixSurface
    std::array<ThumbView*, 9> ThumbNail{};
    std::array<QLabel*, 9> IdNameBox{};
    std::array<QLabel*, 9> IdNumBox{};
    std::array<QCheckBox*, 9> AnimChoose{};
    QLabel* FramesLabel = nullptr;
    std::array<QPushButton*, 4> cmd_FrameAdvance{};
    ImageButton* UpdateArrow = nullptr;
    std::array<QPushButton*, 4> buttons{};
    std::array<QLabel*, 4> InfoBox{};
    QPushButton* cmd_FullScreen = nullptr;
    PreviewBox* AnimBox = nullptr;
    QLabel* TotAniFrLabel = nullptr;
    QLabel* CurFrAniLabel = nullptr;
    std::array<QPushButton*, 4> AnimateButs{};
    QScrollBar* AnimSpeedScroll = nullptr;
    QTimer* AnimTimer = nullptr;
    // EditBox with its scroll bars, ZoomScroll, and the tools: PenSize, ToolSelect, FlipImageBut.
    CanvasTools::Controls canvas_;
    std::array<QRadioButton*, 2> PalSelect{};

    EditorMenus menus_;

    CanvasTools* tools_ = nullptr;  // zoom, scrolling, pen, colour pick, erase, mirrors, swatch

    // The display copy: the current frame's picture with the edits not yet committed.
    QImage BmpHolder;

    int AnimPos = 0;
    int AnimLeft = 0;
    int AnimTop = 0;
    int AnimWidth = 0;
    int AnimHeight = 0;
    AnimDirection animDirection_ = AnimDirection::Forward;
};

}  // namespace pw
