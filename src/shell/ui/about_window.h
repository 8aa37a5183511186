#pragma once
#include <QDialog>

class QPushButton;

namespace pw {

// The About box: the title picture and the maker's lines; "Exit" closes it.
class AboutWindow : public QDialog {
    Q_OBJECT
public:
    explicit AboutWindow(QWidget* parent = nullptr);
    QPushButton* cmd_OK;
};

}  // namespace pw
