#pragma once
#include <QObject>
#include <QPointer>
#include <QString>

#include <QMainWindow>

namespace pw {

struct AppState;

enum class EditorKind { Pix = 1, Wav = 2, Fli = 3 };

// Keeps exactly one editor window: opens the first, switches between them, and knows which is up.
class Navigator : public QObject {
    Q_OBJECT
public:
    explicit Navigator(AppState& state, QObject* parent = nullptr);
    // Makes and shows (maximised) the editor's window; returns it.
    QMainWindow* open(EditorKind kind);
    // The first editor at start-up: the one `kind` names, unless a file was handed to the program;
    // then the editor of the file's kind, which loads it (or chooses it) once it shows.
    QMainWindow* openAtStart(EditorKind kind);
    void setFileToOpen(const QString& path) { fileToOpen_ = path; }
    // The GoTo menus: hourglass, open the target, drop the PIX document when leaving the PIX
    // editor, normal pointer, close the window that asked.
    void switchTo(EditorKind kind, QMainWindow* from);
    QMainWindow* current() const { return current_; }

private:
    AppState& state_;
    QPointer<QMainWindow> current_;
    EditorKind kind_ = EditorKind::Pix;
    QString fileToOpen_;
};

}  // namespace pw
