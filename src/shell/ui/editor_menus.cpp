#include "shell/ui/editor_menus.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

#include "shell/ui/about_window.h"
#include "app/app_state.h"
#include "shell/ui/help_window.h"
#include "app/navigator.h"
#include "shell/ui/settings_window.h"

namespace pw {

EditorMenus BuildEditorMenus(QMainWindow* w, AppState& state, const EditorMenuTexts& t) {
    EditorMenus m;
    QMenuBar* bar = w->menuBar();
    m.file = bar->addMenu("&File");
    m.exitAction = m.file->addAction(t.exitText);
    QObject::connect(m.exitAction, &QAction::triggered, w, &QWidget::close);

    m.options = bar->addMenu("&Options");
    m.settingsAction = m.options->addAction("Default Settings");
    QObject::connect(m.settingsAction, &QAction::triggered, w, [w, &state] {
        SettingsWindow dlg(state, w);
        dlg.exec();
    });

    m.goTo = bar->addMenu("&GoTo");
    struct Target {
        EditorKind kind;
        const char* text;
    };
    for (const Target& target : {Target{EditorKind::Pix, "Pix Edit"}, Target{EditorKind::Wav, "Wav Edit"},
                                 Target{EditorKind::Fli, "Fli Edit"}}) {
        if (target.kind == t.self) continue;
        QAction* a = m.goTo->addAction(target.text);
        const EditorKind kind = target.kind;
        QObject::connect(a, &QAction::triggered, w, [w, &state, kind] {
            if (state.Nav) state.Nav->switchTo(kind, w);
        });
    }

    m.help = bar->addMenu("&Help");
    m.helpItem = m.help->addAction(t.helpText);
    m.helpItem->setEnabled(false);
    m.readmeAction = m.help->addAction(t.readmeText);
    QObject::connect(m.readmeAction, &QAction::triggered, w, [w, &state] {
        HelpWindow dlg(state, w);
        dlg.exec();
    });
    m.help->addSeparator();
    m.aboutAction = m.help->addAction("About");
    QObject::connect(m.aboutAction, &QAction::triggered, w, [w] {
        AboutWindow dlg(w);
        dlg.exec();
    });
    return m;
}

}  // namespace pw
