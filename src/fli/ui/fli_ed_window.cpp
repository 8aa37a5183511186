#include "fli/ui/fli_ed_window.h"

#include "app/app_state.h"
#include "app/navigator.h"
#include "shell/ui/services.h"

namespace pw {

FliEdWindow::FliEdWindow(AppState& state, QWidget* parent) : QMainWindow(parent), state_(state) {
    setObjectName("FliEdWindow");
    setWindowTitle(QStringLiteral("Pitwright (FLI Editor) v0.6 Beta        ") + kProductAddress);
    auto* client = new QWidget(this);
    FillBackground(client, QColor(128, 128, 128));
    setCentralWidget(client);
    Menus = BuildEditorMenus(this, state_, {EditorKind::Fli, "Exit", "Fli Edit Help", "ReadMe.Txt File"});
}

}  // namespace pw
