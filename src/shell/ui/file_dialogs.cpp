/*
 * Builds the Load and Save dialogs the editors share, leaving saveClicked or okClicked to the
 * subclass. Small helpers give each dialog its grey background, title line, drive, directory and
 * file panes with fixed object names, buttons and grid. In the Save dialog the panes write into
 * the target box, and chosenTarget, askBackup and reportSaveFailure are the parts of a save a
 * subclass calls around its own write. In the Load dialog fileClicked records the chosen path and
 * fills the date and size boxes. loadAtOnce arms showEvent to run okClicked as soon as the dialog
 * appears.
 */
#include "shell/ui/file_dialogs.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QTimer>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "shell/ui/file_panes.h"
#include "shell/ui/services.h"

namespace pw {

namespace {

// The grey fixed dialog with its dark red title line, as every file dialog starts.
QLabel* StartFileDialog(QDialog* d, const QString& objectName, const QString& caption) {
    d->setObjectName(objectName);
    d->setWindowTitle(caption);
    FillBackground(d, QColor(0xc0, 0xc0, 0xc0));
    auto* title = MakeDialogTitle(d, caption);
    title->setObjectName("Label1");
    return title;
}

FilePanes* MakePanes(const VolumeLister& volumes, QDialog* d, const QStringList& patterns) {
    auto* panes = new FilePanes(volumes, d, patterns);
    panes->drive->setObjectName("Drive1");
    panes->dir->setObjectName("Dir1");
    panes->file->setObjectName("File1");
    return panes;
}

QPushButton* MakeButton(QDialog* d, const QString& text, const QString& objectName) {
    auto* b = new QPushButton(text, d);
    b->setObjectName(objectName);
    return b;
}

QLabel* InfoField(QWidget* parent, const QString& name) {
    auto* l = new QLabel(parent);
    l->setObjectName(name);
    l->setFrameShape(QFrame::Panel);
    l->setFrameShadow(QFrame::Sunken);
    l->setStyleSheet("QLabel { background: white; color: black; padding: 1px 4px; }");
    l->setMinimumHeight(22);
    return l;
}

QGridLayout* DialogGrid(QDialog* d) {
    auto* grid = new QGridLayout(d);
    grid->setContentsMargins(12, 8, 12, 12);
    grid->setHorizontalSpacing(12);
    return grid;
}

}  // namespace

SaveFileDialog::SaveFileDialog(const VolumeLister& volumes, QWidget* parent, const Setup& setup)
    : FixedDialog(parent), caption_(setup.caption) {
    auto* title = StartFileDialog(this, setup.objectName, setup.caption);
    auto* label2 = new QLabel("Currently Loaded File is:", this);
    label2->setObjectName("Label2");
    Label3 = new QLabel(setup.loadedPath, this);
    Label3->setObjectName("Label3");
    Label3->setFrameShape(QFrame::Box);
    Label3->setStyleSheet("QLabel { background: black; color: red; padding: 2px 4px; border: 1px solid #404040; }");
    Label3->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* label4 = new QLabel("Save As:", this);
    label4->setObjectName("Label4");
    Text1 = new QLineEdit(this);
    Text1->setObjectName("Text1");
    Text1->setStyleSheet("QLineEdit { background: black; color: red; }");

    panes_ = MakePanes(volumes, this, setup.patterns);
    panes_->drive->setFixedWidth(230);
    panes_->dir->setFixedSize(230, 170);
    panes_->file->setFixedSize(230, 196);

    Check1 = new QCheckBox("Make a Backup if file Exists whithout prompting", this);
    Check1->setObjectName("Check1");
    Check1->setChecked(true);
    // The busy label exists only when busyText is given; Label5 stays null otherwise, which the
    // button row checks.
    if (!setup.busyText.isEmpty()) {
        Label5 = new QLabel(setup.busyText, this);
        Label5->setObjectName("Label5");
        Label5->setStyleSheet("QLabel { color: #800000; font-weight: bold; }");
        Label5->hide();
    }
    cmd_Cancel = MakeButton(this, "Cancel", "cmd_Cancel");
    cmd_Save = MakeButton(this, "Save", "cmd_Save");
    cmd_Save->setDefault(true);
    connect(cmd_Cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(cmd_Save, &QPushButton::clicked, this, [this] { saveClicked(); });

    auto* grid = DialogGrid(this);
    grid->addWidget(title, 0, 0, 1, 2);
    grid->addWidget(label2, 1, 0, 1, 2);
    grid->addWidget(Label3, 2, 0, 1, 2);
    grid->addWidget(label4, 3, 0, 1, 2);
    grid->addWidget(Text1, 4, 0, 1, 2);
    auto* left = new QVBoxLayout;
    left->addWidget(panes_->drive);
    left->addWidget(panes_->dir);
    grid->addLayout(left, 5, 0);
    grid->addWidget(panes_->file, 5, 1);
    grid->addWidget(Check1, 6, 0, 1, 2);
    auto* row = new QHBoxLayout;
    if (Label5) row->addWidget(Label5);
    row->addStretch();
    row->addWidget(cmd_Cancel);
    row->addWidget(cmd_Save);
    grid->addLayout(row, 7, 0, 1, 2);
    // 472 is the two 230-pixel pane columns plus the 12-pixel column spacing, so the box spans
    // both columns.
    Text1->setMinimumWidth(472);
    // Fixed once everything is placed; later text in the labels or box does not resize the dialog.
    setFixedSize(sizeHint());

    // Changing directory offers the loaded file's name there; clicking a file takes its name.
    const QString name = setup.loadedName;
    // The loaded name is captured by value, so every directory change offers that same name in the
    // new directory, as the panes join it.
    connect(panes_, &FilePanes::directoryChanged, this, [this, name] { Text1->setText(panes_->join(name)); });
    connect(panes_, &FilePanes::fileClicked, this, [this](const QString& clicked) {
        Text1->setText(panes_->join(clicked));
    });
    // The connections come before setStart, so if reaching the start directory emits
    // directoryChanged the box is filled. The next line then replaces that with the full loaded
    // path.
    panes_->setStart(setup.loadedDir);
    Text1->setText(setup.loadedPath);
}

std::optional<QString> SaveFileDialog::chosenTarget() {
    QString target = Text1->text();
    // A bare name typed into the box means the directory the panes show, not the program's own.
    if (!target.isEmpty() && QFileInfo(target).isRelative()) target = panes_->join(target);
    // An empty box, a trailing slash or an existing directory names no file, so the user is warned
    // and nothing is returned.
    if (target.isEmpty() || target.endsWith('/') || QFileInfo(target).isDir()) {
        ShowMessage(this, QMessageBox::Warning, caption_,
                    "Please type the name of the file to save to.\n\"" + target + "\" is no file name.");
        return std::nullopt;
    }
    return target;
}

std::optional<bool> SaveFileDialog::askBackup(bool exists) {
    // With the box checked, a backup is made exactly when the file exists, and no question is
    // asked.
    if (Check1->isChecked()) return exists;
    // A new file has nothing to back up, so no question is asked either.
    if (!exists) return false;
    const auto answer = ShowMessage(this, QMessageBox::Question, "File Already Exists",
                                    "Do you want to back up this file.",
                                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Cancel);
    if (answer == QMessageBox::Cancel) {  // the file stays as it is; nothing is written
        reject();
        return std::nullopt;
    }
    // Yes backs up and No replaces without a backup; either way the save goes on.
    return answer == QMessageBox::Yes;
}

void SaveFileDialog::reportSaveFailure(const QString& title, const Error& failure, bool exists) {
    QString text = QString::fromStdString(failure.message);
    text += exists ? "\nThe file on disk was left as it was." : "\nNo file was written.";
    // Only this error code adds the line that a backup was made.
    if (failure.code == ErrorCode::WriteFailedAfterBackup) text += "\nIts backup was made.";
    text += "\nYou can choose another name or place and save again.";
    ShowMessage(this, QMessageBox::Warning, title, text);
}

LoadFileDialog::LoadFileDialog(const VolumeLister& volumes, QWidget* parent, const QString& objectName,
                               const QString& caption, const QStringList& patterns)
    : FixedDialog(parent) {
    auto* title = StartFileDialog(this, objectName, caption);

    panes_ = MakePanes(volumes, this, patterns);
    panes_->dir->setFixedSize(230, 190);
    panes_->drive->setFixedWidth(230);
    panes_->file->setFixedSize(210, 140);
    // A single click only chooses the file; loading stays with OK.
    connect(panes_, &FilePanes::fileClicked, this, &LoadFileDialog::fileClicked);
    // A double click (or Return) on a file loads it, as in any file dialog. The list keeps the key,
    // so the default button does not load it a second time.
    connect(panes_->file, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) {
        // The activated item is chosen first, so okClicked sees its path and name just as after a
        // click.
        fileClicked(item->text());
        okClicked();
    });

    Date_Box = InfoField(this, "Date_Box");
    Size_Box = InfoField(this, "Size_Box");
    cmd_Cancel = MakeButton(this, "Cancel", "cmd_Cancel");
    cmd_Ok = MakeButton(this, "OK", "cmd_Ok");
    // Disabled until fileClicked has chosen a file, so the button cannot run okClicked with no
    // path.
    cmd_Ok->setEnabled(false);
    cmd_Ok->setDefault(true);
    connect(cmd_Cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(cmd_Ok, &QPushButton::clicked, this, [this] { okClicked(); });

    grid_ = DialogGrid(this);
    grid_->addWidget(title, 0, 0, 1, 2);
    auto* left = new QVBoxLayout;
    left->addWidget(panes_->drive);
    left->addWidget(panes_->dir);
    grid_->addLayout(left, 1, 0);
    auto* right = new QVBoxLayout;
    right->addWidget(panes_->file);
    right->addWidget(new QLabel("Last Modified", this));
    right->addWidget(Date_Box);
    right->addWidget(new QLabel("FileSize", this));
    right->addWidget(Size_Box);
    right->addStretch();
    grid_->addLayout(right, 1, 1);
}

void LoadFileDialog::showEvent(QShowEvent* e) {
    FixedDialog::showEvent(e);
    // Cleared first, so a later show of the same dialog does not load again.
    if (loadAtOnce_) {
        loadAtOnce_ = false;
        // From the event loop, so the dialog is on screen before its busy display takes over.
        QTimer::singleShot(0, this, [this] {
            okClicked();
            if (isVisible()) reject();  // a failed load, its message already given
        });
    }
}

// Must be called before the dialog is shown, since only showEvent reads the flag.
void LoadFileDialog::loadAtOnce(const QString& path) {
    const QFileInfo info(path);
    panes_->setStart(info.absolutePath());
    // fileClicked fills the date and size boxes and enables OK, but its path depends on the panes
    // having reached the directory; the next line sets the path.
    fileClicked(info.fileName());
    chosenPath_ = info.absoluteFilePath();  // also when its directory could not be listed
    loadAtOnce_ = true;
}

void LoadFileDialog::fileClicked(const QString& name) {
    chosenPath_ = panes_->join(name);
    chosenName_ = name;
    Date_Box->setText(FileDateText(chosenPath_));
    Size_Box->setText(FileSizeText(QFileInfo(chosenPath_).size()));
    cmd_Ok->setEnabled(true);
}

}  // namespace pw
