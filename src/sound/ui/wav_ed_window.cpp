#include "sound/ui/wav_ed_window.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QListWidgetItem>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <algorithm>

#include "shell/paths.h"
#include "shell/ui/file_panes.h"
#include "shell/ui/services.h"
#include "base/file_io.h"
#include "sound/sound_convert.h"
#include "sound/sound_files.h"
#include "sound/ui/sound_player.h"
#include "sound/wav_probe.h"

namespace pw {

namespace {

// The list's selected entry; a current row that was never selected (keyboard focus alone) is no
// choice.
QString Chosen(const FileList* list) {
    const auto items = list->selectedItems();
    return items.isEmpty() ? QString() : items.first()->text();
}

QString NameOf(const std::string& path) { return QString::fromStdString(FileNameOf(path)); }

// Sets the label's font to `pixels` high and narrows it until the whole caption fits the label's
// width: 27 arrows have only the room between the game side and the restore button. Narrowed, not
// shrunk, while the font system can; else smaller.
void FitOnOneLine(QLabel* label, int pixels) {
    QFont font = label->font();
    font.setPixelSize(pixels);
    const int room = label->contentsRect().width();
    auto width = [&label](const QFont& f) { return QFontMetrics(f).horizontalAdvance(label->text()); };
    if (const int natural = width(font); natural > room) font.setStretch(std::max(1, room * 100 / natural));
    while (width(font) > room && font.pixelSize() > 4) font.setPixelSize(font.pixelSize() - 1);
    label->setFont(font);
}

QString PlayingText(const QString& name, const QString& note, bool loop) {
    return "Playing " + name + note + (loop ? " in a loop." : ".");
}

const char* kCopyErrorTitle = "ERROR COPYING SOUND";
const char* kMatchCaption = "Match game format";
// The user's side lists the kinds the conversion reads.
const QStringList kUserPatterns = {"*.wav", "*.flac", "*.ogg", "*.oga", "*.opus", "*.mp3"};

QString Number(long long n) {
    QLocale l = QLocale::system();
    l.setNumberOptions(l.numberOptions() & ~QLocale::OmitGroupSeparator);
    return l.toString(n);
}

QString Channels(int n) { return n == 1 ? "mono" : n == 2 ? "stereo" : QString::number(n) + "-channel"; }

// "8-bit mono 11,025 Hz, 0.82 s"; a lossy kind by its name ("MP3 stereo 44,100 Hz, 1.30 s").
QString Describe(const SoundInfo& i) {
    const QString size = i.bits > 0 ? QString::number(i.bits) + "-bit" + (i.isFloat ? " float" : "") +
                                          (i.kind == "rifx" ? " big-endian" : "")
                                    : QString::fromStdString(KindName(i.kind));
    return size + " " + Channels(i.channels) + " " + Number(i.rate) + " Hz, " +
           QLocale::system().toString(i.seconds(), 'f', 2) + " s";
}

QString Describe(const SoundTarget& t) {
    return QString::number(t.bits) + "-bit" + (t.isFloat ? " float " : " ") + Channels(t.channels) + " " +
           Number(t.rate) + " Hz";
}

QString ScaledBy(double gainDb) {
    return QString::fromStdString(ScaledDownBy(gainDb, QLocale::system().decimalPoint().toStdString()));
}

QString ScaledNote(double gainDb) { return " It was scaled down by " + ScaledBy(gainDb) + " so that it does not clip."; }

}  // namespace

WavEdWindow::WavEdWindow(const ShellContext& ctx, QWidget* parent)
    : QMainWindow(parent), ctx_(ctx), player_(new SoundPlayer(this)) {
    setObjectName("WavEdWindow");
    MakeEditorWindow(this);
    setWindowTitle(QString(kWavEditorTitle) + "        " + kProductAddress);
    buildControls();
    Menus = BuildEditorMenus(this, ctx_, {EditorKind::Wav, "EXIT", "Wav Edit Help", "ReadMe.txt"});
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
    // A converted sound plays from a file of ours: the line names the user's sound and how it was made.
    auto playingText = [this](const QString& path, bool loop) {
        return path == playing_.file ? PlayingText(playing_.name, playing_.note, loop)
                                     : PlayingText(QFileInfo(path).fileName(), QString(), loop);
    };
    connect(player_, &SoundPlayer::started, this,
            [this, playingText](const QString& path, bool loop) { tell(playingText(path, loop)); });
    // The line said what plays; once it has ended, it says again what it said of the chosen sounds
    // (unless it has moved on since).
    connect(player_, &SoundPlayer::ended, this, [this, playingText](const QString& path) {
        if (StatusLine->text() == playingText(path, false)) showChoice();
    });

    // Load: the user side, then the game side; each assignment raises the list's change handler,
    // which fills the file lists. The flags are cleared last.
    QStringList notes;
    const QString wavPath = QString::fromStdString(ctx_.Settings.WavPath);
    if (!userPanes_->setStart(wavPath))
        notes << "The user directory " + wavPath + " does not exist; the user side shows " + Dir1->path() + ".";
    const QString soundDir = QString::fromStdString(GameSubdir(ctx_.Settings.GamePath, "data/sound"));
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
    gamePanes_ = new FilePanes(ctx_.ListVolumes, w, {"*.wav"});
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
    FitOnOneLine(arrow, 10);

    // The user side: drive and directory lists, then the user's list down the right edge.
    userPanes_ = new FilePanes(ctx_.ListVolumes, w, kUserPatterns);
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

    // The box that makes Replace convert sits on the user side, just above Replace's right half.
    MatchFormat = new QCheckBox(kMatchCaption, w);
    MatchFormat->setObjectName("MatchFormat");
    MatchFormat->setGeometry(640, 418, 150, 20);
    MatchFormat->setStyleSheet("QCheckBox { color: #ffffe0; }");
    MatchFormat->setToolTip("Replace writes the user's sound converted to the game sound's sample rate, channels and "
                            "sample size; \"<< Play\" plays it so converted.");

    // The two wide buttons: the left half points at the game list, the right half at the user side.
    Replace_Cmd = MakeButton(w, "<<<< Replace this sound" + QString(48, ' ') + "With this sound >>>>",
                             QRect(8, 442, 782, 30), "Replace_Cmd", Qt::StrongFocus);
    ExportSound = MakeButton(w, "<<<< Export this sound" + QString(51, ' ') + "to this directory >>>>",
                             QRect(8, 480, 782, 30), "ExportSound", Qt::StrongFocus);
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
    connect(MatchFormat, &QCheckBox::toggled, this, &WavEdWindow::showFormats);
    connect(Command1, &QPushButton::clicked, this, &WavEdWindow::restoreClicked);
    connect(ExportSound, &QPushButton::clicked, this, &WavEdWindow::exportClicked);
}

void WavEdWindow::tell(const QString& text) { StatusLine->setText(text); }

void WavEdWindow::showChoice() {
    tell(QString());
    showFormats();
}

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

bool WavEdWindow::chooseSound(const QString& path) {
    const QFileInfo info(path);
    const QString dir = info.absoluteDir().canonicalPath();
    const bool game = !Dir2->path().isEmpty() && QDir(Dir2->path()).canonicalPath() == dir;
    if (!game && (dir.isEmpty() || !userPanes_->setStart(dir))) {
        tell("The folder of " + info.fileName() + " cannot be listed.");
        return false;
    }
    FileList* list = game ? File1 : File2;
    const QList<QListWidgetItem*> items = list->findItems(info.fileName(), Qt::MatchExactly);
    if (items.isEmpty()) {
        tell(info.fileName() + " is not in the list of " + (game ? "the game's sounds." : "your sounds."));
        return false;
    }
    list->setCurrentItem(items.first());
    list->scrollToItem(items.first());
    if (game) gameSoundClicked();
    else userSoundClicked();
    return true;
}

void WavEdWindow::gameSoundClicked() {
    ExportSound->setEnabled(true);
    GameSoundChosen = true;
    if (UserSoundChosen) Replace_Cmd->setEnabled(true);
    showFormats();
}

void WavEdWindow::userSoundClicked() {
    UserSoundChosen = true;
    if (GameSoundChosen) Replace_Cmd->setEnabled(true);
    showFormats();
}

// The format and length of the chosen sounds, and a warning when the user's is not the game's.
void WavEdWindow::showFormats() {
    const QString gameName = GameSoundChosen ? Chosen(File1) : QString();
    const QString userName = UserSoundChosen ? Chosen(File2) : QString();
    if (gameName.isEmpty() && userName.isEmpty()) return;
    QStringList parts;
    DecodeResult game, user;
    {
        WaitCursor wait;
        if (!gameName.isEmpty())
            game = ProbeSoundFile(PaneJoin(File1->directory().toStdString(), gameName.toStdString()));
        if (!userName.isEmpty())
            user = ProbeSoundFile(PaneJoin(File2->directory().toStdString(), userName.toStdString()));
    }
    // Each sound's part breaks only where the next begins, never inside "48,000 Hz" or "24-bit".
    auto line = [](const QString& name, const DecodeResult& d) {
        QString part = name + ": " + (d.ok() ? Describe(d->info) : "cannot be read (" + QString::fromStdString(d.error()) + ")");
        return part.replace(' ', QChar(0x00A0)).replace('-', QChar(0x2011));
    };
    if (!gameName.isEmpty()) parts << line(gameName, game);
    if (!userName.isEmpty()) parts << line(userName, user);
    QString text = parts.join("   ");
    if (!gameName.isEmpty() && !userName.isEmpty() && game.ok() && user.ok()) {
        const Result<SoundTarget> target = TargetOf(game->info);
        if (!target)
            text += "\nThe formats differ, and the game sound's cannot be matched: " + QString::fromStdString(target.error()) + ".";
        else if (!SameShape(user->info, target.value()))
            text += MatchFormat->isChecked()
                        ? "\nThe formats differ: Replace writes " + userName + " converted to " + Describe(target.value()) + "."
                        : "\nThe formats differ: the game may not play " + userName + " as intended. Tick \"" +
                              kMatchCaption + "\" to convert it.";
    }
    tell(text);
}

QString WavEdWindow::userSoundToPlay(const QString& path, QString& note, QString& problem) {
    const QString name = QFileInfo(path).fileName();
    const QString gameName = GameSoundChosen ? Chosen(File1) : QString();
    const bool match = MatchFormat->isChecked() && !gameName.isEmpty();
    // A WAV the player takes plays as it is, unless the game's format is to be heard.
    // Only the head is read here: the player reads the whole file in the background.
    if (!match) {
        const ReadResult head = ReadFileHead(path.toStdString(), 64 * 1024);
        if (head.ok() && ProbeWav(head.value().data(), head.value().size()).ok()) return path;
    }
    WaitCursor wait;
    const DecodeResult d = DecodeSoundFile(path.toStdString());
    if (!d.ok()) {
        problem = name + " cannot be played: " + QString::fromStdString(d.error()) + ".";
        return {};
    }
    // Without a game format to match, a form the player takes: 16 bits, at most two channels.
    SoundTarget target{d->info.rate, std::min(d->info.channels, 2), 16};
    if (match) {
        const Result<SoundTarget> matched = TargetOfFile(PaneJoin(File1->directory().toStdString(), gameName.toStdString()));
        if (!matched) {
            problem = name + " cannot be converted to the format of " + gameName + ": " +
                      QString::fromStdString(matched.error()) + ".";
            return {};
        }
        target = matched.value();
        note = ", converted to " + Describe(target);
    }
    const ConvertResult c = ConvertSound(d, target);
    if (!c.ok()) {
        problem = name + " cannot be played: " + QString::fromStdString(c.error()) + ".";
        return {};
    }
    if (c->scaled()) note += " and scaled down by " + ScaledBy(c->gainDb) + " so that it does not clip";
    // A private directory of our own, gone with the window; a new name for every sound, and the one
    // before is removed once the player has let go of it.
    if (!previewDir_) previewDir_ = std::make_unique<QTemporaryDir>();
    if (!previewDir_->isValid()) {
        problem = name + " cannot be played: no temporary directory could be made (" + previewDir_->errorString() + ").";
        previewDir_.reset();
        return {};
    }
    player_->stop();
    if (previews_ > 0) QFile::remove(previewDir_->filePath(QString("preview-%1.wav").arg(previews_)));
    const QString file = previewDir_->filePath(QString("preview-%1.wav").arg(++previews_));
    if (const auto written = WriteFileAtomic(file.toStdString(), c->wav); !written) {
        problem = name + " cannot be played: " + QString::fromStdString(written.error());
        return {};
    }
    return file;
}

void WavEdWindow::playClicked(int index) {
    FileList* list = index == 0 ? File1 : index == 1 ? File2 : File3;
    const QString name = Chosen(list);
    if (name.isEmpty()) return;  // nothing chosen in that list: nothing to play
    const QString path = QString::fromStdString(PaneJoin(list->directory().toStdString(), name.toStdString()));
    QString note, problem;
    const QString sound = index == 1 ? userSoundToPlay(path, note, problem) : path;
    if (sound.isEmpty()) {
        tell(problem);
        return;
    }
    // The file is read in the background; the line says "Playing" only once the sound comes out.
    playing_ = {sound, name, note};
    player_->play(sound, Loop_Cmd->text() != "No Loop");
    tell("Loading " + name + " ...");
}

void WavEdWindow::loopClicked() {
    // Only the next Play reads the new mode; a sound already playing goes on as it started.
    Loop_Cmd->setText(Loop_Cmd->text() == "No Loop" ? "Loop" : "No Loop");
}

void WavEdWindow::stopClicked() {
    const bool wasPlaying = !player_->current().isEmpty();
    player_->stop();
    if (wasPlaying) showChoice();
}

void WavEdWindow::replaceClicked() {
    const QString gameName = Chosen(File1), userName = Chosen(File2);
    const bool convert = MatchFormat->isChecked();
    // Only a sound the game plays is copied over a game sound as it is; any other is refused before
    // any question.
    if (!convert && !userName.isEmpty()) {
        const auto copy = SoundToCopy(PaneJoin(File2->directory().toStdString(), userName.toStdString()));
        if (!copy) {
            QString text = QString::fromStdString(copy.error());
            if (copy.code() == ErrorCode::Convertible) text += " Tick \"" + QString(kMatchCaption) + "\" to convert it.";
            ShowMessage(this, QMessageBox::Warning, kCopyErrorTitle, text);
            tell(text);
            return;
        }
    }
    const auto answer = ShowMessage(this, QMessageBox::Question, "Backup File",
                                    "Would you like to back up\nthe original file.",
                                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Cancel);
    if ((answer == QMessageBox::Yes || answer == QMessageBox::No) && !gameName.isEmpty() && !userName.isEmpty()) {
        const std::string game = PaneJoin(File1->directory().toStdString(), gameName.toStdString());
        const std::string user = PaneJoin(File2->directory().toStdString(), userName.toStdString());
        ReplaceOutcome out;
        double gainDb = 0;
        QString shape;
        {
            WaitCursor wait;
            if (convert) {
                if (const auto t = TargetOfFile(game); t.ok()) shape = Describe(t.value());
                out = ReplaceGameSoundConverted(game, user, answer == QMessageBox::Yes, &gainDb);
            } else {
                out = ReplaceGameSound(game, user, answer == QMessageBox::Yes);
            }
        }
        if (!out.ok()) {
            ShowMessage(this, QMessageBox::Warning, kCopyErrorTitle, QString::fromStdString(out.error()));
            tell(QString());
        } else {
            QString done = gameName + " now holds " + userName + (convert ? ", converted to " + shape + "." : ".");
            if (gainDb < 0) done += ScaledNote(gainDb);
            if (out->backupMade) done += " The original was backed up to " + NameOf(out->backupPath) + ".";
            if (out->backupKept)
                done += " The backup " + NameOf(out->backupPath) + " already held the original and was kept.";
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
    Result<void> restored;
    {
        WaitCursor wait;
        restored = RestoreSoundBackup(PaneJoin(File3->directory().toStdString(), name.toStdString()), &target);
    }
    if (!restored) {
        ShowMessage(this, QMessageBox::Warning, kCopyErrorTitle, QString::fromStdString(restored.error()));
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
    Result<void> exported;
    {
        WaitCursor wait;
        exported = ExportGameSound(PaneJoin(File1->directory().toStdString(), name.toStdString()),
                                   Dir1->path().toStdString(), &target);
    }
    if (!exported) {
        ShowMessage(this, QMessageBox::Warning, kCopyErrorTitle, QString::fromStdString(exported.error()));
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
