#pragma once
#include <QString>

class QMainWindow;
class QMenu;
class QAction;

namespace pw {

struct AppState;
enum class EditorKind;

// The captions that differ between the three editors' shared menus.
struct EditorMenuTexts {
    EditorKind self;
    QString exitText;    // "EXIT" or "Exit"
    QString helpText;    // "Pix Edit Help", ... (always disabled)
    QString readmeText;  // "ReadMe.txt File", "ReadMe.Txt File" or "ReadMe.txt"
};

// The four menus of an editor window. The File menu is returned empty but for the exit item, so the
// editor can put its own items in front of it (insertAction before `exitAction`).
struct EditorMenus {
    QMenu* file = nullptr;
    QMenu* options = nullptr;
    QMenu* goTo = nullptr;
    QMenu* help = nullptr;
    QAction* exitAction = nullptr;
    QAction* settingsAction = nullptr;
    QAction* helpItem = nullptr;
    QAction* readmeAction = nullptr;
    QAction* aboutAction = nullptr;
};

// Builds the menus and wires exit, Default Settings, GoTo, ReadMe and About. An editor that repaints
// after the ReadMe or About window connects its own slot to those actions; it runs after them.
EditorMenus BuildEditorMenus(QMainWindow* window, AppState& state, const EditorMenuTexts& texts);

// Web address shown at the end of the editors' opening captions.
inline const char* kProductAddress = "https://pitwright.example.org";

}  // namespace pw
