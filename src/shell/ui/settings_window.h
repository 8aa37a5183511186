#pragma once
#include <QDialog>

#include "shell/ui/shell_context.h"

class QRadioButton;
class QTabWidget;

namespace pw {

class FilePanes;

// Default Settings: shows and edits the seven settings and writes pitwr.ini. Modal; OK is the only
// way out.
class SettingsWindow : public QDialog {
    Q_OBJECT
public:
    SettingsWindow(const ShellContext& ctx, QWidget* parent = nullptr);

    QTabWidget* SSTab1;
    FilePanes* Pane1;  // Drive1/Dir1: GamePath
    FilePanes* Pane2;  // PixPath
    FilePanes* Pane3;  // WavPath
    FilePanes* Pane4;  // FliPath
    QRadioButton* ChooseProg[3];
    // The palette buttons of the PIX tab and of the FLI tab, at these places.
    enum PaletteButton { kPixRaceButton = 0, kPixMenuButton = 1, kFliMenuButton = 2, kFliRaceButton = 3 };
    QRadioButton* whatpal[4];
    QPushButton* Command1;

    void reject() override {}  // Escape and the window manager's close do not leave it

private:
    void onOk();
    ShellContext ctx_;
};

}  // namespace pw
