#pragma once
#include <QDialog>

#include "app/app_state.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace pw {

class FilePanes;

// The Save FLI File dialog: encodes the animation anew (one frame in the fixed one-frame layout,
// more as a whole FLC animation) and writes the file named in the target
// box, keeping a backup of the file replaced when asked. The target is replaced atomically, never
// deleted first: a save that fails is reported, the old file stays as it was and the dialog stays
// open so another name or place can be tried.
class SaveFliWindow : public QDialog {
    Q_OBJECT
public:
    SaveFliWindow(AppState& state, QWidget* parent);

protected:
    void showEvent(QShowEvent* e) override;

private:
    void saveClicked();

    AppState& state_;
    FilePanes* panes_ = nullptr;
    QLabel* Label3 = nullptr;
    QLineEdit* Text1 = nullptr;
    QCheckBox* Check1 = nullptr;
    QLabel* Label5 = nullptr;  // "Compiling New File........"
    QPushButton* cmd_Cancel = nullptr;
    QPushButton* cmd_Save = nullptr;
    bool centred_ = false;
};

}  // namespace pw
