#include "shell/ui/file_panes.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStyle>
#include <dirent.h>

#include "shell/paths.h"
#include "shell/ui/services.h"

namespace pw {

bool CanListDirectory(const QString& path) {
    // opendir tells the truth about a drive that is gone or not ready; QDir would only guess.
    DIR* d = ::opendir(QFile::encodeName(path).constData());
    if (!d) return false;
    ::closedir(d);
    return true;
}

static QString cleanDir(const QString& p) {
    QString c = QDir::cleanPath(QDir(p).absolutePath());
    if (c.size() > 1 && c.endsWith('/')) c.chop(1);
    return c;
}

// --- drive list ---

DriveList::DriveList(AppState& state, QWidget* parent) : QComboBox(parent) {
    const QVector<Volume> vols = state.ListVolumes ? state.ListVolumes() : SystemVolumes();
    for (const Volume& v : vols) {
        const QString text = v.name.isEmpty() || v.name == v.root ? v.root : v.root + "  [" + v.name + "]";
        addItem(style()->standardIcon(QStyle::SP_DriveHDIcon), text, v.root);
    }
    connect(this, &QComboBox::activated, this, [this](int i) { emit driveChosen(itemData(i).toString()); });
}

QString DriveList::drive() const { return currentData().toString(); }

void DriveList::showDriveOf(const QString& path) {
    const QString p = cleanDir(path);
    int best = -1, bestLen = -1;
    for (int i = 0; i < count(); ++i) {
        const QString root = itemData(i).toString();
        const bool under = p == root || root == "/" || p.startsWith(root.endsWith('/') ? root : root + "/");
        if (under && root.size() > bestLen) {
            best = i;
            bestLen = static_cast<int>(root.size());
        }
    }
    if (best >= 0) {
        QSignalBlocker quiet(this);
        setCurrentIndex(best);
    }
}

// --- directory list ---

DirList::DirList(QWidget* parent) : QListWidget(parent) {
    connect(this, &QListWidget::itemActivated, this,
            [this](QListWidgetItem* it) { setPath(it->data(Qt::UserRole).toString()); });
}

bool DirList::setPath(const QString& path) {
    if (path.isEmpty() || !QFileInfo(path).isDir() || !CanListDirectory(path)) return false;
    path_ = cleanDir(path);
    fill();
    emit pathChanged(path_);
    return true;
}

void DirList::fill() {
    clear();
    const QIcon open = style()->standardIcon(QStyle::SP_DirOpenIcon);
    const QIcon closed = style()->standardIcon(QStyle::SP_DirClosedIcon);
    QStringList parts = path_.split('/', Qt::SkipEmptyParts);
    QString acc = "/";
    auto add = [&](const QString& text, const QString& full, int depth, const QIcon& icon) {
        auto* it = new QListWidgetItem(icon, QString(depth * 3, ' ') + text, this);
        it->setData(Qt::UserRole, full);
        return it;
    };
    QListWidgetItem* current = add("/", "/", 0, open);
    for (int i = 0; i < parts.size(); ++i) {
        acc = PaneJoin(acc.toStdString(), parts[i].toStdString()).c_str();
        current = add(parts[i], acc, i + 1, open);
    }
    const QStringList subs =
        QDir(path_).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
    for (const QString& s : subs)
        add(s, QString::fromStdString(PaneJoin(path_.toStdString(), s.toStdString())),
            static_cast<int>(parts.size()) + 1, closed);
    setCurrentItem(current);
}

// --- file list ---

FileList::FileList(const QStringList& patterns, QWidget* parent) : QListWidget(parent), patterns_(patterns) {
    connect(this, &QListWidget::itemClicked, this, [this](QListWidgetItem* it) { emit fileClicked(it->text()); });
}

void FileList::setDirectory(const QString& dir) {
    dir_ = dir;
    clear();
    QList<QRegularExpression> res;
    for (const QString& p : patterns_)
        res.push_back(QRegularExpression(QRegularExpression::wildcardToRegularExpression(p),
                                         QRegularExpression::CaseInsensitiveOption));
    const QStringList names = QDir(dir).entryList(QDir::Files | QDir::Hidden, QDir::Name | QDir::IgnoreCase);
    for (const QString& n : names)
        for (const auto& re : res)
            if (re.match(n).hasMatch()) {
                addItem(n);
                break;
            }
}

QString FileList::selectedName() const {
    const QListWidgetItem* it = currentItem();
    return it ? it->text() : QString();
}

// --- the trio ---

FilePanes::FilePanes(AppState& state, QWidget* parent, const QStringList& patterns)
    : QObject(parent), drive(new DriveList(state, parent)), dir(new DirList(parent)), state_(state), owner_(parent) {
    if (!patterns.isEmpty()) file = new FileList(patterns, parent);
    connect(drive, &DriveList::driveChosen, this, &FilePanes::onDriveChosen);
    connect(dir, &DirList::pathChanged, this, [this](const QString& p) {
        drive->showDriveOf(p);
        if (file) file->setDirectory(p);
        emit directoryChanged(p);
    });
    if (file) connect(file, &FileList::fileClicked, this, &FilePanes::fileClicked);
}

void FilePanes::onDriveChosen(const QString& root) {
    if (!CanListDirectory(root) || !dir->setPath(root)) {
        ShowMessage(owner_, QMessageBox::Warning, "ERROR ACCESSING DRIVE",
                    "There was an error accessing this drive\nIf this is a floppy or CD drive check if\n"
                    "there is a disk in the drive.");
    }
}

bool FilePanes::setStart(const QString& path) {
    drive->showDriveOf(path);
    if (dir->setPath(path)) return true;
    // Lists that show nothing yet go to the nearest directory above that still exists, so the user
    // starts close to where the stored path pointed.
    if (dir->path().isEmpty()) {
        QString up = QDir::cleanPath(QDir(path).absolutePath());
        while (!dir->setPath(up) && up != "/") up = QFileInfo(up).path();
    }
    return false;
}

QString FilePanes::join(const QString& name) const {
    return QString::fromStdString(PaneJoin(dir->path().toStdString(), name.toStdString()));
}

}  // namespace pw
