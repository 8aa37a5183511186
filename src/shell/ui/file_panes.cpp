/*
 * Builds the drive, directory and file lists that dialogs use to pick a place on disk, and wires
 * them so that a choice in one moves the next. A drive the user picks goes through
 * FilePanes::onDriveChosen to DirList::setPath. Each successful setPath refills the directory list
 * and emits pathChanged, which quietly re-selects the matching drive and reloads the file list.
 * DirList keeps the open directory in path_ as a cleaned absolute path and checks every target
 * with CanListDirectory before changing anything. FileList uses inPress_ and choseOnPress_ so that
 * one mouse press reports a file only once.
 */
#include "shell/ui/file_panes.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QRegularExpression>
#include <QStyle>
#include <QStyledItemDelegate>
#include <dirent.h>

#include "shell/paths.h"
#include "shell/ui/services.h"

namespace pw {

bool CanListDirectory(const QString& path) {
    // opendir tells the truth about a drive that is gone or not ready; QDir would only guess.
    DIR* d = ::opendir(QFile::encodeName(path).constData());
    // A null handle covers both a missing path and one that cannot be read; either way the caller
    // gets false.
    if (!d) return false;
    ::closedir(d);
    return true;
}

static bool isEnterKey(const QKeyEvent* e) { return e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter; }

// Makes the path absolute against the working directory and collapses ".", ".." and doubled
// slashes, so path_ compares equal to the full paths fill() stores in each entry.
static QString cleanDir(const QString& p) {
    QString c = QDir::cleanPath(QDir(p).absolutePath());
    // The size test keeps "/" itself, while any other trailing slash is dropped.
    if (c.size() > 1 && c.endsWith('/')) c.chop(1);
    return c;
}

// --- drive list ---

DriveList::DriveList(const VolumeLister& volumes, QWidget* parent) : QComboBox(parent) {
    const QVector<Volume> vols = ListedVolumes(volumes);
    for (const Volume& v : vols) {
        // A single file mounted on its own (resolv.conf in a container, say) is no drive. A root
        // that does not exist stays: it is a drive that is not ready, and says so when picked.
        const QFileInfo root(v.root);
        if (root.exists() && !root.isDir()) continue;
        // Example: root "/mnt/usb" named "USB" shows "/mnt/usb  [USB]"; an empty name, or one
        // equal to the root, shows the root alone. The item data is always the bare root, which
        // drive() and showDriveOf read.
        const QString text = v.name.isEmpty() || v.name == v.root ? v.root : v.root + "  [" + v.name + "]";
        addItem(style()->standardIcon(QStyle::SP_DriveHDIcon), text, v.root);
    }
    // Only a user's choice emits activated, so showDriveOf's moves never come back as driveChosen.
    connect(this, &QComboBox::activated, this, [this](int i) { emit driveChosen(itemData(i).toString()); });
}

QString DriveList::drive() const { return currentData().toString(); }

void DriveList::showDriveOf(const QString& path) {
    const QString p = cleanDir(path);
    int best = -1, bestLen = -1;
    for (int i = 0; i < count(); ++i) {
        const QString root = itemData(i).toString();
        // A root counts when it equals the path, is "/", or is followed by a slash in the path;
        // the slash keeps "/mnt/usb" from claiming "/mnt/usb2/x".
        const bool under = p == root || root == "/" || p.startsWith(root.endsWith('/') ? root : root + "/");
        // The longest matching root wins: for "/mnt/usb/pics" with roots "/" (length 1) and
        // "/mnt/usb" (length 8), the second is chosen.
        if (under && root.size() > bestLen) {
            best = i;
            bestLen = static_cast<int>(root.size());
        }
    }
    // With no match the selection stays as it was.
    if (best >= 0) {
        QSignalBlocker quiet(this);
        setCurrentIndex(best);
    }
}

// --- directory list ---

namespace {

// Holds an entry's depth below "/"; Qt::UserRole holds its full path.
constexpr int kDepthRole = Qt::UserRole + 1;
constexpr int kIndentStep = 14;

// Draws each entry indented by its depth, so the entry's text is the bare name.
class IndentDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QStyleOptionViewItem o(option);
        // Shifting the left edge moves icon and text together; depth 3 starts 3 × 14 = 42 pixels
        // in.
        o.rect.setLeft(o.rect.left() + index.data(kDepthRole).toInt() * kIndentStep);
        QStyledItemDelegate::paint(painter, o, index);
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QSize s = QStyledItemDelegate::sizeHint(option, index);
        // Widened by the same amount so the indented text is not clipped.
        s.rwidth() += index.data(kDepthRole).toInt() * kIndentStep;
        return s;
    }
};

}  // namespace

DirList::DirList(QWidget* parent) : QListWidget(parent) {
    setItemDelegate(new IndentDelegate(this));
    connect(this, &QListWidget::itemActivated, this, &DirList::open);
    // A click on the open directory's own entry reads it again (files may have come or gone).
    connect(this, &QListWidget::itemClicked, this, [this](QListWidgetItem* it) {
        if (it->data(Qt::UserRole).toString() == path_) open(it);
    });
}

void DirList::keyPressEvent(QKeyEvent* e) {
    QListWidget::keyPressEvent(e);  // Return opens the current entry (itemActivated)
    // Accepting after the base class has handled the key keeps Return and Enter from reaching a
    // parent dialog's default button.
    if (isEnterKey(e)) e->accept();
}

void DirList::open(QListWidgetItem* item) {
    if (!item) return;
    const QString target = item->data(Qt::UserRole).toString();
    // Choosing the directory already shown re-reads it in place while it can still be listed; if
    // it has vanished, setPath below fails and cannotOpen reports it.
    if (target == path_ && CanListDirectory(path_)) {
        fill();
        emit reread(path_);
        return;
    }
    // Any other entry, ancestor or subdirectory, goes through setPath, which changes nothing when
    // it fails.
    if (!setPath(target)) emit cannotOpen(target);
}

bool DirList::setPath(const QString& path) {
    // isDir rejects files and missing paths; CanListDirectory also rejects directories that exist
    // but cannot be read.
    if (path.isEmpty() || !QFileInfo(path).isDir() || !CanListDirectory(path)) return false;
    path_ = cleanDir(path);
    fill();
    // pathChanged follows fill, so receivers already see the new listing.
    emit pathChanged(path_);
    return true;
}

void DirList::fill() {
    clear();
    const QIcon open = style()->standardIcon(QStyle::SP_DirOpenIcon);
    const QIcon closed = style()->standardIcon(QStyle::SP_DirClosedIcon);
    // Example: path_ "/home/u" gives parts "home" and "u"; the list becomes "/" at depth 0, "home"
    // at 1, "u" at 2, then u's subdirectories at depth 3.
    QStringList parts = path_.split('/', Qt::SkipEmptyParts);
    QString acc = "/";
    auto add = [&](const QString& text, const QString& full, int depth, const QIcon& icon) {
        auto* it = new QListWidgetItem(icon, text, this);
        it->setData(Qt::UserRole, full);
        it->setData(kDepthRole, depth);
        it->setToolTip(full);
        return it;
    };
    // current ends on the last ancestor entry, which is the open directory, or on "/" when path_
    // is the root.
    QListWidgetItem* current = add("/", "/", 0, open);
    for (int i = 0; i < parts.size(); ++i) {
        // acc carries each ancestor's full path, built by joining the previous one with the next
        // part.
        acc = PaneJoin(acc.toStdString(), parts[i].toStdString()).c_str();
        current = add(parts[i], acc, i + 1, open);
    }
    // Subdirectories only, sorted without regard to case; hidden ones are not listed, and the
    // ancestor entries take the place of "..".
    const QStringList subs =
        QDir(path_).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
    for (const QString& s : subs)
        add(s, QString::fromStdString(PaneJoin(path_.toStdString(), s.toStdString())),
            static_cast<int>(parts.size()) + 1, closed);
    setCurrentItem(current);
}

// --- file list ---

FileList::FileList(const QStringList& patterns, QWidget* parent) : QListWidget(parent), patterns_(patterns) {
    // The selection moves with a click and with the arrow keys, Home, End and typed names alike.
    connect(this, &QListWidget::itemSelectionChanged, this, [this] {
        // Fires for keyboard moves as well as clicks; during a mouse press it sets choseOnPress_,
        // so the itemClicked from the same press does not report the file twice.
        const QList<QListWidgetItem*> chosen = selectedItems();
        if (chosen.isEmpty()) return;
        if (inPress_) choseOnPress_ = true;
        emit fileClicked(chosen.first()->text());
    });
    // A click on the entry already chosen counts again (a Save dialog takes its name back).
    connect(this, &QListWidget::itemClicked, this, [this](QListWidgetItem* it) {
        // The press already reported this file; clearing the flag lets the next click on the same
        // entry count again.
        if (choseOnPress_) {
            choseOnPress_ = false;
            return;
        }
        // A click on the entry already selected changes no selection, so only this branch reports
        // it.
        if (it->isSelected()) emit fileClicked(it->text());
    });
}

void FileList::mousePressEvent(QMouseEvent* e) {
    // Reset first so that a flag left from an earlier press cannot swallow this click.
    choseOnPress_ = false;
    inPress_ = true;
    QListWidget::mousePressEvent(e);
    // inPress_ is true only while the base handler runs, which is when the selection changes and
    // its signal fires.
    inPress_ = false;
}

void FileList::keyPressEvent(QKeyEvent* e) {
    QListWidget::keyPressEvent(e);
    if (isEnterKey(e)) e->accept();
}

void FileList::setDirectory(const QString& dir) {
    // Stored as given, not cleaned; refresh() lists this same string again.
    dir_ = dir;
    clear();
    QList<QRegularExpression> res;
    // Each pattern such as "*.pix" becomes an anchored expression that ignores case, so "CAR.PIX"
    // is listed; with no patterns nothing is listed.
    for (const QString& p : patterns_)
        res.push_back(QRegularExpression(QRegularExpression::wildcardToRegularExpression(p),
                                         QRegularExpression::CaseInsensitiveOption));
    // Hidden files are included, sorted without regard to case.
    const QStringList names = QDir(dir).entryList(QDir::Files | QDir::Hidden, QDir::Name | QDir::IgnoreCase);
    for (const QString& n : names)
        for (const auto& re : res)
            if (re.match(n).hasMatch()) {
                addItem(n);
                // A name is added once, at the first pattern it matches, so overlapping patterns
                // give no duplicates.
                break;
            }
}

QString FileList::selectedName() const {
    // The current item, not the selection set; an empty string when there is none.
    const QListWidgetItem* it = currentItem();
    return it ? it->text() : QString();
}

// --- the trio ---

FilePanes::FilePanes(const VolumeLister& volumes, QWidget* parent, const QStringList& patterns)
    : QObject(parent), drive(new DriveList(volumes, parent)), dir(new DirList(parent)), owner_(parent) {
    // Only with patterns is there a file list, so each use of file below checks it for null.
    if (!patterns.isEmpty()) file = new FileList(patterns, parent);
    connect(drive, &DriveList::driveChosen, this, &FilePanes::onDriveChosen);
    connect(dir, &DirList::reread, this, [this] {
        if (file) file->refresh();
    });
    connect(dir, &DirList::cannotOpen, this, [this](const QString& path) {
        ShowMessage(owner_, QMessageBox::Warning, "ERROR ACCESSING DIRECTORY",
                    "There was an error opening this directory:\n" + path +
                        "\nIt may have been moved or deleted, or you may not be allowed to read it.");
    });
    connect(dir, &DirList::pathChanged, this, [this](const QString& p) {
        // Order: the drive list is aligned first, then the file list follows the directory, and
        // only then do outside listeners hear of it.
        drive->showDriveOf(p);
        if (file) file->setDirectory(p);
        emit directoryChanged(p);
    });
    // The file list's signal is forwarded unchanged.
    if (file) connect(file, &FileList::fileClicked, this, &FilePanes::fileClicked);
}

void FilePanes::onDriveChosen(const QString& root) {
    // On failure the directory list and the file list keep the directory they had.
    if (!CanListDirectory(root) || !dir->setPath(root)) {
        ShowMessage(owner_, QMessageBox::Warning, "ERROR ACCESSING DRIVE",
                    "There was an error accessing this drive\nIf this is a floppy or CD drive check if\n"
                    "there is a disk in the drive.");
    }
}

bool FilePanes::setStart(const QString& path) {
    // The drive is shown first, even when the path then fails.
    drive->showDriveOf(path);
    if (dir->setPath(path)) return true;
    // Lists that show nothing yet go to the nearest directory above that still exists, so the user
    // starts close to where the stored path pointed.
    if (dir->path().isEmpty()) {
        QString up = QDir::cleanPath(QDir(path).absolutePath());
        while (!dir->setPath(up) && up != "/") up = QFileInfo(up).path();
    }
    // Still false when an ancestor was shown, since the requested path was not reached.
    return false;
}

QString FilePanes::join(const QString& name) const {
    // Joins the open directory with a name; before any directory is set, the base is empty.
    return QString::fromStdString(PaneJoin(dir->path().toStdString(), name.toStdString()));
}

}  // namespace pw
