// The FLI editor window driven through its own controls: opening, loading, thumbnails and paging,
// the palettes, and the animation view with its buttons, timer and speed bar.
#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QRadioButton>
#include <QScrollBar>
#include <QTimer>
#include <QtTest>

#include "fli/ui/fli_pictures.h"
#include "fli_ui_support.h"
#include "imaging/bmp.h"

using namespace pw;
using namespace pw::test;

namespace {

// Reads the number label under each thumbnail slot, in slot order. A label that is not a number
// reads as 0, because QString::toInt gives 0 when it fails.
std::vector<int> SlotFrames(const FliEditor& ed) {
    std::vector<int> out;
    for (int s = 0; s < kFliThumbSlots; ++s) out.push_back(ed.text(QString("Frame_Num_Box%1").arg(s)).toInt());
    return out;
}
// The page the slots should show when it starts at `first`. Run(13) with the 18 slots the paging
// steps imply gives 13 to 30, the last page of a 30-frame file.
std::vector<int> Run(int first) {
    std::vector<int> out;
    for (int i = 0; i < kFliThumbSlots; ++i) out.push_back(first + i);
    return out;
}
// Which of "<<", "<", ">", ">>" can be clicked.
std::vector<bool> PagingEnabled(const FliEditor& ed) {
    std::vector<bool> out;
    for (int i = 0; i < 4; ++i) out.push_back(ed.enabled(QString("cmd_FrameAdvance%1").arg(i)));
    return out;
}
// Returns a reference to the view's picture, so a caller sees what the view holds at that moment.
const QImage& Shown(const FliEditor& ed, const QString& view) { return ed.find<FrameView>(view)->picture(); }
// The frame a picture shows, read from a pixel that holds the frame number (see FliTestPixel).
int FrameOf(const QImage& img) { return img.isNull() ? 0 : img.pixelIndex(1, 0); }

// Only kMenuPalette picks the second header block, at kBmpHeaderSize; any other value picks the
// first, the race block. Only the first kBmpHeaderSize bytes of BmpImage are compared, so whatever
// follows the header is not checked.
bool HeaderIs(const AppState& st, int palette) {
    const auto block = st.Palettes.BmpHeaders.begin() + (palette == kMenuPalette ? kBmpHeaderSize : 0);
    return std::equal(st.BmpImage.begin(), st.BmpImage.begin() + kBmpHeaderSize, block);
}

}  // namespace

// QtTest runs each private slot as a test, and a slot named with `_data` feeds rows to the slot of
// the same name.
class FliWindowTest : public QObject {
    Q_OBJECT
private slots:
    void opensWithSettingsPalette_data();
    void opensWithSettingsPalette();
    void loadShowsFrames_data();
    void loadShowsFrames();
    void pagingThirtyFrames();
    void thumbnailAndPaletteChange();
    void animationStepsWrap();
    void animationTimerWrapsBothWays();
    void speedBarSetsInterval_data();
    void speedBarSetsInterval();
    void dialogCommandsStopAnimation();
    void fileMenu();
    void leavingFreesTheAnimation();
};

// Each row pairs the value given to FliEditor with the radio button that should be checked and the
// palette whose header block should be in BmpImage.
void FliWindowTest::opensWithSettingsPalette_data() {
    QTest::addColumn<int>("setting");
    QTest::addColumn<int>("option");
    QTest::addColumn<int>("palette");
    QTest::newRow("1 menu") << 1 << 0 << int(kMenuPalette);
    QTest::newRow("2 race") << 2 << 1 << int(kRacePalette);
}

// With no animation loaded, the window must select the palette from its setting, load that header,
// have no frames, and leave every command that needs a file disabled.
void FliWindowTest::opensWithSettingsPalette() {
    QFETCH(int, setting);
    QFETCH(int, option);
    QFETCH(int, palette);
    FliEditor ed(setting);
    QVERIFY(ed.find<QRadioButton>(QString("PalSelect%1").arg(option))->isChecked());
    QVERIFY(!ed.find<QRadioButton>(QString("PalSelect%1").arg(1 - option))->isChecked());
    QVERIFY(HeaderIs(ed.state, palette));
    QCOMPARE(ed.state.BmpImage.size(), std::size_t{1081});
    QCOMPARE(ed.state.Fli.FliFrameCount, 0);
    QCOMPARE(ed.state.BrowseDir, QString::fromStdString(ed.anim()));
    // Only the prefix is fixed. After a load the path follows the padding spaces, as
    // loadShowsFrames checks.
    QVERIFY(ed.window->windowTitle().startsWith("Pitwright (FLI Editor) v0.6 Beta        "));
    QCOMPARE(ed.text("TotalFramesCaption"), QString("Total Frames = 0"));
    QVERIFY(ed.enabled("buttons0"));
    for (const char* off : {"buttons1", "buttons2", "buttons3", "cmd_FrameAdvance0", "cmd_FrameAdvance3",
                            "AnimateButs0", "AnimateButs3", "cmd_FullScreen"})
        QVERIFY2(!ed.enabled(off), off);
    // No thumbnail slot is shown while there is no file.
    for (int s = 0; s < kFliThumbSlots; ++s) QVERIFY(!ed.find<QWidget>(QString("ThumbNail%1").arg(s))->isVisible());

    // With no file, the other palette only changes the header block.
    ed.find<QRadioButton>(QString("PalSelect%1").arg(1 - option))->click();
    // `1 - option` is the other radio button. Choosing it swaps the header block, yet there are
    // still no pictures and Picture1 stays null.
    QVERIFY(HeaderIs(ed.state, palette == kMenuPalette ? kRacePalette : kMenuPalette));
    QVERIFY(ed.state.FramePictures.empty());
    QVERIFY(Shown(ed, "Picture1").isNull());
}

// Frames of 64 by 40 and 84 by 85 keep their size as thumbnails, while the 320 by 200 frame gets
// an 85 by 85 view. With 18 and 19 frames the rows fall on each side of the point where paging
// forward becomes possible.
void FliWindowTest::loadShowsFrames_data() {
    QTest::addColumn<int>("frames");
    QTest::addColumn<int>("w");
    QTest::addColumn<int>("h");
    QTest::addColumn<QSize>("thumb");
    QTest::newRow("1 frame 320 x 200") << 1 << 320 << 200 << QSize(85, 85);
    QTest::newRow("18 frames 64 x 40") << 18 << 64 << 40 << QSize(64, 40);
    QTest::newRow("19 frames 64 x 40") << 19 << 64 << 40 << QSize(64, 40);
    QTest::newRow("3 frames 84 x 85") << 3 << 84 << 85 << QSize(84, 85);
}

void FliWindowTest::loadShowsFrames() {
    QFETCH(int, frames);
    QFETCH(int, w);
    QFETCH(int, h);
    QFETCH(QSize, thumb);
    FliEditor ed;
    // writeAnimation returns the full path, which the document and the title must both repeat.
    const std::string path = ed.writeAnimation("ANIM.FLI", frames, w, h);
    QVERIFY(LoadFli(ed, "ANIM.FLI"));

    const FliDocument& doc = ed.state.Fli;
    QCOMPARE(doc.FliFrameCount, frames);
    QCOMPARE(doc.FliFilePath, path);
    QCOMPARE(doc.FliFileDir, ed.anim());
    QCOMPARE(doc.FliFileName, std::string("ANIM.FLI"));
    // A fresh load selects frame 1, and both views open on it.
    QCOMPARE(doc.FliCurrentFrame, 1);
    QCOMPARE(ed.window->windowTitle(), QString("Pitwright (FLI Editor) v0.6 Beta        ") + QString::fromStdString(path));
    QCOMPARE(ed.text("TotalFramesCaption"), QString("Total Frames = %1").arg(frames));
    QCOMPARE(ed.text("InfoBox0"), QString("1"));
    QCOMPARE(ed.text("InfoBox1"), QString::number(w));
    QCOMPARE(ed.text("InfoBox2"), QString::number(h));
    QCOMPARE(ed.text("CurFrAniLabel"), QString("1"));

    // Save for any animation; the animation buttons from two; paging past 18.
    QVERIFY(ed.enabled("buttons1"));
    QVERIFY(ed.find<QAction>("mnu_Save")->isEnabled());
    for (const char* on : {"buttons2", "buttons3"}) QVERIFY(ed.enabled(on));
    QVERIFY(ed.find<QAction>("mnu_export")->isEnabled() && ed.find<QAction>("mnu_import")->isEnabled());
    // The four animation buttons need more than one frame; a single frame leaves them disabled.
    for (int i = 0; i < 4; ++i) QCOMPARE(ed.enabled(QString("AnimateButs%1").arg(i)), frames > 1);
    // After a load the first page is shown, so "<<" and "<" are off, and ">" and ">>" are on only
    // when frames spill past the 18 slots.
    QCOMPARE(PagingEnabled(ed), (std::vector<bool>{false, false, frames > 18, frames > 18}));

    // Every frame has a picture reading the decoded bytes, in the menu palette.
    QCOMPARE(ed.state.FramePictures.size(), std::size_t(frames + 1));
    for (int k = 1; k <= frames; ++k) {
        const QImage& pic = ed.state.FramePictures[std::size_t(k)];
        QCOMPARE(pic.size(), QSize(w, h));
        // The picture wraps the decoded buffer rather than a copy. Frame k starts (k - 1) * w * h
        // bytes in, so frame 3 of a 64 by 40 file starts at 5120.
        QCOMPARE(pic.constBits(), doc.FliPixels.data() + std::size_t(k - 1) * w * h);
        QCOMPARE(FrameOf(pic), k);
        QCOMPARE(pic.pixelIndex(0, 0), int(FliTestPixel(k, 0, 0)));
        // Pixel (1, 0) holds the frame number, so in the menu palette it has the colour of index
        // k.
        QCOMPARE(pic.pixel(1, 0), MenuColour(k));
    }
    for (int s = 0; s < kFliThumbSlots; ++s) {
        auto* view = ed.find<ThumbView>(QString("ThumbNail%1").arg(s));
        auto* number = ed.find<QLabel>(QString("Frame_Num_Box%1").arg(s));
        // Slot s holds a frame only if s < frames. With 19 frames, all 18 slots are filled and
        // frame 19 is left for paging.
        const bool holds = s < frames;
        QCOMPARE(view->isVisible(), holds);
        QCOMPARE(view->isEnabled(), holds);
        QCOMPARE(number->isVisible(), holds);
        if (!holds) continue;
        QCOMPARE(view->size(), thumb);
        QCOMPARE(number->text(), QString::number(s + 1));
        QCOMPARE(FrameOf(view->picture()), s + 1);
    }
    QCOMPARE(FrameOf(Shown(ed, "Picture1")), 1);
    QCOMPARE(FrameOf(Shown(ed, "Picture2")), 1);
}

// ">>" moves the page 9 frames and "<<" moves it back 9, clamped to the ends, while ">" and "<"
// move it by one. In a 30-frame file the last page starts at 13, so the page goes 1 → 10 → 13 (not
// 19), then 13 → 4 → 1.
void FliWindowTest::pagingThirtyFrames() {
    FliEditor ed;
    ed.writeAnimation("LONG.FLI", 30, 16, 10);
    QVERIFY(LoadFli(ed, "LONG.FLI"));
    // Each step gives the button clicked, the frame that should then be in slot 0, and the
    // expected enabled state of "<<", "<", ">", ">>".
    const struct {
        const char* button;
        int first;
        std::vector<bool> enabled;
    } steps[] = {
        {"cmd_FrameAdvance3", 10, {true, true, true, true}},
        {"cmd_FrameAdvance3", 13, {true, true, false, false}},
        {"cmd_FrameAdvance0", 4, {true, true, true, true}},
        {"cmd_FrameAdvance0", 1, {false, false, true, true}},
        {"cmd_FrameAdvance2", 2, {true, true, true, true}},
        {"cmd_FrameAdvance1", 1, {false, false, true, true}},
        {"cmd_FrameAdvance3", 10, {true, true, true, true}},
        {"cmd_FrameAdvance2", 11, {true, true, true, true}},
        {"cmd_FrameAdvance2", 12, {true, true, true, true}},
        {"cmd_FrameAdvance2", 13, {true, true, false, false}},
    };
    // After each click the labels, the paging buttons and the thumbnail pictures must all agree on
    // the same page.
    for (const auto& step : steps) {
        ed.click(step.button);
        QCOMPARE(SlotFrames(ed), Run(step.first));
        QCOMPARE(PagingEnabled(ed), step.enabled);
        for (int s = 0; s < kFliThumbSlots; ++s)
            QCOMPARE(FrameOf(ed.find<ThumbView>(QString("ThumbNail%1").arg(s))->picture()), step.first + s);
    }
    // Paging leaves the selection and both views alone.
    QCOMPARE(ed.text("InfoBox0"), QString("1"));
    // Paging changes only which frames the slots show. Picture1 and the animation view stay on
    // frame 1.
    QCOMPARE(FrameOf(Shown(ed, "Picture1")), 1);
    QCOMPARE(ed.text("CurFrAniLabel"), QString("1"));
}

// With 25 frames, ">>" from page 1 would reach 10 but is clamped to 8 (25 - 18 + 1), so slot 4
// holds frame 8 + 4 = 12.
void FliWindowTest::thumbnailAndPaletteChange() {
    FliEditor ed;
    ed.writeAnimation("LONG.FLI", 25, 16, 10);
    QVERIFY(LoadFli(ed, "LONG.FLI"));
    ed.click("cmd_FrameAdvance3");  // frames 8 to 25
    QTest::mouseClick(ed.find<ThumbView>("ThumbNail4"), Qt::LeftButton);
    QCOMPARE(ed.state.Fli.FliCurrentFrame, 12);
    QCOMPARE(ed.text("InfoBox0"), QString("12"));
    QCOMPARE(FrameOf(Shown(ed, "Picture1")), 12);
    QCOMPARE(Shown(ed, "Picture1").pixel(1, 0), MenuColour(12));
    // AnimateButs2 steps the animation forward, from 1 to 2, so the reset to frame 1 after the
    // palette change can be seen.
    ed.click("AnimateButs2");  // the animation view on frame 2

    // Race palette: every picture again, the first page, the animation from frame 1; the frame
    // that import and export work on stays selected and shown.
    ed.find<QRadioButton>("PalSelect1")->click();
    // The palette change rebuilds the view state: the page returns to 1, so "<<" and "<" are off
    // again, and the animation restarts at frame 1. The selected frame, 12, is kept and shown in
    // the race palette.
    QVERIFY(HeaderIs(ed.state, kRacePalette));
    QCOMPARE(SlotFrames(ed), Run(1));
    QCOMPARE(PagingEnabled(ed), (std::vector<bool>{false, false, true, true}));
    QCOMPARE(ed.state.Fli.FliCurrentFrame, 12);
    QCOMPARE(ed.text("InfoBox0"), QString("12"));
    QCOMPARE(Shown(ed, "Picture1").pixel(1, 0), RaceColour(12));
    QCOMPARE(ed.text("CurFrAniLabel"), QString("1"));
    QCOMPARE(Shown(ed, "Picture2").pixel(1, 0), RaceColour(1));
    // ThumbNail6 on the first page shows frame 7.
    QCOMPARE(ed.find<ThumbView>("ThumbNail6")->picture().pixel(1, 0), RaceColour(7));
    // Every frame's picture is repainted in the race palette, not only the ones on screen.
    for (std::size_t k = 1; k <= 25; ++k) QCOMPARE(ed.state.FramePictures[k].pixel(1, 0), RaceColour(int(k)));
    // The file itself is untouched: the pictures still read the same decoded bytes.
    QCOMPARE(ed.state.FramePictures[3].constBits(), ed.state.Fli.FliPixels.data() + 2 * 160);
}

// AnimateButs1 steps back and AnimateButs2 steps forward, each wrapping at the ends. With 4 frames
// that gives 1 → 4 → 3 back, then 3 → 4 → 1 → 2 forward.
void FliWindowTest::animationStepsWrap() {
    FliEditor ed;
    ed.writeAnimation("FOUR.FLI", 4, 8, 6);
    QVERIFY(LoadFli(ed, "FOUR.FLI"));
    const struct {
        const char* button;
        int frame;
    } steps[] = {{"AnimateButs1", 4}, {"AnimateButs1", 3}, {"AnimateButs2", 4}, {"AnimateButs2", 1}, {"AnimateButs2", 2}};
    for (const auto& step : steps) {
        ed.click(step.button);
        QCOMPARE(ed.state.Fli.FliAnimFrame, step.frame);
        QCOMPARE(ed.text("CurFrAniLabel"), QString::number(step.frame));
        QCOMPARE(FrameOf(Shown(ed, "Picture2")), step.frame);
    }
    // Stepping the animation moves only Picture2.
    QCOMPARE(FrameOf(Shown(ed, "Picture1")), 1);  // the selected frame's view stays
}

// A speed of 1 sets a 1 ms interval (see speedBarSetsInterval), so many ticks arrive within QTRY's
// wait.
void FliWindowTest::animationTimerWrapsBothWays() {
    FliEditor ed;
    ed.writeAnimation("THREE.FLI", 3, 8, 6);
    QVERIFY(LoadFli(ed, "THREE.FLI"));
    auto* timer = ed.find<QTimer>("AnimTimer");
    ed.find<QScrollBar>("AnimSpeedScroll")->setValue(1);
    std::vector<int> seen;
    // Connected after the window's own handler, so it sees each tick's frame.
    connect(timer, &QTimer::timeout, this, [&] { seen.push_back(ed.text("CurFrAniLabel").toInt()); });

    // AnimateButs3 starts forward play from frame 1.
    ed.click("AnimateButs3");
    QVERIFY(timer->isActive());
    QTRY_VERIFY(seen.size() >= 5);
    // Clicking AnimateButs0 while the animation plays forward stops it; a second click is needed
    // to play backwards.
    ed.click("AnimateButs0");  // stops the forward play, doesn't reverse it
    QVERIFY(!timer->isActive());
    // Forward play from frame 1 with 3 frames gives 2, 3, then wraps to 1. The formula on the next
    // line checks the same wrap for every later tick: seen % 3 + 1 maps 3 to 1.
    QCOMPARE(std::vector<int>(seen.begin(), seen.begin() + 5), (std::vector<int>{2, 3, 1, 2, 3}));
    for (std::size_t i = 1; i < seen.size(); ++i) QCOMPARE(seen[i], seen[i - 1] % 3 + 1);

    seen.clear();
    // The frame where forward play stopped, so the first backward tick can be predicted from it.
    const int from = ed.state.Fli.FliAnimFrame;
    ed.click("AnimateButs0");  // now backwards
    QVERIFY(timer->isActive());
    QTRY_VERIFY(seen.size() >= 4);
    ed.click("AnimateButs3");  // stops
    QVERIFY(!timer->isActive());
    // Backward play starts one frame before `from` and wraps from 1 to 3.
    QCOMPARE(seen[0], from == 1 ? 3 : from - 1);
    for (std::size_t i = 1; i < seen.size(); ++i) QCOMPARE(seen[i], seen[i - 1] == 1 ? 3 : seen[i - 1] - 1);
    // The animation view ends on the frame of the last tick, which the label also showed.
    QCOMPARE(FrameOf(Shown(ed, "Picture2")), seen.back());
}

// The bar value becomes the timer interval in milliseconds, and a value past 1500 gives 1500.
void FliWindowTest::speedBarSetsInterval_data() {
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("interval");
    QTest::newRow("1") << 1 << 1;
    QTest::newRow("1500") << 1500 << 1500;
    QTest::newRow("beyond") << 4000 << 1500;
}

void FliWindowTest::speedBarSetsInterval() {
    QFETCH(int, value);
    QFETCH(int, interval);
    FliEditor ed;
    auto* bar = ed.find<QScrollBar>("AnimSpeedScroll");
    // Before any change, the bar and the timer both start at 100.
    QCOMPARE(bar->value(), 100);
    QCOMPARE(ed.find<QTimer>("AnimTimer")->interval(), 100);
    QVERIFY(bar->isEnabled());
    bar->setValue(value);
    QCOMPARE(ed.find<QTimer>("AnimTimer")->interval(), interval);
}

// Each command is run with the timer started by hand. The modal hook records whether the timer was
// still active once the dialog showed, then closes the dialog.
void FliWindowTest::dialogCommandsStopAnimation() {
    FliEditor ed;
    ed.writeAnimation("ONE.FLI", 1, 8, 6);
    ed.writeAnimation("TWO.FLI", 2, 8, 6);
    QVERIFY(LoadFli(ed, "TWO.FLI"));
    auto* timer = ed.find<QTimer>("AnimTimer");
    // Every command that opens a dialog stops the animation first; the dialog is closed unused.
    for (const char* command : {"buttons0", "buttons2", "buttons3", "mnuLoad", "mnu_export", "mnu_import", "mnu_Save"}) {
        if (QString(command) == "mnu_Save") QVERIFY(LoadFli(ed, "ONE.FLI"));  // Save needs one frame
        // Restarted for every command, since the previous command stopped it.
        timer->start();
        // `runningWhileOpen` starts true, so the check fails unless the hook ran and saw the timer
        // stopped.
        bool opened = false, runningWhileOpen = true;
        whenModal([&](QWidget* w) {
            opened = true;
            runningWhileOpen = timer->isActive();
            // Only a QDialog is rejected. QMessageBox derives from QDialog, so message boxes are
            // closed as well.
            if (auto* dialog = qobject_cast<QDialog*>(w)) dialog->reject();
        });
        // Names starting with "mnu" are menu actions, and the rest are push buttons.
        if (QString(command).startsWith("mnu"))
            ed.find<QAction>(command)->trigger();
        else
            ed.click(command);
        QVERIFY2(opened, command);
        QVERIFY2(!runningWhileOpen && !timer->isActive(), command);
    }
    // After every dialog closed unused, and after ONE.FLI was loaded for Save, Picture1 shows
    // frame 1.
    QCOMPARE(FrameOf(Shown(ed, "Picture1")), 1);
}

// Finds the File menu by its text with the mnemonic and lists its entries, writing a separator as
// "-". With no file loaded, Load is enabled but Save is not.
void FliWindowTest::fileMenu() {
    FliEditor ed;
    QMenu* file = nullptr;
    for (QAction* a : ed.window->menuBar()->actions())
        if (a->text() == "&File") file = a->menu();
    QVERIFY(file);
    QStringList items;
    for (QAction* a : file->actions()) items << (a->isSeparator() ? QString("-") : a->text());
    QCOMPARE(items, (QStringList{"Load", "Save", "-", "Export", "Import", "-", "Exit"}));
    QStringList menus;
    for (QAction* a : ed.window->menuBar()->actions()) menus << a->text();
    QCOMPARE(menus, (QStringList{"&File", "&Edit", "F&rame", "&Options", "&GoTo", "&Help"}));
    QVERIFY(ed.find<QAction>("mnuLoad")->isEnabled());
    QVERIFY(!ed.find<QAction>("mnu_Save")->isEnabled());
}

void FliWindowTest::leavingFreesTheAnimation() {
    FliEditor ed;
    ed.writeAnimation("TWO.FLI", 2, 8, 6);
    QVERIFY(LoadFli(ed, "TWO.FLI"));
    // Destroying the window clears the shared state's animation and pictures, even though
    // `ed.state` lives on.
    ed.window.reset();  // leaving the editor frees the animation and the pictures that read it
    QCOMPARE(ed.state.Fli.FliFrameCount, 0);
    QVERIFY(ed.state.Fli.FliPixels.empty());
    QVERIFY(ed.state.FramePictures.empty());

    // Entered again it starts without a file; pictures another editor made meanwhile outlive it.
    ed.window = std::make_unique<FliEdWindow>(ed.state.fli());
    ed.window->show();
    QVERIFY(!ed.enabled("buttons1"));
    QCOMPARE(ed.text("TotalFramesCaption"), QString("Total Frames = 0"));
    QVERIFY(LoadFli(ed, "TWO.FLI"));
    // FramePictures is replaced after the load with two pictures the window did not build. The
    // next reset leaves them in place but still empties FliPixels.
    ed.state.FramePictures = {QImage(), QImage(4, 4, QImage::Format_Indexed8)};
    ed.window.reset();
    QCOMPARE(ed.state.FramePictures.size(), std::size_t{2});
    QVERIFY(ed.state.Fli.FliPixels.empty());
}

QTEST_MAIN(FliWindowTest)
#include "fli_window_test.moc"
