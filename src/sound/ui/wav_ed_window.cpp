#include "sound/ui/wav_ed_window.h"

#include "app/app_state.h"
#include "app/navigator.h"
#include "shell/ui/services.h"

namespace pw {

WavEdWindow::WavEdWindow(AppState& state, QWidget* parent) : QMainWindow(parent), state_(state) {
    setObjectName("WavEdWindow");
    setWindowTitle(QStringLiteral("Pitwright (WAV Editor) v0.6 Beta        ") + kProductAddress);
    auto* client = new QWidget(this);
    FillBackground(client, QColor(128, 128, 128));
    setCentralWidget(client);
    Menus = BuildEditorMenus(this, state_, {EditorKind::Wav, "EXIT", "Wav Edit Help", "ReadMe.txt"});
}

}  // namespace pw
