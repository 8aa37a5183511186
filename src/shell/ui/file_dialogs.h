#pragma once
#include <QStringList>
#include <optional>
#include <string>

#include "base/result.h"
#include "shell/ui/services.h"
#include "shell/ui/shell_context.h"

class QCheckBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;

namespace pw {

class FilePanes;

// What the Save dialogs of the editors share: the layout (title, loaded file, "Save As:" box, the
// panes, the backup check box, a busy label if the editor has one, Cancel and Save), the panes
// filling the target box, and the steps of a save that do not depend on the kind of file.
class SaveFileDialog : public FixedDialog {
    Q_OBJECT
public:
    struct Setup {
        QString objectName;  // of the dialog
        QString caption;     // window title, title line and the title of its warnings
        QStringList patterns;
        QString loadedPath;  // shown as the loaded file and first offered as the target
        QString loadedName;  // offered in every directory the user goes to
        QString loadedDir;   // where the panes start
        QString busyText;    // shown beside the buttons while saving; empty for none
    };
    SaveFileDialog(const VolumeLister& volumes, QWidget* parent, const Setup& setup);

protected:
    virtual void saveClicked() = 0;

    // The file the target box names (a bare name is taken in the directory the panes show), or
    // nothing once the user has been told that it names no file.
    std::optional<QString> chosenTarget();
    // Whether to back up the file replaced: kept without asking when the check box says so, else
    // asked when the file exists. Nothing when the user cancelled, and the dialog is then closed.
    std::optional<bool> askBackup(bool exists);
    // Tells why a save failed and what became of the file on disk; the dialog stays open.
    void reportSaveFailure(const QString& title, const Error& failure, bool exists);

    FilePanes* panes_ = nullptr;
    QLabel* Label3 = nullptr;
    QLineEdit* Text1 = nullptr;
    QCheckBox* Check1 = nullptr;
    QLabel* Label5 = nullptr;  // the busy label, when there is one
    QPushButton* cmd_Cancel = nullptr;
    QPushButton* cmd_Save = nullptr;

private:
    QString caption_;
};

// What the Load dialogs of the editors share: title, panes, the "Last Modified" and "FileSize"
// boxes, Cancel and OK; choosing a file fills the boxes and enables OK, and activating one loads
// it. The editor adds its busy display and the button row below row 1 of `grid_`.
class LoadFileDialog : public FixedDialog {
    Q_OBJECT
public:
    LoadFileDialog(const VolumeLister& volumes, QWidget* parent, const QString& objectName, const QString& caption,
                   const QStringList& patterns);
    // A file handed to the program (on its command line, or dropped on the editor): the panes go
    // to its directory with it chosen, and once the dialog shows, OK runs by itself, with the same
    // checks, progress and messages as the user's OK. When the load fails the dialog closes after
    // its message (the user did not open it), with the document as it was.
    void loadAtOnce(const QString& path);

protected:
    void showEvent(QShowEvent* e) override;
    virtual void okClicked() = 0;
    void fileClicked(const QString& name);

    FilePanes* panes_ = nullptr;
    QGridLayout* grid_ = nullptr;
    QLabel* Date_Box = nullptr;
    QLabel* Size_Box = nullptr;
    QPushButton* cmd_Cancel = nullptr;
    QPushButton* cmd_Ok = nullptr;
    QString chosenPath_;
    QString chosenName_;

private:
    bool loadAtOnce_ = false;
};

}  // namespace pw
