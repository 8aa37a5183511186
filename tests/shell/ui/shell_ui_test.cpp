/*
 * Drives the shell's windows from Qt Test. Dialogs are answered through whenModal callbacks that
 * receive each modal widget and click its buttons, and message boxes through answerMessage, which
 * records what was shown into a MessageSeen. The tests cover startup through TitleWindow: the
 * pitwr.dat checks, reading pitwr.ini, the settings window when one is needed, and the editor
 * opened through Navigator. They also cover what SettingsWindow writes, the FilePanes directory,
 * file and drive lists, switching editors through the GoTo menu, and the help menus. Each test
 * builds its own AppState and closes every editor before returning.
 */
#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QPointer>
#include <QRadioButton>
#include <QScreen>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

#include "fli/ui/fli_ed_window.h"
#include "pix/ui/pix_ed_window.h"
#include "shell/ui/about_window.h"
#include "shell/ui/file_panes.h"
#include "shell/ui/help_window.h"
#include "app/navigator.h"
#include "shell/ui/services.h"
#include "shell/ui/settings_window.h"
#include "shell/ui/title_window.h"
#include "sound/ui/wav_ed_window.h"
#include "support/app_fixture.h"
#include "support/modal.h"

using namespace pw;

namespace {

// A file that cannot be opened reads as an empty array, so a missing ini simply fails the
// comparison that follows.
QByteArray readAll(const QString& p) {
    QFile f(p);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
void writeFile(const QString& p, const QByteArray& bytes) {
    QFile f(p);
    // QVERIFY here returns only from this helper; the calling test goes on but is already marked
    // failed.
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}
// Only visible QMainWindow top levels count, so an editor that is hidden but not yet deleted is
// left out.
QList<QMainWindow*> editorWindows() {
    QList<QMainWindow*> out;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* m = qobject_cast<QMainWindow*>(w); m && m->isVisible()) out.push_back(m);
    return out;
}
// Closes an editor and waits until it is gone, so it never outlives the test's AppState.
void closeAndWait(QMainWindow* editor) {
    // QPointer turns null only when the window is destroyed, so this waits for deletion and not
    // merely for hiding.
    QPointer<QMainWindow> w(editor);
    w->close();
    QTRY_VERIFY(w.isNull());
}
// Menu and item texts must match exactly, mnemonic ampersand included (e.g. "&GoTo"); null comes
// back when either is absent, so callers can QVERIFY it.
QAction* menuItem(QMainWindow* w, const QString& menu, const QString& item) {
    for (QAction* m : w->menuBar()->actions())
        if (m->text() == menu)
            for (QAction* a : m->menu()->actions())
                if (a->text() == item) return a;
    return nullptr;
}

}  // namespace

class ShellUiTest : public QObject {
    Q_OBJECT
private slots:
    void startupPaletteFileErrors_data();
    void startupPaletteFileErrors();
    void startupSettings_data();
    void startupSettings();
    void settingsRoundTrip();
    void settingsOptionsWriteTheirLines_data();
    void settingsOptionsWriteTheirLines();
    void settingsReportsAnUnwritableIni();
    void settingsRefusesALineBreakInAPath();
    void settingsDirectoryListKeepsReturn();
    void splashClosesWhenADialogOpens();
    void panesJoinListAndSize();
    void directoryListTypingRereadAndErrors();
    void driveThatCannotBeRead();
    void editorSwitchingAndExit();
    void helpMenus();
};

void ShellUiTest::startupPaletteFileErrors_data() {
    // The sizes written are one either side of the 3692 bytes the palette reader accepts, each
    // byte 'B'.
    QTest::addColumn<int>("size");  // -1: no file
    QTest::addColumn<QString>("text");
    const QString missing =
        "There was an error accessing the pitwr.dat file. It seems to be missing.\nRead the README file for more help.";
    const QString damaged =
        "There was an error accessing the pitwr.dat file.\nIt is either corupted or missing.\nRead the README file for more help.";
    // A missing file and one of the wrong size produce different texts.
    QTest::newRow("missing") << -1 << missing;
    QTest::newRow("3691") << 3691 << damaged;
    QTest::newRow("3693") << 3693 << damaged;
}

void ShellUiTest::startupPaletteFileErrors() {
    QFETCH(int, size);
    QFETCH(QString, text);
    QTemporaryDir app;
    if (size >= 0) writeFile(app.filePath("pitwr.dat"), QByteArray(size, 'B'));
    AppState st;
    Navigator nav(st);
    MessageSeen seen;
    answerMessage(&seen, QMessageBox::Ok);
    QPointer<TitleWindow> title = new TitleWindow(st.startup(), app.path());
    QSignalSpy failed(title, &TitleWindow::startupFailed);
    title->show();
    // Startup runs once the window is shown; the failure is signalled once, and the window is then
    // destroyed.
    QTRY_COMPARE(failed.count(), 1);
    QTRY_VERIFY(title.isNull());  // closed is gone
    QCOMPARE(seen.title, QString("File Access Error"));
    QCOMPARE(seen.text, text);
    QCOMPARE(seen.icon, QMessageBox::Critical);
    // No editor is opened after a palette failure, and no settings file is created.
    QVERIFY(nav.current() == nullptr);
    QVERIFY(!QFile::exists(app.filePath("pitwr.ini")));
}

void ShellUiTest::startupSettings_data() {
    // "%G" is replaced by the temporary game directory before the file is written.
    QTest::addColumn<QByteArray>("ini");  // "-": no file; "%G": an existing directory
    QTest::addColumn<bool>("settingsWindow");
    QTest::addColumn<QString>("editor");
    QTest::newRow("no ini") << QByteArray("-") << true << "PixEdWindow";
    // The seventh line picks the editor: 3 opens the FLI editor and 2 the WAV editor. The rows
    // that need the settings window end with the PIX editor, since the defaults are 1.
    QTest::newRow("valid, FLI") << QByteArray("%G\r\n%G\r\n%G\r\n%G\r\n 1\r\n 2\r\n 3\r\n") << false << "FliEdWindow";
    QTest::newRow("valid without blanks, WAV") << QByteArray("%G\n%G\n%G\n%G\n1\n2\n2\n") << false << "WavEdWindow";
    QTest::newRow("palette 3") << QByteArray("%G\r\n%G\r\n%G\r\n%G\r\n 3\r\n 1\r\n 1\r\n") << true << "PixEdWindow";
    QTest::newRow("four lines") << QByteArray("%G\r\n%G\r\n%G\r\n%G\r\n") << true << "PixEdWindow";
    static const char garbage[] = "\x00\xff\xfe\x03garbage\x00\r\n\x01";
    QTest::newRow("garbage") << QByteArray(garbage, sizeof garbage - 1) << true << "PixEdWindow";
}

void ShellUiTest::startupSettings() {
    QFETCH(QByteArray, ini);
    QFETCH(bool, settingsWindow);
    QFETCH(QString, editor);
    QTemporaryDir app, game;
    // A valid palette file lets startup pass its first check and go on to the settings.
    QVERIFY(QFile::copy(BuiltPaletteFile(), app.filePath("pitwr.dat")));
    if (ini != "-") writeFile(app.filePath("pitwr.ini"), QByteArray(ini).replace("%G", game.path().toUtf8()));

    AppState st;
    Navigator nav(st);
    QStringList shownPaths;
    bool pixOptionChecked = false, fliMenuChecked = false, sawSettings = false;
    if (settingsWindow) {
        // The callback records what the settings window shows and then presses OK (Command1),
        // which saves the file.
        whenModal([&](QWidget* w) {
            auto* s = qobject_cast<SettingsWindow*>(w);
            if (!s) return;
            sawSettings = true;
            for (FilePanes* p : {s->Pane1, s->Pane2, s->Pane3, s->Pane4}) shownPaths << p->dir->path();
            // With every number at 1, the first editor choice and the PIX race palette button must
            // be the ones checked.
            pixOptionChecked = s->ChooseProg[0]->isChecked() && s->whatpal[SettingsWindow::kPixRaceButton]->isChecked();
            fliMenuChecked = s->whatpal[SettingsWindow::kFliMenuButton]->isChecked();
            s->Command1->click();
        });
    }
    QPointer<TitleWindow> title = new TitleWindow(st.startup(), app.path());
    title->show();
    QTRY_VERIFY(nav.current() != nullptr);
    QCOMPARE(QString(nav.current()->metaObject()->className()), "pw::" + editor);
    QCOMPARE(sawSettings, settingsWindow);
    if (settingsWindow) {
        // The window showed the root everywhere and the choices that 1, 1, 1 mean.
        QCOMPARE(shownPaths, QStringList(4, "/"));
        QVERIFY(pixOptionChecked);
        QVERIFY(fliMenuChecked);
        QVERIFY(QFile::exists(app.filePath("pitwr.ini")));
        // Pressing OK wrote a file that now reads back without needing the window.
        QVERIFY(!ReadSettings(app.filePath("pitwr.ini").toStdString()).needsSettingsWindow);
    }
    // The splash stays up, in front, for two more seconds, then closes.
    QVERIFY(title->isVisible());
    QVERIFY(title->Timer2.isActive());
    // Closed, it is destroyed with its window and timers: no window of it is left that anything
    // could show again later.
    QTRY_VERIFY_WITH_TIMEOUT(title.isNull(), 10000);
    for (QWidget* w : QApplication::topLevelWidgets()) QVERIFY(!qobject_cast<TitleWindow*>(w));
    QVERIFY(nav.current()->isVisible());
    // The editor is closed before st leaves scope.
    closeAndWait(nav.current());
}

void ShellUiTest::settingsRoundTrip() {
    QTemporaryDir app, root;
    QDir(root.path()).mkpath("game/sub");
    AppState st;
    PrepareState(st, app.path(), root.path());
    // Nested paths, the root and every number at 2; accepting unchanged must write them back
    // exactly.
    st.Settings = AppSettings{(root.path() + "/game").toStdString(), (root.path() + "/game/sub").toStdString(),
                              root.path().toStdString(), "/", 2, 2, 2};
    whenModal([](QWidget* w) {
        if (auto* s = qobject_cast<SettingsWindow*>(w)) s->Command1->click();
    });
    SettingsWindow dlg(st.shell());
    dlg.exec();
    const QByteArray want = (root.path() + "/game\r\n" + root.path() + "/game/sub\r\n" + root.path() +
                             "\r\n/\r\n 2\r\n 2\r\n 2\r\n").toUtf8();
    QCOMPARE(readAll(app.filePath("pitwr.ini")), want);
}

void ShellUiTest::settingsOptionsWriteTheirLines_data() {
    QTest::addColumn<int>("tab");
    QTest::addColumn<QString>("option");  // which radio to pick
    QTest::addColumn<int>("line");
    QTest::addColumn<QByteArray>("value");
    QTest::newRow("PIX menu palette") << 1 << "whatpal1" << 4 << QByteArray(" 2");
    QTest::newRow("FLI menu palette") << 3 << "whatpal2" << 5 << QByteArray(" 1");
    QTest::newRow("FLI race palette") << 3 << "whatpal3" << 5 << QByteArray(" 2");
    QTest::newRow("FLI editor at start") << 0 << "ChooseProg2" << 6 << QByteArray(" 3");
    QTest::newRow("WAV editor at start") << 0 << "ChooseProg1" << 6 << QByteArray(" 2");
}

void ShellUiTest::settingsOptionsWriteTheirLines() {
    QFETCH(int, tab);
    QFETCH(QString, option);
    QFETCH(int, line);
    QFETCH(QByteArray, value);
    QTemporaryDir app;
    AppState st;
    PrepareState(st, app.path(), "/");
    // The FLI palette starts at the value the chosen radio does not stand for, so each click
    // really changes the line checked.
    st.Settings.FliPalette = option == "whatpal2" ? 2 : 1;
    whenModal([&](QWidget* w) {
        auto* s = qobject_cast<SettingsWindow*>(w);
        if (!s) return;
        s->SSTab1->setCurrentIndex(tab);
        // The trailing digit of the option name indexes whatpal or ChooseProg.
        QRadioButton* r = option.startsWith("whatpal") ? s->whatpal[option.right(1).toInt()]
                                                       : s->ChooseProg[option.right(1).toInt()];
        r->click();
        s->Command1->click();
    });
    SettingsWindow dlg(st.shell());
    dlg.exec();
    const QList<QByteArray> lines = readAll(app.filePath("pitwr.ini")).split('\n');
    QCOMPARE(lines.size(), 8);  // seven lines and the empty rest after the last line break
    // Splitting on line feeds leaves each line's carriage return in place.
    QCOMPARE(lines[line], value + "\r");
}

void ShellUiTest::settingsReportsAnUnwritableIni() {
    AppState st;
    // The ini's directory does not exist, so saving fails. The dialog is still accepted, and a
    // message naming pitwr.ini explains why.
    PrepareState(st, "/nonexistent-pitwright-dir", "/");
    MessageSeen seen;
    whenModal([&](QWidget* w) {
        if (auto* s = qobject_cast<SettingsWindow*>(w)) {
            answerMessage(&seen, QMessageBox::Ok);
            s->Command1->click();
        }
    });
    SettingsWindow dlg(st.shell());
    QCOMPARE(dlg.exec(), int(QDialog::Accepted));
    QVERIFY(seen.seen);
    QCOMPARE(seen.title, QString("Settings Not Saved"));
    QVERIFY(seen.text.contains("pitwr.ini"));
}

void ShellUiTest::settingsRefusesALineBreakInAPath() {
    QTemporaryDir app, root;
    // A real directory whose name holds a line feed, so the pane can show it.
    const QString bad = root.filePath("two\nlines");
    QVERIFY(QDir().mkpath(bad));
    AppState st;
    PrepareState(st, app.path(), root.path());
    st.Settings.PixPath = bad.toStdString();
    const AppSettings before = st.Settings;
    MessageSeen seen;
    bool stayedOpen = false;
    int tabShown = -1;
    whenModal([&](QWidget* w) {
        auto* s = qobject_cast<SettingsWindow*>(w);
        if (!s) return;
        QCOMPARE(s->Pane2->dir->path(), bad);
        answerMessage(&seen, QMessageBox::Ok);
        s->Command1->click();
        // After the refused OK the window must stay open, showing the tab where the bad path is
        // chosen.
        stayedOpen = s->isVisible();
        tabShown = s->SSTab1->currentIndex();
        // Another directory is taken.
        QVERIFY(s->Pane2->dir->setPath(root.path()));
        // With an ordinary directory in the pane, the second OK saves.
        s->Command1->click();
    });
    SettingsWindow dlg(st.shell());
    dlg.exec();
    QVERIFY(seen.seen);
    QCOMPARE(seen.title, QString("Settings Not Saved"));
    QCOMPARE(seen.icon, QMessageBox::Warning);
    QVERIFY2(seen.text.contains("line break"), qPrintable(seen.text));
    QVERIFY(stayedOpen);
    QCOMPARE(tabShown, 1);  // the "PIX Edit" tab, where that directory is chosen
    // The second OK wrote seven good lines.
    const QList<QByteArray> lines = readAll(app.filePath("pitwr.ini")).split('\n');
    QCOMPARE(lines.size(), 8);
    QCOMPARE(lines[1], root.path().toUtf8() + "\r");
    // The game path was never touched and is kept as it was.
    QCOMPARE(st.Settings.GamePath, before.GamePath);
}

void ShellUiTest::settingsDirectoryListKeepsReturn() {
    QTemporaryDir app, root;
    QDir(root.path()).mkpath("inner");
    AppState st;
    PrepareState(st, app.path(), root.path());
    QString pathAfterReturn, pathAfterEnter;
    bool openAfterKeys = false;
    whenModal([&](QWidget* w) {
        auto* s = qobject_cast<SettingsWindow*>(w);
        if (!s) return;
        DirList* dir = s->Pane1->dir;
        dir->setFocus();
        // value(0) gives null if no such entry exists.
        dir->setCurrentItem(dir->findItems("inner", Qt::MatchExactly).value(0));
        // Return opens the selected directory rather than triggering the dialog's default OK
        // button, and so does the keypad Enter below.
        QTest::keyClick(dir, Qt::Key_Return);
        pathAfterReturn = dir->path();
        // Enter on the parent's entry goes back up.
        dir->setCurrentItem(dir->item(dir->count() - 2));
        QTest::keyClick(dir, Qt::Key_Enter);
        pathAfterEnter = dir->path();
        openAfterKeys = s->isVisible();
        s->Command1->click();
    });
    SettingsWindow dlg(st.shell());
    dlg.exec();
    QCOMPARE(pathAfterReturn, root.filePath("inner"));
    QCOMPARE(pathAfterEnter, root.path());
    QVERIFY(openAfterKeys);  // the keys moved through directories and did not press OK
}

void ShellUiTest::splashClosesWhenADialogOpens() {
    QTemporaryDir app, game;
    QVERIFY(QFile::copy(BuiltPaletteFile(), app.filePath("pitwr.dat")));
    writeFile(app.filePath("pitwr.ini"),
              QByteArray("%G\r\n%G\r\n%G\r\n%G\r\n 1\r\n 1\r\n 1\r\n").replace("%G", game.path().toUtf8()));
    AppState st;
    Navigator nav(st);
    QPointer<TitleWindow> title = new TitleWindow(st.startup(), app.path());
    title->show();
    QTRY_VERIFY(nav.current() != nullptr);
    // The editor is already up, and the splash is still showing with its close timer running.
    QVERIFY(title->isVisible() && title->Timer2.isActive());
    // A menu is no dialog: the splash stays.
    QMenu menu;
    menu.addAction("x");
    // A popup menu does not count as a dialog, so the splash stays visible.
    menu.popup(QPoint(0, 0));
    QVERIFY(title->isVisible());
    menu.close();
    {
        AboutWindow about(nav.current());
        about.show();
        // Showing a dialog hides the splash at once and stops its timer; the splash is then
        // destroyed.
        QVERIFY(!title->isVisible());
        QVERIFY(!title->Timer2.isActive());
        QTRY_VERIFY(title.isNull());
    }
    closeAndWait(nav.current());
}

void ShellUiTest::panesJoinListAndSize() {
    QTemporaryDir dir;
    for (const char* n : {"b.pix", "A.PIX", "c.Pix", "d.bmp", "empty.pix"})
        writeFile(dir.filePath(n), QByteArray(QByteArrayView(n) == "empty.pix" ? 0 : 1234567, 'x'));
    AppState st;
    QWidget host;
    FilePanes panes(st.ListVolumes, &host, {"*.pix"});
    QSignalSpy dirChanged(&panes, &FilePanes::directoryChanged);
    QVERIFY(panes.setStart(dir.path()));
    QCOMPARE(dirChanged.count(), 1);
    QStringList names;
    for (int i = 0; i < panes.file->count(); ++i) names << panes.file->item(i)->text();
    // The "*.pix" filter ignores case, and the list is sorted without regard to case.
    QCOMPARE(names, QStringList({"A.PIX", "b.pix", "c.Pix", "empty.pix"}));
    QCOMPARE(panes.join("A.PIX"), dir.path() + "/A.PIX");
    QVERIFY(panes.dir->setPath("/"));
    // At the root, joining gives a single slash.
    QCOMPARE(panes.join("A.PIX"), QString("/A.PIX"));
    QVERIFY(!panes.setStart(dir.filePath("no-such-dir")));
    // A failed setStart leaves the panes on the directory they already showed.
    QCOMPARE(panes.dir->path(), QString("/"));
    // Fresh panes whose start is gone show the nearest directory above it.
    FilePanes fresh(st.ListVolumes, &host, {"*.pix"});
    QVERIFY(!fresh.setStart(dir.filePath("gone/data/pixelmap")));
    // The nearest existing ancestor is shown, with its four matching files.
    QCOMPARE(fresh.dir->path(), dir.path());
    QCOMPARE(fresh.file->count(), 4);

    QCOMPARE(FileSizeText(0), QString(" bytes"));
    const QString big = FileSizeText(1234567);
    // The number is grouped by a locale-dependent separator, so only its ends are checked, along
    // with being longer than the ungrouped text.
    QVERIFY2(big.startsWith("1") && big.endsWith("567 bytes") && big.size() > QString("1234567 bytes").size(),
             qPrintable(big));
}

void ShellUiTest::directoryListTypingRereadAndErrors() {
    QTemporaryDir dir;
    for (const char* d : {"alpha", "beta", "Gamma", "gone"}) QDir(dir.path()).mkpath(d);
    writeFile(dir.filePath("one.pix"), "x");
    AppState st;
    QWidget host;
    FilePanes panes(st.ListVolumes, &host, {"*.pix"});
    QVERIFY(panes.setStart(dir.path()));
    QSignalSpy dirChanged(&panes, &FilePanes::directoryChanged);

    // Typing a name jumps to it, without regard to case.
    panes.dir->setFocus();
    // The typed characters build one prefix: "ga" passes over "gone" and lands on "Gamma".
    QTest::keyClicks(panes.dir, "ga");
    QVERIFY(panes.dir->currentItem());
    QCOMPARE(panes.dir->currentItem()->text(), QString("Gamma"));

    // Choosing the open directory again reads it afresh, and is no change of directory.
    writeFile(dir.filePath("two.pix"), "x");
    QListWidgetItem* open = nullptr;
    for (int i = 0; i < panes.dir->count(); ++i)
        if (panes.dir->item(i)->data(Qt::UserRole).toString() == dir.path()) open = panes.dir->item(i);
    QVERIFY(open);
    QTest::mouseClick(panes.dir->viewport(), Qt::LeftButton, {}, panes.dir->visualItemRect(open).center());
    // The click reread the directory, so two.pix now appears, yet directoryChanged was not
    // emitted.
    QCOMPARE(panes.file->count(), 2);
    QCOMPARE(dirChanged.count(), 0);

    // A directory that went away since it was listed: the user is told; nothing moves.
    QVERIFY(QDir(dir.filePath("gone")).removeRecursively());
    panes.dir->setCurrentItem(panes.dir->findItems("gone", Qt::MatchExactly).value(0));
    MessageSeen seen;
    answerMessage(&seen, QMessageBox::Ok);
    // Return on the vanished directory raises the warning instead of moving into it.
    QTest::keyClick(panes.dir, Qt::Key_Return);
    QVERIFY(seen.seen);
    QCOMPARE(seen.title, QString("ERROR ACCESSING DIRECTORY"));
    QCOMPARE(seen.icon, QMessageBox::Warning);
    QVERIFY(seen.text.contains(dir.filePath("gone")));
    QCOMPARE(panes.dir->path(), dir.path());
    QCOMPARE(dirChanged.count(), 0);
}

void ShellUiTest::driveThatCannotBeRead() {
    QTemporaryDir dir;
    QDir(dir.path()).mkpath("sub");
    writeFile(dir.filePath("sub/x.pix"), "x");
    AppState st;
    // A file mounted on its own (as containers mount resolv.conf) is no drive.
    writeFile(dir.filePath("resolv.conf"), "nameserver");
    // The volumes are a readable root, a drive path that does not exist, and a plain file.
    st.ListVolumes = [&] {
        return QVector<Volume>{{"/", "/"}, {dir.filePath("gone-drive"), "CD"}, {dir.filePath("resolv.conf"), ""}};
    };
    QWidget host;
    FilePanes panes(st.ListVolumes, &host, {"*.pix"});
    // The plain file is not listed as a drive, which leaves two entries.
    QCOMPARE(panes.drive->count(), 2);
    QVERIFY(panes.setStart(dir.filePath("sub")));
    MessageSeen seen;
    answerMessage(&seen, QMessageBox::Ok);
    panes.drive->setCurrentIndex(1);
    // setCurrentIndex alone does not emit activated, so the signal is emitted by hand as a user's
    // choice would.
    emit panes.drive->activated(1);
    QVERIFY(seen.seen);
    QCOMPARE(seen.title, QString("ERROR ACCESSING DRIVE"));
    QCOMPARE(seen.text, QString("There was an error accessing this drive\nIf this is a floppy or CD drive check if\n"
                                "there is a disk in the drive."));
    QCOMPARE(seen.icon, QMessageBox::Warning);
    QCOMPARE(panes.dir->path(), dir.filePath("sub"));
    QCOMPARE(panes.file->count(), 1);
    // The directory and file list stay on sub, while the drive box keeps the failed choice.
    QCOMPARE(panes.drive->currentIndex(), 1);  // the failed drive stays shown
}

void ShellUiTest::editorSwitchingAndExit() {
    QTemporaryDir app;
    AppState st;
    PrepareState(st, app.path(), "/");
    Navigator nav(st);
    // Every editor: a fixed border with a close button and neither minimise nor maximise; open
    // maximised, it keeps the screen's size, whatever resize is asked of it.
    const auto fixedAndMaximised = [](QMainWindow* w) {
        const Qt::WindowFlags f = w->windowFlags();
        QVERIFY(f & Qt::CustomizeWindowHint);
        QVERIFY(f & Qt::WindowCloseButtonHint);
        QVERIFY(!(f & Qt::WindowMinimizeButtonHint));
        QVERIFY(!(f & Qt::WindowMaximizeButtonHint));
        QVERIFY(w->isMaximized());
        const QSize screen = w->screen()->availableGeometry().size();
        // QTRY polls because the frame can reach the screen's size after the window is shown.
        QTRY_COMPARE(w->frameGeometry().size(), screen);
        QTRY_COMPARE(w->minimumSize(), w->size());
        QCOMPARE(w->maximumSize(), w->size());
        const QSize size = w->size();
        // Minimum and maximum equal the current size, so the smaller resize is ignored.
        w->resize(size / 2);
        QCOMPARE(w->size(), size);
    };
    QPointer<QMainWindow> pix = nav.open(EditorKind::Pix);
    fixedAndMaximised(pix);
    // A failed QVERIFY returns only from the lambda, so the test stops here explicitly.
    if (QTest::currentTestFailed()) return;
    QVERIFY(pix->windowTitle().startsWith("Pitwright (PIX Editor) v0.6 Beta"));
    // The loop below passes through the other editors; after it the count is expected to be 0.
    st.Pix.PixFrameCount = 5;  // as if a file were loaded

    const struct {
        const char* item;
        const char* cls;
        const char* caption;
    } hops[] = {{"Fli Edit", "pw::FliEdWindow", "Pitwright (FLI Editor) v0.6 Beta"},
                {"Wav Edit", "pw::WavEdWindow", "Pitwright (WAV Editor) v0.6 Beta"},
                {"Pix Edit", "pw::PixEdWindow", "Pitwright (PIX Editor) v0.6 Beta"},
                {"Wav Edit", "pw::WavEdWindow", "Pitwright (WAV Editor) v0.6 Beta"},
                {"Fli Edit", "pw::FliEdWindow", "Pitwright (FLI Editor) v0.6 Beta"},
                {"Pix Edit", "pw::PixEdWindow", "Pitwright (PIX Editor) v0.6 Beta"}};
    for (const auto& hop : hops) {
        QPointer<QMainWindow> from = nav.current();
        QAction* go = menuItem(from, "&GoTo", hop.item);
        QVERIFY2(go, hop.item);
        go->trigger();
        // The editor left behind is destroyed before the new one is examined.
        QTRY_VERIFY(from.isNull());
        QCOMPARE(nav.current()->metaObject()->className(), hop.cls);
        QVERIFY(nav.current()->windowTitle().startsWith(hop.caption));
        fixedAndMaximised(nav.current());
        if (QTest::currentTestFailed()) return;
        QCOMPARE(editorWindows().size(), 1);
        // Exactly one editor stays visible, and no busy cursor is left set.
        QVERIFY(QApplication::overrideCursor() == nullptr);
    }
    QCOMPARE(st.Pix.PixFrameCount, 0);

    // Exit and the close box end the editor window; nothing is asked.
    for (const char* exitText : {"EXIT", "close box"}) {
        // The current editor is used if there is one; otherwise a PIX editor is opened.
        QPointer<QMainWindow> w = nav.current() ? nav.current() : nav.open(EditorKind::Pix);
        if (QString(exitText) == "EXIT") menuItem(w, "&File", "EXIT")->trigger();
        else w->close();
        QTRY_VERIFY(w.isNull());
    }
    QPointer<QMainWindow> fli = nav.open(EditorKind::Fli);
    // The FLI editor's item reads "Exit", where the PIX editor's reads "EXIT".
    menuItem(fli, "&File", "Exit")->trigger();
    QTRY_VERIFY(fli.isNull());
    QTRY_COMPARE(editorWindows().size(), 0);
}

void ShellUiTest::helpMenus() {
    QTemporaryDir app;
    AppState st;
    PrepareState(st, app.path(), "/");
    Navigator nav(st);
    const struct {
        EditorKind kind;
        const char* help;
        // Each editor labels its readme item differently, so the text is listed per editor.
        const char* readme;
    } editors[] = {{EditorKind::Pix, "Pix Edit Help", "ReadMe.txt File"},
                   {EditorKind::Fli, "Fli Edit Help", "ReadMe.Txt File"},
                   {EditorKind::Wav, "Wav Edit Help", "ReadMe.txt"}};
    for (const auto& e : editors) {
        QPointer<QMainWindow> w = nav.open(e.kind);
        QAction* help = menuItem(w, "&Help", e.help);
        // The editor help item exists and is shown, but is disabled.
        QVERIFY2(help && help->isVisible() && !help->isEnabled(), e.help);
        QVERIFY(menuItem(w, "&Options", "Default Settings"));
        // readme.txt is missing in this directory: the viewer says so in two lines.
        QString shown;
        whenModal([&](QWidget* d) {
            if (auto* h = qobject_cast<HelpWindow*>(d)) {
                shown = h->Text1->toPlainText();
                // The viewer's title is always "ReadMe.txt", whichever item opened it.
                QCOMPARE(h->windowTitle(), QString("ReadMe.txt"));
                h->Command1->click();
            }
        });
        menuItem(w, "&Help", e.readme)->trigger();
        QCOMPARE(shown, QString("Error loading ReadMe.txt file.\nThis file may have been deleted."));
        bool aboutSeen = false;
        whenModal([&](QWidget* d) {
            if (auto* a = qobject_cast<AboutWindow*>(d)) {
                aboutSeen = true;
                a->cmd_OK->click();
            }
        });
        menuItem(w, "&Help", "About")->trigger();
        QVERIFY(aboutSeen);
        w->close();
        QTRY_VERIFY(w.isNull());
    }
    // With a readme.txt beside the program, the viewer shows it.
    writeFile(app.filePath("readme.txt"), "Hello, driver.\nSecond line.");
    // appFile resolves the name into the application directory given to PrepareState, where the
    // readme was just written.
    HelpWindow h(st.appFile("readme.txt"));
    QCOMPARE(h.Text1->toPlainText(), QString("Hello, driver.\nSecond line."));
    // The viewer's text cannot be edited.
    QVERIFY(h.Text1->isReadOnly());
}

QTEST_MAIN(ShellUiTest)
#include "shell_ui_test.moc"
