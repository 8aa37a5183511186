// FliEdWindow: frames edited in place and the animation rearranged.
#include <QAction>
#include <QInputDialog>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <algorithm>
#include <cstring>

#include "fli/fli_arrange.h"
#include "fli/fli_encode.h"
#include "fli/ui/fli_ed_window.h"
#include "fli/ui/fli_frame_edit_window.h"
#include "frames/ui/pictures.h"
#include "shell/ui/services.h"

namespace pw {

namespace {

constexpr int kCommandsTop = 430;  // below Full Screen in the left column

}  // namespace

void FliEdWindow::buildFrameCommands(QWidget* w) {
    // The left column stacks in 26-pixel rows from kCommandsTop: Edit Frame, the three arrange
    // buttons, the two move buttons, then Speed.
    cmd_EditFrame = MakeButton(w, "Edit Frame", QRect(6, kCommandsTop, 174, 22), "cmd_EditFrame");
    cmd_EditFrame->setToolTip("Paint the selected frame (Ctrl+E, or double-click a frame)");
    connect(cmd_EditFrame, &QPushButton::clicked, this, &FliEdWindow::cmdEditFrame);

    struct Command {
        const char* text;
        const char* name;
        const char* tip;
        QRect place;
    };
    const Command arrangeCommands[3] = {
        {"Insert", "cmd_FrameArrange0", "Insert a blank frame after the selected one (Ins)",
         QRect(6, kCommandsTop + 26, 56, 22)},
        {"Duplicate", "cmd_FrameArrange1", "Duplicate the selected frame (Ctrl+D)", QRect(64, kCommandsTop + 26, 60, 22)},
        {"Delete", "cmd_FrameArrange2", "Delete the selected frame (Del)", QRect(126, kCommandsTop + 26, 54, 22)},
    };
    // These buttons get no slot here; buildFrameMenu connects each one to its menu action, so it
    // must run after this function.
    for (int i = 0; i < 3; ++i) {
        const Command& c = arrangeCommands[i];
        auto* b = MakeButton(w, c.text, c.place, c.name);
        b->setToolTip(c.tip);
        cmd_FrameArrange[static_cast<std::size_t>(i)] = b;
    }
    const Command moveCommands[2] = {
        {"Move Earlier", "cmd_FrameMove0", "Move the selected frame one place earlier (Ctrl+Shift+Left)",
         QRect(6, kCommandsTop + 52, 86, 22)},
        {"Move Later", "cmd_FrameMove1", "Move the selected frame one place later (Ctrl+Shift+Right)",
         QRect(94, kCommandsTop + 52, 86, 22)},
    };
    for (int i = 0; i < 2; ++i) {
        const Command& c = moveCommands[i];
        auto* b = MakeButton(w, c.text, c.place, c.name);
        b->setToolTip(c.tip);
        cmd_FrameMove[static_cast<std::size_t>(i)] = b;
    }
    // updateFrameCommands later rewrites this caption with the current speed in milliseconds.
    cmd_Speed = MakeButton(w, "Speed", QRect(6, kCommandsTop + 78, 174, 22), "cmd_Speed");
    cmd_Speed->setToolTip("Milliseconds per frame when the animation plays");

    // A double-click on a frame picture opens it for painting.
    for (int s = 0; s < kFliThumbSlots; ++s)
        connect(ThumbNail[static_cast<std::size_t>(s)], &ThumbView::doubleClicked, this, [this, s] {
            // Selecting the slot first makes cmdEditFrame open the frame that was double-clicked,
            // not the one selected before.
            thumbnailClicked(s);
            cmdEditFrame();
        });
    connect(Picture1, &FrameView::doubleClicked, this, &FliEdWindow::cmdEditFrame);
}

void FliEdWindow::buildFrameMenu() {
    mnuFrame = new QMenu("F&rame", this);
    mnuFrame->setObjectName("mnuFrame");
    // The Frame menu goes just before the Options menu, so menus_ must already be built.
    menuBar()->insertMenu(menus_.options->menuAction(), mnuFrame);
    // Each action keeps its name and shortcut and is returned, so updateFrameCommands can enable
    // it and the buttons can trigger it.
    auto add = [this](const char* text, const char* name, const QKeySequence& keys, auto slot) {
        auto* a = new QAction(text, this);
        a->setObjectName(name);
        a->setShortcut(keys);
        connect(a, &QAction::triggered, this, slot);
        mnuFrame->addAction(a);
        return a;
    };
    auto step = [this](int by) {
        // No range check here: selectFrame ignores frames outside 1..count, so Previous at frame 1
        // does nothing.
        return [this, by] { selectFrame(ctx_.Fli.FliCurrentFrame + by); };
    };
    // cur reads the current frame when the action fires, not when the menu is built.
    auto cur = [this] { return ctx_.Fli.FliCurrentFrame; };
    mnuEditFrame = add("Edit Frame...", "mnuEditFrame", QKeySequence(Qt::CTRL | Qt::Key_E), [this] { cmdEditFrame(); });
    mnuFrame->addSeparator();
    mnuPrevFrame = add("Previous Frame", "mnuPrevFrame", QKeySequence(Qt::CTRL | Qt::Key_Left), step(-1));
    mnuNextFrame = add("Next Frame", "mnuNextFrame", QKeySequence(Qt::CTRL | Qt::Key_Right), step(1));
    mnuFrame->addSeparator();
    // The blank frame goes after the selected one, at cur() + 1.
    mnuInsertFrame = add("Insert Blank Frame", "mnuInsertFrame", QKeySequence(Qt::Key_Insert), [this, cur] {
        arrange(FliInsertFrame(cur() + 1));
    });
    mnuDuplicateFrame = add("Duplicate Frame", "mnuDuplicateFrame", QKeySequence(Qt::CTRL | Qt::Key_D), [this, cur] {
        arrange(FliDuplicateFrame(cur()));
    });
    mnuDeleteFrame = add("Delete Frame", "mnuDeleteFrame", QKeySequence(Qt::Key_Delete), [this, cur] {
        arrange(FliDeleteFrame(cur()));
    });
    mnuFrame->addSeparator();
    mnuMoveEarlier = add("Move Frame Earlier", "mnuMoveEarlier", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Left),
                         [this, cur] {
                             // Swaps the selected frame with the one before it;
                             // updateFrameCommands keeps this off at frame 1 and Move Later off at
                             // the last frame.
                             arrange(FliMoveFrame(cur(), cur() - 1));
                         });
    mnuMoveLater = add("Move Frame Later", "mnuMoveLater", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Right),
                       [this, cur] {
                           arrange(FliMoveFrame(cur(), cur() + 1));
                       });
    mnuFrame->addSeparator();
    mnuSetSpeed = add("Set Speed...", "mnuSetSpeed", QKeySequence(), [this] { cmdSetSpeed(); });

    // Each button fires its menu action, so both run one handler; their enabled states are copied
    // from the actions in updateFrameCommands.
    connect(cmd_FrameArrange[0], &QPushButton::clicked, mnuInsertFrame, &QAction::trigger);
    connect(cmd_FrameArrange[1], &QPushButton::clicked, mnuDuplicateFrame, &QAction::trigger);
    connect(cmd_FrameArrange[2], &QPushButton::clicked, mnuDeleteFrame, &QAction::trigger);
    connect(cmd_FrameMove[0], &QPushButton::clicked, mnuMoveEarlier, &QAction::trigger);
    connect(cmd_FrameMove[1], &QPushButton::clicked, mnuMoveLater, &QAction::trigger);
    connect(cmd_Speed, &QPushButton::clicked, mnuSetSpeed, &QAction::trigger);
    // With nothing loaded, count is 0 and loaded is false, so every command starts disabled.
    updateFrameCommands();
}

// What can be done to the selected frame: everything once a file is loaded, but the last frame
// stays and a frame at an end moves only inwards.
void FliEdWindow::updateFrameCommands() {
    // showSelectedFrame can call this before buildFrameCommands or buildFrameMenu has made these
    // widgets; until both exist it does nothing.
    if (!mnuFrame || !cmd_Speed) return;
    const FliDocument& doc = ctx_.Fli;
    const int count = doc.FliFrameCount;
    const int n = doc.FliCurrentFrame;
    const bool loaded = count >= 1 && n >= 1 && n <= count;
    // A damaged animation's frames stay where they are (its damage is counted by their places).
    const bool whole = loaded && !doc.FliDamage.damaged && doc.FliFramesInFile == count;
    // A frame the file was too short to hold shares its black picture with the frames after it.
    const bool ownPixels = loaded && !doc.frameShared(n);
    // For example, with count 3 and n 3: Next and Move Later are off, while Delete and Move
    // Earlier stay on if the animation is whole.
    const std::pair<QAction*, bool> states[] = {
        {mnuEditFrame, ownPixels},         {mnuPrevFrame, loaded && n > 1},   {mnuNextFrame, loaded && n < count},
        {mnuInsertFrame, whole},        {mnuDuplicateFrame, whole},        {mnuDeleteFrame, whole && count > 1},
        {mnuMoveEarlier, whole && n > 1}, {mnuMoveLater, whole && n < count}, {mnuSetSpeed, loaded},
    };
    for (const auto& [action, on] : states) action->setEnabled(on);
    // The buttons follow their menu actions, so they are set after the loop.
    cmd_EditFrame->setEnabled(mnuEditFrame->isEnabled());
    cmd_FrameArrange[0]->setEnabled(mnuInsertFrame->isEnabled());
    cmd_FrameArrange[1]->setEnabled(mnuDuplicateFrame->isEnabled());
    cmd_FrameArrange[2]->setEnabled(mnuDeleteFrame->isEnabled());
    cmd_FrameMove[0]->setEnabled(mnuMoveEarlier->isEnabled());
    cmd_FrameMove[1]->setEnabled(mnuMoveLater->isEnabled());
    cmd_Speed->setEnabled(loaded);
    // The speed shown is the document's own value, the same one cmdSetSpeed offers as its default.
    cmd_Speed->setText(loaded ? QString("Speed %1 ms").arg(FliSpeedMs(doc)) : QString("Speed"));
}

void FliEdWindow::selectFrame(int n) {
    if (n < 1 || n > ctx_.Fli.FliFrameCount) return;
    ctx_.Fli.FliCurrentFrame = n;
    // The page follows, so the selected frame's thumbnail stays in view.
    const int first = frameInSlot(0);
    if (n < first || n > first + kFliThumbSlots - 1) {
        // A new page is chosen only when n has left the current one; otherwise the thumbnails stay
        // put.
        const int newFirst = FirstOnPageShowing(n, first, ctx_.Fli.FliFrameCount, kFliThumbSlots);
        for (int s = 0; s < kFliThumbSlots; ++s) setSlot(s, newFirst + s);
        updatePagingButtons();
    }
    showSelectedFrame(n);
}

void FliEdWindow::arrange(std::unique_ptr<FliCommand> command) {
    // The timer must not step the animation view while the frames are being rearranged.
    stopAnimation();
    if (ctx_.Fli.FliFrameCount == 0) return;
    Result<void> r;
    {
        // The wait cursor is scoped to the command alone, so a warning after it shows the normal
        // cursor.
        WaitCursor wait;
        // A successful command reports through doc_.onChange, which reaches documentChanged and,
        // for frame-count changes, showArrangedFrames.
        r = doc_.run(std::move(command));
    }
    if (!r.ok()) ShowMessage(this, QMessageBox::Warning, "Frame", QString::fromStdString(r.error()));
    // The undo and redo state is refreshed even when the command failed.
    ShowUndoRedo(menus_, doc_.history());
}

// After the frames changed in number or order: every picture anew, the page kept where it was but
// with the selected frame on it, the counters, both views and the commands.
void FliEdWindow::showArrangedFrames() {
    const FliDocument& doc = ctx_.Fli;
    const int count = doc.FliFrameCount;
    // One slot per frame plus an unused [0], so FramePictures[k] is frame k; std::max keeps the
    // size at 1 when there are no frames.
    ctx_.FramePictures.assign(static_cast<std::size_t>(std::max(count, 0)) + 1, QImage());
    makeFileColourTables();  // the colour changes move with the frames
    for (int k = 1; k <= count; ++k) ctx_.FramePictures[static_cast<std::size_t>(k)] = pictureOf(k);
    TotalFramesCaption->setText("Total Frames = " + QString::number(count));

    // std::max(count, 1) keeps clamp's upper bound at or above its lower bound; with count 0, n
    // becomes 1.
    const int n = std::clamp(doc.FliCurrentFrame, 1, std::max(count, 1));
    // An empty slot label reads as 0, so std::max supplies frame 1 as the old page start.
    const int first = FirstOnPageShowing(n, std::max(1, frameInSlot(0)), count, kFliThumbSlots);
    for (int s = 0; s < kFliThumbSlots; ++s) setSlot(s, first + s);
    updatePagingButtons();

    showSelectedFrame(n);
    // Playing needs at least two frames to move between.
    for (QPushButton* b : AnimateButs) b->setEnabled(count > 1);
    showAnimFrame(std::clamp(doc.FliAnimFrame, 1, std::max(count, 1)));
}

void FliEdWindow::cmdSetSpeed() {
    stopAnimation();
    FliDocument& doc = ctx_.Fli;
    if (doc.FliFrameCount == 0) return;
    bool ok = false;
    // The dialog starts at the current speed and accepts 1 to kMaxFliSpeedMs, stepping by 10.
    const int ms = QInputDialog::getInt(this, "Set Speed", "Milliseconds per frame (1 to 65535):",
                                        static_cast<int>(FliSpeedMs(doc)), 1, static_cast<int>(kMaxFliSpeedMs), 10,
                                        &ok);
    // Cancelling or keeping the same speed adds no undo step.
    if (!ok || static_cast<std::uint32_t>(ms) == FliSpeedMs(doc)) return;
    arrange(FliSetSpeed(static_cast<std::uint32_t>(ms)));
}

void FliEdWindow::cmdEditFrame() {
    stopAnimation();
    std::optional<FliFrameToEdit> frame = frameToEdit(ctx_.Fli.FliCurrentFrame);
    if (!frame) return;  // a double-click reaches here with the command off
    // Commits return through commitFrame; the second callback lets the window fetch another frame
    // through frameToEdit.
    FliFrameEditWindow window(
        std::move(*frame), [this](int n, const Bytes& pixels) { commitFrame(n, pixels); },
        [this](int n) { return frameToEdit(n); }, this);
    window.exec();
}

// Frame n as the editing window takes it, with its neighbours as shown for the onion skin; nothing
// for a frame that only repeats another.
std::optional<FliFrameToEdit> FliEdWindow::frameToEdit(int n) {
    const FliDocument& doc = ctx_.Fli;
    const std::uint8_t* px = doc.frame(n);
    // A null pointer (no such frame) or a frame that only repeats another cannot be edited.
    if (!px || doc.frameShared(n)) return std::nullopt;
    FliFrameToEdit frame;
    frame.frame = n;
    frame.frameCount = doc.FliFrameCount;
    frame.width = doc.FliWidth;
    frame.height = doc.FliHeight;
    // The pixels are copied into the window's own buffer, so edits touch the document only through
    // commitFrame.
    frame.pixels.assign(px, px + doc.frameBytes());
    frame.colours = shownColours(n);
    frame.paletteName = PalSelect[static_cast<std::size_t>(palOption_)]->text();
    // The pictures the editor already keeps of every frame, as it shows them.
    auto picture = [this](int k) {
        // Frames 0 and count + 1, and any frame without a picture, give a null image, so the ends
        // have no onion skin on that side.
        return k >= 1 && static_cast<std::size_t>(k) < ctx_.FramePictures.size() ? ctx_.FramePictures[static_cast<std::size_t>(k)]
                                                                                  : QImage();
    };
    frame.before = picture(n - 1);
    frame.after = picture(n + 1);
    return frame;
}

// A commit from the editing window: the frame takes the pixels, as one command of the Edit menu.
void FliEdWindow::commitFrame(int n, const Bytes& pixels) {
    const FliDocument& doc = ctx_.Fli;
    // The frame is checked again at commit: it must still exist, still own its pixels, and receive
    // at least a full frame of bytes, or the commit is dropped without a message.
    if (!doc.frame(n) || doc.frameShared(n) || pixels.size() < doc.frameBytes()) return;
    if (const Result<void> r = doc_.run(FliEditFrame(doc, n, pixels)); !r.ok())
        ShowMessage(this, QMessageBox::Warning, "Edit Frame", QString::fromStdString(r.error()));
    ShowUndoRedo(menus_, doc_.history());
}

}  // namespace pw
