// Files handed to the program: told by content, dropped on the editors, chosen in the sound
// replacer.
#include <QDir>
#include <QDropEvent>
#include <QListWidget>
#include <QMimeData>
#include <QUrl>

#include "app/navigator.h"
#include "app/open_file.h"
#include "fli/fli_document.h"
#include "fli/fli_encode.h"
#include "fli/ui/fli_ui_support.h"
#include "frames/ui/import_window.h"
#include "pix/ui/pix_ui_support.h"
#include "shell/ui/file_drop.h"
#include "shell/ui/file_panes.h"
#include "sound/ui/wav_ed_window.h"
#include "support/picture_fixture.h"
#include "support/png_fixture.h"

namespace pw::test {
namespace {

// A drop of `path` at `pos` (window coordinates), as a file manager makes it.
void DropFile(QWidget* window, const std::string& path, QPoint pos) {
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QString::fromStdString(path))});
    QDragEnterEvent enter(pos, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window, &enter);
    QDropEvent drop(QPointF(pos), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window, &drop);
}

// Drops `path` on the window, answering the question about unsaved edits with `answer` (what it
// asked goes to `seen`); true once it was answered.
bool DropAnswering(QWidget* window, const std::string& path, QMessageBox::StandardButton answer, MessageSeen& seen) {
    answerMessage(&seen, answer);
    DropFile(window, path, {400, 400});
    return QTest::qWaitFor([&] { return seen.seen; });
}

QPoint ThumbCentre(QWidget* window, int place) {
    QWidget* t = window->findChild<QWidget*>(QString("ThumbNail%1").arg(place));
    return t->mapTo(window, t->rect().center());
}

// A one-frame GIF of w x h pixels, all of colour 1 of a black and white table.
Bytes WhiteGif(int w, int h) {
    GifFrameSpec frame;
    frame.w = w;
    frame.h = h;
    frame.indices.assign(static_cast<std::size_t>(w) * h, 1);
    return WriteGif(w, h, {{0, 0, 0}, {255, 255, 255}}, {frame});
}

// Answers the import dialog once its picture is chosen (OK enabled): notes the picture and the
// frame chosen in the editor at that moment (`currentFrame`), then presses OK.
void ImportWhenChosen(QString* chosen, int* frameAtImport, std::function<int()> currentFrame) {
    whenModal([=](QWidget* w) {
        auto* dialog = qobject_cast<ImportWindow*>(w);
        if (!dialog) return;
        // A picture never chosen shows in the test as an empty `chosen`.
        static_cast<void>(QTest::qWaitFor([&] { return dialog->findChild<QPushButton*>("cmd_OK")->isEnabled(); }));
        *chosen = dialog->chosenPath();
        *frameAtImport = currentFrame();
        dialog->findChild<QPushButton*>("cmd_OK")->click();
    });
}

}  // namespace
}  // namespace pw::test

using namespace pw;
using namespace pw::test;

class OpenFileTest : public QObject {
    Q_OBJECT
private slots:
    // Content first, so a file with the wrong name still opens in its editor; the name only when
    // the content tells nothing, so a damaged or unreadable file reaches its Load dialog's message.
    // Pictures for a drop likewise: every kind the import reads by its first bytes, by its name
    // when it cannot be read.
    void kindByContentThenName() {
        TempDir dir;
        const Bytes pix = ComposePixFile(NumberedFrames(2));
        const Bytes fli = EncodeFliAnimation(Bytes(12, 3).data(), 4, 3, 1, Palette256{});
        const Bytes wav = {'R', 'I', 'F', 'F', 4, 0, 0, 0, 'W', 'A', 'V', 'E'};
        // A sound whose RIFF size ends in the bytes of the FLC type word is still a sound.
        const Bytes wavLikeFlc = {'R', 'I', 'F', 'F', 0x12, 0xAF, 1, 0, 'W', 'A', 'V', 'E'};
        const Bytes png = MakeIndexedPng(4, 4, std::vector<std::uint8_t>(16, 1));
        const Bytes bmp = WriteBmp(Bmp(24), 4, 4, [](int x, int y) { return std::uint32_t(x * 40 + y); });
        const Bytes jpeg = WriteJpeg(8, 8, 1, [](int x, int y, int) { return std::uint8_t(x * 16 + y); });
        const Bytes gif = WhiteGif(4, 4);
        const Bytes text = {'h', 'e', 'l', 'l', 'o', '\n'};
        const struct {
            const char* name;
            const Bytes* content;  // nullptr: no such file
            FileKind kind;
            bool picture;
        } cases[] = {
            {"cars.pix", &pix, FileKind::Pix, false},      {"cars.dat", &pix, FileKind::Pix, false},
            {"anim.fli", &fli, FileKind::Fli, false},      {"anim.pix", &fli, FileKind::Fli, false},
            {"crash.WAV", &wav, FileKind::Wav, false},     {"crash.bin", &wav, FileKind::Wav, false},
            {"long.wav", &wavLikeFlc, FileKind::Wav, false},
            {"notes.txt", &text, FileKind::Unknown, false}, {"fake.png", &text, FileKind::Unknown, false},
            {"broken.PIX", &text, FileKind::Pix, false},   {"broken.flc", &text, FileKind::Fli, false},
            {"gone.pix", nullptr, FileKind::Pix, false},   {"gone.fli", nullptr, FileKind::Fli, false},
            {"gone", nullptr, FileKind::Unknown, false},   {"a.png", &png, FileKind::Unknown, true},
            {"a.dat", &bmp, FileKind::Unknown, true},      {"photo", &jpeg, FileKind::Unknown, true},
            {"anim.bin", &gif, FileKind::Unknown, true},   {"gone.JPG", nullptr, FileKind::Unknown, true},
            {"gone.gif", nullptr, FileKind::Unknown, true},
        };
        for (const auto& c : cases) {
            const std::string path = dir.path() + "/" + c.name;
            if (c.content) WriteAll(path, *c.content);
            QVERIFY2(KindOfFile(path) == c.kind, c.name);
            QVERIFY2(IsPictureFile(QString::fromStdString(path)) == c.picture, c.name);
        }
    }

    void oneFileArgument() {
        QString error;
        QCOMPARE(FileArgument({"pitwright"}, error), QString());
        QCOMPARE(FileArgument({"pitwright", "a.pix"}, error), QString("a.pix"));
        QCOMPARE(FileArgument({"pitwright", "--", "-odd.pix"}, error), QString("-odd.pix"));
        QVERIFY(error.isEmpty());
        FileArgument({"pitwright", "a.pix", "b.pix"}, error);
        QVERIFY(!error.isEmpty());
    }

    // A PIX file dropped on the editor loads through the Load dialog, as the Load command would.
    void droppedPixLoads() {
        Editor ed;
        const std::string path = ed.write("DROP.PIX", NumberedFrames(5));
        DropFile(ed.window.get(), path, {400, 400});
        QVERIFY(QTest::qWaitFor([&] { return ed.state.Pix.PixFrameCount == 5; }));
        QCOMPARE(QString::fromStdString(ed.state.Pix.PixFilePath), QString::fromStdString(path));
        QVERIFY(QTest::qWaitFor([] { return QApplication::activeModalWidget() == nullptr; }));
        QVERIFY(!ed.window->hasUnsavedEdits());
    }

    // With edits not saved, a drop asks first: No keeps the document and its edits, Yes loads.
    void droppedPixAsksBeforeLosingEdits() {
        Editor ed;
        const std::string first = ed.write("FIRST.PIX", NumberedFrames(3));
        const std::string second = ed.write("SECOND.PIX", NumberedFrames(7));
        DropFile(ed.window.get(), first, {400, 400});
        QVERIFY(QTest::qWaitFor([&] { return ed.state.Pix.PixFrameCount == 3 && !QApplication::activeModalWidget(); }));
        PaintCorner(ed, 200, true);
        QVERIFY(ed.window->hasUnsavedEdits());

        MessageSeen no, yes;
        QVERIFY(DropAnswering(ed.window.get(), second, QMessageBox::No, no));
        QCOMPARE(no.title, QString("Load PIX File"));
        QCOMPARE(no.defaultButton, QMessageBox::No);
        QVERIFY(no.text.contains("FIRST.PIX"));
        QTest::qWait(50);
        QCOMPARE(ed.state.Pix.PixFrameCount, 3);
        QCOMPARE(int(*FramePixelData(ed.state.Pix, 1)), 200);

        QVERIFY(DropAnswering(ed.window.get(), second, QMessageBox::Yes, yes));
        QVERIFY(QTest::qWaitFor([&] { return ed.state.Pix.PixFrameCount == 7; }));
    }

    // A picture dropped on a thumbnail opens the import dialog of that frame with it chosen; the
    // same picture dropped beside the thumbnails does nothing.
    void droppedPictureOnThumbnailOpensImport() {
        Editor ed;
        const std::string pix = ed.write("FRAMES.PIX", NumberedFrames(4, 16, 12));
        DropFile(ed.window.get(), pix, {400, 400});
        QVERIFY(QTest::qWaitFor([&] { return ed.state.Pix.PixFrameCount == 4 && !QApplication::activeModalWidget(); }));
        const std::string png = ed.dir.path() + "/pic.png";
        WriteAll(png, MakeIndexedPng(16, 12, std::vector<std::uint8_t>(16 * 12, 9)));

        DropFile(ed.window.get(), png, {400, 400});
        QTest::qWait(100);
        QVERIFY(QApplication::activeModalWidget() == nullptr);

        QString chosen;
        int frameAtImport = 0;
        ImportWhenChosen(&chosen, &frameAtImport, [&] { return ed.state.PixEd.PixCurrentFrame; });
        DropFile(ed.window.get(), png, ThumbCentre(ed.window.get(), 2));
        QVERIFY(QTest::qWaitFor([&] { return !chosen.isEmpty(); }));
        QCOMPARE(chosen, QString::fromStdString(png));
        QCOMPARE(frameAtImport, 3);
        QVERIFY(QTest::qWaitFor([&] { return *FramePixelData(ed.state.Pix, 3) == 9; }));
        QCOMPARE(int(*FramePixelData(ed.state.Pix, 2)), 2);
    }

    // The FLI editor takes the same drops: an animation loads through its Load dialog, asking
    // first when imports are not saved; a picture of any kind the import reads (a GIF here),
    // dropped on a thumbnail, opens that frame's import with it.
    void droppedOnTheFliEditor() {
        FliEditor ed;
        const std::string first = ed.writeAnimation("FIRST.FLI", 4, 16, 12);
        const std::string second = ed.writeAnimation("SECOND.FLI", 6, 16, 12);
        DropFile(ed.window.get(), first, {400, 400});
        QVERIFY(QTest::qWaitFor([&] { return ed.state.Fli.FliFrameCount == 4 && !QApplication::activeModalWidget(); }));
        QCOMPARE(ed.state.Fli.FliFilePath, first);

        const std::string gif = ed.dir.path() + "/white.gif";
        WriteAll(gif, WhiteGif(16, 12));
        const Bytes before(ed.state.Fli.frame(3), ed.state.Fli.frame(3) + ed.state.Fli.frameBytes());
        QString chosen;
        int frameAtImport = 0;
        ImportWhenChosen(&chosen, &frameAtImport, [&] { return ed.state.Fli.FliCurrentFrame; });
        DropFile(ed.window.get(), gif, ThumbCentre(ed.window.get(), 2));
        QVERIFY(QTest::qWaitFor([&] { return !chosen.isEmpty() && !QApplication::activeModalWidget(); }));
        QCOMPARE(chosen, QString::fromStdString(gif));
        QCOMPARE(frameAtImport, 3);
        QVERIFY(!std::equal(before.begin(), before.end(), ed.state.Fli.frame(3)));
        QCOMPARE(ed.state.Fli.frame(2)[1], FliTestPixel(2, 1, 0));
        QVERIFY(ed.window->hasUnsavedEdits());

        MessageSeen no, yes;
        QVERIFY(DropAnswering(ed.window.get(), second, QMessageBox::No, no));
        QCOMPARE(no.title, QString("Load FLI File"));
        QVERIFY(no.text.contains("FIRST.FLI"));
        QTest::qWait(50);
        QCOMPARE(ed.state.Fli.FliFrameCount, 4);

        QVERIFY(DropAnswering(ed.window.get(), second, QMessageBox::Yes, yes));
        QVERIFY(QTest::qWaitFor([&] { return ed.state.Fli.FliFrameCount == 6 && !QApplication::activeModalWidget(); }));
        QVERIFY(!ed.window->hasUnsavedEdits());

        // Rearranged frames are edits too: a drop asks before they are lost.
        ed.window->findChild<QAction*>("mnuDeleteFrame")->trigger();
        QCOMPARE(ed.state.Fli.FliFrameCount, 5);
        QVERIFY(ed.window->hasUnsavedEdits());
        MessageSeen arranged;
        QVERIFY(DropAnswering(ed.window.get(), first, QMessageBox::No, arranged));
        QVERIFY(arranged.text.contains("SECOND.FLI"));
        QTest::qWait(50);
        QCOMPARE(ed.state.Fli.FliFrameCount, 5);
    }

    // A file handed to the program that is not there: its editor's Load dialog, or the start's
    // own message for a file of no kind it knows, says what happened, in the Load dialogs' words.
    void missingFileSaysWhatHappened() {
        const struct {
            const char* name;
            const char* title;
        } cases[] = {{"gone.pix", "ERROR LOADING PIX FILE"}, {"gone.FLI", "ERROR LOADING FLI FILE"}, {"gone", "Open File"}};
        for (const auto& c : cases) {
            TempDir dir;
            AppState state;
            state.AppDir = QString::fromStdString(dir.path());
            state.Palettes = TestPalettes(dir.path());
            state.Settings.GamePath = dir.path();
            Navigator nav(state);
            const QString path = QString::fromStdString(dir.path() + "/" + c.name);
            nav.setFileToOpen(path);
            MessageSeen seen;
            answerMessage(&seen, QMessageBox::Ok);
            nav.openAtStart(EditorKind::Wav);
            QVERIFY2(QTest::qWaitFor([&] { return seen.seen; }), c.name);
            QCOMPARE(seen.title, QString(c.title));
            QCOMPARE(seen.text, "There was an error reading this file.\ncannot open " + path + ": No such file or directory");
            QVERIFY(QTest::qWaitFor([] { return !QApplication::activeModalWidget(); }));
            delete nav.current();
        }
    }

    // A WAV handed over is chosen in the game list when it lies in the game's sound directory,
    // else in the user list, which goes to its directory.
    void soundChosenInItsList() {
        TempDir dir;
        AppState state;
        state.AppDir = QString::fromStdString(dir.path());
        state.Palettes = TestPalettes(dir.path());
        const std::string sound = dir.path() + "/game/data/sound", mine = dir.path() + "/mine", other = dir.path() + "/other";
        for (const std::string& d : {sound, mine, other}) std::filesystem::create_directories(d);
        state.Settings.GamePath = dir.path() + "/game";
        state.Settings.WavPath = mine;
        const Bytes wav = {'R', 'I', 'F', 'F', 4, 0, 0, 0, 'W', 'A', 'V', 'E'};
        // A sound whose RIFF size ends in the bytes of the FLC type word is still a sound.
        const Bytes wavLikeFlc = {'R', 'I', 'F', 'F', 0x12, 0xAF, 1, 0, 'W', 'A', 'V', 'E'};
        WriteAll(sound + "/CRASH.WAV", wav);
        WriteAll(other + "/boom.wav", wav);
        WavEdWindow w(state.shell());
        w.show();

        QVERIFY(w.chooseSound(QString::fromStdString(sound + "/CRASH.WAV")));
        QCOMPARE(w.File1->currentItem()->text(), QString("CRASH.WAV"));
        QVERIFY(w.gameSoundChosen() && !w.userSoundChosen());

        QVERIFY(w.chooseSound(QString::fromStdString(other + "/boom.wav")));
        QCOMPARE(QDir(w.File2->directory()).canonicalPath(), QDir(QString::fromStdString(other)).canonicalPath());
        QCOMPARE(w.File2->currentItem()->text(), QString("boom.wav"));
        QVERIFY(w.userSoundChosen());
        QVERIFY(w.Replace_Cmd->isEnabled());  // both sides chosen
    }
};

QTEST_MAIN(OpenFileTest)
#include "open_file_test.moc"
