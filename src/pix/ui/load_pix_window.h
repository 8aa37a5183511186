#pragma once
#include <QDialog>
#include <functional>

#include "app/app_state.h"

class QLabel;
class QPushButton;

namespace pw {

class FilePanes;

// The Load PIX dialog: the user picks a file, OK reads and scans it into the document. A file that
// cannot be read or holds no frame leaves the loaded document as it was and the dialog usable.
class LoadPixWindow : public QDialog {
    Q_OBJECT
public:
    // `afterLoad` runs once a new document is in place, before the dialog closes (the editor builds
    // its pictures and enables its commands there, under the hourglass).
    LoadPixWindow(AppState& state, QWidget* parent, std::function<void()> afterLoad = {});

protected:
    void showEvent(QShowEvent* e) override;

private:
    void fileClicked(const QString& name);
    void okClicked();
    void showBusy(bool busy);

    AppState& state_;
    std::function<void()> afterLoad_;
    FilePanes* panes_ = nullptr;
    QLabel* Date_Box = nullptr;
    QLabel* Size_Box = nullptr;
    QPushButton* cmd_Cancel = nullptr;
    QPushButton* cmd_Ok = nullptr;
    QLabel* Label4 = nullptr;
    QString ChosenPixPath;
    bool LoadFailed = false;
    bool centred_ = false;
};

}  // namespace pw
