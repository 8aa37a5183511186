// The Load FLI File and Save FLI File dialogs as the editor opens them: what they list, damaged
// and unreadable files, the one-frame save with each backup answer, and saves that fail.
#include <QCheckBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QtTest>

#include "base/file_io.h"
#include "fli/ui/fli_pictures.h"
#include "fli/ui/save_fli_window.h"
#include "fli_ui_support.h"
#include "imaging/bmp.h"
#include "shell/paths.h"
#include "shell/ui/services.h"

using namespace pw;
using namespace pw::test;

namespace {

// Opens the Save dialog from the editor and runs `act` on it.
bool WithSaveDialog(FliEditor& ed, std::function<void(SaveFliWindow*)> act) {
    // Opens the dialog through the editor's buttons1 button and runs act inside it. Every caller
    // requires the returned value to be true.
    return WithDialog<SaveFliWindow>(ed.window.get(), "buttons1", std::move(act));
}

// Text1 is the target path field, and a save writes to whatever it holds when Save is clicked.
void SetTarget(SaveFliWindow* dlg, const std::string& path) {
    dlg->findChild<QLineEdit*>("Text1")->setText(QString::fromStdString(path));
}
void ClickSave(SaveFliWindow* dlg) { dlg->findChild<QPushButton*>("cmd_Save")->click(); }

// The decoded pixels of a file, read the way a load reads it; empty when it does not load.
PixelBytes Decoded(const std::string& path) {
    // A failed load gives empty pixels, so a file that no longer loads fails the pixel comparisons
    // below.
    FliDocument doc;
    return LoadFliDocument(path, doc).ok() ? doc.FliPixels : PixelBytes();
}

// FailTarget makes writes fail only for this path, and only once it is installed with
// SetWriteFailureHook. The cleanup slot removes the hook after every test so later tests write
// normally.
std::string g_failingPath;
bool FailTarget(const std::string& path) { return path == g_failingPath; }

}  // namespace

class FliDialogsTest : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { SetWriteFailureHook(nullptr); }
    void progressWidths_data();
    void progressWidths();
    void loadDialogListsAnimations();
    void loadDrawsProgress();
    void damagedFileKeepsFramesRead();
    void unusableFileKeepsAnimation_data();
    void unusableFileKeepsAnimation();
    void saveBacksUpWithoutAsking();
    void saveAsksWhenUnchecked_data();
    void saveAsksWhenUnchecked();
    void failedSaveKeepsOldFile();
    void damagedSaveAsksFirst_data();
    void damagedSaveAsksFirst();
};

// Each row's width is done times a step of 300 / total, rounded and clipped to the 300-pixel box,
// with 12.5 going to 12 but 1.5 to 2. For 7 frames, 42.9 gives 43, and 7 × 43 = 301 clips to 300.
// For 24 frames the step is 12, reaching 288. For 200 frames the step is 2, so 10 frames give 20.
void FliDialogsTest::progressWidths_data() {
    QTest::addColumn<int>("done");
    QTest::addColumn<int>("total");
    QTest::addColumn<int>("width");
    QTest::newRow("7 frames, first") << 1 << 7 << 43;
    QTest::newRow("7 frames, all: clipped") << 7 << 7 << 300;
    QTest::newRow("24 frames, all") << 24 << 24 << 288;
    QTest::newRow("200 frames, 10") << 10 << 200 << 20;
    // 300 / 1000 rounds to a step of 0, yet half the frames must still fill half the box.
    QTest::newRow("1000 frames: step 0, still moves") << 500 << 1000 << 150;
    QTest::newRow("1000 frames, all") << 1000 << 1000 << 300;
}

void FliDialogsTest::progressWidths() {
    QFETCH(int, done);
    QFETCH(int, total);
    QFETCH(int, width);
    QCOMPARE(FliProgressWidth(done, total), width);
}

void FliDialogsTest::loadDialogListsAnimations() {
    FliEditor ed;
    ed.writeAnimation("ONE.FLI", 1, 8, 6);
    ed.writeAnimation("other.flc", 2, 8, 6);
    // A text file in the same directory must stay out of the list, which holds only the two
    // animations in that order.
    ed.write("notes.txt", {1, 2, 3});
    QStringList listed;
    bool okBefore = true, okAfter = false, busyShown = true;
    QString size;
    whenModal([&](QWidget* w) {
        auto* list = w->findChild<QListWidget*>("File1");
        for (int i = 0; i < list->count(); ++i) listed << list->item(i)->text();
        // Before a file is picked, OK is disabled and neither the progress label nor the status
        // bar shows.
        okBefore = w->findChild<QPushButton*>("cmd_Ok")->isEnabled();
        busyShown = w->findChild<QLabel*>("Label4")->isVisible() || w->findChild<QWidget*>("StatusIndicator")->isVisible();
        ClickFile(w, "ONE.FLI");
        // Picking a file shows its size on disk, formatted by FileSizeText, and enables OK.
        size = w->findChild<QLabel*>("Size_Box")->text();
        okAfter = w->findChild<QPushButton*>("cmd_Ok")->isEnabled();
        w->findChild<QPushButton*>("cmd_Cancel")->click();
    });
    // Cancelling must load nothing and leave the browse directory unchanged.
    const QString before = ed.state.BrowseDir;
    ed.click("buttons0");
    QCOMPARE(listed, (QStringList{"ONE.FLI", "other.flc"}));
    QVERIFY(!okBefore);
    QVERIFY(!busyShown);
    QVERIFY(okAfter);
    QCOMPARE(size, FileSizeText(QFileInfo(QString::fromStdString(ed.path("ONE.FLI"))).size()));
    QCOMPARE(ed.state.Fli.FliFrameCount, 0);
    QCOMPARE(ed.state.BrowseDir, before);

    // Loading never moves the dialog's start directory either.
    QVERIFY(LoadFli(ed, "other.flc"));
    QCOMPARE(ed.state.Fli.FliFrameCount, 2);
    QCOMPARE(ed.state.BrowseDir, before);
}

// Records what the Load dialog's bar and label show each time the bar is drawn.
class BarWatch : public QObject {
public:
    // One paint's state: the red and light grey bar widths and the label text at that moment.
    struct Seen {
        int red, grey;
        QString label;
    };
    std::vector<Seen> seen;
    QLabel* label = nullptr;

protected:
    // Records only paints of the status box, and returns false so the paint itself still happens.
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Paint)
            if (auto* box = dynamic_cast<FliStatusBox*>(o)) seen.push_back({box->redWidth(), box->greyWidth(), label->text()});
        return false;
    }
};

void FliDialogsTest::loadDrawsProgress() {
    // Eight frames: the red bar grows by 38 per frame as they decode (the last step clipped to the
    // box), then light grey covers it by the same steps as their pictures are made.
    FliEditor ed;
    ed.writeAnimation("EIGHT.FLI", 8, 16, 10);
    BarWatch watch;
    whenModal([&watch](QWidget* w) {
        // The filter is installed only after a file is picked and the dialog is exposed, so only
        // the load started by OK is recorded.
        if (!ClickFile(w, "EIGHT.FLI") || !QTest::qWaitForWindowExposed(w)) return;
        watch.label = w->findChild<QLabel*>("Label4");
        w->findChild<QWidget*>("StatusIndicator")->installEventFilter(&watch);
        w->findChild<QPushButton*>("cmd_Ok")->click();
    });
    ed.click("buttons0");
    QCOMPARE(ed.state.Fli.FliFrameCount, 8);
    std::vector<std::pair<int, int>> bars;
    for (const auto& s : watch.seen) {
        // Several paints can show the same widths, so repeats in a row are dropped and each step
        // counts once. While grey is still 0 the decode label must show, and afterwards the image
        // label.
        if (!bars.empty() && bars.back() == std::make_pair(s.red, s.grey)) continue;
        bars.emplace_back(s.red, s.grey);
        QCOMPARE(s.label, QString(s.grey == 0 ? "Decompiling Data" : "Creating Images"));
    }
    std::vector<std::pair<int, int>> expected{{0, 0}};
    // 300 / 8 = 37.5 rounds to 38, so red runs 38, 76 and so on up to 266, then 8 × 38 = 304 clips
    // to 300. Grey then climbs the same steps over the full red bar.
    for (int k = 1; k <= 8; ++k) expected.emplace_back(std::min(300, 38 * k), 0);
    for (int k = 1; k <= 8; ++k) expected.emplace_back(300, std::min(300, 38 * k));
    QCOMPARE(bars, expected);
}

void FliDialogsTest::damagedFileKeepsFramesRead() {
    FliEditor ed;
    // Five frames of 16 x 10 cut off inside frame 4.
    const Bytes whole = FliTestFile(5, 16, 10);
    FliDocument probe;
    probe.FliBytes = whole;
    QVERIFY(ReadFliHeader(probe).ok());
    // The uncut file is decoded as well, to compare the frames that come before the cut.
    DecodeFliFrames(probe);
    std::size_t frame4 = 128;
    // Starting after the 128-byte header, each frame's first four bytes give its size. Adding
    // those of frames 1 to 3 lands on the start of frame 4, and the file is then cut 20 bytes into
    // it.
    for (int k = 1; k < 4; ++k) frame4 += getLe32(whole.data() + frame4);
    ed.write("CUT.FLI", Bytes(whole.begin(), whole.begin() + std::ptrdiff_t(frame4 + 20)));

    MessageSeen said;
    QVERIFY(LoadFli(ed, "CUT.FLI", [&said](QWidget* w) {
        if (auto* box = qobject_cast<QMessageBox*>(w)) {
            said = {box->windowTitle(), box->text(), box->icon(), {}, true};
            box->button(QMessageBox::Ok)->click();
        }
    }));
    QVERIFY(said.seen);
    QCOMPARE(said.icon, QMessageBox::Information);
    QCOMPARE(said.title, QString("Load FLI File"));
    QVERIFY2(said.text.contains("frame 4"), qPrintable(said.text));

    // The header's count stands; frames 1 to 3 are whole and shown.
    const FliDocument& doc = ed.state.Fli;
    QCOMPARE(doc.FliFrameCount, 5);
    QCOMPARE(ed.text("TotalFramesCaption"), QString("Total Frames = 5"));
    // Each frame is 16 × 10 = 160 pixels, so the first 480 pixels cover frames 1 to 3 and must
    // match the uncut decode.
    QVERIFY(std::equal(doc.FliPixels.begin(), doc.FliPixels.begin() + 3 * 160, probe.FliPixels.begin()));
    QCOMPARE(ed.state.FramePictures[3].pixelIndex(1, 0), 3);
    QVERIFY(ed.enabled("AnimateButs3"));
    QVERIFY(ed.window->windowTitle().endsWith("CUT.FLI"));
}

void FliDialogsTest::unusableFileKeepsAnimation_data() {
    QTest::addColumn<QByteArray>("bytes");
    const Bytes good = FliTestFile(1, 8, 6);
    QByteArray zeroWidth(reinterpret_cast<const char*>(good.data()), qsizetype(good.size()));
    // Bytes 8 and 9 hold the width as Header writes it, so clearing them gives width 0.
    zeroWidth[8] = 0;
    zeroWidth[9] = 0;
    QTest::newRow("width 0") << zeroWidth;
    // 40 bytes is less than the 128-byte header.
    QTest::newRow("shorter than a header") << QByteArray(40, '\x11');
    QTest::newRow("empty") << QByteArray();
}

void FliDialogsTest::unusableFileKeepsAnimation() {
    QFETCH(QByteArray, bytes);
    FliEditor ed;
    const std::string first = ed.writeAnimation("FIRST.FLI", 2, 8, 6);
    QVERIFY(LoadFli(ed, "FIRST.FLI"));
    ed.write("BAD.FLI", Bytes(bytes.begin(), bytes.end()));

    MessageSeen said;
    bool usable = false;
    whenModal([&](QWidget* w) {
        if (!ClickFile(w, "BAD.FLI")) return;
        answerMessage(&said, QMessageBox::Ok);
        w->findChild<QPushButton*>("cmd_Ok")->click();
        // After the error, the dialog must be ready for another choice. It stays open with OK
        // shown, the progress label and bar hidden, and no override cursor left set.
        usable = w->isVisible() && w->findChild<QPushButton*>("cmd_Ok")->isVisible() &&
                 !w->findChild<QLabel*>("Label4")->isVisible() &&
                 !w->findChild<QWidget*>("StatusIndicator")->isVisible() && !QApplication::overrideCursor();
        w->findChild<QPushButton*>("cmd_Cancel")->click();
    });
    ed.click("buttons0");
    QVERIFY(said.seen);
    QCOMPARE(said.icon, QMessageBox::Warning);
    QCOMPARE(said.title, QString("ERROR LOADING FLI FILE"));
    QVERIFY(said.text.startsWith("There was an error reading this file.\n"));
    QVERIFY(said.text.endsWith("\nThe animation loaded before stays open."));
    QVERIFY(usable);
    // The animation loaded before must survive the failed load: its path, frame count, pictures
    // and window title.
    QCOMPARE(ed.state.Fli.FliFilePath, first);
    QCOMPARE(ed.state.Fli.FliFrameCount, 2);
    QCOMPARE(ed.state.FramePictures[2].pixelIndex(1, 0), 2);
    QVERIFY(ed.window->windowTitle().endsWith("FIRST.FLI"));
}

void FliDialogsTest::saveBacksUpWithoutAsking() {
    FliEditor ed;
    const std::string path = ed.writeAnimation("ONE.FLI", 1, 40, 30);
    const std::string old = TempDir::read(path);
    QVERIFY(LoadFli(ed, "ONE.FLI"));
    const PixelBytes pixels = ed.state.Fli.FliPixels;
    const QString caption = ed.window->windowTitle();

    bool startsRight = false, compilingHidden = false;
    QVERIFY(WithSaveDialog(ed, [&](SaveFliWindow* dlg) {
        // Check1 starts checked, so this save backs up without a question. The path field and
        // Label3 both start at the loaded file.
        startsRight = dlg->findChild<QLineEdit*>("Text1")->text() == QString::fromStdString(path) &&
                      dlg->findChild<QLabel*>("Label3")->text() == QString::fromStdString(path) &&
                      dlg->findChild<QCheckBox*>("Check1")->isChecked();
        compilingHidden = !dlg->findChild<QLabel*>("Label5")->isVisible();
        ClickSave(dlg);
    }));
    QVERIFY(startsRight);
    QVERIFY(compilingHidden);

    // The old file is the backup; the new one has the one-frame layout and the same pixels.
    QCOMPARE(TempDir::read(BackupName(path)), old);
    const std::string saved = TempDir::read(path);
    // The first four bytes of a saved file hold its total length, as File fills in for hand-built
    // files.
    QCOMPARE(saved.size(), std::size_t(getLe32(reinterpret_cast<const std::uint8_t*>(saved.data()))));
    QCOMPARE(saved[926], '\x0f');
    QCOMPARE(Decoded(path), pixels);
    // The save also leaves the same bytes in the app's test.fli and in the document's own bytes.
    QCOMPARE(TempDir::read(ed.state.appFile("test.fli").toStdString()), saved);
    QCOMPARE(std::string(ed.state.Fli.FliBytes.begin(), ed.state.Fli.FliBytes.end()), saved);

    // The window is as it was.
    QCOMPARE(ed.window->windowTitle(), caption);
    QCOMPARE(ed.state.Fli.FliFilePath, path);
    QCOMPARE(ed.state.Fli.FliPixels, pixels);

    // Saved under a new name: no backup is needed, the loaded path stays.
    const std::string copy = ed.path("COPY.FLI");
    QVERIFY(WithSaveDialog(ed, [&](SaveFliWindow* dlg) {
        SetTarget(dlg, copy);
        ClickSave(dlg);
    }));
    QCOMPARE(TempDir::read(copy), saved);
    QVERIFY(!std::filesystem::exists(BackupName(copy)));
    QCOMPARE(ed.state.Fli.FliFilePath, path);
}

void FliDialogsTest::saveAsksWhenUnchecked_data() {
    QTest::addColumn<int>("answer");
    QTest::newRow("Yes") << int(QMessageBox::Yes);
    QTest::newRow("No") << int(QMessageBox::No);
    QTest::newRow("Cancel") << int(QMessageBox::Cancel);
}

void FliDialogsTest::saveAsksWhenUnchecked() {
    QFETCH(int, answer);
    FliEditor ed;
    const std::string path = ed.writeAnimation("ONE.FLI", 1, 300, 20);
    QVERIFY(LoadFli(ed, "ONE.FLI"));
    // The target was changed on disk after the load: the backup must hold that file.
    ed.write("ONE.FLI", FliTestFile(1, 10, 10));
    const std::string before = TempDir::read(path);

    MessageSeen asked;
    bool closed = false;
    QVERIFY(WithSaveDialog(ed, [&](SaveFliWindow* dlg) {
        // With Check1 cleared, the save asks about a backup, and Cancel is the default answer.
        dlg->findChild<QCheckBox*>("Check1")->setChecked(false);
        answerMessage(&asked, QMessageBox::StandardButton(answer));
        ClickSave(dlg);
        closed = !dlg->isVisible();
    }));
    QVERIFY(closed);
    QVERIFY(asked.seen);
    QCOMPARE(asked.title, QString("File Already Exists"));
    QCOMPARE(asked.text, QString("Do you want to back up this file."));
    QCOMPARE(asked.icon, QMessageBox::Question);
    QCOMPARE(asked.defaultButton, QMessageBox::Cancel);

    // Cancel writes nothing, so the file keeps its bytes and no backup appears. Yes and No both
    // save the animation, and only Yes keeps the previous file as the backup.
    if (answer == QMessageBox::Cancel) {
        QCOMPARE(TempDir::read(path), before);
        QVERIFY(!std::filesystem::exists(BackupName(path)));
        return;
    }
    QCOMPARE(Decoded(path), ed.state.Fli.FliPixels);
    QCOMPARE(std::filesystem::exists(BackupName(path)), answer == QMessageBox::Yes);
    if (answer == QMessageBox::Yes) QCOMPARE(TempDir::read(BackupName(path)), before);
}

void FliDialogsTest::failedSaveKeepsOldFile() {
    FliEditor ed;
    const std::string path = ed.writeAnimation("ONE.FLI", 1, 16, 10);
    QVERIFY(LoadFli(ed, "ONE.FLI"));
    ed.write("ONE.FLI", FliTestFile(1, 10, 10));  // differs from what a save writes
    const std::string old = TempDir::read(path);
    // An earlier backup that the failed save must leave alone.
    ed.write("ONE.bak", {9, 8, 7});
    const std::string earlier = TempDir::read(BackupName(path));
    g_failingPath = path;
    // From here on, every write to path fails.
    SetWriteFailureHook(&FailTarget);

    MessageSeen said;
    bool stayedOpen = false, compilingHidden = false;
    QVERIFY(WithSaveDialog(ed, [&](SaveFliWindow* dlg) {
        answerMessage(&said, QMessageBox::Ok);
        ClickSave(dlg);
        // A failed save keeps the dialog open with Label5 hidden, so another target can be tried
        // or the dialog cancelled.
        stayedOpen = dlg->isVisible();
        compilingHidden = !dlg->findChild<QLabel*>("Label5")->isVisible();
        dlg->findChild<QPushButton*>("cmd_Cancel")->click();
    }));
    QVERIFY(said.seen);
    QCOMPARE(said.title, QString("ERROR SAVING FLI FILE"));
    QCOMPARE(said.icon, QMessageBox::Warning);
    QVERIFY(said.text.contains("The file on disk was left as it was."));
    QVERIFY(stayedOpen);
    QVERIFY(compilingHidden);
    QCOMPARE(TempDir::read(path), old);
    // The new file did not fit, so the backup was never replaced.
    QCOMPARE(TempDir::read(BackupName(path)), earlier);
}

void FliDialogsTest::damagedSaveAsksFirst_data() {
    QTest::addColumn<int>("frames");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("unread");
    QTest::newRow("five frames, No") << 5 << int(QMessageBox::No) << "frames 4 to 5";
    QTest::newRow("five frames, Yes") << 5 << int(QMessageBox::Yes) << "frames 4 to 5";
    QTest::newRow("one frame, No") << 1 << int(QMessageBox::No) << "frame 1";
    QTest::newRow("one frame, Yes") << 1 << int(QMessageBox::Yes) << "frame 1";
}

// A damaged animation holds black frames where it could not be read: Save says so and asks,
// No by default, before anything is written (the whole-animation save and the one-frame save).
void FliDialogsTest::damagedSaveAsksFirst() {
    QFETCH(int, frames);
    QFETCH(int, answer);
    QFETCH(QString, unread);
    FliEditor ed;
    // Cut off inside frame 4 (of five), or inside the only frame.
    const Bytes whole = FliTestFile(frames, 16, 10);
    std::size_t cut = 128;
    // For five frames the loop adds the sizes of frames 1 to 3, and the cut falls 40 bytes into
    // frame 4. For one frame the loop runs no times, so the cut lands 40 bytes past the header,
    // inside frame 1.
    for (int k = 1; k < std::min(frames, 4); ++k) cut += getLe32(whole.data() + cut);
    ed.write("CUT.FLI", Bytes(whole.begin(), whole.begin() + std::ptrdiff_t(cut + 40)));
    QVERIFY(LoadFli(ed, "CUT.FLI", [](QWidget* w) {
        if (auto* box = qobject_cast<QMessageBox*>(w)) box->button(QMessageBox::Ok)->click();
    }));
    // The load finishes with the damage recorded, so Save has unread black frames to warn about.
    QVERIFY(ed.state.Fli.FliDamage.damaged);
    const PixelBytes pixels = ed.state.Fli.FliPixels;

    const std::string target = ed.path("NEW.FLI");
    MessageSeen asked;
    bool closed = false;
    QVERIFY(WithSaveDialog(ed, [&](SaveFliWindow* dlg) {
        SetTarget(dlg, target);
        answerMessage(&asked, QMessageBox::StandardButton(answer));
        ClickSave(dlg);
        closed = !dlg->isVisible();
    }));
    QVERIFY(closed);
    QVERIFY(asked.seen);
    QCOMPARE(asked.title, QString("Save FLI File"));
    QCOMPARE(asked.icon, QMessageBox::Question);
    // The default is No, unlike the backup question, whose default is Cancel.
    QCOMPARE(asked.defaultButton, QMessageBox::No);
    QVERIFY2(asked.text.contains(unread + " could not be read and would be saved black"), qPrintable(asked.text));
    // No must stop before anything is written, so neither the target nor the app's test.fli
    // exists.
    if (answer == QMessageBox::No) {
        QVERIFY(!std::filesystem::exists(target));
        QVERIFY(!std::filesystem::exists(ed.state.appFile("test.fli").toStdString()));
        return;
    }
    // Told to go ahead: every frame is written as it is shown.
    QCOMPARE(Decoded(target), pixels);
}

// QTEST_MAIN supplies main and runs each private slot as a test, calling cleanup after every one.
// The moc output included below registers those slots.
QTEST_MAIN(FliDialogsTest)
#include "fli_dialogs_test.moc"
