#pragma once
#include <QDialog>

#include "app/app_state.h"

class QLabel;
class QPushButton;

namespace pw {

class FilePanes;
class FliEdWindow;
class FliStatusBox;

// The Load FLI File dialog: the user picks an animation; OK reads it, decodes every frame with the
// red bar running, has the editor make the pictures and closes. A file that cannot be read, or
// whose header is unusable, leaves the loaded animation as it was and the dialog open; a damaged
// file loads the frames before the damage and says what was lost.
class LoadFliWindow : public QDialog {
    Q_OBJECT
public:
    LoadFliWindow(AppState& state, FliEdWindow& editor);

protected:
    void showEvent(QShowEvent* e) override;

private:
    void fileClicked(const QString& name);
    void okClicked();
    void showBusy(bool busy);
    void failed(const QString& why);

    AppState& state_;
    FliEdWindow& editor_;
    FilePanes* panes_ = nullptr;
    QLabel* Date_Box = nullptr;
    QLabel* Size_Box = nullptr;
    QPushButton* cmd_Cancel = nullptr;
    QPushButton* cmd_Ok = nullptr;
    FliStatusBox* StatusIndicator = nullptr;
    QLabel* Label4 = nullptr;
    QString ChosenFliPath;
    QString chosenName_;
    bool centred_ = false;
};

}  // namespace pw
