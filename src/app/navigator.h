#pragma once
#include <QObject>
#include <QPointer>

#include <QMainWindow>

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
    // The GoTo menus: hourglass, open the target, drop the PIX document when leaving the PIX
    // editor, normal pointer, close the window that asked.
    void switchTo(EditorKind kind, QMainWindow* from);
    QMainWindow* current() const { return current_; }

private:
    AppState& state_;
    QPointer<QMainWindow> current_;
    EditorKind kind_ = EditorKind::Pix;
};

}  // namespace pw
