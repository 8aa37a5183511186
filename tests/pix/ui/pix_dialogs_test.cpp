// The Load PIX and Save PIX dialogs as the editor opens them: good and bad files, backups, the
// backup question and saves that fail.
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QScrollBar>
#include <QtTest>

#include "frames/ui/button_art.h"
#include "frames/ui/canvas.h"
#include "pix/ui/save_pix_window.h"
#include "pix_ui_support.h"
#include "base/file_io.h"
#include "shell/ui/file_panes.h"
#include "shell/ui/services.h"

using namespace pw;
using namespace pw::test;

namespace {

// Opens the Save dialog from the editor and runs `act` on it.
bool WithSaveDialog(Editor& ed, std::function<void(SavePixWindow*)> act) {
    // The result comes straight from WithDialog, given the editor's window and the object name of
    // the button that opens Save; callers wrap it in QVERIFY, so false fails the test.
    return WithDialog<SavePixWindow>(ed.window.get(), "buttons1", std::move(act));
}

// Text1 is the field the tests read back as the save target; setText replaces whatever the dialog
// put there, such as the loaded file's path or the pane-built path.
void SetTarget(SavePixWindow* dlg, const std::string& path) {
    dlg->findChild<QLineEdit*>("Text1")->setText(QString::fromStdString(path));
}
// The click runs synchronously, so any message box it raises must already have an answer
// registered through AnswerNext or whenModal before this is called.
void ClickSave(SavePixWindow* dlg) { dlg->findChild<QPushButton*>("cmd_Save")->click(); }

// Answers the next message box with `answer`, keeping what it said.
struct Answer {
    // Each field records one property of the box that AnswerNext answered, so the test can check
    // them after the dialog has closed.
    QString title, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    // The full set of standard buttons is kept, so a test can compare the exact set, such as Yes,
    // No and Cancel together.
    QMessageBox::StandardButtons buttons;
    QAbstractButton* defaultButton = nullptr;
    // Stays NoButton unless a box was seen; it holds the default button mapped back to its enum
    // value.
    QMessageBox::StandardButton defaultWas = QMessageBox::NoButton;
    // Set only when a QMessageBox really appeared, so a test can tell "no box" from "a box with
    // empty text".
    bool seen = false;
};
// Registers a whenModal handler; it must run before the action that opens the box, because that
// action blocks inside the box until it is answered.
void AnswerNext(Answer* out, QMessageBox::StandardButton answer) {
    whenModal([out, answer](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        // Modal widgets other than message boxes are passed over without being touched.
        if (!box) return;
        out->seen = true;
        out->title = box->windowTitle();
        out->text = box->text();
        out->icon = box->icon();
        out->buttons = box->standardButtons();
        // standardButton() maps the default push button back to its enum, which lets
        // saveAsksWhenUnchecked check that Cancel is the default.
        out->defaultWas = box->standardButton(box->defaultButton());
        // Clicking the chosen button closes the box and lets the blocked save or load code
        // continue with that answer.
        box->button(answer)->click();
    });
}

// Two frames, named CAR and WHEEL. The save tests expect the byte at FrameDataOffsets[1] of a
// saved copy to stay 10 until a committed paint changes it.
const std::vector<PixFrameData> kOld = {SolidFrame("CAR", 8, 8, 10), SolidFrame("WHEEL", 4, 4, 11)};

}  // namespace

// QTest runs each private slot as a test; a slot ending in _data supplies rows for the slot of the
// same name, and cleanup runs after every test.
class PixDialogsTest : public QObject {
    Q_OBJECT
private slots:
    // Clearing the hook here keeps failedSaveKeepsFiles' failing path from leaking into later
    // tests, even when a QCOMPARE there returns early before its own reset.
    void cleanup() { SetWriteFailureHook(nullptr); }
    void loadDialogShowsFileAndCancels();
    void unreadableFileKeepsDocument();
    void fileWithoutFramesKeepsDocument();
    void damagedTailLoadsFramesRead();
    void saveCarriesOnlyCommittedPixels();
    void saveBacksUpWithoutAsking();
    void saveAsksWhenUnchecked_data();
    void saveAsksWhenUnchecked();
    void saveToNewNameNeedsNoBackup();
    void saveFollowsPanes();
    void listsKeepReturnAndEnter();
    void keyboardChoosesTheFile();
    void loadListIsReadAfresh();
    void failedSaveKeepsFiles_data();
    void failedSaveKeepsFiles();
};

// The directory holds ONE.PIX, a zero-byte EMPTY.pix and notes.txt. Only the two pix files may be
// listed, matched whatever the case of the extension, and in name order.
void PixDialogsTest::loadDialogShowsFileAndCancels() {
    Editor ed;
    ed.write("ONE.PIX", kOld);
    WriteAll(ed.pixelmap() + "/EMPTY.pix", {});
    WriteAll(ed.pixelmap() + "/notes.txt", {1, 2, 3});
    QStringList listed;
    QString size, emptySize, date;
    // Each flag starts opposite to its expected value, so a handler that never ran fails the
    // checks below.
    bool okBefore = true, okAfter = false, busyShown = true;
    // Registered before buttons0 is clicked, because that click opens the Load dialog modally and
    // does not return until the dialog closes.
    whenModal([&](QWidget* w) {
        auto* list = w->findChild<QListWidget*>("File1");
        for (int i = 0; i < list->count(); ++i) listed << list->item(i)->text();
        okBefore = w->findChild<QPushButton*>("cmd_Ok")->isEnabled();
        busyShown = w->findChild<QLabel*>("Label4")->isVisible();
        // EMPTY.pix is clicked first, then ONE.PIX, so the size box is seen to update on each
        // selection and not just once.
        ClickFile(w, "EMPTY.pix");
        emptySize = w->findChild<QLabel*>("Size_Box")->text();
        ClickFile(w, "ONE.PIX");
        size = w->findChild<QLabel*>("Size_Box")->text();
        date = w->findChild<QLabel*>("Date_Box")->text();
        okAfter = w->findChild<QPushButton*>("cmd_Ok")->isEnabled();
        w->findChild<QPushButton*>("cmd_Cancel")->click();
    });
    const QString before = ed.state.BrowseDir;
    // buttons0 opens the Load dialog; everything inside the handler above happens during this
    // call.
    ed.find<QPushButton>("buttons0")->click();
    QCOMPARE(listed, (QStringList{"EMPTY.pix", "ONE.PIX"}));
    QVERIFY(!okBefore);
    QVERIFY(!busyShown);
    // A zero-byte file shows only " bytes", with no figure in front.
    QCOMPARE(emptySize, QString(" bytes"));
    QCOMPARE(size, FileSizeText(QFileInfo(QString::fromStdString(ed.pixelmap() + "/ONE.PIX")).size()));
    QVERIFY(!date.isEmpty());
    QVERIFY(okAfter);
    QCOMPARE(ed.state.Pix.PixFrameCount, 0);
    // Cancelling leaves the browse directory as it was before the dialog opened.
    QCOMPARE(ed.state.BrowseDir, before);
    QCOMPARE(ed.find<QLabel>("FramesLabel")->text(), QString("Total Frames = 0"));
}

void PixDialogsTest::unreadableFileKeepsDocument() {
    Editor ed;
    const std::string first = ed.write("FIRST.PIX", kOld);
    const std::string gone = ed.write("GONE.PIX", NumberedFrames(5));
    // A good file is loaded first, so there is a document that the failed load must leave alone.
    QVERIFY(LoadThroughDialog(ed, "FIRST.PIX"));

    // The file vanishes between the click and OK.
    Answer said;
    bool usable = false;
    whenModal([&](QWidget* w) {
        // If GONE.PIX is not listed, the handler stops here; said.seen and usable then stay false
        // and the checks below fail.
        if (!ClickFile(w, "GONE.PIX")) return;
        std::filesystem::remove(gone);
        // The warning appears during the OK click, so its answer has to be registered first.
        AnswerNext(&said, QMessageBox::Ok);
        w->findChild<QPushButton*>("cmd_Ok")->click();
        // After the warning is dismissed the dialog must be usable again: still open, both buttons
        // shown, the busy label Label4 hidden and no override cursor left behind.
        usable = w->isVisible() && w->findChild<QPushButton*>("cmd_Ok")->isVisible() &&
                 w->findChild<QPushButton*>("cmd_Cancel")->isVisible() &&
                 !w->findChild<QLabel*>("Label4")->isVisible() && !QApplication::overrideCursor();
        w->findChild<QPushButton*>("cmd_Cancel")->click();
    });
    ed.find<QPushButton>("buttons0")->click();
    QVERIFY(said.seen);
    QCOMPARE(said.icon, QMessageBox::Warning);
    QCOMPARE(said.title, QString("ERROR LOADING PIX FILE"));
    // A file that is gone is not called corrupt: the message says what happened.
    QCOMPARE(said.text, "There was an error reading this file.\ncannot open " + QString::fromStdString(gone) +
                            ": No such file or directory");
    QVERIFY(usable);
    QCOMPARE(ed.state.Pix.PixFilePath, first);
    QCOMPARE(ed.state.Pix.PixFrameCount, 2);
    // The current frame is still 1, as it was after FIRST.PIX loaded.
    QCOMPARE(ed.state.PixEd.PixCurrentFrame, 1);
    QVERIFY(ed.window->windowTitle().endsWith("FIRST.PIX"));
    QCOMPARE(ed.find<QLabel>("FramesLabel")->text(), QString("Total Frames = 2"));
}

void PixDialogsTest::fileWithoutFramesKeepsDocument() {
    Editor ed;
    const std::string first = ed.write("FIRST.PIX", kOld);
    // The bytes are arbitrary apart from the leading 3; what matters is that loading them finds no
    // frame.
    WriteAll(ed.pixelmap() + "/NOFRAME.PIX", Bytes{3, 0, 0, 9, 9, 9, 46, 7, 7});  // only byte 0 is a 3
    // With nothing loaded yet the editor just stays empty.
    Answer said;
    // Records only the text and icon, then answers OK; this is reused for both NOFRAME loads
    // below.
    auto answerOk = [&said](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        if (!box) return;
        said.seen = true;
        said.text = box->text();
        said.icon = box->icon();
        box->button(QMessageBox::Ok)->click();
    };
    // The load is expected to fail, so the bool LoadThroughDialog returns is not checked here.
    LoadThroughDialog(ed, "NOFRAME.PIX", answerOk);
    QVERIFY(said.seen);
    QCOMPARE(said.text, QString("No frame was found in this file."));
    QCOMPARE(ed.state.Pix.PixFrameCount, 0);
    // With no frames loaded, the Save button (buttons1) stays disabled.
    QVERIFY(!ed.find<QWidget>("buttons1")->isEnabled());

    QVERIFY(LoadThroughDialog(ed, "FIRST.PIX"));
    // Reset, so the second message is checked on its own and not on leftovers from the first.
    said = Answer{};
    LoadThroughDialog(ed, "NOFRAME.PIX", answerOk);
    QVERIFY(said.seen);
    QCOMPARE(said.icon, QMessageBox::Warning);  // a load error, as every load error
    QCOMPARE(said.text, QString("No frame was found in this file.\nThe file loaded before stays open."));
    QCOMPARE(ed.state.Pix.PixFilePath, first);
    QCOMPARE(ed.state.Pix.PixFrameCount, 2);
    // InfoBox0 still names CAR, which shows that FIRST.PIX's frames are the ones on display.
    QCOMPARE(ed.find<QLabel>("InfoBox0")->text(), QString("CAR"));
}

void PixDialogsTest::damagedTailLoadsFramesRead() {
    Editor ed;
    // Four numbered frames with 10 and 10 as sizes. Cutting 30 bytes off the end leaves the first
    // three whole, so the load warns yet keeps those three.
    Bytes bytes = ComposePixFile(NumberedFrames(4, 10, 10));
    bytes.resize(bytes.size() - 30);  // the last frame's pixels are cut short
    WriteAll(ed.pixelmap() + "/CUT.PIX", bytes);
    Answer said;
    LoadThroughDialog(ed, "CUT.PIX", [&said](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        if (!box) return;
        said.seen = true;
        said.text = box->text();
        said.icon = box->icon();
        box->button(QMessageBox::Ok)->click();
    });
    QVERIFY(said.seen);
    QCOMPARE(said.icon, QMessageBox::Warning);
    // QVERIFY2 prints the actual text if the count phrase is missing.
    QVERIFY2(said.text.contains("3 frames were read"), qPrintable(said.text));
    QCOMPARE(ed.state.Pix.PixFrameCount, 3);
    QCOMPARE(ed.find<QLabel>("FramesLabel")->text(), QString("Total Frames = 3"));
    // A partly read file still counts as loaded, so Save is enabled.
    QVERIFY(ed.find<QWidget>("buttons1")->isEnabled());
}

void PixDialogsTest::saveCarriesOnlyCommittedPixels() {
    Editor ed;
    const std::string path = ed.write("CAR.PIX", kOld);
    QVERIFY(LoadThroughDialog(ed, "CAR.PIX"));
    // Offset of frame 1's pixel data in the loaded bytes. Because the saved file keeps the same
    // size and layout, checked below, the same offset addresses that pixel in the copy.
    const std::size_t off = static_cast<std::size_t>(ed.state.Pix.FrameDataOffsets[1]);
    const std::string copy = ed.pixelmap() + "/COPY.PIX";

    // With false the paint is not committed: the save below must still write the fill value 10 at
    // that offset.
    PaintCorner(ed, 99, false);
    QVERIFY(WithSaveDialog(ed, [&](SavePixWindow* dlg) {
        SetTarget(dlg, copy);
        ClickSave(dlg);
    }));
    QCOMPARE(ReadAll(copy)[off], std::uint8_t{10});

    // With true the paint is committed, and the next save to the same copy must carry 99.
    PaintCorner(ed, 99, true);
    QVERIFY(WithSaveDialog(ed, [&](SavePixWindow* dlg) {
        SetTarget(dlg, copy);
        ClickSave(dlg);
    }));
    const Bytes saved = ReadAll(copy);
    QCOMPARE(saved.size(), ReadAll(path).size());
    QCOMPARE(saved[off], std::uint8_t{99});
    // Only that pixel differs from the file loaded.
    Bytes expected = ReadAll(path);
    expected[off] = 99;
    // Comparing the whole file shows the save rewrote nothing but the committed pixel.
    QVERIFY(saved == expected);
    // The editor still names the file it loaded.
    QCOMPARE(ed.state.Pix.PixFilePath, path);
    QVERIFY(ed.window->windowTitle().endsWith("CAR.PIX"));
}

void PixDialogsTest::saveBacksUpWithoutAsking() {
    Editor ed;
    const std::string path = ed.write("CAR.PIX", kOld);
    const Bytes original = ReadAll(path);
    QVERIFY(LoadThroughDialog(ed, "CAR.PIX"));
    const std::size_t off = static_cast<std::size_t>(ed.state.Pix.FrameDataOffsets[1]);

    QString shown, target;
    bool checked = false;
    PaintCorner(ed, 50, true);
    QVERIFY(WithSaveDialog(ed, [&](SavePixWindow* dlg) {
        // Label3 shows the loaded file, Text1 is preset to the same path, and Check1 (backup
        // without asking) starts checked; all three are read before Save is clicked.
        shown = dlg->findChild<QLabel*>("Label3")->text();
        target = dlg->findChild<QLineEdit*>("Text1")->text();
        checked = dlg->findChild<QCheckBox*>("Check1")->isChecked();
        QCOMPARE(dlg->findChild<QCheckBox*>("Check1")->text(),
                 QString("Make a Backup if file Exists whithout prompting"));
        ClickSave(dlg);
    }));
    QCOMPARE(shown, QString::fromStdString(path));
    QCOMPARE(target, QString::fromStdString(path));
    QVERIFY(checked);
    // The backup name swaps the last three characters for bak: CAR.PIX becomes CAR.bak.
    const std::string backup = ed.pixelmap() + "/CAR.bak";
    QVERIFY(ReadAll(backup) == original);
    QCOMPARE(ReadAll(path)[off], std::uint8_t{50});

    // The second save's backup holds what the first one wrote.
    const Bytes firstSave = ReadAll(path);
    PaintCorner(ed, 51, true);
    // The second save keeps the dialog's defaults, so it backs up again without asking, replacing
    // the earlier backup.
    QVERIFY(WithSaveDialog(ed, [](SavePixWindow* dlg) { ClickSave(dlg); }));
    QVERIFY(ReadAll(backup) == firstSave);
    QCOMPARE(ReadAll(path)[off], std::uint8_t{51});
}

// Yes backs up and writes, No writes without a backup, and Cancel does neither.
void PixDialogsTest::saveAsksWhenUnchecked_data() {
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("backedUp");
    QTest::addColumn<bool>("written");
    QTest::newRow("Yes") << int(QMessageBox::Yes) << true << true;
    QTest::newRow("No") << int(QMessageBox::No) << false << true;
    QTest::newRow("Cancel") << int(QMessageBox::Cancel) << false << false;
}

void PixDialogsTest::saveAsksWhenUnchecked() {
    QFETCH(int, answer);
    QFETCH(bool, backedUp);
    QFETCH(bool, written);
    Editor ed;
    const std::string path = ed.write("CAR.PIX", kOld);
    const Bytes original = ReadAll(path);
    QVERIFY(LoadThroughDialog(ed, "CAR.PIX"));
    PaintCorner(ed, 60, true);

    Answer said;
    bool closed = false;
    QVERIFY(WithSaveDialog(ed, [&](SavePixWindow* dlg) {
        dlg->findChild<QCheckBox*>("Check1")->setChecked(false);
        // The row's int is cast back to the button enum that the question box is answered with.
        AnswerNext(&said, QMessageBox::StandardButton(answer));
        ClickSave(dlg);
        // Read as soon as the click returns, after the question has been answered.
        closed = !dlg->isVisible();
    }));
    QVERIFY(said.seen);
    QCOMPARE(said.title, QString("File Already Exists"));
    QCOMPARE(said.text, QString("Do you want to back up this file."));
    QCOMPARE(said.icon, QMessageBox::Question);
    QCOMPARE(said.buttons, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    // The question's default button is Cancel.
    QCOMPARE(said.defaultWas, QMessageBox::Cancel);
    QVERIFY(closed);  // every answer closes the dialog
    QCOMPARE(std::filesystem::exists(ed.pixelmap() + "/CAR.bak"), backedUp);
    if (backedUp) QVERIFY(ReadAll(ed.pixelmap() + "/CAR.bak") == original);
    // The committed paint of 60 changes the file only if the save went ahead.
    QCOMPARE(ReadAll(path) != original, written);
}

void PixDialogsTest::saveToNewNameNeedsNoBackup() {
    Editor ed;
    ed.write("CAR.PIX", kOld);
    QVERIFY(LoadThroughDialog(ed, "CAR.PIX"));
    const std::string fresh = ed.dir.path() + "/NEWNAME";  // no extension: its backup would be NEWNbak
    Answer said;
    // Registered ahead of time; if any box appeared during the saves below, said.seen would become
    // true.
    AnswerNext(&said, QMessageBox::Cancel);  // there must be no question to answer
    QVERIFY(WithSaveDialog(ed, [&](SavePixWindow* dlg) {
        dlg->findChild<QCheckBox*>("Check1")->setChecked(false);
        SetTarget(dlg, fresh);
        ClickSave(dlg);
    }));
    // The short wait runs the event loop, giving a late box a chance to show before said.seen is
    // checked.
    QTest::qWait(50);
    QVERIFY(!said.seen);
    // The new file holds exactly the document's current bytes.
    QVERIFY(ReadAll(fresh) == ed.state.Pix.PixBytes);
    QVERIFY(!std::filesystem::exists(ed.dir.path() + "/NEWNbak"));

    // Nor does a link to nothing: it holds nothing to keep, and the new file takes its place.
    const std::string dangling = ed.dir.path() + "/GONE.PIX";
    // The link points at a file that was never created.
    std::filesystem::create_symlink(ed.dir.path() + "/nowhere.pix", dangling);
    QVERIFY(WithSaveDialog(ed, [&](SavePixWindow* dlg) {
        dlg->findChild<QCheckBox*>("Check1")->setChecked(false);
        SetTarget(dlg, dangling);
        ClickSave(dlg);
    }));
    QTest::qWait(50);
    QVERIFY(!said.seen);
    QVERIFY(ReadAll(dangling) == ed.state.Pix.PixBytes);
    QVERIFY(!std::filesystem::exists(ed.dir.path() + "/GONE.bak"));

    // A bare name lands in the directory the panes show.
    QVERIFY(WithSaveDialog(ed, [&](SavePixWindow* dlg) {
        // A name without a directory must be placed in the directory the panes show, which here is
        // the pixelmap folder.
        SetTarget(dlg, "BARE.PIX");
        ClickSave(dlg);
    }));
    QVERIFY(ReadAll(ed.pixelmap() + "/BARE.PIX") == ed.state.Pix.PixBytes);
}

void PixDialogsTest::saveFollowsPanes() {
    Editor ed;
    ed.write("CAR.PIX", kOld);
    ed.write("OTHER.PIX", kOld);
    std::filesystem::create_directories(ed.dir.path() + "/elsewhere");
    QVERIFY(LoadThroughDialog(ed, "CAR.PIX"));
    QString afterClick, afterDir;
    QVERIFY(WithSaveDialog(ed, [&](SavePixWindow* dlg) {
        auto* list = dlg->findChild<QListWidget*>("File1");
        const auto items = list->findItems("OTHER.PIX", Qt::MatchExactly);
        QCOMPARE(items.size(), 1);
        // A real mouse click on the item's rectangle goes through the list's click handling, which
        // fills Text1 with the full path.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(items[0]).center());
        afterClick = dlg->findChild<QLineEdit*>("Text1")->text();
        dlg->findChild<QLineEdit*>("Text1")->setText("typed over");
        // Changing the directory pane rebuilds Text1 from the new directory and the loaded file's
        // name, throwing away the typed text.
        dlg->findChild<DirList*>("Dir1")->setPath(QString::fromStdString(ed.dir.path() + "/elsewhere"));
        afterDir = dlg->findChild<QLineEdit*>("Text1")->text();
        // Cancel, so the rebuilt path is never written, as the last check confirms.
        dlg->findChild<QPushButton*>("cmd_Cancel")->click();
    }));
    QCOMPARE(afterClick, QString::fromStdString(ed.pixelmap() + "/OTHER.PIX"));
    QCOMPARE(afterDir, QString::fromStdString(ed.dir.path() + "/elsewhere/CAR.PIX"));
    QVERIFY(!std::filesystem::exists(ed.dir.path() + "/elsewhere/CAR.PIX"));
}

namespace {

// Answers every message box with OK while it lives, counting them.
class BoxCounter {
public:
    // Every 5 ms the timer checks for a visible modal message box, counts it and clicks OK. It
    // only fires while an event loop runs, such as QTest::qWait.
    BoxCounter() {
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            // Only an active, visible QMessageBox counts; clicking OK closes it, so it is not
            // counted on the next tick.
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()); box && box->isVisible()) {
                ++count;
                box->button(QMessageBox::Ok)->click();
            }
        });
        timer_.start();
    }
    int count = 0;

private:
    QTimer timer_;
};

// Dir1 is the directory pane of both dialogs.
DirList* DirOf(QWidget* dialog) { return dialog->findChild<DirList*>("Dir1"); }
void MakeCurrent(QListWidget* list, const QString& text) {
    // If no item matches, value(0) yields a null item, and the list is left with no current item.
    list->setCurrentItem(list->findItems(text, Qt::MatchExactly).value(0));
}

}  // namespace

void PixDialogsTest::listsKeepReturnAndEnter() {
    Editor ed;
    ed.write("CAR.PIX", kOld);
    const std::string gone = ed.write("GONE.PIX", kOld);
    std::filesystem::create_directories(ed.pixelmap() + "/sub");
    const QString pixelmap = QString::fromStdString(ed.pixelmap());

    // Load: with a file chosen, Return on a directory moves into it and loads nothing. Return on
    // a file that cannot be read tries it once and says so once.
    QString loadDirAfter;
    bool loadOpen = false;
    int boxes = -1;
    whenModal([&](QWidget* w) {
        // A file is chosen first, so a Return on the directory pane must not be taken as OK for
        // CAR.PIX.
        ClickFile(w, "CAR.PIX");
        MakeCurrent(DirOf(w), "sub");
        QTest::keyClick(DirOf(w), Qt::Key_Return);
        loadDirAfter = DirOf(w)->path();
        loadOpen = w->isVisible();
        // Go back to the pixelmap folder so GONE.PIX can be selected.
        DirOf(w)->setPath(pixelmap);
        ClickFile(w, "GONE.PIX");
        std::filesystem::remove(gone);
        {
            // The counter is scoped so its timer stops before Cancel is clicked; counting covers
            // only the Return below.
            BoxCounter counter;
            QTest::keyClick(w->findChild<QListWidget*>("File1"), Qt::Key_Return);
            // The wait runs the event loop, letting the counter's timer find and dismiss any boxes
            // the Return raised.
            QTest::qWait(50);
            boxes = counter.count;
        }
        w->findChild<QPushButton*>("cmd_Cancel")->click();
    });
    ed.find<QPushButton>("buttons0")->click();
    QCOMPARE(loadDirAfter, pixelmap + "/sub");
    QVERIFY(loadOpen);
    // Exactly one box: the unreadable file is tried once and reported once.
    QCOMPARE(boxes, 1);
    // Nothing had been loaded before, and the failed load left it that way.
    QCOMPARE(ed.state.Pix.PixFrameCount, 0);

    // Save: Enter on a directory moves into it and writes nothing.
    QVERIFY(LoadThroughDialog(ed, "CAR.PIX"));
    QString saveDirAfter;
    bool saveOpen = false;
    QVERIFY(WithSaveDialog(ed, [&](SavePixWindow* dlg) {
        MakeCurrent(DirOf(dlg), "sub");
        // Save uses Enter on the keypad, where Load used Return.
        QTest::keyClick(DirOf(dlg), Qt::Key_Enter);
        saveDirAfter = DirOf(dlg)->path();
        saveOpen = dlg->isVisible();
        dlg->findChild<QPushButton*>("cmd_Cancel")->click();
    }));
    QCOMPARE(saveDirAfter, pixelmap + "/sub");
    QVERIFY(saveOpen);
    QVERIFY(!std::filesystem::exists(ed.pixelmap() + "/sub/CAR.PIX"));
}

void PixDialogsTest::keyboardChoosesTheFile() {
    Editor ed;
    ed.write("A.PIX", kOld);
    const std::string b = ed.write("B.PIX", NumberedFrames(5));
    QString size;
    whenModal([&](QWidget* w) {
        ClickFile(w, "A.PIX");
        // Down moves the selection from A.PIX to B.PIX; the size box must follow the key, not only
        // clicks.
        QTest::keyClick(w->findChild<QListWidget*>("File1"), Qt::Key_Down);
        size = w->findChild<QLabel*>("Size_Box")->text();
        // OK loads the file chosen by the key, B.PIX with its five frames.
        w->findChild<QPushButton*>("cmd_Ok")->click();
    });
    ed.find<QPushButton>("buttons0")->click();
    QCOMPARE(size, FileSizeText(static_cast<qint64>(std::filesystem::file_size(b))));
    QCOMPARE(ed.state.Pix.PixFilePath, b);
    QCOMPARE(ed.state.Pix.PixFrameCount, 5);

    // The Save dialog's target follows the keys too.
    QString target;
    QVERIFY(WithSaveDialog(ed, [&](SavePixWindow* dlg) {
        auto* list = dlg->findChild<QListWidget*>("File1");
        ClickFile(dlg, "B.PIX");
        // Up moves from B.PIX back to A.PIX, and Text1 must follow.
        QTest::keyClick(list, Qt::Key_Up);
        target = dlg->findChild<QLineEdit*>("Text1")->text();
        dlg->findChild<QPushButton*>("cmd_Cancel")->click();
    }));
    QCOMPARE(target, QString::fromStdString(ed.pixelmap() + "/A.PIX"));
}

void PixDialogsTest::loadListIsReadAfresh() {
    Editor ed;
    ed.write("OLD.PIX", kOld);
    // Built directly rather than through buttons0, so that a file can be added between
    // construction and show.
    LoadPixWindow dlg(ed.state.pix(), ed.window.get());
    ed.write("NEW.PIX", kOld);  // after the dialog was made, before it shows
    dlg.show();
    auto* list = dlg.findChild<QListWidget*>("File1");
    // Two entries mean the list is read when the dialog shows, not when it is built.
    QCOMPARE(list->count(), 2);
    dlg.close();
}

namespace {
// FailFor is passed by address, so the path it should fail lives in this namespace-scope variable;
// the match is exact string equality.
std::string g_failing;
bool FailFor(const std::string& path) { return path == g_failing; }
}  // namespace

void PixDialogsTest::failedSaveKeepsFiles_data() {
    // Either the main file write fails, or the write of the backup fails.
    QTest::addColumn<bool>("backupFails");
    QTest::newRow("write fails") << false;
    QTest::newRow("backup fails") << true;
}

void PixDialogsTest::failedSaveKeepsFiles() {
    QFETCH(bool, backupFails);
    Editor ed;
    const std::string path = ed.write("CAR.PIX", kOld);
    const std::string backup = ed.pixelmap() + "/CAR.bak";
    QVERIFY(LoadThroughDialog(ed, "CAR.PIX"));
    // An earlier backup that a failed save must not spoil.
    const Bytes earlier = {1, 2, 3};
    // A backup already on disk with known content, so the test can see whether a failed save
    // touched it.
    WriteAll(backup, earlier);
    const Bytes original = ReadAll(path);
    PaintCorner(ed, 70, true);

    // The row decides whether the hook fails the backup path or the main path.
    g_failing = backupFails ? backup : path;
    SetWriteFailureHook(&FailFor);
    Answer said;
    bool stayedOpen = false;
    const std::string missing = ed.dir.path() + "/no/such/dir/X.PIX";
    Answer missingSaid;
    QVERIFY(WithSaveDialog(ed, [&](SavePixWindow* dlg) {
        AnswerNext(&said, QMessageBox::Ok);
        ClickSave(dlg);
        // After the error box, the dialog must still be open with no override cursor left.
        stayedOpen = dlg->isVisible() && !QApplication::overrideCursor();
        // A directory that does not exist: told, and still open.
        SetTarget(dlg, missing);
        // The missing-directory error gets its own Answer, so both messages can be checked apart.
        AnswerNext(&missingSaid, QMessageBox::Ok);
        ClickSave(dlg);
        stayedOpen = stayedOpen && dlg->isVisible();
        dlg->findChild<QPushButton*>("cmd_Cancel")->click();
    }));
    // Cleared at once, so later reads in this test are not failed by the hook.
    SetWriteFailureHook(nullptr);
    QVERIFY(said.seen);
    QCOMPARE(said.icon, QMessageBox::Warning);
    QCOMPARE(said.title, QString("ERROR SAVING PIX FILE"));
    // The message names the step that failed and carries the failing write's own text, checked on
    // the next line.
    QVERIFY2(said.text.contains(backupFails ? "backup" : "could not be saved"), qPrintable(said.text));
    QVERIFY(said.text.contains("simulated failure"));
    QVERIFY(stayedOpen);
    QVERIFY(missingSaid.seen);
    QVERIFY(missingSaid.text.contains("does not exist"));
    // Saving into a missing directory creates nothing.
    QVERIFY(!std::filesystem::exists(missing));

    QVERIFY(ReadAll(path) == original);
    // A failed save leaves the earlier backup as it was, whichever step failed.
    QVERIFY(ReadAll(backup) == earlier);
    // The loaded document keeps its committed edit, ready to be saved elsewhere.
    QCOMPARE(ed.state.Pix.PixBytes[static_cast<std::size_t>(ed.state.Pix.FrameDataOffsets[1])], std::uint8_t{70});
    QCOMPARE(ed.state.Pix.PixFrameCount, 2);
}

// QTEST_MAIN supplies main, builds the application object and runs every test slot.
QTEST_MAIN(PixDialogsTest)
#include "pix_dialogs_test.moc"
