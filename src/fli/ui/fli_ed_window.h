#pragma once
#include <optional>
#include <QMainWindow>
#include <array>
#include <functional>
#include <vector>

#include "fli/fli_arrange.h"
#include "fli/fli_edit_document.h"
#include "fli/ui/fli_context.h"
#include "fli/ui/fli_frame_edit_window.h"
#include "fli/ui/fli_pictures.h"
#include "imaging/frame_paging.h"
#include "shell/ui/editor_menus.h"

class QAction;
class QLabel;
class QMenu;
class QPushButton;
class QRadioButton;
class QScrollBar;
class QTimer;

namespace pw {

class ThumbView;

// Opening caption of the window; after a load eight blanks and the file's path follow it.
inline constexpr const char* kFliEditorTitle = "Pitwright (FLI Editor) v0.6 Beta";

// Thumbnail slots: two rows of nine.
inline constexpr int kFliThumbSlots = 18;

// The option buttons PalSelect: the colours the frames are shown in, a game palette or the
// animation's own.
enum FliPalOption : int { kFliMenuPal = 0, kFliRacePal = 1, kFliFilePal = 2 };

// The FLI editor's main window. The window code is in fli_ed_window.cpp; the frame pictures and the
// views they fill (CreateFliPictures) in fli_pictures.cpp.
class FliEdWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit FliEdWindow(const FliContext& ctx, QWidget* parent = nullptr);
    ~FliEdWindow() override;

    // Every frame's picture in the current palette, the first page of thumbnails, frame 1 in the
    // animation view, the caption and the animation buttons. `progress` hears of every frame.
    void CreateFliPictures(const FliProgress& progress = {});

    // The option chosen in PalSelect (FliPalOption).
    int paletteOption() const { return palOption_; }
    // The colours frame k is shown in: the game palette chosen, or under "File Pal" the colours
    // the animation has in effect at frame k.
    const ColourTable& shownColours(int k) const;
    const EditorMenus& menus() const { return menus_; }

    // Undo and redo of imports (Edit menu, Ctrl+Z, Ctrl+Shift+Z, Ctrl+Y).
    void undo();
    void redo();
    const FliEditDocument::History& history() const { return doc_.history(); }
    // A fresh, empty history with these bounds (a load clears it too).
    void setHistoryLimit(std::size_t maxSteps, std::size_t maxBytes = FliEditDocument::History::kDefaultBytes);

    // Loads a file handed to the program (its command line, or a drop) through the Load FLI File
    // dialog, which opens on it and runs its OK at once.
    void loadFile(const QString& path);
    // Imports made since the animation was loaded or saved last.
    bool hasUnsavedEdits() const { return doc_.unsaved(); }
    // Whether the editor may go (Exit, the close box, GoTo, another editor's file): with edits not
    // saved the user is asked first, and No keeps the editor. Once it may go, it is not asked again.
    bool mayLeave();

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    // The thumbnail slot showing a frame under pos (window coordinates), or -1.
    int thumbnailSlotAt(QPoint pos) const;
    // An FLI or FLC file dropped on the window loads, asking first when imports would be lost; a
    // picture dropped on a thumbnail opens the import dialog for that frame with it chosen.
    void loadDropped(const QString& path);
    void runLoad(const QString& path);
    // Drops every picture and every view of them, before the decoded frames they show go away.
    void dropPictures();
    // Takes a freshly decoded animation in place of the one shown: counters, enabled commands,
    // then the pictures (`progress` hears of every one).
    void takeLoadedFile(FliDocument&& fresh, const FliProgress& progress);
    void buildControls();
    void buildMenus();
    // The option takes effect (the BMP header block too) without making pictures; paletteChosen
    // then makes them all again when an animation is loaded.
    void choosePalette(int option);
    void paletteChosen(int option);
    // The option a freshly loaded animation is shown in, and whether "File Pal" can be chosen.
    void choosePaletteForLoad();
    void makeFileColourTables();
    void stopAnimation();
    void cmdLoad();
    void cmdSave();
    void cmdExport();
    void cmdImport(const QString& picture = {});
    void refreshFrame(int n);
    // What the document's commands changed, shown.
    void documentChanged(const DocumentChange& change);
    void thumbnailClicked(int slot);
    void frameAdvance(int button);
    void animButtonClicked(int button);
    void animTick();
    void animStep(AnimDirection direction);
    void showAnimFrame(int n);
    void showSelectedFrame(int n);
    void setSlot(int slot, int frame);
    int frameInSlot(int slot) const;
    void updatePagingButtons();

    // fli_ed_arrange.cpp: frames edited in place and the animation rearranged.
    void buildFrameCommands(QWidget* surface);
    void buildFrameMenu();
    void cmdEditFrame();
    std::optional<FliFrameToEdit> frameToEdit(int n);
    void commitFrame(int n, const Bytes& pixels);
    void arrange(std::unique_ptr<FliCommand> command);
    void cmdSetSpeed();
    void selectFrame(int n);
    void showArrangedFrames();
    void updateFrameCommands();
    QImage pictureOf(int k) const;

    FliContext ctx_;
    FliEditDocument doc_;
    bool leaving_ = false;  // the user agreed to leave
    ColourTable colourTables_[2];        // race, menu
    std::vector<ColourTable> fileColourTables_;  // one per entry of FliPalettes
    int palOption_ = kFliMenuPal;
    int gameOption_ = kFliMenuPal;  // the game palette chosen last, which a load returns to

    std::array<ThumbView*, kFliThumbSlots> ThumbNail{};
    std::array<QLabel*, kFliThumbSlots> Frame_Num_Box{};
    QLabel* TotalFramesCaption = nullptr;
    std::array<QPushButton*, 4> cmd_FrameAdvance{};
    std::array<QLabel*, 3> InfoBox{};  // frame #, width, height
    std::array<QPushButton*, 4> buttons{};
    FrameView* Picture1 = nullptr;
    FrameView* Picture2 = nullptr;
    std::array<QRadioButton*, 3> PalSelect{};  // "Menu Pal", "Race Pal", "File Pal"
    QLabel* CurFrAniLabel = nullptr;
    std::array<QPushButton*, 4> AnimateButs{};
    QScrollBar* AnimSpeedScroll = nullptr;
    QTimer* AnimTimer = nullptr;
    QPushButton* cmd_FullScreen = nullptr;

    EditorMenus menus_;

    QMenu* mnuFrame = nullptr;
    QAction* mnuEditFrame = nullptr;
    QAction* mnuPrevFrame = nullptr;
    QAction* mnuNextFrame = nullptr;
    QAction* mnuInsertFrame = nullptr;
    QAction* mnuDuplicateFrame = nullptr;
    QAction* mnuDeleteFrame = nullptr;
    QAction* mnuMoveEarlier = nullptr;
    QAction* mnuMoveLater = nullptr;
    QAction* mnuSetSpeed = nullptr;
    // Edit Frame; Insert, Duplicate, Delete; Earlier, Later; the speed.
    QPushButton* cmd_EditFrame = nullptr;
    std::array<QPushButton*, 3> cmd_FrameArrange{};
    std::array<QPushButton*, 2> cmd_FrameMove{};
    QPushButton* cmd_Speed = nullptr;

    AnimDirection animDirection_ = AnimDirection::Forward;
};

}  // namespace pw
