// The sound replacer window, offscreen, with no sound server (see main below).
#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QtTest>
#include <filesystem>

#include <QCheckBox>

#include "sound/sound_test_util.h"
#include "sound/ui/sound_player.h"
#include "sound/wav_window_support.h"
#include "support/modal.h"

using namespace pw;
using pw::test::ClickEntry;
using pw::test::SoundDesk;
using pw::test::ToneWav;

namespace {

// The user's two sounds: PCM WAVs, which are copied as they are.
const std::string kUserOne = ToneWav(440, 100, 11025, 8, 1), kUserTwo = ToneWav(660, 100, 22050, 16, 2);

// A desk with two game sounds (one backed up already under another case) and two user sounds. The
// game's sounds are copied, never looked into, unless they are played.
void Fill(SoundDesk& d) {
    // The game sounds hold plain text, not WAV data, so a copy can be checked by its contents.
    // "crash.BAK" differs in case from "CRASH.WAV" and must still count as its backup. readme.txt
    // and the two subdirectories must not show in any file list.
    d.dir.write("DATA/Sound/HORN.WAV", "game horn");
    d.dir.write("DATA/Sound/CRASH.WAV", "game crash");
    d.dir.write("DATA/Sound/crash.BAK", "game crash");
    d.dir.write("DATA/Sound/readme.txt", "not a sound");
    d.dir.write("mine/loud.wav", kUserOne);
    d.dir.write("mine/louder.WAV", kUserTwo);
    d.dir.sub("mine/more");
    d.dir.sub("DATA/Sound/extra");
}

// The enabled state of Replace_Cmd, ExportSound and Command1 (restore), in that order. The
// defaulted == lets QCOMPARE compare whole rows of the button table at once.
struct Buttons {
    bool replace, exportSound, restore;
    bool operator==(const Buttons&) const = default;
};
Buttons State(const WavEdWindow& w) {
    return {w.Replace_Cmd->isEnabled(), w.ExportSound->isEnabled(), w.Command1->isEnabled()};
}
char* Text(const Buttons& b) {
    // QTest frees the string that toString returns, so it must be newly allocated; qstrdup does
    // that.
    return qstrdup(QString("replace %1, export %2, restore %3").arg(b.replace).arg(b.exportSound).arg(b.restore).toUtf8());
}

// Runs `next` once `first` has been answered (the box is gone by then), for a second box that
// follows the first.
void AfterSeen(const MessageSeen* first, std::function<void()> next, int tries = 500) {
    // Polls every 10 ms, at most 500 more times (about five seconds), until the first box is
    // marked seen. Only then does it call `next`, which sets up the answer to the second box.
    QTimer::singleShot(10, [first, next, tries] {
        if (first->seen) next();
        else if (tries > 0) AfterSeen(first, next, tries - 1);
    });
}

// Clicks the entry of `path` in a directory list.
bool ClickDirectory(DirList* list, const QString& path) {
    // Entries are matched by the full path kept under Qt::UserRole, not by their shown text.
    // Clicking an entry reads that directory again, which clears the choice made in its file list.
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->data(Qt::UserRole).toString() == path) {
            list->scrollToItem(list->item(i));
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(i)).center());
            return true;
        }
    return false;
}

// A game sound of the old kind and user sounds of every kind, each a sine made here.
void FillKinds(SoundDesk& d) {
    // The game sound is 8-bit mono 11,025 Hz and 820 ms long, which the status line shows as 0.82
    // s. loud.wav is float at amplitude 2.0, twice full scale, to make conversion scale it down.
    // same.wav has the game sound's format exactly. picture.wav begins with a PNG signature.
    // notes.txt must not be listed.
    d.dir.write("DATA/Sound/CRASH.WAV", ToneWav(440, 820, 11025, 8, 1));
    auto put = [&d](const testsound::Source& s, double amp, double seconds) {
        const Bytes b = testsound::MakeSine(d.dir, s, 440, amp, seconds);
        d.dir.write(std::string("mine/") + s.name, std::string(b.begin(), b.end()));
    };
    put({"MYCRASH.FLAC", SF_FORMAT_FLAC | SF_FORMAT_PCM_24, 48000, 2}, 0.3, 1.3);
    put({"engine.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 44100, 2}, 0.3, 0.5);
    put({"horn.opus", SF_FORMAT_OGG | SF_FORMAT_OPUS, 48000, 1}, 0.3, 0.5);
    put({"skid.mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, 44100, 2}, 0.3, 0.5);
    put({"loud.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 44100, 2}, 2.0, 0.5);
    put({"same.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 11025, 1}, 0.3, 0.5);
    d.dir.write("mine/notes.txt", "no sound");
    d.dir.write("mine/picture.wav", "\x89PNG\r\n\x1A\n and the rest of a picture");
}

// Reads a converted file from disk and parses its header.
testsound::WavHeader HeaderOf(const std::string& path) {
    const std::string b = TempDir::read(path);
    return testsound::ReadHeader(Bytes(b.begin(), b.end()));
}

// True only when the three play buttons, loop and stop are all enabled.
bool Playable(const WavEdWindow& w) {
    for (QPushButton* b : {w.PlayFile[0], w.PlayFile[1], w.PlayFile[2], w.Loop_Cmd, w.Stop_Cmd})
        if (!b->isEnabled()) return false;
    return true;
}

}  // namespace

namespace QTest {
// Lets QCOMPARE print a Buttons row in its failure message.
template <>
char* toString(const Buttons& b) {
    return Text(b);
}
}  // namespace QTest

class WavWindowTest : public QObject {
    Q_OBJECT
private slots:
    // Runs after each test function, so a write failure one test sets up cannot reach the next.
    void cleanup() { SetWriteFailureHook(nullptr); }

    void opensWithItsControlsAndLists() {
        SoundDesk d;
        Fill(d);
        d.open();
        WavEdWindow& w = *d.window;
        QVERIFY(w.windowTitle().startsWith("Pitwright (WAV Editor) v0.6 Beta "));
        QCOMPARE(w.PlayFile[0]->text(), "<< Play");
        QCOMPARE(w.PlayFile[1]->text(), "Play >>");
        QCOMPARE(w.PlayFile[2]->text(), "/\\ Play /\\");
        QCOMPARE(w.Loop_Cmd->text(), "No Loop");
        QCOMPARE(w.Stop_Cmd->text(), "Stop");
        // The padding is 48 spaces here and 51 in the export caption below.
        QCOMPARE(w.Replace_Cmd->text(), "<<<< Replace this sound" + QString(48, ' ') + "With this sound >>>>");
        QCOMPARE(w.ExportSound->text(), "<<<< Export this sound" + QString(51, ' ') + "to this directory >>>>");
        QCOMPARE(w.Command1->text(), "Restore from a backup file");
        const QStringList labels{"Roadwrath Files", "Backups", "User Files", QString(27, '<'), "\\/ \\/"};
        int k = 0;
        for (const char* name : {"Label4", "Label1", "Label5", "Label2", "Label3"})
            QCOMPARE(w.findChild<QLabel*>(name)->text(), labels[k++]);
        QVERIFY(w.findChild<QWidget*>("Shape1"));
        // The arrows' box shows the whole caption, all 27 of them.
        const QLabel* arrows = w.findChild<QLabel*>("Label2");
        // The text's width, measured in the label's own font, must fit inside its content rect.
        // The message gives that width when it does not.
        QVERIFY2(QFontMetrics(arrows->font()).horizontalAdvance(arrows->text()) <= arrows->contentsRect().width(),
                 qPrintable(QString::number(QFontMetrics(arrows->font()).horizontalAdvance(arrows->text()))));

        // The game side found DATA/Sound for data/sound; the lists match their patterns in any case.
        QCOMPARE(w.Dir2->path(), QString::fromStdString(d.dir.file("DATA/Sound")));
        QCOMPARE(w.Dir1->path(), QString::fromStdString(d.dir.file("mine")));
        // File1 holds the game directory's WAVs and File3 its backups; File2 holds the user's
        // sounds. The text file and the subdirectories are left out, and extensions match in any
        // case.
        QCOMPARE(SoundDesk::names(w.File1), QStringList({"CRASH.WAV", "HORN.WAV"}));
        QCOMPARE(SoundDesk::names(w.File3), QStringList({"crash.BAK"}));
        QCOMPARE(SoundDesk::names(w.File2), QStringList({"loud.wav", "louder.WAV"}));
        // Nothing is chosen, so all three file buttons are off, but the play controls are enabled
        // from the start.
        QCOMPARE(State(w), (Buttons{false, false, false}));
        QVERIFY(Playable(w));
        QVERIFY(!w.gameSoundChosen() && !w.userSoundChosen());

        QStringList menus;
        for (QAction* a : w.menuBar()->actions()) menus << a->text();
        QCOMPARE(menus, QStringList({"&File", "&Options", "&GoTo", "&Help"}));
        auto texts = [&](const char* menu) {
            QStringList t;
            for (QAction* a : w.findChild<QMenu*>(menu)->actions()) t << (a->isSeparator() ? "-" : a->text());
            return t;
        };
        QCOMPARE(texts("FileMenu"), QStringList({"EXIT"}));
        QCOMPARE(texts("OptionsMenu"), QStringList({"Default Settings"}));
        QCOMPARE(texts("GotoMenu"), QStringList({"Pix Edit", "Fli Edit"}));
        QCOMPARE(texts("HempMenu"), QStringList({"Wav Edit Help", "ReadMe.txt", "-", "About"}));
        QVERIFY(!w.findChild<QAction*>("cmd_WavHelp")->isEnabled());
    }

    // Each row of the table of how the three file buttons follow the lists.
    void buttonsFollowTheLists() {
        SoundDesk d;
        Fill(d);
        d.open();
        WavEdWindow& w = *d.window;
        const QString more = QString::fromStdString(d.dir.file("mine/more"));
        const QString mine = QString::fromStdString(d.dir.file("mine"));

        // The rules the rows below check: Replace needs a game sound and a user sound, Export
        // needs only a game sound, and Restore needs a backup.
        QVERIFY(ClickEntry(w.File2, "loud.wav"));  // user sound first: no game sound chosen yet
        QCOMPARE(State(w), (Buttons{false, false, false}));
        QVERIFY(ClickEntry(w.File1, "HORN.WAV"));  // game sound with a user sound chosen
        QCOMPARE(State(w), (Buttons{true, true, false}));
        QVERIFY(ClickEntry(w.File3, "crash.BAK"));
        QCOMPARE(State(w), (Buttons{true, true, true}));

        // The new directory drops the user choice, turning Replace off. The game sound and backup
        // choices, and so Export and Restore, stay.
        QVERIFY(w.Dir1->setPath(more));  // user directory changed
        QCOMPARE(State(w), (Buttons{false, true, true}));
        QVERIFY(w.Dir1->setPath(mine));
        QVERIFY(ClickEntry(w.File2, "louder.WAV"));  // the game sound is still chosen
        QCOMPARE(State(w), (Buttons{true, true, true}));
        QVERIFY(ClickDirectory(w.Dir1, mine));  // the user directory read again clears its choice
        QCOMPARE(State(w), (Buttons{false, true, true}));
        QVERIFY(ClickEntry(w.File2, "louder.WAV"));
        // Reading the game directory again drops both the game sound and the backup choice.
        QVERIFY(ClickDirectory(w.Dir2, QString::fromStdString(d.dir.file("DATA/Sound"))));  // the game's, too
        QCOMPARE(State(w), (Buttons{false, false, false}));
        QVERIFY(ClickEntry(w.File1, "HORN.WAV"));
        QVERIFY(ClickEntry(w.File3, "crash.BAK"));
        QCOMPARE(State(w), (Buttons{true, true, true}));

        // "extra" holds no backups, so File3 empties along with all three buttons.
        QVERIFY(w.Dir2->setPath(QString::fromStdString(d.dir.file("DATA/Sound/extra"))));  // game directory changed
        QCOMPARE(State(w), (Buttons{false, false, false}));
        QVERIFY(SoundDesk::names(w.File3).isEmpty());
        QVERIFY(ClickEntry(w.File2, "loud.wav"));  // no game sound in the current game list
        QCOMPARE(State(w), (Buttons{false, false, false}));
        QVERIFY(w.Dir2->setPath(QString::fromStdString(d.dir.file("DATA/Sound"))));
        QCOMPARE(SoundDesk::names(w.File3), QStringList({"crash.BAK"}));
        // The user choice made in the other directory still counts, so Replace comes on. Restore
        // stays off until a backup is chosen again.
        QVERIFY(ClickEntry(w.File1, "CRASH.WAV"));
        QCOMPARE(State(w), (Buttons{true, true, false}));
        QVERIFY(Playable(w));
    }

    // Yes backs up to HORN.bak and replaces; No replaces with no backup; Cancel changes nothing.
    // OTHER.bak, written after the lists were filled, appears in every row, even Cancel.
    void replaceAsksAndCopies_data() {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("replaced");
        QTest::addColumn<QStringList>("backups");
        QTest::newRow("Yes") << int(QMessageBox::Yes) << true << QStringList({"crash.BAK", "HORN.bak", "OTHER.bak"});
        QTest::newRow("No") << int(QMessageBox::No) << true << QStringList({"crash.BAK", "OTHER.bak"});
        QTest::newRow("Cancel") << int(QMessageBox::Cancel) << false << QStringList({"crash.BAK", "OTHER.bak"});
    }
    void replaceAsksAndCopies() {
        QFETCH(int, answer);
        QFETCH(bool, replaced);
        QFETCH(QStringList, backups);
        SoundDesk d;
        Fill(d);
        d.open();
        WavEdWindow& w = *d.window;
        QVERIFY(ClickEntry(w.File1, "HORN.WAV"));
        QVERIFY(ClickEntry(w.File2, "loud.wav"));
        QVERIFY(ClickEntry(w.File3, "crash.BAK"));
        d.dir.write("DATA/Sound/OTHER.bak", "made meanwhile");  // shows that the backups are read again

        MessageSeen seen;
        // The answer is set up before the click, as the box appears inside the click.
        answerMessage(&seen, QMessageBox::StandardButton(answer));
        w.Replace_Cmd->click();
        QTRY_VERIFY(seen.seen);
        QCOMPARE(seen.title, "Backup File");
        QCOMPARE(seen.text, "Would you like to back up\nthe original file.");
        QCOMPARE(seen.icon, QMessageBox::Question);
        QCOMPARE(seen.defaultButton, QMessageBox::Cancel);

        // kUserOne is loud.wav's bytes, so the replaced game file must equal them exactly.
        QCOMPARE(TempDir::read(d.game("HORN.WAV")), replaced ? kUserOne : std::string("game horn"));
        // The backup takes the game sound's base name with a lower-case ".bak".
        if (answer == QMessageBox::Yes) QCOMPARE(TempDir::read(d.game("HORN.bak")), "game horn");
        QCOMPARE(SoundDesk::names(w.File3), backups);
        QCOMPARE(State(w), (Buttons{true, true, false}));  // restore waits for a new choice
        QCOMPARE(SoundDesk::names(w.File1), QStringList({"CRASH.WAV", "HORN.WAV"}));
    }

    // Both replacements answer Yes. crash.BAK already exists under another case, so it must be
    // kept rather than overwritten with loud.wav. The status line must say it was kept.
    void replacingTwiceKeepsTheOriginal() {
        SoundDesk d;
        Fill(d);
        d.open();
        WavEdWindow& w = *d.window;
        QVERIFY(ClickEntry(w.File1, "CRASH.WAV"));
        for (const char* user : {"loud.wav", "louder.WAV"}) {
            QVERIFY(ClickEntry(w.File2, user));
            MessageSeen seen;
            answerMessage(&seen, QMessageBox::Yes);
            w.Replace_Cmd->click();
            QTRY_VERIFY(seen.seen);
        }
        QCOMPARE(TempDir::read(d.game("CRASH.WAV")), kUserTwo);
        // The backup that existed under another case still holds the game's sound; no second one.
        QCOMPARE(TempDir::read(d.game("crash.BAK")), "game crash");
        QCOMPARE(SoundDesk::names(w.File3), QStringList({"crash.BAK"}));
        QVERIFY(w.StatusLine->text().contains("kept"));
    }

    // CRASH.WAV starts as "user sound". No must leave it; Yes must copy crash.BAK over it. The
    // backup is chosen again before each click, and No is the default button.
    void restoreAsksAndCopiesBack() {
        SoundDesk d;
        Fill(d);
        d.dir.write("DATA/Sound/CRASH.WAV", "user sound");
        d.open();
        WavEdWindow& w = *d.window;
        for (auto answer : {QMessageBox::No, QMessageBox::Yes}) {
            QVERIFY(ClickEntry(w.File3, "crash.BAK"));
            MessageSeen seen;
            answerMessage(&seen, answer);
            w.Command1->click();
            QTRY_VERIFY(seen.seen);
            QCOMPARE(seen.title, "Backup File Restore");
            QCOMPARE(seen.text, "Are you sure you want to\nrestore this backup.");
            QCOMPARE(seen.icon, QMessageBox::Question);
            QCOMPARE(seen.defaultButton, QMessageBox::No);
            QCOMPARE(TempDir::read(d.game("CRASH.WAV")), answer == QMessageBox::Yes ? "game crash" : "user sound");
        }
        // Into the sound of that name in any case, never a new one beside it; the backup stays.
        QCOMPARE(SoundDesk::names(w.File1), QStringList({"CRASH.WAV", "HORN.WAV"}));
        // On a case-sensitive file system, crash.wav would be a second file; restoring must write
        // into the existing CRASH.WAV instead.
        QVERIFY(!std::filesystem::exists(d.game("crash.wav")));
        QCOMPARE(TempDir::read(d.game("crash.BAK")), "game crash");
        QVERIFY(w.Command1->isEnabled());  // nothing is re-read: it can be restored again
    }

    // Export is answered No, then Yes. Only the Yes copies the game sound into the user directory
    // under its own name.
    void exportAsksCopiesAndRereadsTheUserList() {
        SoundDesk d;
        Fill(d);
        d.open();
        WavEdWindow& w = *d.window;
        QVERIFY(ClickEntry(w.File1, "HORN.WAV"));
        QVERIFY(ClickEntry(w.File2, "loud.wav"));
        for (auto answer : {QMessageBox::No, QMessageBox::Yes}) {
            MessageSeen seen;
            answerMessage(&seen, answer);
            w.ExportSound->click();
            QTRY_VERIFY(seen.seen);
            QCOMPARE(seen.title, "Export Confirmation");
            QCOMPARE(seen.text, "Are you sure you want to export\nthis sound.");
            QCOMPARE(seen.icon, QMessageBox::Question);
            QCOMPARE(seen.defaultButton, QMessageBox::No);
        }
        QCOMPARE(TempDir::read(d.user("HORN.WAV")), "game horn");
        // The user list is read again and its selection dropped, so Replace is off until a user
        // sound is chosen again.
        QCOMPARE(SoundDesk::names(w.File2), QStringList({"HORN.WAV", "loud.wav", "louder.WAV"}));
        QVERIFY(w.File2->selectedItems().isEmpty());
        QVERIFY(!w.userSoundChosen());
        QCOMPARE(State(w), (Buttons{false, true, false}));  // the game sound is still chosen
        QVERIFY(ClickEntry(w.File2, "louder.WAV"));
        QCOMPARE(State(w), (Buttons{true, true, false}));
    }

    void aFailedCopyIsToldOnceAndChangesNothing() {
        SoundDesk d;
        Fill(d);
        d.open();
        WavEdWindow& w = *d.window;
        // Every write to a path ending in HORN.WAV fails until the hook is cleared.
        SetWriteFailureHook([](const std::string& p) { return p.ends_with("HORN.WAV"); });
        QVERIFY(ClickEntry(w.File1, "HORN.WAV"));
        QVERIFY(ClickEntry(w.File2, "loud.wav"));
        MessageSeen question, failure;
        answerMessage(&question, QMessageBox::No);
        // The question gets No, so no backup is tried. The failure box that follows gets Ok, set
        // up only once the question is gone.
        AfterSeen(&question, [&failure] { answerMessage(&failure, QMessageBox::Ok); });
        w.Replace_Cmd->click();
        // Checked with no wait: both boxes are shown and answered before the click returns.
        QVERIFY(question.seen);
        QVERIFY(failure.seen);
        QCOMPARE(failure.title, "ERROR COPYING SOUND");
        QCOMPARE(failure.icon, QMessageBox::Warning);
        QVERIFY2(failure.text.contains("HORN.WAV"), qPrintable(failure.text));
        QCOMPARE(TempDir::read(d.game("HORN.WAV")), "game horn");
        // No box may be left open after the failure is told.
        QVERIFY(QApplication::activeModalWidget() == nullptr);

        // The window goes on working: the same replacement succeeds once the disk lets it.
        SetWriteFailureHook(nullptr);
        QCOMPARE(State(w), (Buttons{true, true, false}));
        MessageSeen again;
        answerMessage(&again, QMessageBox::No);
        w.Replace_Cmd->click();
        QTRY_VERIFY(again.seen);
        QCOMPARE(TempDir::read(d.game("HORN.WAV")), kUserOne);
    }

    void replaceWithYesRefusesABackupNameThatHoldsNoCopy() {
        SoundDesk d;
        Fill(d);
        // A directory under the backup name, so a Yes backup cannot be written there.
        d.dir.sub("DATA/Sound/HORN.bak");
        d.open();
        WavEdWindow& w = *d.window;
        QVERIFY(ClickEntry(w.File1, "HORN.WAV"));
        QVERIFY(ClickEntry(w.File2, "loud.wav"));
        MessageSeen question, failure;
        answerMessage(&question, QMessageBox::Yes);
        AfterSeen(&question, [&failure] { answerMessage(&failure, QMessageBox::Ok); });
        w.Replace_Cmd->click();
        QVERIFY(question.seen);
        QVERIFY(failure.seen);
        QCOMPARE(failure.title, "ERROR COPYING SOUND");
        QVERIFY2(failure.text.contains("HORN.bak") && failure.text.contains("directory"), qPrintable(failure.text));
        // The failed backup stops the replacement too: the game sound is unchanged and the
        // directory stays as it was.
        QCOMPARE(TempDir::read(d.game("HORN.WAV")), "game horn");
        QVERIFY(std::filesystem::is_directory(d.game("HORN.bak")));
    }

    void missingStartDirectoriesAreToldAndTheWindowWorks() {
        // open() is not used, since it would point both settings at directories that exist. The
        // game path and the user path both name missing directories here.
        SoundDesk d("elsewhere");
        d.dir.write("loose.wav", "x");
        d.state.Settings.WavPath = d.dir.file("gone");
        d.state.AppDir = QString::fromStdString(d.dir.path());
        d.state.Settings.GamePath = d.dir.file("nogame");
        d.window = std::make_unique<WavEdWindow>(d.state.shell());
        d.window->show();
        WavEdWindow& w = *d.window;
        const QString status = w.StatusLine->text();
        QVERIFY2(status.contains(QString::fromStdString(d.dir.file("gone"))) && status.contains("does not exist"),
                 qPrintable(status));
        // The missing game directory is named as the game path plus "/data/sound", in lower case.
        QVERIFY2(status.contains(QString::fromStdString(d.dir.file("nogame") + "/data/sound")), qPrintable(status));
        // Both sides show the nearest directory that exists, and work from there.
        QCOMPARE(w.Dir1->path(), QString::fromStdString(d.dir.path()));
        QCOMPARE(w.Dir2->path(), QString::fromStdString(d.dir.path()));
        QVERIFY(ClickEntry(w.File1, "loose.wav"));
        QVERIFY(ClickEntry(w.File2, "loose.wav"));
        QCOMPARE(State(w), (Buttons{true, true, false}));
    }

    void statusTellsBothFormatsAndWarnsWhenTheyDiffer() {
        SoundDesk d;
        FillKinds(d);
        d.open();
        WavEdWindow& w = *d.window;
        // picture.wav is listed by its name although it is no sound, while notes.txt is not. The
        // order ignores case.
        QCOMPARE(SoundDesk::names(w.File2),
                 QStringList({"engine.ogg", "horn.opus", "loud.wav", "MYCRASH.FLAC", "picture.wav", "same.wav", "skid.mp3"}));
        QVERIFY(!w.MatchFormat->isChecked());
        // Each sound's part is kept on one line (no-break spaces and hyphens inside it).
        auto status = [&w] { return w.StatusLine->text().replace(QChar(0x00A0), ' ').replace(QChar(0x2011), '-'); };
        QVERIFY(ClickEntry(w.File1, "CRASH.WAV"));
        QCOMPARE(w.StatusLine->text(),
                 QString("CRASH.WAV: 8-bit mono 11,025 Hz, 0.82 s").replace(' ', QChar(0x00A0)).replace('-', QChar(0x2011)));
        QVERIFY(ClickEntry(w.File2, "MYCRASH.FLAC"));
        const QString formats = "CRASH.WAV: 8-bit mono 11,025 Hz, 0.82 s   MYCRASH.FLAC: 24-bit stereo 48,000 Hz, 1.30 s";
        QCOMPARE(status(), formats + "\nThe formats differ: the game may not play MYCRASH.FLAC as intended. "
                                                 "Tick \"Match game format\" to convert it.");
        // Once ticked, the warning says what Replace will write instead of how to convert.
        w.MatchFormat->click();
        QCOMPARE(status(),
                 formats + "\nThe formats differ: Replace writes MYCRASH.FLAC converted to 8-bit mono 11,025 Hz.");
        QVERIFY(ClickEntry(w.File2, "skid.mp3"));
        // An MP3 shows "MP3" where a WAV shows its sample size.
        QVERIFY2(status().contains("skid.mp3: MP3 stereo 44,100 Hz, 0.50 s"), qPrintable(w.StatusLine->text()));
        QVERIFY(ClickEntry(w.File2, "same.wav"));  // the game's own format: no warning
        QCOMPARE(status(), "CRASH.WAV: 8-bit mono 11,025 Hz, 0.82 s   same.wav: 8-bit mono 11,025 Hz, 0.50 s");
    }

    void replaceUntickedRefusesOtherKindsAndTickedConverts() {
        SoundDesk d;
        FillKinds(d);
        d.open();
        WavEdWindow& w = *d.window;
        const std::string original = TempDir::read(d.game("CRASH.WAV"));
        QVERIFY(ClickEntry(w.File1, "CRASH.WAV"));
        QVERIFY(ClickEntry(w.File2, "MYCRASH.FLAC"));

        // Unticked: said so at once, no backup question, nothing copied.
        MessageSeen refusal;
        // With the box unticked, the refusal is the only box: no backup question is asked.
        answerMessage(&refusal, QMessageBox::Ok);
        w.Replace_Cmd->click();
        QTRY_VERIFY(refusal.seen);
        QCOMPARE(refusal.icon, QMessageBox::Warning);
        QCOMPARE(refusal.text, "MYCRASH.FLAC is a FLAC sound, not a PCM WAV: it can be used only converted to the "
                               "game sound's format. Tick \"Match game format\" to convert it.");
        QCOMPARE(TempDir::read(d.game("CRASH.WAV")), original);
        // No backup was made either.
        QVERIFY(!std::filesystem::exists(d.game("CRASH.bak")));
        // A WAV of float samples is no sound the game plays either; a picture named .wav is no
        // sound at all, and no conversion is offered.
        struct Refused {
            const char* name;
            QString text;
        };
        for (const Refused& r : {Refused{"loud.wav", "loud.wav is a WAV sound, but its samples are floating point, not "
                                                     "PCM: it can be used only converted to the game sound's format. "
                                                     "Tick \"Match game format\" to convert it."},
                                 Refused{"picture.wav", "picture.wav is a PNG picture, not a sound the game can play "
                                                        "(only WAV, FLAC, Ogg Vorbis, Opus and MP3 sounds can be used)."}}) {
            QVERIFY(ClickEntry(w.File2, r.name));
            MessageSeen seen;
            answerMessage(&seen, QMessageBox::Ok);
            w.Replace_Cmd->click();
            QTRY_VERIFY(seen.seen);
            QCOMPARE(seen.title, "ERROR COPYING SOUND");
            QCOMPARE(seen.text, r.text);
            // The same refusal text is also left in the status line.
            QCOMPARE(w.StatusLine->text(), r.text);
            QCOMPARE(TempDir::read(d.game("CRASH.WAV")), original);
        }

        // Ticked: the same question, a backup of the original, the converted sound under the name.
        w.MatchFormat->click();
        for (const char* user : {"MYCRASH.FLAC", "engine.ogg"}) {
            QVERIFY(ClickEntry(w.File2, user));
            MessageSeen question;
            answerMessage(&question, QMessageBox::Yes);
            w.Replace_Cmd->click();
            QTRY_VERIFY(question.seen);
            QCOMPARE(question.title, "Backup File");
            // Each replacement must leave a plain 44-byte-header WAV in the game sound's format,
            // 8-bit mono 11,025 Hz.
            const testsound::WavHeader h = HeaderOf(d.game("CRASH.WAV"));
            QVERIFY(h.plain);
            QCOMPARE(h.bits, 8);
            QCOMPARE(h.channels, 1);
            QCOMPARE(h.rate, 11025);
            // The second Yes must not overwrite the backup with the first converted sound.
            QCOMPARE(TempDir::read(d.game("CRASH.bak")), original);  // the second time too
        }
        QVERIFY2(w.StatusLine->text().startsWith("CRASH.WAV now holds engine.ogg, converted to 8-bit mono 11,025 Hz."),
                 qPrintable(w.StatusLine->text()));
        QCOMPARE(SoundDesk::names(w.File3), QStringList({"CRASH.bak"}));

        // A sound that would clip is scaled, and the status line says so.
        QVERIFY(ClickEntry(w.File2, "loud.wav"));
        MessageSeen again;
        answerMessage(&again, QMessageBox::No);
        w.Replace_Cmd->click();
        QTRY_VERIFY(again.seen);
        QVERIFY2(w.StatusLine->text().contains("It was scaled down by 6.1 dB so that it does not clip."),
                 qPrintable(w.StatusLine->text()));
    }

    void playTellsWhatItCannotDo() {
        SoundDesk d;
        Fill(d);
        d.dir.write("DATA/Sound/BEEP.WAV", ToneWav(880, 100, 11025, 8, 1));
        d.open();
        WavEdWindow& w = *d.window;
        // The PULSE_SERVER set in main leaves no sound server to find.
        QVERIFY(!SoundPlayer::available());  // no sound server in this test
        QVERIFY(w.StatusLine->text().contains("Sound is unavailable"));

        w.StatusLine->clear();
        // With nothing chosen, the play buttons neither change the status line nor start the
        // player.
        for (QPushButton* play : w.PlayFile) play->click();  // nothing chosen: nothing happens
        QCOMPARE(w.StatusLine->text(), QString());
        QVERIFY(w.player()->current().isEmpty());

        // Play returns before the file is read: the line says so, and then what became of it.
        QVERIFY(ClickEntry(w.File1, "HORN.WAV"));  // "game horn" is no WAV file
        w.PlayFile[0]->click();
        // Checked at once after the click: the loading line comes before the file is read. The
        // player already holds the file's path.
        QCOMPARE(w.StatusLine->text(), "Loading HORN.WAV ...");
        QCOMPARE(w.player()->current(), QString::fromStdString(d.game("HORN.WAV")));
        QTRY_VERIFY2(w.StatusLine->text().startsWith("HORN.WAV cannot be played: it is not a WAV file"),
                     qPrintable(w.StatusLine->text()));
        // A failed load clears the player's current file.
        QVERIFY(w.player()->current().isEmpty());
        QVERIFY(ClickEntry(w.File1, "BEEP.WAV"));
        w.PlayFile[0]->click();
        QCOMPARE(w.StatusLine->text(), "Loading BEEP.WAV ...");
        // BEEP.WAV is a valid WAV, so the failure is the missing server, not the file.
        QTRY_VERIFY2(w.StatusLine->text().startsWith("Sound is unavailable"), qPrintable(w.StatusLine->text()));
        // Stop while a file is read: the line tells the chosen sound's format again, and nothing is
        // told of the file afterwards.
        w.PlayFile[0]->click();
        // Stop comes right after Play, while the file may still be loading. The status line goes
        // back to the chosen sound's format.
        w.Stop_Cmd->click();
        const QString format = QString("BEEP.WAV: 8-bit mono 11,025 Hz, 0.10 s").replace(' ', QChar(0x00A0)).replace('-', QChar(0x2011));
        QCOMPARE(w.StatusLine->text(), format);
        // Waits 200 ms so that a late load result would have shown by now; the line must be
        // unchanged.
        QTest::qWait(200);
        QCOMPARE(w.StatusLine->text(), format);

        w.Loop_Cmd->click();
        QCOMPARE(w.Loop_Cmd->text(), "Loop");
        w.Loop_Cmd->click();
        QCOMPARE(w.Loop_Cmd->text(), "No Loop");
        // Loop is left on here. The new window must still start with "No Loop", so the setting
        // does not pass from one window to the next.
        w.Loop_Cmd->click();
        // A window loaded again starts without loop.
        d.window = std::make_unique<WavEdWindow>(d.state.shell());
        QCOMPARE(d.window->Loop_Cmd->text(), "No Loop");
    }
};

int main(int argc, char** argv) {
    // No sound server: the window must work without one (and the test never makes a noise).
    qputenv("PULSE_SERVER", "unix:/nonexistent/pitwright-test/pulse.sock");
    QApplication app(argc, argv);
    WavWindowTest t;
    // Runs the private slots in the order they are declared, calling cleanup after each one.
    return QTest::qExec(&t, argc, argv);
}

#include "wav_window_test.moc"
