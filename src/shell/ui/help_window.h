#pragma once
#include <QDialog>

class QPlainTextEdit;
class QPushButton;

namespace pw {

struct AppState;

// The ReadMe viewer: readme.txt of the program's directory, read-only.
class HelpWindow : public QDialog {
    Q_OBJECT
public:
    HelpWindow(AppState& state, QWidget* parent = nullptr);
    QPlainTextEdit* Text1;
    QPushButton* Command1;
};

}  // namespace pw
