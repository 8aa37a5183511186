#pragma once
#include <QDialog>

class QPlainTextEdit;
class QPushButton;

namespace pw {


// The ReadMe viewer: the program's readme.txt, read-only.
class HelpWindow : public QDialog {
    Q_OBJECT
public:
    HelpWindow(const QString& readmePath, QWidget* parent = nullptr);
    QPlainTextEdit* Text1;
    QPushButton* Command1;
};

}  // namespace pw
