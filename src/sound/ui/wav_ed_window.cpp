#include "sound/ui/wav_ed_window.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPushButton>

#include "app/app_state.h"
#include "app/navigator.h"
#include "shell/paths.h"
#include "shell/ui/file_panes.h"
#include "shell/ui/services.h"
#include "sound/sound_files.h"
#include "sound/ui/sound_player.h"

namespace pw {

namespace {

// The list's selected entry; a current row that was never selected (keyboard focus alone) is no
// choice.
QString Chosen(const FileList* list) {
    const auto items = list->selectedItems();
    return items.isEmpty() ? QString() : items.first()->text();
}

QString NameOf(const std::string& path) { return QString::fromStdString(FileNameOf(path)); }

const char* kCopyErrorTitle = "ERROR COPYING SOUND";

}  // namespace

WavEdWindow::WavEdWindow(AppState& state, QWidget* parent)
    : QMainWindow(parent), state_(state), player_(new SoundPlayer(this)) {
    setObjectName("WavEdWindow");
    MakeEditorWindow(this);
    setWindowTitle(QString(kWavEditorTitle) + "        " + kProductAddress);
    buildControls();
    Menus = BuildEditorMenus(this, state_, {EditorKind::Wav, "EXIT", "Wav Edit Help", "ReadMe.txt"});
    Menus.file->setObjectName("FileMenu");
    Menus.options->setObjectName("OptionsMenu");
    Menus.goTo->setObjectName("GotoMenu");
    Menus.help->setObjectName("HempMenu");
    Menus.exitAction->setObjectName("cmd_MenuExit");
    Menus.settingsAction->setObjectName("cmd_Settings");
    Menus.helpItem->setObjectName("cmd_WavHelp");
    Menus.readmeAction->setObjectName("cmd_ReadMe");
    Menus.aboutAction->setObjectName("cmd_About");
    for (QAction* a : Menus.goTo->actions())
        a->setObjectName(a->text() == "Pix Edit" ? "cmd_Pix" : "cmd_Fli");
    connect(player_, &SoundPlayer::failed, this, &WavEdWindow::tell);

    // Load: the user side, then the game side; each assignment raises the list's change handler,
    // which fills the file lists. The flags are cleared last.
    QStringList notes;
    const QString wavPath = QString::fromStdString(state_.Settings.WavPath);
    if (!userPanes_->setStart(wavPath))
        notes << "The user directory " + wavPath + " does not exist; the user side shows " + Dir1->path() + ".";
    const QString soundDir = QString::fromStdString(GameSubdir(state_.Settings.GamePath, "data/sound"));
    if (!gamePanes_->setStart(soundDir))
        notes << "The game's sound directory " + soundDir + " does not exist; the game side shows " +
                     Dir2->path() + ".";
    File3->setDirectory(Dir2->path());
    GameSoundChosen = UserSoundChosen = false;
    if (!SoundPlayer::available())
        notes << "Sound is unavailable: no sound output was found. Replacing, restoring and exporting still work.";
    tell(notes.join("\n"));
}

WavEdWindow::~WavEdWindow() = default;

void WavEdWindow::buildControls() {
    auto* w = new QWidget(this);
    w->setObjectName("WavSurface");
    FillBackground(w, QColor(0x80, 0x80, 0x80));
    setCentralWidget(w);
    w->setMinimumSize(800, 560);

    // The game side: its list down the left edge, its drive and directory lists beside it.
    gamePanes_ = new FilePanes(state_, w, {"*.wav"});
    File1 = gamePanes_->file;
    Drive2 = gamePanes_->drive;
    Dir2 = gamePanes_->dir;
    File1->setObjectName("File1");
    Drive2->setObjectName("Drive2");
    Dir2->setObjectName("Dir2");
    File1->setGeometry(8, 8, 150, 384);
    Drive2->setGeometry(166, 8, 150, 24);
    Dir2->setGeometry(166, 36, 150, 172);
    MakeLabel(w, "Roadwrath Files", QRect(8, 396, 150, 18), "Label4", {}, Qt::AlignCenter);

    // The backups in the middle, the restore button under them.
    File3 = new FileList({"*.bak"}, w);
    File3->setObjectName("File3");
    File3->setGeometry(324, 8, 150, 172);
    MakeLabel(w, "Backups", QRect(324, 182, 150, 18), "Label1", {}, Qt::AlignCenter);
    MakeLabel(w, "\\/ \\/", QRect(324, 200, 150, 16), "Label3", {}, Qt::AlignCenter);
    Command1 = MakeButton(w, "Restore from a backup file", QRect(309, 218, 180, 28), "Command1", Qt::StrongFocus);
    QLabel* arrow = MakeLabel(w, QString(27, '<'), QRect(160, 222, 146, 20), "Label2", {}, Qt::AlignRight | Qt::AlignVCenter);
    QFont small = arrow->font();  // 27 arrows fit between the game side and the button only closely set
    small.setPixelSize(10);
    small.setLetterSpacing(QFont::AbsoluteSpacing, -0.6);
    arrow->setFont(small);

    // The user side: drive and directory lists, then the user's list down the right edge.
    userPanes_ = new FilePanes(state_, w, {"*.wav"});
    File2 = userPanes_->file;
    Drive1 = userPanes_->drive;
    Dir1 = userPanes_->dir;
    File2->setObjectName("File2");
    Drive1->setObjectName("Drive1");
    Dir1->setObjectName("Dir1");
    Drive1->setGeometry(482, 8, 150, 24);
    Dir1->setGeometry(482, 36, 150, 172);
    File2->setGeometry(640, 8, 150, 384);
    MakeLabel(w, "User Files", QRect(640, 396, 150, 18), "Label5", {}, Qt::AlignCenter);

    // The play group in its rounded frame.
    auto* shape = new QFrame(w);
    shape->setObjectName("Shape1");
    shape->setGeometry(166, 256, 466, 100);
    shape->setStyleSheet("#Shape1 { border: 2px solid #202020; border-radius: 14px; }");
    PlayFile[2] = MakeButton(w, "/\\ Play /\\", QRect(349, 264, 100, 26), "PlayFile2", Qt::StrongFocus);
    PlayFile[0] = MakeButton(w, "<< Play", QRect(178, 308, 96, 26), "PlayFile0", Qt::StrongFocus);
    PlayFile[1] = MakeButton(w, "Play >>", QRect(524, 308, 96, 26), "PlayFile1", Qt::StrongFocus);
    Loop_Cmd = MakeButton(w, "No Loop", QRect(300, 308, 96, 26), "Loop_Cmd", Qt::StrongFocus);
    Stop_Cmd = MakeButton(w, "Stop", QRect(402, 308, 96, 26), "Stop_Cmd", Qt::StrongFocus);

    StatusLine = MakeLabel(w, QString(), QRect(166, 360, 466, 60), "StatusLine", {}, Qt::AlignHCenter | Qt::AlignTop);
    StatusLine->setWordWrap(true);
    StatusLine->setStyleSheet("QLabel { color: #ffffe0; }");

    // The two wide buttons: the left half points at the game list, the right half at the user side.
    Replace_Cmd = MakeButton(w, "<<<< Replace this sound" + QString(48, ' ') + "With this sound >>>>",
                             QRect(8, 424, 782, 30), "Replace_Cmd", Qt::StrongFocus);
    ExportSound = MakeButton(w, "<<<< Export this sound" + QString(51, ' ') + "to this directory >>>>",
                             QRect(8, 462, 782, 30), "ExportSound", Qt::StrongFocus);
    Replace_Cmd->setEnabled(false);
    ExportSound->setEnabled(false);
    Command1->setEnabled(false);

    connect(userPanes_, &FilePanes::directoryChanged, this, &WavEdWindow::userDirChanged);
    connect(gamePanes_, &FilePanes::directoryChanged, this, &WavEdWindow::gameDirChanged);
    // A directory chosen again is read again, which clears its file list's choice as a change does.
    connect(Dir1, &DirList::reread, this, &WavEdWindow::userDirChanged);
    connect(Dir2, &DirList::reread, this, &WavEdWindow::gameDirChanged);
    connect(gamePanes_, &FilePanes::fileClicked, this, &WavEdWindow::gameSoundClicked);
    connect(userPanes_, &FilePanes::fileClicked, this, &WavEdWindow::userSoundClicked);
    connect(File3, &FileList::fileClicked, this, [this] { Command1->setEnabled(true); });
    for (int i = 0; i < 3; ++i)
        connect(PlayFile[static_cast<std::size_t>(i)], &QPushButton::clicked, this, [this, i] { playClicked(i); });
    connect(Loop_Cmd, &QPushButton::clicked, this, &WavEdWindow::loopClicked);
    connect(Stop_Cmd, &QPushButton::clicked, this, &WavEdWindow::stopClicked);
    connect(Replace_Cmd, &QPushButton::clicked, this, &WavEdWindow::replaceClicked);
    connect(Command1, &QPushButton::clicked, this, &WavEdWindow::restoreClicked);
    connect(ExportSound, &QPushButton::clicked, this, &WavEdWindow::exportClicked);
}

void WavEdWindow::tell(const QString& text) { StatusLine->setText(text); }

void WavEdWindow::userDirChanged() {
    UserSoundChosen = false;
    Replace_Cmd->setEnabled(false);
}

void WavEdWindow::gameDirChanged() {
    GameSoundChosen = false;
    Replace_Cmd->setEnabled(false);
    ExportSound->setEnabled(false);
    rereadBackups();
}

// The backups list is read again (also when its directory did not change), which clears its
// choice, so restore waits for a new click.
void WavEdWindow::rereadBackups() {
    File3->setDirectory(Dir2->path());
    Command1->setEnabled(false);
}

void WavEdWindow::gameSoundClicked() {
    ExportSound->setEnabled(true);
    GameSoundChosen = true;
    if (UserSoundChosen) Replace_Cmd->setEnabled(true);
}

void WavEdWindow::userSoundClicked() {
    UserSoundChosen = true;
    if (GameSoundChosen) Replace_Cmd->setEnabled(true);
}

void WavEdWindow::playClicked(int index) {
    FileList* list = index == 0 ? File1 : index == 1 ? File2 : File3;
    const QString name = Chosen(list);
    if (name.isEmpty()) return;  // nothing chosen in that list: nothing to play
    const QString path = QString::fromStdString(PaneJoin(list->directory().toStdString(), name.toStdString()));
    const bool loop = Loop_Cmd->text() != "No Loop";
    const QString problem = player_->play(path, loop);
    tell(problem.isEmpty() ? (loop ? "Playing " + name + " in a loop." : "Playing " + name + ".") : problem);
}

void WavEdWindow::loopClicked() {
    // Only the next Play reads the new mode; a sound already playing goes on as it started.
    Loop_Cmd->setText(Loop_Cmd->text() == "No Loop" ? "Loop" : "No Loop");
}

void WavEdWindow::stopClicked() {
    const bool wasPlaying = !player_->current().isEmpty();
    player_->stop();
    if (wasPlaying) tell(QString());
}

void WavEdWindow::replaceClicked() {
    const QString gameName = Chosen(File1), userName = Chosen(File2);
    const auto answer = ShowMessage(this, QMessageBox::Question, "Backup File",
                                    "Would you like to back up\nthe original file.",
                                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Cancel);
    if ((answer == QMessageBox::Yes || answer == QMessageBox::No) && !gameName.isEmpty() && !userName.isEmpty()) {
        const std::string game = PaneJoin(File1->directory().toStdString(), gameName.toStdString());
        const std::string user = PaneJoin(File2->directory().toStdString(), userName.toStdString());
        ReplaceOutcome out;
        {
            WaitCursor wait;
            out = ReplaceGameSound(game, user, answer == QMessageBox::Yes);
        }
        if (!out.ok()) {
            ShowMessage(this, QMessageBox::Warning, kCopyErrorTitle, QString::fromStdString(out.error));
            tell(QString());
        } else {
            QString done = gameName + " now holds " + userName + ".";
            if (out.backupMade) done += " The original was backed up to " + NameOf(out.backupPath) + ".";
            if (out.backupKept)
                done += " The backup " + NameOf(out.backupPath) + " already held the original and was kept.";
            tell(done);
        }
    }
    // Whatever the answer, the backups are read again and restore waits for a new choice.
    rereadBackups();
}

void WavEdWindow::restoreClicked() {
    const QString name = Chosen(File3);
    if (ShowMessage(this, QMessageBox::Question, "Backup File Restore", "Are you sure you want to\nrestore this backup.",
                    QMessageBox::Yes | QMessageBox::No, QMessageBox::No) != QMessageBox::Yes ||
        name.isEmpty())
        return;
    std::string target;
    std::string err;
    {
        WaitCursor wait;
        err = RestoreSoundBackup(PaneJoin(File3->directory().toStdString(), name.toStdString()), &target);
    }
    if (!err.empty()) {
        ShowMessage(this, QMessageBox::Warning, kCopyErrorTitle, QString::fromStdString(err));
        tell(QString());
        return;
    }
    tell(NameOf(target) + " was restored from " + name + ".");
}

void WavEdWindow::exportClicked() {
    const QString name = Chosen(File1);
    if (ShowMessage(this, QMessageBox::Question, "Export Confirmation", "Are you sure you want to export\nthis sound.",
                    QMessageBox::Yes | QMessageBox::No, QMessageBox::No) != QMessageBox::Yes ||
        name.isEmpty())
        return;
    std::string target;
    std::string err;
    {
        WaitCursor wait;
        err = ExportGameSound(PaneJoin(File1->directory().toStdString(), name.toStdString()),
                              Dir1->path().toStdString(), &target);
    }
    if (!err.empty()) {
        ShowMessage(this, QMessageBox::Warning, kCopyErrorTitle, QString::fromStdString(err));
        tell(QString());
    } else {
        tell(name + " was exported to " + QString::fromStdString(target) + ".");
    }
    // The user list is read again, which clears its choice.
    File2->setDirectory(Dir1->path());
    UserSoundChosen = false;
    Replace_Cmd->setEnabled(false);
}

}  // namespace pw
