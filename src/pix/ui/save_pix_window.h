#pragma once
#include <QDialog>

#include "app/app_state.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace pw {

class FilePanes;

// The Save PIX dialog: writes the document's bytes to the file named in the target box, keeping a
// backup of the file replaced when asked. A save that fails is reported and the dialog stays open,
// so another name or place can be tried; the old file stays as it was.
class SavePixWindow : public QDialog {
    Q_OBJECT
public:
    SavePixWindow(AppState& state, QWidget* parent);

protected:
    void showEvent(QShowEvent* e) override;

private:
    void saveClicked();

    AppState& state_;
    FilePanes* panes_ = nullptr;
    QLabel* Label3 = nullptr;
    QLineEdit* Text1 = nullptr;
    QCheckBox* Check1 = nullptr;
    QPushButton* cmd_Cancel = nullptr;
    QPushButton* cmd_Save = nullptr;
    bool centred_ = false;
};

}  // namespace pw
