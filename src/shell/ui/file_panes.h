#pragma once
#include <QComboBox>
#include <QListWidget>
#include <QObject>
#include <QString>

#include "app/app_state.h"

namespace pw {

// Drive list: the mounted volumes.
class DriveList : public QComboBox {
    Q_OBJECT
public:
    DriveList(AppState& state, QWidget* parent);
    QString drive() const;
    // Selects the volume that holds `path` (the one whose root is its longest prefix), quietly.
    void showDriveOf(const QString& path);
signals:
    void driveChosen(const QString& root);  // by the user
};

// Directory list: the path from the root down to the current directory, then its subdirectories.
// Double-click or Enter opens an entry.
class DirList : public QListWidget {
    Q_OBJECT
public:
    explicit DirList(QWidget* parent);
    QString path() const { return path_; }
    // Goes to `path`; false (and nothing changes) when it is no directory that can be listed.
    bool setPath(const QString& path);
signals:
    void pathChanged(const QString& path);

private:
    void fill();
    QString path_;
};

// File list: the names in one directory that match its patterns, without regard to case.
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

private:
    QStringList patterns_;
    QString dir_;
};

// The trio as every dialog uses it: the drive list moves the directory list, which moves the file
// list. Without a pattern there is no file list.
class FilePanes : public QObject {
    Q_OBJECT
public:
    FilePanes(AppState& state, QWidget* parent, const QStringList& patterns = {});
    DriveList* drive;
    DirList* dir;
    FileList* file = nullptr;

    // Sets drive and directory to `path`; false when it does not exist. Then lists that already
    // show a directory stay put, and empty ones show the nearest existing directory above `path`.
    bool setStart(const QString& path);
    QString join(const QString& name) const;
signals:
    void directoryChanged(const QString& path);
    void fileClicked(const QString& name);

private:
    void onDriveChosen(const QString& root);
    AppState& state_;
    QWidget* owner_;
};

// True when the directory exists and its entries can be read.
bool CanListDirectory(const QString& path);

}  // namespace pw
