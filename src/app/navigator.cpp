#include "app/navigator.h"

#include <QMainWindow>

#include "fli/ui/fli_ed_window.h"
#include "pix/ui/pix_ed_window.h"
#include "app/app_state.h"
#include "shell/ui/services.h"
#include "sound/ui/wav_ed_window.h"

namespace pw {

Navigator::Navigator(AppState& state, QObject* parent) : QObject(parent), state_(state) {
    state_.OpenEditor = [this](EditorKind kind) { open(kind); };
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
