/*
 * Connects the editor windows through the shared AppState: the constructor installs three
 * callbacks that capture this, and the destructor clears them. open makes an editor that deletes
 * itself when closed and records it in current_ and kind_. switchTo asks the editor being left,
 * opens the new one, and only then closes the old one. openFile and openAtStart pick the editor
 * from the file's content kind, then pass the file to it through the event loop.
 */
#include "app/navigator.h"

#include <QFileInfo>
#include <QMainWindow>
#include <QTimer>

#include "fli/ui/fli_ed_window.h"
#include "pix/ui/pix_ed_window.h"
#include "app/app_state.h"
#include "app/open_file.h"
#include "base/file_io.h"
#include "shell/ui/services.h"
#include "sound/ui/wav_ed_window.h"

namespace pw {

namespace {

// Whether the editor may go: the picture editors ask first when edits are not saved.
bool MayLeave(QMainWindow* from) {
    // A qobject_cast of null gives null, so a null window, or any window other than the two
    // picture editors, may always leave.
    if (auto* pix = qobject_cast<PixEdWindow*>(from)) return pix->mayLeave();
    if (auto* fli = qobject_cast<FliEdWindow*>(from)) return fli->mayLeave();
    return true;
}

}  // namespace

Navigator::Navigator(AppState& state, QObject* parent) : QObject(parent), state_(state) {
    // Asked once, by the start-up: the file handed to the program, if any, decides the editor.
    state_.OpenEditor = [this](EditorKind kind) { openAtStart(kind); };
    state_.SwitchEditor = [this](EditorKind kind, QMainWindow* from) { switchTo(kind, from); };
    state_.OpenFile = [this](const QString& path, QMainWindow* from) { openFile(path, from); };
}

// The callbacks capture this; clearing them means a window that outlives the navigator finds them
// empty.
Navigator::~Navigator() {
    state_.OpenEditor = nullptr;
    state_.SwitchEditor = nullptr;
    state_.OpenFile = nullptr;
}

QMainWindow* Navigator::open(EditorKind kind) {
    QMainWindow* w = nullptr;
    switch (kind) {
        case EditorKind::Pix: w = new PixEdWindow(state_.pix()); break;
        case EditorKind::Wav: w = new WavEdWindow(state_.shell()); break;
        case EditorKind::Fli: w = new FliEdWindow(state_.fli()); break;
    }
    // The window frees itself when closed, so current_ only points at it and does not own it.
    w->setAttribute(Qt::WA_DeleteOnClose);
    current_ = w;
    kind_ = kind;
    w->showMaximized();
    return w;
}

QMainWindow* Navigator::openAtStart(EditorKind kind) {
    // The pending file is used once and then cleared. A file kind that EditorOf maps to no editor
    // falls back to the kind asked for, and handTo then shows the warning for it.
    if (fileToOpen_.isEmpty()) return open(kind);
    const QString path = fileToOpen_;
    fileToOpen_.clear();
    const FileKind file = KindOfFile(path.toStdString());
    QMainWindow* w = open(EditorOf(file).value_or(kind));
    handTo(w, file, path);
    return w;
}

void Navigator::handTo(QMainWindow* w, FileKind file, const QString& path) {
    // From the event loop, once the editor is on screen: its Load dialog opens over it.
    QTimer::singleShot(0, w, [w, file, path] {
        switch (file) {
            case FileKind::Pix: static_cast<PixEdWindow*>(w)->loadFile(path); break;
            case FileKind::Fli: static_cast<FliEdWindow*>(w)->loadFile(path); break;
            case FileKind::Wav: static_cast<WavEdWindow*>(w)->chooseSound(path); break;
            case FileKind::Unknown: {
                // Reading one byte tells a file that cannot be read apart from one that merely is
                // of no known kind, and the message differs between the two.
                const ReadResult head = ReadFileHead(path.toStdString(), 1);
                ShowMessage(w, QMessageBox::Warning, "Open File",
                            head.ok() ? path + "\nis neither a PIX pixelmap, an FLI or FLC animation nor a WAV sound."
                                      : "There was an error reading this file.\n" +
                                            QString::fromStdString(head.error()));
                break;
            }
        }
    });
}

void Navigator::switchTo(EditorKind kind, QMainWindow* from) {
    if (!MayLeave(from)) return;
    // Read before open, which overwrites kind_.
    const bool leavingPix = kind_ == EditorKind::Pix;
    {
        WaitCursor busy;
        open(kind);
        // The PIX frame count is reset only when the PIX editor is the one being left, and only
        // after the new editor exists.
        if (leavingPix) state_.Pix.PixFrameCount = 0;
    }
    if (from) from->close();
}

void Navigator::openFile(const QString& path, QMainWindow* from) {
    const FileKind file = KindOfFile(path.toStdString());
    const std::optional<EditorKind> kind = EditorOf(file);
    // A file no editor takes is ignored before the current editor is asked to leave, so no one is
    // asked about unsaved edits for nothing.
    if (!kind) return;
    if (!MayLeave(from)) return;
    switchTo(*kind, from);
    // current_ is now the window switchTo just opened. If the switch was refused, MayLeave has
    // already returned above.
    handTo(current_, file, path);
}

}  // namespace pw
