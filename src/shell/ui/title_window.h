#pragma once
#include <QTimer>
#include <QWidget>

namespace pw {

struct AppState;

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
    TitleWindow(AppState& state, const QString& appDir, QWidget* parent = nullptr);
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
    AppState& state_;
    QString appDir_;
};

}  // namespace pw
