#pragma once
#include <QDialog>
#include <QImage>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>

#include "base/bytes.h"
#include "frames/ui/canvas_tools.h"
#include "imaging/edit_history.h"
#include "frames/ui/pictures.h"  // ColourTable

class QAction;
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
};

// One frame of an animation on the PIX editor's canvas, with its tools: zoom, scrolling, the pen and
// its sizes, the colour pick, erase, the mirrors and the swatch. Strokes can be taken back here
// (Ctrl+Z); Commit hands the pixels to the editor, which writes them into the animation as one step
// of its own history. Closing with edits not committed asks first.
class FliFrameEditWindow : public QDialog {
    Q_OBJECT
public:
    using CommitFn = std::function<void(const Bytes& pixels)>;
    FliFrameEditWindow(FliFrameToEdit frame, CommitFn commit, QWidget* parent = nullptr);
    ~FliFrameEditWindow() override;

    void commit();
    bool hasUncommittedEdits() const { return edit_ != committed_; }
    const Bytes& editPixels() const { return edit_; }
    const QImage& displayCopy() const { return display_; }
    CanvasTools& tools() { return *tools_; }
    const CommandHistory<FrameBufferDocument>& history() const { return history_; }
    void undo();
    void redo();

protected:
    void reject() override;

private:
    friend class FliFrameSurface;
    void buildControls();
    void buildShortcuts();
    CanvasFrame canvasFrame();
    void showUndoRedo();

    FliFrameToEdit frame_;
    CommitFn commitFn_;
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
    CanvasTools* tools_ = nullptr;
};

}  // namespace pw
