#pragma once
#include <QDialog>
#include <QImage>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <QHash>

#include "base/bytes.h"
#include "frames/ui/canvas_tools.h"
#include "imaging/edit_history.h"
#include "frames/ui/pictures.h"  // ColourTable

class QAction;
class QCheckBox;
class QLabel;
class QPushButton;
class QScrollBar;

namespace pw {

class ImageButton;

// The frame the editing window opens: its place in the animation, size and pixels, and the colours
// the FLI editor shows it in.
struct FliFrameToEdit {
    int frame = 0;  // from 1
    int frameCount = 0;
    int width = 0;
    int height = 0;
    Bytes pixels;  // width x height palette indices, rows top-down
    ColourTable colours;
    QString paletteName;  // "Menu Pal" or "Race Pal"
    QImage before, after;  // the frames either side as the editor shows them (null: none), for onion skin
};

// One frame of an animation on the PIX editor's canvas, with its tools: zoom, scrolling, the pen and
// its sizes, the colour pick, erase, the mirrors, the drawing tools and the swatch. Edits can be
// taken back here (Ctrl+Z); Commit hands the pixels to the editor, which writes them into the
// animation as one step of its own history. Closing or going to another frame with edits not
// committed asks first. The window can be resized; its canvas grows with it.
class FliFrameEditWindow : public QDialog {
    Q_OBJECT
public:
    using CommitFn = std::function<void(int frame, const Bytes& pixels)>;
    // Another frame to edit, by its number; nothing when it cannot be edited.
    using FetchFn = std::function<std::optional<FliFrameToEdit>(int frame)>;
    FliFrameEditWindow(FliFrameToEdit frame, CommitFn commit, FetchFn fetch, QWidget* parent = nullptr);
    ~FliFrameEditWindow() override;

    void commit();
    bool hasUncommittedEdits() const { return edit_ != committed_; }
    const Bytes& editPixels() const { return edit_; }
    const QImage& displayCopy() const { return display_; }
    CanvasTools& tools() { return *tools_; }
    const CommandHistory<FrameBufferDocument>& history() const { return history_; }
    void undo();
    void redo();
    int frameNumber() const { return frame_.frame; }
    // The frame before (-1) or after (1) that can be edited, asking first about edits not committed.
    void stepFrame(int direction);
    void setOnionSkin(bool on);
    bool onionSkin() const { return onion_; }

protected:
    void reject() override;
    void resizeEvent(QResizeEvent* e) override;

private:
    friend class FliFrameSurface;
    void buildControls();
    void buildShortcuts();
    CanvasFrame canvasFrame();
    void showUndoRedo();
    // Shows frame_ afresh: its pixels, caption, the buttons that step and the onion skin.
    void showFrame();
    // Whether the edits may be left: committed when the user says so. False: stay.
    bool settleEdits(const QString& leaving);
    void layOut();

    FliFrameToEdit frame_;
    CommitFn commitFn_;
    FetchFn fetch_;
    bool onion_ = false;
    Bytes edit_;       // the edit copy the tools paint into
    Bytes committed_;  // the pixels as the animation holds them
    QImage display_;   // the display copy, in the editor's colours
    std::uint8_t colour_ = 0;
    FrameBufferDocument buffer_{edit_, frame_.width, frame_.height};  // the edit copy, for the commands
    CommandHistory<FrameBufferDocument> history_;

    QWidget* surface_ = nullptr;
    CanvasTools::Controls canvas_;  // EditBox, its scroll bars, ZoomScroll and the tools
    ImageButton* UpdateArrow = nullptr;
    QPushButton* undoButton_ = nullptr;
    QPushButton* redoButton_ = nullptr;
    QPushButton* closeButton_ = nullptr;
    QPushButton* stepButtons_[2] = {};
    QCheckBox* onionBox_ = nullptr;
    QLabel* caption_ = nullptr;
    CanvasTools* tools_ = nullptr;
    QHash<QWidget*, QRect> designed_;  // where each control stands at the window's smallest
    QPoint swatchShift_;  // how far the swatch has moved right as the window grew
};

}  // namespace pw
