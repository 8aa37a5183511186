// Undo and redo in the PIX editor: each kind of step gives back the exact pixels of what it
// changed (edit copy, file data, pictures), the Edit menu names the step, the commands that change
// no pixels leave the history alone, a load clears it and a small limit drops the oldest step.
#include <QAction>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QRadioButton>
#include <QScrollBar>
#include <QtTest>

#include "frames/ui/canvas.h"
#include "frames/ui/import_window.h"
#include "pix_ui_support.h"
#include "support/bmp_fixture.h"
#include "support/png_fixture.h"

using namespace pw;
using namespace pw::test;

namespace {

constexpr int kW = 16, kH = 12;

Bytes Pattern(int seed) {
    const auto p = PatternPixels(kW, kH, seed);
    return Bytes(p.begin(), p.end());
}


void SendMouse(QWidget* w, QEvent::Type type, QPoint p, Qt::MouseButtons held) {
    QMouseEvent e(type, QPointF(p), w->mapToGlobal(QPointF(p)), Qt::LeftButton, held, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// The pixels of a 3-frame pattern file loaded, the pen chosen.
struct Loaded {
    Editor ed;
    std::string bmps;
    Loaded() {
        bmps = ed.dir.sub("bmps");
        ed.state.Settings.PixPath = bmps;
        ed.write("T.PIX", {{"A", kW, kH, Pattern(0)}, {"B", kW, kH, Pattern(1)}, {"C", kW, kH, Pattern(2)}});
    }
    bool load() { return LoadThroughDialog(ed, "T.PIX"); }
    PixEdWindow& win() { return *ed.window; }
    QWidget* canvas() { return ed.find<QWidget>("EditBox"); }
    void pen(int colour) {
        Press(ed.find<QWidget>("ToolSelect0"));
        Press(ed.find<QWidget>("PixSurface"), SwatchCell(colour).center());
    }
    // One press, moves through the points, one release (zoom 1, no scrolling: canvas = frame pixels).
    void stroke(const std::vector<QPoint>& points) {
        SendMouse(canvas(), QEvent::MouseButtonPress, points.front(), Qt::LeftButton);
        for (std::size_t i = 1; i < points.size(); ++i)
            SendMouse(canvas(), QEvent::MouseMove, points[i], Qt::LeftButton);
        SendMouse(canvas(), QEvent::MouseButtonRelease, points.back(), Qt::NoButton);
    }
    void commit() {
        Press(ed.find<QWidget>("UpdateArrow"));
        Release(ed.find<QWidget>("UpdateArrow"));
    }
    void erase() {
        MessageSeen asked;
        answerMessage(&asked, QMessageBox::Yes);
        Press(ed.find<QWidget>("ToolSelect4"));
        Release(ed.find<QWidget>("ToolSelect4"));
        QVERIFY(asked.seen);
    }
    Bytes editCopy() const {
        const Bytes& e = ed.state.PixEd.EditPixels;
        return Bytes(e.begin(), e.begin() + kW * kH);
    }
    Bytes fileFrame(int k) const {
        const std::uint8_t* p = FramePixelData(ed.state.Pix, k);
        return Bytes(p, p + kW * kH);
    }
    int current() const { return ed.state.PixEd.PixCurrentFrame; }
    QString undoText() const { return ed.window->menus().undoAction->text(); }
    QString redoText() const { return ed.window->menus().redoAction->text(); }
    bool canUndo() const { return ed.window->menus().undoAction->isEnabled(); }
    bool canRedo() const { return ed.window->menus().redoAction->isEnabled(); }
};

Bytes Indexes(const QImage& img) {
    Bytes out;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) out.push_back(static_cast<std::uint8_t>(img.pixelIndex(x, y)));
    return out;
}

}  // namespace

class PixUndoTest : public QObject {
    Q_OBJECT
private slots:
    void menusAndShortcuts();
    void editCopySteps_data();
    void editCopySteps();
    void strokeOnAnotherFrameBringsItBack();
    void commitStepChangesOnlyTheFileData();
    void importStep_data();
    void importStep();
    void nonStepsAreNotSteps();
    void paletteSwitchDropsStepsOfLostEdits();
    void loadClearsHistory();
    void limitDropsOldestStep();
};

void PixUndoTest::menusAndShortcuts() {
    Loaded t;
    // Edit comes right after File; the other menus keep their captions and order.
    QStringList titles;
    for (QAction* a : t.win().menuBar()->actions()) titles << a->text();
    QCOMPARE(titles, QStringList({"&File", "&Edit", "&Options", "&GoTo", "&Help"}));
    const EditorMenus& m = t.win().menus();
    QCOMPARE(m.edit->actions(), QList<QAction*>({m.undoAction, m.redoAction}));
    QCOMPARE(m.undoAction->shortcuts(), QList<QKeySequence>({QKeySequence("Ctrl+Z")}));
    QCOMPARE(m.redoAction->shortcuts(), QList<QKeySequence>({QKeySequence("Ctrl+Shift+Z"), QKeySequence("Ctrl+Y")}));
    QVERIFY(!t.canUndo() && !t.canRedo());
    QCOMPARE(t.undoText(), QString("Undo"));
    QCOMPARE(t.redoText(), QString("Redo"));

    // The keys reach the window's actions.
    QVERIFY(t.load());
    t.pen(40);
    t.stroke({{2, 2}});
    const Bytes painted = t.editCopy();
    t.win().activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&t.win()));
    QTest::keyClick(&t.win(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(t.editCopy(), Pattern(0));
    QTest::keyClick(&t.win(), Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(t.editCopy(), painted);
    QTest::keyClick(&t.win(), Qt::Key_Z, Qt::ControlModifier);
    QTest::keyClick(&t.win(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(t.editCopy(), painted);
}

void PixUndoTest::editCopySteps_data() {
    QTest::addColumn<int>("action");
    QTest::addColumn<QString>("label");
    QTest::newRow("pen stroke") << 0 << "Pen Stroke";
    QTest::newRow("mirror left-right") << 1 << "Mirror";
    QTest::newRow("mirror upside down") << 2 << "Mirror";
    QTest::newRow("erase") << 3 << "Erase";
}

void PixUndoTest::editCopySteps() {
    QFETCH(int, action);
    QFETCH(QString, label);
    Loaded t;
    QVERIFY(t.load());
    switch (action) {
    case 0:
        t.pen(77);
        // A drag over several pixels, back over one already painted: one step.
        t.stroke({{1, 1}, {5, 1}, {5, 6}, {3, 1}});
        break;
    case 1:
    case 2: {
        QWidget* b = t.ed.find<QWidget>(action == 1 ? "FlipImageBut0" : "FlipImageBut2");
        Press(b);
        Release(b);
        break;
    }
    case 3: t.erase(); break;
    }
    const Bytes after = t.editCopy();
    QVERIFY(after != Pattern(0));
    QCOMPARE(t.win().history().size(), std::size_t{1});
    QCOMPARE(t.undoText(), "Undo " + label);
    QVERIFY(t.canUndo() && !t.canRedo());

    t.win().undo();
    QCOMPARE(t.editCopy(), Pattern(0));
    QCOMPARE(Indexes(t.win().displayCopy()), Pattern(0));
    QCOMPARE(t.redoText(), "Redo " + label);
    QVERIFY(!t.canUndo() && t.canRedo());
    QCOMPARE(t.undoText(), QString("Undo"));
    QCOMPARE(t.fileFrame(1), Pattern(0));  // the file data never took part

    t.win().redo();
    QCOMPARE(t.editCopy(), after);
    QCOMPARE(Indexes(t.win().displayCopy()), after);
    QCOMPARE(t.undoText(), "Undo " + label);
    QVERIFY(!t.canRedo());
}

void PixUndoTest::strokeOnAnotherFrameBringsItBack() {
    // The edit copy belongs to the frame on the canvas: undoing a stroke made on frame 1 while
    // frame 2 is shown brings frame 1 back and takes the stroke out of it there.
    Loaded t;
    QVERIFY(t.load());
    t.pen(9);
    t.stroke({{0, 0}, {3, 0}});
    t.commit();
    const Bytes stroked = t.fileFrame(1);
    QTest::mouseClick(t.ed.find<QWidget>("ThumbNail1"), Qt::LeftButton);
    QCOMPARE(t.current(), 2);

    t.win().undo();  // the commit: frame 2 stays on the canvas
    QCOMPARE(t.current(), 2);
    QCOMPARE(t.fileFrame(1), Pattern(0));
    QCOMPARE(Indexes(t.ed.state.FramePictures[1]), Pattern(0));
    QCOMPARE(Indexes(t.ed.find<ThumbView>("ThumbNail0")->picture()), Pattern(0));
    QCOMPARE(t.editCopy(), Pattern(1));

    t.win().undo();  // the stroke: frame 1 comes back to the canvas without it
    QCOMPARE(t.current(), 1);
    QCOMPARE(t.ed.find<QLabel>("InfoBox1")->text(), QString("1"));
    QCOMPARE(t.editCopy(), Pattern(0));
    QCOMPARE(Indexes(t.win().displayCopy()), Pattern(0));

    t.win().redo();
    t.win().redo();
    QCOMPARE(t.editCopy(), stroked);
    QCOMPARE(t.fileFrame(1), stroked);
    QCOMPARE(Indexes(t.ed.state.FramePictures[1]), stroked);
    QCOMPARE(t.fileFrame(2), Pattern(1));
}

void PixUndoTest::commitStepChangesOnlyTheFileData() {
    Loaded t;
    QVERIFY(t.load());
    t.pen(200);
    t.stroke({{4, 4}, {8, 8}});
    const Bytes edited = t.editCopy();
    t.commit();
    QCOMPARE(t.undoText(), QString("Undo Commit"));
    QCOMPARE(t.fileFrame(1), edited);
    const Bytes fileBefore = ToBytes(t.ed.state.Pix.PixBytes);

    // Back to just before the commit: the file data and its pictures as they were, the edits still
    // on the canvas waiting for a commit.
    t.win().undo();
    QCOMPARE(t.fileFrame(1), Pattern(0));
    QCOMPARE(Indexes(t.ed.state.FramePictures[1]), Pattern(0));
    QCOMPARE(t.ed.find<ThumbView>("ThumbNail0")->picture(), t.ed.state.FramePictures[1]);
    QCOMPARE(t.editCopy(), edited);
    QCOMPARE(Indexes(t.win().displayCopy()), edited);
    QCOMPARE(t.undoText(), QString("Undo Pen Stroke"));
    QCOMPARE(t.redoText(), QString("Redo Commit"));

    t.win().redo();
    QVERIFY(t.ed.state.Pix.PixBytes == fileBefore);  // every byte of the file as after the commit
    QCOMPARE(t.ed.find<ThumbView>("ThumbNail0")->picture(), t.ed.state.FramePictures[1]);
    QCOMPARE(Indexes(t.ed.state.FramePictures[1]), edited);

    // A commit that changes nothing is no step.
    t.commit();
    QCOMPARE(t.win().history().size(), std::size_t{2});
}

void PixUndoTest::importStep_data() {
    QTest::addColumn<bool>("editedFirst");
    QTest::addColumn<bool>("photo");  // a true-colour picture, matched to the race palette
    QTest::newRow("frame as loaded") << false << false;
    QTest::newRow("uncommitted edits replaced") << true << false;
    QTest::newRow("photo, frame as loaded") << false << true;
    QTest::newRow("photo, uncommitted edits replaced") << true << true;
}

void PixUndoTest::importStep() {
    QFETCH(bool, editedFirst);
    QFETCH(bool, photo);
    Loaded t;
    QVERIFY(t.load());
    const auto pixels = PatternPixels(kW, kH, 99);
    const Palette256 race = t.ed.state.Palettes.palette(kRacePalette);
    const Bytes file = photo ? MakePhotoPng(kW, kH) : MakeTestBmp({kW, kH}, pixels);
    const Bytes imported = photo ? PreviewPictureImport(file, kW, kH, {}, race, {})->indices : Bytes(pixels.begin(), pixels.end());
    QCOMPARE(imported.size(), std::size_t{kW * kH});
    Bytes canvasBefore = Pattern(0);
    if (editedFirst) {
        // One pixel painted with the very index the import brings there, one with another.
        t.pen(imported[2 * kW + 3]);
        t.stroke({{3, 2}});
        t.pen(250);
        t.stroke({{9, 9}});
        canvasBefore = t.editCopy();
    }
    const QString name = photo ? "in.png" : "in.bmp";
    WriteAll(t.bmps + "/" + name.toStdString(), file);
    bool opened = false;
    whenModal([&opened, name](QWidget* w) {
        auto* d = qobject_cast<ImportWindow*>(w);
        if (!d) return;
        opened = ClickFile(d, name);
        d->findChild<QPushButton*>("cmd_OK")->click();
    });
    t.ed.find<QPushButton>("buttons3")->click();
    QVERIFY(opened);
    QCOMPARE(t.fileFrame(1), imported);
    QCOMPARE(t.editCopy(), imported);
    QCOMPARE(t.undoText(), QString("Undo Import"));

    // One undo takes the whole import back: file data, pictures, and the canvas as it was.
    t.win().undo();
    QCOMPARE(t.fileFrame(1), Pattern(0));
    QCOMPARE(Indexes(t.ed.state.FramePictures[1]), Pattern(0));
    QCOMPARE(t.ed.find<ThumbView>("ThumbNail0")->picture(), t.ed.state.FramePictures[1]);
    QCOMPARE(t.editCopy(), canvasBefore);
    QCOMPARE(Indexes(t.win().displayCopy()), canvasBefore);
    QCOMPARE(t.redoText(), QString("Redo Import"));
    QCOMPARE(t.undoText(), editedFirst ? QString("Undo Pen Stroke") : QString("Undo"));

    t.win().redo();
    QCOMPARE(t.fileFrame(1), imported);
    QCOMPARE(t.editCopy(), imported);
    QCOMPARE(Indexes(t.win().displayCopy()), imported);
    QCOMPARE(t.ed.find<ThumbView>("ThumbNail0")->picture(), t.ed.state.FramePictures[1]);
    QVERIFY(!t.canRedo());

    // Undone from another frame, the import gives the canvas of frame 1 back as it was.
    QTest::mouseClick(t.ed.find<QWidget>("ThumbNail1"), Qt::LeftButton);
    t.win().undo();
    QCOMPARE(t.current(), editedFirst ? 1 : 2);
    QCOMPARE(t.fileFrame(1), Pattern(0));
    if (editedFirst) QCOMPARE(t.editCopy(), canvasBefore);
}

void PixUndoTest::nonStepsAreNotSteps() {
    Loaded t;
    QVERIFY(t.load());
    t.pen(5);
    t.stroke({{1, 1}});
    // Colour picks (swatch and frame), zoom, paging, frame choice, a click on the palette already
    // shown and a commit with nothing to write keep the one step there is.
    Press(t.ed.find<QWidget>("ToolSelect2"));
    ClickAt(t.canvas(), {6, 6});
    Press(t.ed.find<QWidget>("PixSurface"), SwatchCell(12).center());
    t.ed.find<QScrollBar>("ZoomScroll")->setValue(4);
    t.ed.find<QScrollBar>("ZoomScroll")->setValue(1);
    t.ed.find<QRadioButton>("PalSelect0")->click();
    QTest::mouseClick(t.ed.find<QWidget>("ThumbNail2"), Qt::LeftButton);
    t.commit();
    QCOMPARE(t.win().history().size(), std::size_t{1});
    QCOMPARE(t.undoText(), QString("Undo Pen Stroke"));
    QVERIFY(!t.canRedo());
    // A press of the pen outside the frame paints nothing and is no step either.
    t.pen(5);
    t.stroke({{kW + 20, kH + 20}});
    QCOMPARE(t.win().history().size(), std::size_t{1});
}

void PixUndoTest::paletteSwitchDropsStepsOfLostEdits() {
    // A committed stroke on frame 1, then on frame 2 two strokes not committed, the second taken
    // back. The switch shows frame 1 afresh: the committed steps stay, the others are gone.
    Loaded t;
    QVERIFY(t.load());
    t.pen(9);
    t.stroke({{0, 0}, {3, 0}});
    t.commit();
    const Bytes committed = t.fileFrame(1);
    QTest::mouseClick(t.ed.find<QWidget>("ThumbNail1"), Qt::LeftButton);
    t.pen(7);
    t.stroke({{5, 5}});
    t.stroke({{6, 6}});
    t.win().undo();
    QCOMPARE(t.undoText(), QString("Undo Pen Stroke"));
    QVERIFY(t.canRedo());

    t.ed.find<QRadioButton>("PalSelect1")->click();
    QCOMPARE(t.current(), 1);
    QCOMPARE(t.editCopy(), committed);
    QCOMPARE(t.win().history().size(), std::size_t{2});
    QCOMPARE(t.undoText(), QString("Undo Commit"));
    QVERIFY(!t.canRedo());
    QCOMPARE(t.redoText(), QString("Redo"));
    QCOMPARE(t.fileFrame(2), Pattern(1));

    t.win().undo();  // what the menu offers still does what it says
    QCOMPARE(t.fileFrame(1), Pattern(0));
    QCOMPARE(t.undoText(), QString("Undo Pen Stroke"));
}

void PixUndoTest::loadClearsHistory() {
    Loaded t;
    QVERIFY(t.load());
    t.pen(3);
    t.stroke({{0, 0}});
    t.win().undo();
    t.pen(4);
    t.stroke({{1, 0}});
    QVERIFY(t.canUndo());
    QVERIFY(t.load());
    QVERIFY(!t.canUndo() && !t.canRedo());
    QCOMPARE(t.undoText(), QString("Undo"));
    QCOMPARE(t.win().history().size(), std::size_t{0});
    t.win().undo();  // nothing to take back: the fresh frame stays as loaded
    QCOMPARE(t.editCopy(), Pattern(0));
}

void PixUndoTest::limitDropsOldestStep() {
    Loaded t;
    QVERIFY(t.load());
    t.win().setHistoryLimit(2);
    t.pen(11);
    t.stroke({{0, 0}});
    t.stroke({{1, 0}});
    t.stroke({{2, 0}});
    QCOMPARE(t.win().history().size(), std::size_t{2});
    t.win().undo();
    t.win().undo();
    QVERIFY(!t.canUndo());
    // The first stroke was dropped, so it stays; the two after it are gone.
    const Bytes e = t.editCopy();
    QCOMPARE(int(e[0]), 11);
    QCOMPARE(e[1], Pattern(0)[1]);
    QCOMPARE(e[2], Pattern(0)[2]);
}

QTEST_MAIN(PixUndoTest)
#include "pix_undo_test.moc"
