// The FLI editor as an animation editor: a frame painted in the editing window and committed lands
// in its frame as one undo step; inserting, duplicating, deleting, moving and the speed are steps
// too, with the counters, the page and the thumbnails following; the result saves and loads back.
#include <QAction>
#include <QInputDialog>
#include <QMenuBar>
#include <QMouseEvent>
#include <QScrollBar>
#include <QtTest>

#include "base/little_endian.h"
#include "support/bmp_fixture.h"
#include "fli/fli_arrange.h"
#include "fli/fli_bmp.h"
#include "fli/fli_encode.h"
#include "fli/ui/fli_frame_edit_window.h"
#include "fli_ui_support.h"
#include "frames/ui/canvas.h"
#include "frames/ui/index_clipboard.h"
#include <QClipboard>
#include <QLabel>

using namespace pw;
using namespace pw::test;

namespace {

struct Setup {
    FliEditor ed;
    int w, h;
    Setup(int frames, int width, int height) : w(width), h(height) { ed.writeAnimation("ANIM.FLI", frames, w, h); }
    bool load() { return LoadFli(ed, "ANIM.FLI"); }
    FliDocument& doc() { return ed.state.Fli; }
    Bytes frame(int k) {
        const std::uint8_t* p = doc().frame(k);
        return p ? Bytes(p, p + static_cast<std::size_t>(w) * h) : Bytes();
    }
    Bytes decoded(int k) const {
        Bytes px;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) px.push_back(FliTestPixel(k, x, y));
        return px;
    }
    // The test animation's frame each frame came from (its pixel (1, 0) is its number), 0 for blank.
    std::vector<int> ids() {
        std::vector<int> out;
        for (int k = 1; k <= doc().FliFrameCount; ++k) out.push_back(doc().frame(k)[1]);
        return out;
    }
    QAction* action(const char* name) { return ed.window->findChild<QAction*>(name); }
    QAction* undo() { return ed.window->menus().undoAction; }
    QAction* redo() { return ed.window->menus().redoAction; }
};

Bytes Indexes(const QImage& img) {
    Bytes out;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) out.push_back(static_cast<std::uint8_t>(img.pixelIndex(x, y)));
    return out;
}

void MoveWithButton(QWidget* w, QPoint p) {
    QMouseEvent move(QEvent::MouseMove, QPointF(p), w->mapToGlobal(QPointF(p)), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(w, &move);
}

// The editing window of the next Edit Frame: a stroke of colour 77 at zoom 4 from frame pixel
// (3, 2) to (5, 2), a commit when asked, then Close (answering the question about uncommitted
// edits with `answer`).
struct Stroke {
    bool opened = false;
    QString title;
    Bytes edit;
    int zoomMax = -1;
};
void PaintInEditWindow(Stroke* seen, bool commit, QMessageBox::StandardButton answer = QMessageBox::No) {
    whenModal([seen, commit, answer](QWidget* w) {
        auto* e = qobject_cast<FliFrameEditWindow*>(w);
        if (!e) return;
        seen->opened = true;
        seen->title = e->windowTitle();
        e->findChild<QScrollBar*>("ZoomScroll")->setValue(4);
        seen->zoomMax = e->findChild<QScrollBar*>("EditBoxHScroll")->maximum();
        // The swatch stands where it stands beside the PIX canvas, less the thumbnail strip.
        QTest::mousePress(e->findChild<QWidget*>("FliFrameSurface"), Qt::LeftButton, {},
                          SwatchCell(77).center() - QPoint(0, 126));
        QWidget* canvas = e->findChild<QWidget*>("EditBox");
        QTest::mousePress(canvas, Qt::LeftButton, {}, {3 * 4 + 1, 2 * 4 + 2});
        MoveWithButton(canvas, {5 * 4 + 3, 2 * 4});
        QTest::mouseRelease(canvas, Qt::LeftButton, {}, {5 * 4 + 3, 2 * 4});
        seen->edit = e->editPixels();
        if (commit) QTest::mouseClick(e->findChild<QWidget*>("UpdateArrow"), Qt::LeftButton);
        static MessageSeen question;
        question = MessageSeen{};
        if (!commit) answerMessage(&question, answer);
        e->findChild<QPushButton*>("CloseButton")->click();
    });
}

}  // namespace

class FliFrameEditTest : public QObject {
    Q_OBJECT
private slots:
    void strokeCommittedLandsInItsFrameAndUndoes();
    void uncommittedEditsAreAskedFor();
    void rearrangingStepsUndoAndFollowInTheViews();
    void keysDriveTheCommands();
    void framesTheFileCannotHoldAreNotEdited();
    void onionSkinAndStepsToOtherFrames();
    void resizedWindowGrowsItsCanvas();
    void indicesTravelFromThePixEditor();
};

void FliFrameEditTest::strokeCommittedLandsInItsFrameAndUndoes() {
    Setup t(3, 160, 120);
    QVERIFY(t.load());
    QTest::mouseClick(t.ed.find<ThumbView>("ThumbNail1"), Qt::LeftButton);
    QCOMPARE(t.doc().FliCurrentFrame, 2);

    Stroke seen;
    PaintInEditWindow(&seen, true);
    t.action("mnuEditFrame")->trigger();
    QVERIFY(seen.opened);
    QCOMPARE(seen.title, QString("Edit Frame 2 of 3"));
    QCOMPARE(seen.zoomMax, 160 * 4 - kCanvasWidth);

    Bytes expected = t.decoded(2);
    for (int x : {3, 5}) expected[static_cast<std::size_t>(2 * t.w + x)] = 77;
    QCOMPARE(seen.edit, expected);
    QCOMPARE(t.frame(2), expected);
    QCOMPARE(t.frame(1), t.decoded(1));
    QCOMPARE(t.frame(3), t.decoded(3));
    QCOMPARE(Indexes(t.ed.find<FrameView>("Picture1")->picture()), expected);
    QCOMPARE(Indexes(t.ed.find<ThumbView>("ThumbNail1")->picture()), expected);
    QCOMPARE(t.ed.find<FrameView>("Picture1")->picture().pixel(3, 2), MenuColour(77));
    QCOMPARE(t.undo()->text(), QString("Undo Edit Frame"));

    t.undo()->trigger();
    QCOMPARE(t.frame(2), t.decoded(2));
    QCOMPARE(Indexes(t.ed.find<ThumbView>("ThumbNail1")->picture()), t.decoded(2));
    QCOMPARE(t.redo()->text(), QString("Redo Edit Frame"));
    t.redo()->trigger();
    QCOMPARE(t.frame(2), expected);

    // A double-click on another thumbnail opens that frame.
    Stroke second;
    PaintInEditWindow(&second, true);
    QTest::mouseDClick(t.ed.find<ThumbView>("ThumbNail2"), Qt::LeftButton);
    QVERIFY(second.opened);
    QCOMPARE(second.title, QString("Edit Frame 3 of 3"));
    Bytes third = t.decoded(3);
    for (int x : {3, 5}) third[static_cast<std::size_t>(2 * t.w + x)] = 77;
    QCOMPARE(t.frame(3), third);
    t.undo()->trigger();
    QCOMPARE(t.frame(3), t.decoded(3));
    QCOMPARE(t.frame(2), expected);
}

void FliFrameEditTest::uncommittedEditsAreAskedFor() {
    Setup t(2, 40, 30);
    QVERIFY(t.load());
    Stroke dropped;
    PaintInEditWindow(&dropped, false, QMessageBox::No);
    t.ed.click("cmd_EditFrame");
    QVERIFY(dropped.opened);
    QCOMPARE(t.frame(1), t.decoded(1));
    QVERIFY(!t.undo()->isEnabled());

    Stroke kept;
    PaintInEditWindow(&kept, false, QMessageBox::Yes);
    t.ed.click("cmd_EditFrame");
    QVERIFY(kept.opened);
    QCOMPARE(t.frame(1), kept.edit);
    QVERIFY(t.frame(1) != t.decoded(1));
    QCOMPARE(t.undo()->text(), QString("Undo Edit Frame"));
}

void FliFrameEditTest::rearrangingStepsUndoAndFollowInTheViews() {
    Setup t(20, 8, 6);
    QVERIFY(t.load());
    QStringList menus;
    for (QAction* a : t.ed.window->menuBar()->actions()) menus << a->text();
    QCOMPARE(menus, (QStringList{"&File", "&Edit", "F&rame", "&Options", "&GoTo", "&Help"}));

    // Frame 19 chosen from the keyboard's menu commands: the page follows it.
    for (int i = 0; i < 18; ++i) t.action("mnuNextFrame")->trigger();
    QCOMPARE(t.doc().FliCurrentFrame, 19);
    QCOMPARE(t.ed.text("Frame_Num_Box0"), QString("2"));

    auto range = [](int a, int b) {
        std::vector<int> v;
        for (int k = a; k <= b; ++k) v.push_back(k);
        return v;
    };
    auto join = [](std::vector<int> a, const std::vector<int>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    struct StepCase {
        const char* label;
        std::function<void()> act;
        std::vector<int> ids;
        int current;
    };
    const std::vector<StepCase> steps = {
        {"Delete Frame", [&] { t.ed.click("cmd_FrameArrange2"); }, join(range(1, 18), {20}), 19},
        {"Move Frame", [&] { t.ed.click("cmd_FrameMove0"); }, join(range(1, 17), {20, 18}), 18},
        {"Insert Frame", [&] { t.ed.click("cmd_FrameArrange0"); }, join(range(1, 17), {20, 0, 18}), 19},
        {"Move Frame", [&] { t.action("mnuMoveLater")->trigger(); }, join(range(1, 17), {20, 18, 0}), 20},
        {"Duplicate Frame", [&] { t.ed.click("cmd_FrameArrange1"); }, join(range(1, 17), {20, 18, 0, 0}), 21},
        {"Set Speed",
         [&] {
             whenModal([](QWidget* w) {
                 if (auto* d = qobject_cast<QInputDialog*>(w)) {
                     d->setIntValue(150);
                     d->accept();
                 }
             });
             t.ed.click("cmd_Speed");
         },
         join(range(1, 17), {20, 18, 0, 0}), 21},
    };
    std::vector<std::vector<int>> before;
    std::vector<int> currentBefore;
    for (const StepCase& s : steps) {
        before.push_back(t.ids());
        currentBefore.push_back(t.doc().FliCurrentFrame);
        s.act();
        QCOMPARE(t.ids(), s.ids);
        QCOMPARE(t.doc().FliCurrentFrame, s.current);
        QCOMPARE(t.undo()->text(), QString("Undo ") + s.label);
        // The counters, the page and every thumbnail follow.
        const int count = static_cast<int>(s.ids.size());
        QCOMPARE(t.ed.text("TotalFramesCaption"), QString("Total Frames = %1").arg(count));
        QCOMPARE(t.ed.text("InfoBox0"), QString::number(s.current));
        const int first = t.ed.text("Frame_Num_Box0").toInt();
        QVERIFY(s.current >= first && s.current < first + kFliThumbSlots);
        QCOMPARE(first, std::max(1, std::min(first, count - kFliThumbSlots + 1)));
        for (int slot = 0; slot < kFliThumbSlots; ++slot) {
            const QString n = QString::number(slot);
            QCOMPARE(t.ed.text("Frame_Num_Box" + n).toInt(), first + slot);
            QCOMPARE(Indexes(t.ed.find<ThumbView>("ThumbNail" + n)->picture()), t.frame(first + slot));
        }
        QCOMPARE(Indexes(t.ed.find<FrameView>("Picture1")->picture()), t.frame(s.current));
        QCOMPARE(t.ed.enabled("cmd_FrameAdvance3"), first + kFliThumbSlots - 1 < count);
    }
    QCOMPARE(FliSpeedMs(t.doc()), 150u);
    QCOMPARE(t.ed.find<QPushButton>("cmd_Speed")->text(), QString("Speed 150 ms"));

    // Saved and loaded again: the same frames at the new speed.
    const std::string saved = t.ed.dir.file("saved.fli");
    FliDocument copy = t.doc();
    QVERIFY(EncodeFliDocument(copy).ok());
    QVERIFY(SaveFliFile(copy, saved, false).ok());
    FliDocument back;
    const FliLoadResult loaded = LoadFliDocument(saved, back);
    QVERIFY(loaded.ok() && loaded->clean());
    QVERIFY(back.FliPixels == t.doc().FliPixels);
    QCOMPARE(FliSpeedMs(back), 150u);

    // Each undo gives the frames before its step back, newest first; redo does them all again.
    const std::vector<int> last = t.ids();
    for (std::size_t i = steps.size(); i-- > 0;) {
        t.undo()->trigger();
        QCOMPARE(t.ids(), before[i]);
        QCOMPARE(t.doc().FliCurrentFrame, currentBefore[i]);
        QCOMPARE(Indexes(t.ed.find<FrameView>("Picture1")->picture()), t.frame(currentBefore[i]));
    }
    QVERIFY(t.doc().FliPixels == FliTestFrames(20, 8, 6));
    QCOMPARE(FliSpeedMs(t.doc()), 70u);
    QVERIFY(!t.undo()->isEnabled());
    for (std::size_t i = 0; i < steps.size(); ++i) t.redo()->trigger();
    QCOMPARE(t.ids(), last);
    QCOMPARE(FliSpeedMs(t.doc()), 150u);
}

// The commands answer their keys, and those that make no sense on the frame chosen are off.
void FliFrameEditTest::keysDriveTheCommands() {
    Setup t(2, 8, 6);
    QVERIFY(t.load());
    t.ed.window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(t.ed.window.get()));
    QVERIFY(!t.action("mnuMoveEarlier")->isEnabled());
    QVERIFY(!t.ed.enabled("cmd_FrameMove0"));
    QVERIFY(t.ed.enabled("cmd_FrameMove1"));

    QTest::keyClick(t.ed.window.get(), Qt::Key_Right, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(t.ids(), (std::vector<int>{2, 1}));
    QCOMPARE(t.doc().FliCurrentFrame, 2);
    QTest::keyClick(t.ed.window.get(), Qt::Key_Delete);
    QCOMPARE(t.ids(), (std::vector<int>{2}));
    QVERIFY(!t.action("mnuDeleteFrame")->isEnabled());
    QVERIFY(!t.ed.enabled("cmd_FrameArrange2"));
    QTest::keyClick(t.ed.window.get(), Qt::Key_Insert);
    QCOMPARE(t.ids(), (std::vector<int>{2, 0}));
    QTest::keyClick(t.ed.window.get(), Qt::Key_Z, Qt::ControlModifier);
    QTest::keyClick(t.ed.window.get(), Qt::Key_Z, Qt::ControlModifier);
    QTest::keyClick(t.ed.window.get(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(t.ids(), (std::vector<int>{1, 2}));
    QCOMPARE(t.doc().FliCurrentFrame, 1);
}

QTEST_MAIN(FliFrameEditTest)
// A header that claims more frames than the file holds: the frames past the file share one black
// picture, so none of them opens for editing (a stroke would land in all of them), and an import
// into one is refused.
void FliFrameEditTest::framesTheFileCannotHoldAreNotEdited() {
    Setup t(3, 16, 10);
    Bytes file = FliTestFile(3, 16, 10);
    putLe16(&file[6], 2000);
    t.ed.write("SHORT.FLI", file);
    QVERIFY(LoadFli(t.ed, "SHORT.FLI", [](QWidget* w) {
        if (auto* box = qobject_cast<QMessageBox*>(w)) box->button(QMessageBox::Ok)->click();
    }));
    FliDocument& doc = t.doc();
    QCOMPARE(doc.FliFrameCount, 2000);
    QVERIFY(doc.FliFramesInFile < 1999);
    QVERIFY(t.action("mnuEditFrame")->isEnabled());
    while (doc.FliCurrentFrame <= doc.FliFramesInFile) t.action("mnuNextFrame")->trigger();
    const int n = doc.FliCurrentFrame;
    QVERIFY(doc.frameShared(n));
    QVERIFY(!t.action("mnuEditFrame")->isEnabled());
    QVERIFY(!t.ed.enabled("cmd_EditFrame"));

    bool opened = false;
    whenModal([&opened](QWidget* w) {
        if (auto* e = qobject_cast<FliFrameEditWindow*>(w)) {
            opened = true;
            e->done(QDialog::Rejected);
        }
    }, 30);
    QTest::mouseDClick(t.ed.find<FrameView>("Picture1"), Qt::LeftButton);
    QTest::qWait(400);
    QVERIFY(!opened);

    const PixelCopyResult refused =
        ImportPictureIntoFliFrame(doc, n, MakeTestBmp({16, 10}, Bytes(160, 9)), {}, {});
    QVERIFY(!refused.ok());
    QCOMPARE(t.frame(2000), Bytes(160, 0));
}

// Onion skin is off until asked for, and then shows the neighbours as the editor shows them; Page
// Down and Page Up go to the frames either side, asking first about edits not committed, and each
// frame starts with a history of its own.
void FliFrameEditTest::onionSkinAndStepsToOtherFrames() {
    Setup t(3, 40, 30);
    QVERIFY(t.load());
    QTest::mouseClick(t.ed.find<ThumbView>("ThumbNail1"), Qt::LeftButton);
    struct Seen {
        bool opened = false;
        bool offAtFirst = false;
        Bytes onionBefore, onionAfter;
        QString questionText;
        QString titleAfterCancel, titleAfterYes, titleAtEnd, titleBack;
        Bytes editAfterStep;
        bool undoAfterStep = true;
        bool nextEnabledAtEnd = true;
        const QImage* afterAtEnd = reinterpret_cast<const QImage*>(1);
    } seen;
    whenModal([&seen](QWidget* w) {
        auto* e = qobject_cast<FliFrameEditWindow*>(w);
        if (!e) return;
        seen.opened = true;
        auto* canvas = e->findChild<FrameCanvas*>("EditBox");
        seen.offAtFirst = !e->onionSkin() && !canvas->onionBefore() && !canvas->onionAfter();
        e->activateWindow();
        QTest::qWaitForWindowActive(e);
        QTest::keyClick(e, Qt::Key_O);
        if (canvas->onionBefore()) seen.onionBefore = Indexes(*canvas->onionBefore());
        if (canvas->onionAfter()) seen.onionAfter = Indexes(*canvas->onionAfter());

        // An edit, then Page Down: Cancel stays; Yes commits and goes on.
        e->tools().setColour(77);
        QTest::mouseClick(canvas, Qt::LeftButton, {}, {5, 5});
        static MessageSeen cancelled, committed;
        cancelled = committed = MessageSeen{};
        answerMessage(&cancelled, QMessageBox::Cancel);
        QTest::keyClick(e, Qt::Key_PageDown);
        seen.questionText = cancelled.text;
        seen.titleAfterCancel = e->windowTitle();
        answerMessage(&committed, QMessageBox::Yes);
        e->findChild<QPushButton*>("NextFrameButton")->click();
        seen.titleAfterYes = e->windowTitle();
        seen.editAfterStep = e->editPixels();
        seen.undoAfterStep = e->findChild<QPushButton*>("UndoButton")->isEnabled();
        // The onion skin stays on and shows the committed frame before.
        if (canvas->onionBefore()) seen.onionBefore = Indexes(*canvas->onionBefore());
        seen.afterAtEnd = canvas->onionAfter();
        e->activateWindow();
        QTest::qWaitForWindowActive(e);
        QTest::keyClick(e, Qt::Key_PageDown);  // the last frame: nowhere to go
        seen.titleAtEnd = e->windowTitle();
        seen.nextEnabledAtEnd = e->findChild<QPushButton*>("NextFrameButton")->isEnabled();
        QTest::keyClick(e, Qt::Key_PageUp);  // nothing to commit: no question
        seen.titleBack = e->windowTitle();
        e->findChild<QPushButton*>("CloseButton")->click();
    });
    t.action("mnuEditFrame")->trigger();
    QVERIFY(seen.opened);
    QVERIFY(seen.offAtFirst);
    QCOMPARE(seen.questionText, QString("Frame 2 has edits that are not committed.\nCommit them before moving on?"));
    QCOMPARE(seen.titleAfterCancel, QString("Edit Frame 2 of 3"));
    QCOMPARE(seen.titleAfterYes, QString("Edit Frame 3 of 3"));
    QCOMPARE(seen.editAfterStep, t.decoded(3));
    QVERIFY(!seen.undoAfterStep);
    Bytes committed = t.decoded(2);
    committed[5 * 40 + 5] = 77;
    QCOMPARE(t.frame(2), committed);
    QCOMPARE(seen.onionBefore, committed);
    QVERIFY(seen.afterAtEnd == nullptr);  // frame 3 has no frame after it
    QCOMPARE(seen.titleAtEnd, QString("Edit Frame 3 of 3"));
    QVERIFY(!seen.nextEnabledAtEnd);
    QCOMPARE(seen.titleBack, QString("Edit Frame 2 of 3"));
    QCOMPARE(t.undo()->text(), QString("Undo Edit Frame"));
}

// The window is not of a fixed size: its canvas takes what it gains, and the controls beside and
// under the canvas move with it and still work.
void FliFrameEditTest::resizedWindowGrowsItsCanvas() {
    Setup t(2, 300, 200);
    QVERIFY(t.load());
    struct Seen {
        QSize canvasBefore, canvasAfter;
        int hMaxBefore = 0, hMaxAfter = 0;
        int picked = -1;
    } seen;
    whenModal([&seen](QWidget* w) {
        auto* e = qobject_cast<FliFrameEditWindow*>(w);
        if (!e) return;
        auto* canvas = e->findChild<FrameCanvas*>("EditBox");
        auto* h = e->findChild<QScrollBar*>("EditBoxHScroll");
        e->findChild<QScrollBar*>("ZoomScroll")->setValue(3);
        seen.canvasBefore = canvas->size();
        seen.hMaxBefore = h->maximum();
        e->resize(e->size() + QSize(200, 150));
        QApplication::processEvents();
        seen.canvasAfter = canvas->size();
        seen.hMaxAfter = h->maximum();
        // The swatch moved right with the column of tools.
        QTest::mousePress(e->findChild<QWidget*>("FliFrameSurface"), Qt::LeftButton, {},
                          SwatchCell(33).center() - QPoint(0, 126) + QPoint(200, 0));
        seen.picked = e->tools().transparentIndex() == 0 ? e->findChild<QLabel*>("ColLabel")->text().toInt() : -2;
        e->findChild<QPushButton*>("CloseButton")->click();
    });
    t.action("mnuEditFrame")->trigger();
    QCOMPARE(seen.canvasAfter, seen.canvasBefore + QSize(200, 150));
    QCOMPARE(seen.hMaxBefore, 900 - kCanvasWidth);
    QCOMPARE(seen.hMaxAfter, 900 - kCanvasWidth - 200);
    QCOMPARE(seen.picked, 33);
}

// A frame copied in the PIX editor with the palette the FLI editor shows pastes with the same
// indices, and a frame copied here reaches the PIX editor's colours unchanged.
void FliFrameEditTest::indicesTravelFromThePixEditor() {
    Setup t(2, 20, 16);
    QVERIFY(t.load());
    IndexClip clip;
    clip.w = 5;
    clip.h = 3;
    for (int i = 0; i < 15; ++i) clip.pixels.push_back(static_cast<std::uint8_t>(240 + i));
    const ColourTable menu = PaletteColourTable(t.ed.state.Palettes, kMenuPalette);
    QGuiApplication::clipboard()->setMimeData(MakeClipMime(clip, menu));
    Bytes pasted, copied;
    whenModal([&](QWidget* w) {
        auto* e = qobject_cast<FliFrameEditWindow*>(w);
        if (!e) return;
        e->activateWindow();
        QTest::qWaitForWindowActive(e);
        QTest::keyClick(e, Qt::Key_V, Qt::ControlModifier);
        QTest::keyClick(e, Qt::Key_Return);
        pasted = e->editPixels();
        QTest::keyClick(e, Qt::Key_Escape);  // the selection goes; the window stays
        QTest::keyClick(e, Qt::Key_C, Qt::ControlModifier);
        copied = e->editPixels();
        e->commit();
        e->findChild<QPushButton*>("CloseButton")->click();
    });
    t.action("mnuEditFrame")->trigger();
    Bytes expected = t.decoded(1);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) expected[static_cast<std::size_t>(y) * 20 + x] = static_cast<std::uint8_t>(240 + 5 * y + x);
    QCOMPARE(pasted, expected);
    QCOMPARE(t.frame(1), expected);
    const Result<IndexClip> back = ClipFromMime(*QGuiApplication::clipboard()->mimeData(), menu, Dither::Diffuse, 0);
    QVERIFY(back.ok());
    QCOMPARE(back->pixels, copied);
}

#include "fli_frame_edit_test.moc"
