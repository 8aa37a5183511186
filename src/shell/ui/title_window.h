#pragma once
#include <QTimer>
#include <QWidget>

namespace pw {

struct AppState;

// The splash window. Its first timer tick runs the start-up sequence: the palette file, the
// settings (with the Default Settings window when they are missing or invalid), the first editor;
// its second timer closes it two seconds after the editor opens.
class TitleWindow : public QWidget {
    Q_OBJECT
public:
    TitleWindow(AppState& state, const QString& appDir, QWidget* parent = nullptr);
    QTimer Timer1;
    QTimer Timer2;
signals:
    // The palette file was missing or damaged: the program must end.
    void startupFailed();

private:
    void runStartup();
    AppState& state_;
    QString appDir_;
};

}  // namespace pw
