/*
 * Builds the menu bar the three editors share and adjusts it afterwards. BuildEditorMenus makes
 * File, an optional Edit, Options, GoTo and Help, and wires the items that need no editor state,
 * each dialog run modally with the window as parent. AddFileActions then slots the picture
 * editors' file commands in ahead of the exit item. ShowUndoRedo keeps the Undo and Redo captions
 * and their enabled state in step with the editor's history. The ShellContext is captured by value
 * in each lambda, so the actions do not depend on the caller's copy.
 */
#include "shell/ui/editor_menus.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

#include "shell/ui/about_window.h"
#include "shell/ui/help_window.h"
#include "shell/ui/settings_window.h"

namespace pw {

EditorMenus BuildEditorMenus(QMainWindow* w, const ShellContext& ctx, const EditorMenuTexts& t) {
    EditorMenus m;
    QMenuBar* bar = w->menuBar();
    m.file = bar->addMenu("&File");
    m.exitAction = m.file->addAction(t.exitText);
    QObject::connect(m.exitAction, &QAction::triggered, w, &QWidget::close);

    if (t.withEdit) {
        m.edit = bar->addMenu("&Edit");
        m.undoAction = m.edit->addAction("Undo");
        m.undoAction->setObjectName("mnuUndo");
        m.undoAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
        m.redoAction = m.edit->addAction("Redo");
        m.redoAction->setObjectName("mnuRedo");
        m.redoAction->setShortcuts({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
        // Both start disabled until ShowUndoRedo reports a command to take.
        m.undoAction->setEnabled(false);
        m.redoAction->setEnabled(false);
    }

    m.options = bar->addMenu("&Options");
    m.settingsAction = m.options->addAction("Default Settings");
    QObject::connect(m.settingsAction, &QAction::triggered, w, [w, ctx] {
        // The dialog lives on the stack only while exec runs, so each choice of the item opens a
        // fresh window.
        SettingsWindow dlg(ctx, w);
        dlg.exec();
    });

    m.goTo = bar->addMenu("&GoTo");
    struct Target {
        EditorKind kind;
        const char* text;
    };
    for (const Target& target : {Target{EditorKind::Pix, "Pix Edit"}, Target{EditorKind::Wav, "Wav Edit"},
                                 Target{EditorKind::Fli, "Fli Edit"}}) {
        // The window's own editor is left out, so GoTo lists only the others.
        if (target.kind == t.self) continue;
        QAction* a = m.goTo->addAction(target.text);
        const EditorKind kind = target.kind;
        QObject::connect(a, &QAction::triggered, w, [w, ctx, kind] {
            // With no SwitchEditor in the context the item does nothing.
            if (ctx.SwitchEditor) ctx.SwitchEditor(kind, w);
        });
    }

    m.help = bar->addMenu("&Help");
    m.helpItem = m.help->addAction(t.helpText);
    m.helpItem->setEnabled(false);
    m.readmeAction = m.help->addAction(t.readmeText);
    QObject::connect(m.readmeAction, &QAction::triggered, w, [w, ctx] {
        HelpWindow dlg(ctx.appFile("readme.txt"), w);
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

void AddFileActions(EditorMenus& m, QMainWindow* w, bool exportFirst) {
    auto make = [w](const char* text, const char* name, bool enabled) {
        auto* a = new QAction(text, w);
        a->setObjectName(name);
        a->setEnabled(enabled);
        return a;
    };
    m.loadAction = make("Load", "mnuLoad", true);
    m.saveAction = make("Save", "mnu_Save", false);
    m.importAction = make("Import", "mnu_import", false);
    m.exportAction = make("Export", "mnu_export", false);
    QMenu* file = m.file;
    // Each insert lands just before Exit, so the items keep the order they are inserted in: Load,
    // Save, a line, the import and export pair, a line, then Exit.
    file->insertAction(m.exitAction, m.loadAction);
    file->insertAction(m.exitAction, m.saveAction);
    file->insertSeparator(m.exitAction);
    file->insertAction(m.exitAction, exportFirst ? m.exportAction : m.importAction);
    file->insertAction(m.exitAction, exportFirst ? m.importAction : m.exportAction);
    file->insertSeparator(m.exitAction);
}

void ShowUndoRedo(const EditorMenus& m, const std::optional<std::string>& undo, const std::optional<std::string>& redo) {
    // A null action (a window built without withEdit) is skipped, so editors with no Edit menu can
    // call this too.
    if (m.undoAction) {
        m.undoAction->setText(undo ? "Undo " + QString::fromStdString(*undo) : QString("Undo"));
        m.undoAction->setEnabled(undo.has_value());
    }
    if (m.redoAction) {
        m.redoAction->setText(redo ? "Redo " + QString::fromStdString(*redo) : QString("Redo"));
        m.redoAction->setEnabled(redo.has_value());
    }
}

}  // namespace pw
