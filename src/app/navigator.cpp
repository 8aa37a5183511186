#include "app/navigator.h"

#include <QFileInfo>
#include <QMainWindow>
#include <QTimer>

#include "fli/ui/fli_ed_window.h"
#include "pix/ui/pix_ed_window.h"
#include "app/app_state.h"
#include "app/open_file.h"
#include "shell/ui/services.h"
#include "sound/ui/wav_ed_window.h"

namespace pw {

Navigator::Navigator(AppState& state, QObject* parent) : QObject(parent), state_(state) {
    // Asked once, by the start-up: the file handed to the program, if any, decides the editor.
    state_.OpenEditor = [this](EditorKind kind) { openAtStart(kind); };
    state_.SwitchEditor = [this](EditorKind kind, QMainWindow* from) { switchTo(kind, from); };
}

Navigator::~Navigator() {
    state_.OpenEditor = nullptr;
    state_.SwitchEditor = nullptr;
}

QMainWindow* Navigator::open(EditorKind kind) {
    QMainWindow* w = nullptr;
    switch (kind) {
        case EditorKind::Pix: w = new PixEdWindow(state_.pix()); break;
        case EditorKind::Wav: w = new WavEdWindow(state_.shell()); break;
        case EditorKind::Fli: w = new FliEdWindow(state_.fli()); break;
    }
    w->setAttribute(Qt::WA_DeleteOnClose);
    current_ = w;
    kind_ = kind;
    w->showMaximized();
    return w;
}

QMainWindow* Navigator::openAtStart(EditorKind kind) {
    if (fileToOpen_.isEmpty()) return open(kind);
    const QString path = fileToOpen_;
    fileToOpen_.clear();
    const FileKind file = KindOfFile(path.toStdString());
    if (file == FileKind::Pix) kind = EditorKind::Pix;
    else if (file == FileKind::Fli) kind = EditorKind::Fli;
    else if (file == FileKind::Wav) kind = EditorKind::Wav;
    QMainWindow* w = open(kind);
    // From the event loop, once the editor is on screen: its Load dialog opens over it.
    QTimer::singleShot(0, w, [w, file, path] {
        switch (file) {
            case FileKind::Pix: static_cast<PixEdWindow*>(w)->loadFile(path); break;
            case FileKind::Fli: static_cast<FliEdWindow*>(w)->loadFile(path); break;
            case FileKind::Wav: static_cast<WavEdWindow*>(w)->chooseSound(path); break;
            case FileKind::Unknown:
                ShowMessage(w, QMessageBox::Warning, "Open File",
                            QFileInfo(path).isReadable()
                                ? path + "\nis neither a PIX pixelmap, an FLI or FLC animation nor a WAV sound."
                                : path + "\ncannot be read.");
                break;
        }
    });
    return w;
}

void Navigator::switchTo(EditorKind kind, QMainWindow* from) {
    const bool leavingPix = kind_ == EditorKind::Pix;
    {
        WaitCursor busy;
        open(kind);
        if (leavingPix) state_.Pix.PixFrameCount = 0;
    }
    if (from) from->close();
}

}  // namespace pw
