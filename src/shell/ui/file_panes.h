#pragma once
#include <QComboBox>
#include <QListWidget>
#include <QObject>
#include <QString>

#include "shell/ui/shell_context.h"

namespace pw {

// Drive list: the mounted volumes (a mount point that is a file, as containers have, is no drive).
class DriveList : public QComboBox {
    Q_OBJECT
public:
    DriveList(const VolumeLister& volumes, QWidget* parent);
    QString drive() const;
    // Selects the volume that holds `path` (the one whose root is its longest prefix), quietly.
    void showDriveOf(const QString& path);
signals:
    void driveChosen(const QString& root);  // by the user
};

// Directory list: the path from the root down to the current directory, then its subdirectories,
// each indented by its depth (drawn, not typed into the text, so typing a name jumps to it).
// Double-click or Return opens an entry; the list keeps Return and Enter for itself, so they never
// press a dialog's default button. Choosing the current directory again re-reads it.
class DirList : public QListWidget {
    Q_OBJECT
public:
    explicit DirList(QWidget* parent);
    QString path() const { return path_; }
    // Goes to `path`; false (and nothing changes) when it is no directory that can be listed.
    bool setPath(const QString& path);
signals:
    void pathChanged(const QString& path);
    // The current directory was chosen again and has been read afresh.
    void reread(const QString& path);
    // The user chose a directory that cannot be opened (gone, or not readable).
    void cannotOpen(const QString& path);

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    void open(QListWidgetItem* item);
    void fill();
    QString path_;
};

// File list: the names in one directory that match its patterns, without regard to case. The
// selected entry is the chosen file, however it was reached: `fileClicked` follows a click and
// every move of the selection by the keyboard. Return and Enter activate the current entry
// (`itemActivated`) and go no further.
class FileList : public QListWidget {
    Q_OBJECT
public:
    FileList(const QStringList& patterns, QWidget* parent);
    void setDirectory(const QString& dir);
    QString directory() const { return dir_; }
    QString selectedName() const;
    void refresh() { setDirectory(dir_); }
signals:
    void fileClicked(const QString& name);

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;

private:
    QStringList patterns_;
    QString dir_;
    bool inPress_ = false;
    bool choseOnPress_ = false;  // the press that led to this click already reported the file
};

// The trio as every dialog uses it: the drive list moves the directory list, which moves the file
// list. Without a pattern there is no file list.
class FilePanes : public QObject {
    Q_OBJECT
public:
    FilePanes(const VolumeLister& volumes, QWidget* parent, const QStringList& patterns = {});
    DriveList* drive;
    DirList* dir;
    FileList* file = nullptr;

    // Sets drive and directory to `path`; false when it does not exist. Then lists that already
    // show a directory stay put, and empty ones show the nearest existing directory above `path`.
    bool setStart(const QString& path);
    QString join(const QString& name) const;
signals:
    void directoryChanged(const QString& path);
    void fileClicked(const QString& name);  // a file became the chosen one (see FileList)

private:
    void onDriveChosen(const QString& root);
    QWidget* owner_;
};

// True when the directory exists and its entries can be read.
bool CanListDirectory(const QString& path);

}  // namespace pw
