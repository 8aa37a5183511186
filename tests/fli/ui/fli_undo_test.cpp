// Undo and redo in the FLI editor: an import is one step that gives back the frame's exact decoded
// pixels and every view of it, the Edit menu names it, a load clears the history and a small limit
// drops the oldest step.
#include <QAction>
#include <QMenuBar>
#include <QRadioButton>
#include <QtTest>

#include "fli/ui/fli_import_window.h"
#include "fli_ui_support.h"
#include "support/bmp_fixture.h"
#include "support/png_fixture.h"

using namespace pw;
using namespace pw::test;

namespace {

constexpr int kW = 61, kH = 4;

struct Setup {
    FliEditor ed;
    std::string bmps;
    Setup() {
        bmps = ed.dir.sub("bmps");
        ed.state.Settings.FliPath = bmps;
        ed.writeAnimation("ANIM.FLI", 3, kW, kH);
    }
    bool load() { return LoadFli(ed, "ANIM.FLI"); }
    FliEdWindow& win() { return *ed.window; }
    // Imports a BMP of pattern `seed` into the selected frame, or a true-colour photo matched to
    // the menu palette by diffusion; the pixels it brings.
    Bytes import(int seed, bool photo = false) {
        auto p = PatternPixels(kW, kH, seed);
        const std::string name = "in" + std::to_string(seed) + (photo ? ".png" : ".bmp");
        const Bytes file = photo ? MakePhotoPng(kW, kH) : MakeTestBmp({kW, kH}, p);
        WriteAll(bmps + "/" + name, file);
        if (photo) {
            const Palette256 menu = ed.state.Palettes.palette(kMenuPalette);
            const Bytes mapped = PreviewPictureImport(file, kW, kH, {}, menu, {})->indices;
            p.assign(mapped.begin(), mapped.end());
        }
        bool done = false;
        whenModal([&done, name](QWidget* w) {
            auto* d = qobject_cast<FliImportWindow*>(w);
            if (!d) return;
            done = ClickFile(d, QString::fromStdString(name));
            d->findChild<QPushButton*>("cmd_OK")->click();
        });
        ed.click("buttons3");
        return done ? Bytes(p.begin(), p.end()) : Bytes();
    }
    Bytes frame(int k) const {
        const std::uint8_t* p = ed.state.Fli.frame(k);
        return Bytes(p, p + kW * kH);
    }
    QAction* undoAction() const { return ed.window->menus().undoAction; }
    QAction* redoAction() const { return ed.window->menus().redoAction; }
};

Bytes Indexes(const QImage& img) {
    Bytes out;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) out.push_back(static_cast<std::uint8_t>(img.pixelIndex(x, y)));
    return out;
}

Bytes Decoded(int k) {
    const Bytes all = FliTestFrames(3, kW, kH);
    const auto at = all.begin() + static_cast<std::ptrdiff_t>(k - 1) * kW * kH;
    return Bytes(at, at + kW * kH);
}

}  // namespace

class FliUndoTest : public QObject {
    Q_OBJECT
private slots:
    void importUndoRedo_data();
    void importUndoRedo();
    void undoOnAFrameNotSelected();
    void loadClearsAndLimitDropsOldest();
};

void FliUndoTest::importUndoRedo_data() {
    QTest::addColumn<bool>("photo");
    QTest::newRow("8-bit BMP") << false;
    QTest::newRow("true-colour photo") << true;
}

void FliUndoTest::importUndoRedo() {
    QFETCH(bool, photo);
    Setup t;
    QStringList menus;
    for (QAction* a : t.win().menuBar()->actions()) menus << a->text();
    QCOMPARE(menus, (QStringList{"&File", "&Edit", "F&rame", "&Options", "&GoTo", "&Help"}));
    QVERIFY(!t.undoAction()->isEnabled() && !t.redoAction()->isEnabled());

    QVERIFY(t.load());
    QTest::mouseClick(t.ed.find<ThumbView>("ThumbNail1"), Qt::LeftButton);
    const Bytes imported = t.import(5, photo);
    QVERIFY(imported.size() == std::size_t{kW * kH});
    QCOMPARE(t.frame(2), imported);
    QCOMPARE(t.undoAction()->text(), QString("Undo Import"));
    QVERIFY(t.undoAction()->isEnabled() && !t.redoAction()->isEnabled());

    t.undoAction()->trigger();
    QCOMPARE(t.frame(2), Decoded(2));
    QCOMPARE(Indexes(t.ed.state.FramePictures[2]), Decoded(2));
    QCOMPARE(Indexes(t.ed.find<FrameView>("Picture1")->picture()), Decoded(2));
    QCOMPARE(Indexes(t.ed.find<ThumbView>("ThumbNail1")->picture()), Decoded(2));
    QCOMPARE(t.undoAction()->text(), QString("Undo"));
    QCOMPARE(t.redoAction()->text(), QString("Redo Import"));
    QVERIFY(!t.undoAction()->isEnabled() && t.redoAction()->isEnabled());

    t.redoAction()->trigger();
    QCOMPARE(t.frame(2), imported);
    QCOMPARE(Indexes(t.ed.find<FrameView>("Picture1")->picture()), imported);
    QCOMPARE(Indexes(t.ed.find<ThumbView>("ThumbNail1")->picture()), imported);
    QCOMPARE(t.ed.find<FrameView>("Picture1")->picture().pixel(0, 0), MenuColour(imported[0]));
    // The frames around it were never touched.
    QCOMPARE(t.frame(1), Decoded(1));
    QCOMPARE(t.frame(3), Decoded(3));
}

void FliUndoTest::undoOnAFrameNotSelected() {
    // The step goes back into its own frame wherever that frame is shown, in the palette of the
    // moment; the selected frame stays selected.
    Setup t;
    QVERIFY(t.load());
    QTest::mouseClick(t.ed.find<ThumbView>("ThumbNail1"), Qt::LeftButton);
    const Bytes imported = t.import(7);
    QTest::mouseClick(t.ed.find<ThumbView>("ThumbNail2"), Qt::LeftButton);
    t.ed.find<QRadioButton>("PalSelect1")->click();  // race palette: not a step
    t.ed.click("AnimateButs2");  // the animation view moves on to frame 2
    QCOMPARE(t.ed.text("CurFrAniLabel"), QString("2"));
    QCOMPARE(t.win().history().size(), std::size_t{1});

    t.win().undo();
    QCOMPARE(t.ed.state.Fli.FliCurrentFrame, 3);
    QCOMPARE(Indexes(t.ed.find<FrameView>("Picture1")->picture()), Decoded(3));
    QCOMPARE(t.frame(2), Decoded(2));
    QCOMPARE(Indexes(t.ed.find<FrameView>("Picture2")->picture()), Decoded(2));
    QCOMPARE(Indexes(t.ed.find<ThumbView>("ThumbNail1")->picture()), Decoded(2));
    QCOMPARE(t.ed.state.FramePictures[2].pixel(0, 0), RaceColour(Decoded(2)[0]));

    t.win().redo();
    QCOMPARE(t.frame(2), imported);
    QCOMPARE(Indexes(t.ed.find<FrameView>("Picture2")->picture()), imported);
    QCOMPARE(Indexes(t.ed.find<FrameView>("Picture1")->picture()), Decoded(3));
}

void FliUndoTest::loadClearsAndLimitDropsOldest() {
    Setup t;
    QVERIFY(t.load());
    t.win().setHistoryLimit(1);
    const Bytes first = t.import(1);
    t.import(2);
    QCOMPARE(t.win().history().size(), std::size_t{1});
    t.win().undo();
    QCOMPARE(t.frame(1), first);  // the oldest step was dropped: its import stays
    QVERIFY(!t.undoAction()->isEnabled());
    t.win().redo();

    QVERIFY(t.load());
    QCOMPARE(t.win().history().size(), std::size_t{0});
    QVERIFY(!t.undoAction()->isEnabled() && !t.redoAction()->isEnabled());
    QCOMPARE(t.undoAction()->text(), QString("Undo"));
    t.win().undo();
    QCOMPARE(t.frame(1), Decoded(1));
}

QTEST_MAIN(FliUndoTest)
#include "fli_undo_test.moc"
