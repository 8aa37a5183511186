#pragma once
#include <QTimer>
#include <QWidget>
#include <functional>

#include "base/bytes.h"
#include "imaging/palette.h"
#include "shell/ui/shell_context.h"

namespace pw {

// What the start-up fills in and uses: the palettes and the BMP image buffer it prepares, and the
// way to open the first editor.
struct StartupContext {
    ShellContext shell;
    PaletteData& Palettes;
    Bytes& BmpImage;
    std::function<void(EditorKind)>& OpenEditor;
};

// The splash window. Its first timer tick runs the start-up sequence: the palette file, the
// settings (with the Default Settings window when they are missing or invalid), the first editor;
// its second timer closes it two seconds after the editor opens, or at once when a dialog opens
// before then, so the dialog is not hidden behind it. The first timer starts when the window is
// first shown; main() shows it from inside the event loop, so that the start-up runs there.
// It is made with new: closing it destroys it, window and timers, so that nothing (no timer, no
// window manager that maps its windows again) can bring the splash back once the start-up is over.
class TitleWindow : public QWidget {
    Q_OBJECT
public:
    TitleWindow(const StartupContext& ctx, const QString& appDir, QWidget* parent = nullptr);
    QTimer Timer1;
    QTimer Timer2;
signals:
    // The palette file was missing or damaged: the program must end.
    void startupFailed();

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void runStartup();
    void closeSplash();
    bool started_ = false;
    StartupContext ctx_;
    QString appDir_;
};

}  // namespace pw
