#pragma once
#include <QString>
#include <optional>
#include <string>

#include "shell/ui/shell_context.h"

class QMainWindow;
class QMenu;
class QAction;

namespace pw {

// The captions that differ between the three editors' shared menus.
struct EditorMenuTexts {
    EditorKind self;
    QString exitText;    // "EXIT" or "Exit"
    QString helpText;    // "Pix Edit Help", ... (always disabled)
    QString readmeText;  // "ReadMe.txt File", "ReadMe.Txt File" or "ReadMe.txt"
    bool withEdit = false;  // an Edit menu with Undo and Redo after File, for the editors that change pixels
};

// The menus of an editor window (File, Edit when asked for, Options, GoTo, Help). The File menu is returned empty but for the exit item, so the
// editor can put its own items in front of it (insertAction before `exitAction`).
struct EditorMenus {
    QMenu* file = nullptr;
    QMenu* edit = nullptr;  // with undoAction and redoAction; null unless withEdit
    QMenu* options = nullptr;
    QMenu* goTo = nullptr;
    QMenu* help = nullptr;
    QAction* exitAction = nullptr;
    QAction* settingsAction = nullptr;
    QAction* helpItem = nullptr;
    QAction* readmeAction = nullptr;
    QAction* aboutAction = nullptr;
    QAction* undoAction = nullptr;  // Ctrl+Z; the editor connects it
    QAction* redoAction = nullptr;  // Ctrl+Shift+Z and Ctrl+Y
    // The picture editors' file commands (AddFileActions); null in the sound replacer.
    QAction* loadAction = nullptr;    // "mnuLoad"
    QAction* saveAction = nullptr;    // "mnu_Save"
    QAction* importAction = nullptr;  // "mnu_import"
    QAction* exportAction = nullptr;  // "mnu_export"
};

// Builds the menus and wires exit, Default Settings, GoTo, ReadMe and About. An editor that repaints
// after the ReadMe or About window connects its own slot to those actions; it runs after them.
EditorMenus BuildEditorMenus(QMainWindow* window, const ShellContext& ctx, const EditorMenuTexts& texts);

// Puts Load and Save, then Import and Export (Export first when asked), each pair followed by a
// line, in front of the File menu's exit item. All but Load start disabled, until a file is loaded.
void AddFileActions(EditorMenus& menus, QMainWindow* window, bool exportFirst);

// Undo and Redo name the command they would take ("Undo Pen Stroke") and are disabled when there is none.
void ShowUndoRedo(const EditorMenus& menus, const std::optional<std::string>& undo, const std::optional<std::string>& redo);
template <class History>
void ShowUndoRedo(const EditorMenus& menus, const History& history) {
    const auto labelOf = [](const auto* c) { return c ? std::optional<std::string>(c->label()) : std::nullopt; };
    ShowUndoRedo(menus, labelOf(history.nextUndo()), labelOf(history.nextRedo()));
}

// Web address shown at the end of the editors' opening captions.
inline const char* kProductAddress = "https://pitwright.example.org";

}  // namespace pw
