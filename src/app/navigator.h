#pragma once
#include <QObject>
#include <QPointer>
#include <QString>

#include <QMainWindow>

#include "app/open_file.h"
#include "shell/ui/shell_context.h"

namespace pw {

struct AppState;

// Keeps exactly one editor window: opens the first, switches between them, and knows which is up.
// It answers the state's OpenEditor and SwitchEditor for as long as it lives.
class Navigator : public QObject {
    Q_OBJECT
public:
    explicit Navigator(AppState& state, QObject* parent = nullptr);
    ~Navigator() override;
    // Makes and shows (maximised) the editor's window; returns it.
    QMainWindow* open(EditorKind kind);
    // The first editor at start-up: the one `kind` names, unless a file was handed to the program;
    // then the editor of the file's kind, which loads it (or chooses it) once it shows.
    QMainWindow* openAtStart(EditorKind kind);
    void setFileToOpen(const QString& path) { fileToOpen_ = path; }
    // The GoTo menus: unless the editor that asked may not go (edits not saved and the user said
    // No), hourglass, open the target, drop the PIX document when leaving the PIX editor, normal
    // pointer, close the window that asked.
    void switchTo(EditorKind kind, QMainWindow* from);
    // A file of another editor (dropped on `from`): that editor opens in its place, as GoTo opens
    // it, and takes the file as one handed to the program.
    void openFile(const QString& path, QMainWindow* from);
    QMainWindow* current() const { return current_; }

private:
    // The file handed to the editor `w` just opened: loaded, chosen, or a message.
    void handTo(QMainWindow* w, FileKind file, const QString& path);

    AppState& state_;
    QPointer<QMainWindow> current_;
    EditorKind kind_ = EditorKind::Pix;
    QString fileToOpen_;
};

}  // namespace pw
