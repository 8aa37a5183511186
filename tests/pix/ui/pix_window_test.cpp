// The PIX editor window driven through its own controls: loading, thumbnails, canvas, tools,
// frame operations, paging and the animation preview.
#include <QCheckBox>
#include <QLabel>
#include <QMessageBox>
#include <QRadioButton>
#include <QScrollBar>
#include <QTimer>
#include <QtTest>

#include "imaging/bmp.h"
#include "imaging/frame_paging.h"
#include "frames/ui/button_art.h"
#include "frames/ui/canvas.h"
#include "pix/ui/full_screen_window.h"
#include "pix/demo_pix.h"
#include "pix_ui_support.h"
#include "app/navigator.h"
#include "support/result_text.h"

using namespace pw;
using namespace pw::test;

namespace {

// Drives the PIX editor window through its named child widgets and checks both what it shows and
// the shared AppState behind it. Each test builds an Editor fixture, writes a PIX file into its
// temporary pixelmap directory, loads it through the real load dialog, then presses, clicks or
// sets scroll bars by object name. Results are read back from places that must agree: the edit
// copy in PixEd.EditPixels, the display copy and thumbnails grabbed as images, and the file data
// in Pix.PixBytes, which only a commit changes. A few tests call the pure helpers CanvasPixel,
// PagedFirstFrame, PreviewOffset and WheelScrollStep directly with worked numbers.
QString Text(Editor& ed, const QString& name) { return ed.find<QLabel>(name)->text(); }
bool Enabled(Editor& ed, const QString& name) { return ed.find<QWidget>(name)->isEnabled(); }
FrameCanvas* Canvas(Editor& ed) { return ed.find<FrameCanvas>("EditBox"); }
QScrollBar* Bar(Editor& ed, const QString& name) { return ed.find<QScrollBar>(name); }

void ClickNamed(Editor& ed, const QString& name) { Click(ed.find<QWidget>(name)); }
// Presses the centre of swatch k on the palette surface, which makes k the current colour.
void PickSwatch(Editor& ed, int k) { Press(ed.find<QWidget>("PixSurface"), SwatchCell(k).center()); }
void ChoosePen(Editor& ed) { Press(ed.find<QWidget>("ToolSelect0")); }
// A canvas press at frame pixel (c, r) at zoom 1 without scrolling.
void PaintAt(Editor& ed, int c, int r) { ClickAt(Canvas(ed), {c, r}); }

// Copies only the first w * h indices of the edit copy, because the buffer can be longer than the
// frame (a 16 x 12 frame gives 193 bytes), and widens them to int so they compare with plain
// integer lists.
std::vector<int> Frame(const PixEditorState& s, int w, int h) {
    return std::vector<int>(s.EditPixels.begin(), s.EditPixels.begin() + w * h);
}
// Reads an indexed image row by row, top row first, into the same flat order as EditPixels, so a
// display copy or frame picture compares directly with the edit copy.
std::vector<int> Indexes(const QImage& img) {
    std::vector<int> out;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) out.push_back(img.pixelIndex(x, y));
    return out;
}
// The frame numbers shown in the nine thumbnail slots, left to right; a page starting at frame f
// reads f..f+8.
std::vector<int> ThumbFrames(Editor& ed) {
    std::vector<int> out;
    for (int s = 0; s < 9; ++s) out.push_back(Text(ed, QString("IdNumBox%1").arg(s)).toInt());
    return out;
}
// count consecutive numbers from first; Run(10) is 10..18, one full page of nine thumbnails.
std::vector<int> Run(int first, int count = 9) {
    std::vector<int> out;
    for (int i = 0; i < count; ++i) out.push_back(first + i);
    return out;
}

}  // namespace

// Each private slot is one test; a slot ending in _data feeds table rows to the slot of the same
// name, which reads them with QFETCH.
class PixWindowTest : public QObject {
    Q_OBJECT
private slots:
    void opensEmpty();
    void loadFillsThumbnails_data();
    void loadFillsThumbnails();
    void thumbnailBoxes();
    void namesShowWhole();
    void scrollRanges_data();
    void scrollRanges();
    void canvasPixelMapping();
    void canvasPointerAndWheel();
    void canvasDrawsOnlyTheFrame();
    void penPaintsClippedBlots();
    void penDragAndSizes();
    void colourPickReturnsPaintedColour();
    void swatchEdgeCases_data();
    void swatchEdgeCases();
    void paletteSwitch();
    void fullScreenShowsUncommittedPixels();
    void pagingArithmetic();
    void paging_data();
    void paging();
    void pagingAllFrames();
    void mirrors();
    void eraseAsksFirst();
    void commitUpdatesFrameAndThumbnails();
    void thumbnailClickDropsEdits();
    void previewListAndSteps();
    void previewCentring();
    void previewTimer();
    void loadResetsZoomAndStopsPreview();
    void switchingAwayAndBackStartsEmpty();
    void loadsTheDemoFile();
};

// A fresh window with no file: only Load (buttons0) is enabled, no thumbnail shows and the pen
// size reads " 1".
void PixWindowTest::opensEmpty() {
    Editor ed(2);  // the settings name the menu palette
    QVERIFY(ed.window->windowTitle().startsWith(QString(kPixEditorTitle) + "        http"));
    QCOMPARE(Text(ed, "FramesLabel"), QString("Total Frames = 0"));
    QCOMPARE(Text(ed, "ZoomLabel"), QString("Zoom  x 1"));
    QCOMPARE(Text(ed, "Label4"), QString(" 1"));
    QVERIFY(ed.find<QRadioButton>("PalSelect1")->isChecked());
    // The menu palette is expected to give a PaletteBase of 769; switchingAwayAndBackStartsEmpty
    // expects 1 for the race palette.
    QCOMPARE(ed.state.PixEd.PaletteBase, 769);
    QCOMPARE(ed.state.BrowseDir, QString::fromStdString(ed.pixelmap()));
    QVERIFY(Enabled(ed, "buttons0"));
    for (const char* off : {"buttons1", "buttons2", "buttons3", "EditBox", "ZoomScroll", "cmd_FullScreen",
                            "ToolSelect0", "FlipImageBut0", "UpdateArrow", "cmd_FrameAdvance2", "AnimateButs3"})
        QVERIFY2(!Enabled(ed, off), off);
    // All nine slots exist but stay hidden until a file fills them.
    for (int s = 0; s < 9; ++s) QVERIFY(!ed.find<QWidget>(QString("ThumbNail%1").arg(s))->isVisible());
    // The header block in the shared BMP buffer follows the palette shown.
    QVERIFY(std::equal(ed.state.BmpImage.begin(), ed.state.BmpImage.begin() + kBmpHeaderSize,
                       ed.state.Palettes.BmpHeaders.begin() + kBmpHeaderSize));
}

// The counts straddle the nine slots: with 3 frames six slots stay hidden, with 9 all fill, and
// only above 9 do the forward paging buttons turn on.
void PixWindowTest::loadFillsThumbnails_data() {
    QTest::addColumn<int>("frames");
    QTest::newRow("3") << 3;
    QTest::newRow("9") << 9;
    QTest::newRow("10") << 10;
    QTest::newRow("12") << 12;
}

void PixWindowTest::loadFillsThumbnails() {
    QFETCH(int, frames);
    Editor ed;
    const std::string path = ed.write("TEST.PIX", NumberedFrames(frames, 16, 12));
    QVERIFY(LoadThroughDialog(ed, "TEST.PIX"));

    QCOMPARE(Text(ed, "FramesLabel"), QString("Total Frames = %1").arg(frames));
    QCOMPARE(ed.window->windowTitle(), QString(kPixEditorTitle) + "        " + QString::fromStdString(path));
    // Slot s shows frame s + 1 on the first page; hidden slots are not checked for text.
    for (int s = 0; s < 9; ++s) {
        const bool shown = s < frames;
        QCOMPARE(ed.find<QWidget>(QString("ThumbNail%1").arg(s))->isVisible(), shown);
        QCOMPARE(ed.find<QWidget>(QString("IdNameBox%1").arg(s))->isVisible(), shown);
        auto* check = ed.find<QCheckBox>(QString("AnimChoose%1").arg(s));
        QCOMPARE(check->isVisible(), shown);
        QVERIFY(!check->isChecked());
        if (shown) {
            QCOMPARE(Text(ed, QString("IdNumBox%1").arg(s)), QString::number(s + 1));
            QCOMPARE(Text(ed, QString("IdNameBox%1").arg(s)), QString("F%1").arg(s + 1));
        }
    }
    // The first page starts at frame 1, so both backward buttons are off whatever the count.
    QVERIFY(!Enabled(ed, "cmd_FrameAdvance0"));
    QVERIFY(!Enabled(ed, "cmd_FrameAdvance1"));
    QCOMPARE(Enabled(ed, "cmd_FrameAdvance2"), frames > 9);
    QCOMPARE(Enabled(ed, "cmd_FrameAdvance3"), frames > 9);
    // No frame is ticked for the preview yet, so all four preview buttons stay off.
    for (int i = 0; i < 4; ++i) QVERIFY(!Enabled(ed, QString("AnimateButs%1").arg(i)));
    for (const char* on : {"buttons1", "buttons2", "buttons3", "EditBox", "ZoomScroll", "cmd_FullScreen",
                           "ToolSelect0", "ToolSelect2", "ToolSelect4", "FlipImageBut0", "FlipImageBut2",
                           "UpdateArrow"})
        QVERIFY2(Enabled(ed, on), on);
    // The info boxes show the current frame's name, number, width and height.
    QCOMPARE(Text(ed, "InfoBox0"), QString("F1"));
    QCOMPARE(Text(ed, "InfoBox1"), QString("1"));
    QCOMPARE(Text(ed, "InfoBox2"), QString("16"));
    QCOMPARE(Text(ed, "InfoBox3"), QString("12"));
    QCOMPARE(Text(ed, "TotAniFrLabel"), QString("0"));
    QCOMPARE(Text(ed, "CurFrAniLabel"), QString("0"));
    QCOMPARE(ed.state.PixEd.PixCurrentFrame, 1);
    // The edit copy holds the 16 x 12 frame plus one byte; FramePictures is indexed from 1, so it
    // holds frames + 1 images.
    QCOMPARE(ed.state.PixEd.EditPixels.size(), std::size_t{16 * 12 + 1});
    QCOMPARE(ed.state.FramePictures.size(), std::size_t(frames + 1));
    QCOMPARE(ed.state.BrowseDir, QString::fromStdString(ed.pixelmap()));
    // The load must not leave an override cursor behind.
    QVERIFY(!QApplication::overrideCursor());
}

void PixWindowTest::thumbnailBoxes() {
    Editor ed;
    ed.write("SIZES.PIX", {SolidFrame("WIDE", 300, 50, 1), SolidFrame("SQ", 84, 84, 2), SolidFrame("TALL", 85, 200, 3),
                           SolidFrame("TINY", 3, 2, 4)});
    QVERIFY(LoadThroughDialog(ed, "SIZES.PIX"));
    // Each thumbnail side is capped at 85 on its own, without keeping the aspect: 300 x 50 becomes
    // 85 x 50, 85 x 200 becomes 85 x 85, and sides under the cap keep their size.
    const QSize expected[] = {{85, 50}, {84, 84}, {85, 85}, {3, 2}};
    for (int s = 0; s < 4; ++s) QCOMPARE(ed.find<QWidget>(QString("ThumbNail%1").arg(s))->size(), expected[s]);
    // The picture is stretched into the box: the wide frame's colour fills it.
    const QImage thumb = ed.find<QWidget>("ThumbNail0")->grab().toImage();
    // (84, 49) is the bottom-right pixel of the 85 x 50 box, so the stretched picture reaches the
    // corner.
    QCOMPARE(thumb.pixel(84, 49), RaceColour(1));
}

void PixWindowTest::namesShowWhole() {
    Editor ed;
    const QString longest(40, 'W');  // too long for any size: cut, the whole name in the tooltip
    ed.write("NAMES.PIX", {SolidFrame("RAZORBACK", 8, 8, 1), SolidFrame(longest.toStdString(), 8, 8, 2)});
    QVERIFY(LoadThroughDialog(ed, "NAMES.PIX"));
    auto check = [&](const QString& label, const QString& name) {
        auto* l = ed.find<QLabel>(label);
        // Measures the shown text in the label's own font; it must fit the contents width whatever
        // the name.
        const int used = QFontMetrics(l->font()).horizontalAdvance(l->text());
        QVERIFY2(used <= l->contentsRect().width(), qPrintable(label + ": " + l->text()));
        QCOMPARE(l->toolTip(), name);
        // Names shorter than 20 characters must appear whole; longer ones are cut and end with an
        // ellipsis.
        if (name.size() < 20) QCOMPARE(l->text(), name);
        else QVERIFY2(l->text().endsWith(QChar(0x2026)), qPrintable(l->text()));
    };
    check("IdNameBox0", "RAZORBACK");
    check("InfoBox0", "RAZORBACK");
    check("IdNameBox1", longest);
    // InfoBox0 follows the current frame, so clicking a thumbnail swaps the name it has to fit.
    ClickNamed(ed, "ThumbNail1");
    check("InfoBox0", longest);
    ClickNamed(ed, "ThumbNail0");
    check("InfoBox0", "RAZORBACK");  // the short name gets its full size back
}

void PixWindowTest::scrollRanges_data() {
    QTest::addColumn<int>("w");
    QTest::addColumn<int>("h");
    QTest::addColumn<int>("zoom");
    QTest::addColumn<int>("hMax");
    QTest::addColumn<int>("vMax");
    // Each maximum is the zoomed side less the 522 x 411 canvas, never below zero: 64 * 15 = 960
    // gives 960 - 522 = 438 across and 960 - 411 = 549 down; 600 at zoom 1 gives 78, 450 gives 39,
    // and 64 * 9 = 576 gives 54 and 165.
    QTest::newRow("64x64 at 15") << 64 << 64 << 15 << 438 << 549;
    QTest::newRow("522x411 at 1") << 522 << 411 << 1 << 0 << 0;
    QTest::newRow("600x300 at 1") << 600 << 300 << 1 << 78 << 0;
    QTest::newRow("400x450 at 1") << 400 << 450 << 1 << 0 << 39;
    QTest::newRow("64x64 at 9") << 64 << 64 << 9 << 54 << 165;
}

void PixWindowTest::scrollRanges() {
    QFETCH(int, w);
    QFETCH(int, h);
    QFETCH(int, zoom);
    QFETCH(int, hMax);
    QFETCH(int, vMax);
    Editor ed;
    ed.write("ONE.PIX", {SolidFrame("ONE", w, h, 7)});
    QVERIFY(LoadThroughDialog(ed, "ONE.PIX"));
    Bar(ed, "ZoomScroll")->setValue(zoom);
    QCOMPARE(Text(ed, "ZoomLabel"), QString("Zoom  x %1").arg(zoom));
    QCOMPARE(Bar(ed, "EditBoxHScroll")->maximum(), hMax);
    QCOMPARE(Bar(ed, "EditBoxVScroll")->maximum(), vMax);
    if (hMax > 0) {
        // One scroll step is one zoomed pixel and a page is four of them.
        QCOMPARE(Bar(ed, "EditBoxHScroll")->singleStep(), zoom);
        QCOMPARE(Bar(ed, "EditBoxHScroll")->pageStep(), 4 * zoom);
    }
    if (vMax > 0) {
        QCOMPARE(Bar(ed, "EditBoxVScroll")->singleStep(), zoom);
        QCOMPARE(Bar(ed, "EditBoxVScroll")->pageStep(), 4 * zoom);
    }
    // Zooming back out drops the scroll values to the new maxima.
    Bar(ed, "EditBoxVScroll")->setValue(vMax);
    Bar(ed, "ZoomScroll")->setValue(1);
    // With 64 x 64 the bound is 0, so a value left at 549 would fail; with 400 x 450 it is 39.
    QVERIFY(Bar(ed, "EditBoxVScroll")->value() <= std::max(0, h - kCanvasHeight));
}

void PixWindowTest::canvasPixelMapping() {
    struct Case {
        QPoint p;
        int h, v, z, c, r;
    };
    // CanvasPixel adds the scroll offset and divides by the zoom, rounding down: (10 + 30) / 15 =
    // 2 and (0 + 15) / 15 = 1; points left of or above the canvas give negative pixels, (-1, -5)
    // at zoom 4 giving (-1, -2), instead of being clamped to 0.
    const Case cases[] = {{{0, 0}, 0, 0, 4, 0, 0},   {{3, 3}, 0, 0, 4, 0, 0},     {{4, 7}, 0, 0, 4, 1, 1},
                          {{10, 0}, 30, 15, 15, 2, 1}, {{-1, -5}, 0, 0, 4, -1, -2}, {{-1, 0}, 0, 0, 1, -1, 0}};
    for (const Case& k : cases) {
        const FramePixel px = CanvasPixel(k.p, k.h, k.v, k.z);
        QCOMPARE(px.c, k.c);
        QCOMPARE(px.r, k.r);
    }
}

void PixWindowTest::canvasPointerAndWheel() {
    Editor ed;
    ed.write("BIG.PIX", {SolidFrame("BIG", 64, 64, 7)});
    QVERIFY(LoadThroughDialog(ed, "BIG.PIX"));
    // The cross only while a press on the canvas does something.
    QCOMPARE(Canvas(ed)->cursor().shape(), Qt::ArrowCursor);
    ChoosePen(ed);
    QCOMPARE(Canvas(ed)->cursor().shape(), Qt::CrossCursor);
    Press(ed.find<QWidget>("ToolSelect2"));
    QCOMPARE(Canvas(ed)->cursor().shape(), Qt::CrossCursor);
    MessageSeen erase;
    answerMessage(&erase, QMessageBox::No);
    Press(ed.find<QWidget>("ToolSelect4"));
    Release(ed.find<QWidget>("ToolSelect4"));
    QVERIFY(erase.seen);
    // Answering No to the erase question leaves no tool chosen, so the canvas shows the arrow
    // again.
    QCOMPARE(Canvas(ed)->cursor().shape(), Qt::ArrowCursor);

    // The wheel scrolls: down and up, across with Shift; small turns add up to a notch.
    Bar(ed, "ZoomScroll")->setValue(15);
    // At zoom 15 one wheel notch scrolls 45 canvas pixels.
    const int step = WheelScrollStep(15);
    QCOMPARE(step, 45);
    auto turn = [&](int delta, Qt::KeyboardModifiers mods) {
        const QPointF at(100, 100);
        // Only the vertical angle delta is set; the Shift modifier alone makes the turn scroll
        // across.
        QWheelEvent e(at, Canvas(ed)->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, mods,
                      Qt::NoScrollPhase, false);
        QApplication::sendEvent(Canvas(ed), &e);
    };
    // -120 is one notch down.
    turn(-120, Qt::NoModifier);
    QCOMPARE(Bar(ed, "EditBoxVScroll")->value(), step);
    // -240 with Shift is two notches across and leaves the vertical bar where it was.
    turn(-240, Qt::ShiftModifier);
    QCOMPARE(Bar(ed, "EditBoxHScroll")->value(), 2 * step);
    QCOMPARE(Bar(ed, "EditBoxVScroll")->value(), step);
    // Half a notch moves nothing; the second half completes the notch and scrolls.
    turn(-60, Qt::NoModifier);
    QCOMPARE(Bar(ed, "EditBoxVScroll")->value(), step);
    turn(-60, Qt::NoModifier);
    QCOMPARE(Bar(ed, "EditBoxVScroll")->value(), 2 * step);
    // Ten notches up clamp the bar at 0.
    turn(1200, Qt::NoModifier);
    QCOMPARE(Bar(ed, "EditBoxVScroll")->value(), 0);
}

void PixWindowTest::canvasDrawsOnlyTheFrame() {
    Editor ed;
    // Column c holds index c + 100, so the colour at any canvas x tells which column is drawn
    // there.
    Bytes pixels(40 * 30, 0);
    for (int r = 0; r < 30; ++r)
        for (int c = 0; c < 40; ++c) pixels[static_cast<std::size_t>(r * 40 + c)] = static_cast<std::uint8_t>(c + 100);
    ed.write("GRAD.PIX", {{"GRAD", 40, 30, pixels}});
    QVERIFY(LoadThroughDialog(ed, "GRAD.PIX"));
    Bar(ed, "ZoomScroll")->setValue(15);  // 600 x 450: scrolls both ways
    Bar(ed, "EditBoxHScroll")->setValue(31);
    Bar(ed, "EditBoxVScroll")->setValue(20);
    // The pixel grid of the high zooms is off: colours are read where its lines would be.
    ed.window->canvasTools().setGrid(false);
    const QImage shot = Canvas(ed)->grab().toImage();
    // Canvas x maps to column (x + 31) / 15.
    for (int x : {0, 13, 14, 200, 521}) QCOMPARE(shot.pixel(x, 5), RaceColour(100 + (x + 31) / 15));
    // At zoom 1 the canvas' own dark grey shows right of and below the frame.
    Bar(ed, "ZoomScroll")->setValue(1);
    const QImage small = Canvas(ed)->grab().toImage();
    // (39, 0) is the last frame column, index 139; one pixel right is already the background.
    QCOMPARE(small.pixel(39, 0), RaceColour(139));
    QCOMPARE(small.pixel(40, 0), qRgb(0x40, 0x40, 0x40));
    QCOMPARE(small.pixel(0, 30), qRgb(0x40, 0x40, 0x40));
}

void PixWindowTest::penPaintsClippedBlots() {
    Editor ed;
    ed.write("P.PIX", {SolidFrame("P", 20, 20, 0)});
    QVERIFY(LoadThroughDialog(ed, "P.PIX"));
    ChoosePen(ed);
    PickSwatch(ed, 9);
    // Nine presses of ">" take the size from " 1" to " 10", a radius of 9.
    for (int i = 0; i < 9; ++i) ClickNamed(ed, "PenSize1");
    QCOMPARE(Text(ed, "Label4"), QString(" 10"));

    // Radius 9 pressed at the corners: only the part inside the frame is painted.
    PaintAt(ed, 0, 0);
    PaintAt(ed, 19, 19);
    const auto& px = ed.state.PixEd.EditPixels;
    for (int r = 0; r < 20; ++r)
        for (int c = 0; c < 20; ++c) {
            const bool painted = (c <= 9 && r <= 9) || (c >= 10 && r >= 10);
            QCOMPARE(px[static_cast<std::size_t>(r * 20 + c)], std::uint8_t(painted ? 9 : 0));
        }
    // The buffer keeps its one byte beyond the 400 frame pixels.
    QCOMPARE(px.size(), std::size_t{401});
    // The display copy holds exactly the same pixels.
    QCOMPARE(Indexes(ed.window->displayCopy()), Frame(ed.state.PixEd, 20, 20));
    // And the canvas shows them.
    const QImage shot = Canvas(ed)->grab().toImage();
    // At zoom 1 canvas (9, 9) is frame pixel (9, 9), inside the first blot; (10, 9) lies outside
    // both.
    QCOMPARE(shot.pixel(9, 9), RaceColour(9));
    QCOMPARE(shot.pixel(10, 9), RaceColour(0));

    // A single-pixel pen right of or below the frame changes nothing; a wider one reaches in.
    for (int i = 0; i < 9; ++i) ClickNamed(ed, "PenSize0");
    QCOMPARE(Text(ed, "Label4"), QString(" 1"));
    PickSwatch(ed, 33);
    const auto before = Frame(ed.state.PixEd, 20, 20);
    // Column 20 and row 20 are just outside the 20 x 20 frame.
    PaintAt(ed, 20, 5);
    PaintAt(ed, 5, 20);
    QCOMPARE(Frame(ed.state.PixEd, 20, 20), before);
    ClickNamed(ed, "PenSize1");
    ClickNamed(ed, "PenSize1");  // radius 2, " 3"
    QCOMPARE(Text(ed, "Label4"), QString(" 3"));
    PaintAt(ed, 21, 5);  // columns 19..23: only 19 is in the frame
    for (int r = 0; r < 20; ++r) {
        // Rows 3..7 of column 19 get 33 while column 18 is untouched, so the blot is clipped
        // rather than shifted into the frame.
        const std::uint8_t want = (r >= 3 && r <= 7) ? 33 : before[static_cast<std::size_t>(r * 20 + 19)];
        QCOMPARE(ed.state.PixEd.EditPixels[static_cast<std::size_t>(r * 20 + 19)], want);
        QCOMPARE(ed.state.PixEd.EditPixels[static_cast<std::size_t>(r * 20 + 18)],
                 std::uint8_t(before[static_cast<std::size_t>(r * 20 + 18)]));
    }
    // Nothing reached the file's bytes.
    const int off = ed.state.Pix.FrameDataOffsets[1];
    QVERIFY(std::all_of(ed.state.Pix.PixBytes.begin() + off, ed.state.Pix.PixBytes.begin() + off + 400,
                        [](std::uint8_t b) { return b == 0; }));
}

void PixWindowTest::penDragAndSizes() {
    Editor ed;
    ed.write("D.PIX", {SolidFrame("D", 64, 32, 0)});
    QVERIFY(LoadThroughDialog(ed, "D.PIX"));
    // At zoom 4 a frame pixel is the canvas point divided by 4.
    Bar(ed, "ZoomScroll")->setValue(4);
    PickSwatch(ed, 5);

    // No tool chosen yet: the canvas is inert.
    PaintAt(ed, 8, 8);
    // Canvas (8, 8) lands on frame pixel (2, 2); with no tool it stays 0.
    QCOMPARE(ed.state.PixEd.EditPixels[2 * 64 + 2], std::uint8_t{0});

    ChoosePen(ed);
    FrameCanvas* canvas = Canvas(ed);
    QTest::mousePress(canvas, Qt::LeftButton, {}, {8, 8});       // pixel (2, 2)
    QTest::mouseMove(canvas, {40, 8});                            // (10, 2)
    QTest::mouseMove(canvas, {-20, 8});                           // left of the canvas: nothing
    QTest::mouseRelease(canvas, Qt::LeftButton, {}, {40, 8});
    QTest::mouseMove(canvas, {60, 8});                            // pen is up: nothing
    const auto& px = ed.state.PixEd.EditPixels;
    // Only the two points the pen visited get colour 5; the moves between them paint no connecting
    // line, and the move after release paints nothing.
    for (int c = 0; c < 20; ++c)
        QCOMPARE(px[static_cast<std::size_t>(2 * 64 + c)], std::uint8_t(c == 2 || c == 10 ? 5 : 0));

    // ">" stops at " 10" and "<" at " 1".
    for (int i = 0; i < 12; ++i) ClickNamed(ed, "PenSize1");
    QCOMPARE(Text(ed, "Label4"), QString(" 10"));
    for (int i = 0; i < 12; ++i) ClickNamed(ed, "PenSize0");
    QCOMPARE(Text(ed, "Label4"), QString(" 1"));
}

void PixWindowTest::colourPickReturnsPaintedColour() {
    Editor ed;
    ed.write("C.PIX", {SolidFrame("C", 10, 10, 44)});
    QVERIFY(LoadThroughDialog(ed, "C.PIX"));
    ChoosePen(ed);
    PickSwatch(ed, 77);
    PaintAt(ed, 5, 5);
    PickSwatch(ed, 1);
    // The pick tool reads the colour under the press: 77 where the pen painted, 44 one pixel left
    // on the loaded fill.
    Press(ed.find<QWidget>("ToolSelect2"));
    PaintAt(ed, 5, 5);
    QCOMPARE(ed.state.PixEd.CurrentColour, std::uint8_t{77});
    QCOMPARE(Text(ed, "ColLabel"), QString("77"));
    PaintAt(ed, 4, 5);
    QCOMPARE(Text(ed, "ColLabel"), QString("44"));
    PaintAt(ed, 50, 5);  // outside the frame: no pick
    QCOMPARE(Text(ed, "ColLabel"), QString("44"));
    QCOMPARE(ed.state.PixEd.EditPixels[5 * 10 + 5], std::uint8_t{77});  // picking paints nothing
    // The sample on the palette surface shows the picked colour.
    const QImage surface = ed.find<QWidget>("PixSurface")->grab().toImage();
    QCOMPARE(surface.pixel(745, 248), RaceColour(44));
}

void PixWindowTest::swatchEdgeCases_data() {
    QTest::addColumn<QPoint>("point");
    QTest::addColumn<int>("expected");  // -1: the press picks nothing
    // Swatch cells are 8 pixels square, eight to a row, from (729, 265): (737, 273) is column 1 of
    // row 1, index 9, and (792, 520) is column 7 of row 31, index 255.
    QTest::newRow("(730,266)") << QPoint(730, 266) << 0;
    QTest::newRow("(792,520)") << QPoint(792, 520) << 255;
    QTest::newRow("(737,273)") << QPoint(737, 273) << 9;
    // The grid is drawn from column 729 and row 265, yet a press on that column or row picks
    // nothing, nor does one below the last row.
    QTest::newRow("(729,300)") << QPoint(729, 300) << -1;
    QTest::newRow("(760,265)") << QPoint(760, 265) << -1;
    QTest::newRow("(760,521)") << QPoint(760, 521) << -1;
}

void PixWindowTest::swatchEdgeCases() {
    QFETCH(QPoint, point);
    QFETCH(int, expected);
    Editor ed;
    QWidget* surface = ed.find<QWidget>("PixSurface");
    // (760, 400) is mid-grid, giving a colour other than 0, 9 and 255, so a press that picks
    // nothing keeps a value the expected ones cannot match.
    Press(surface, QPoint(760, 400));  // some other colour first
    const int before = ed.state.PixEd.CurrentColour;
    QVERIFY(before != 0 && before != 255 && before != 9);
    Press(surface, point);
    const int now = expected < 0 ? before : expected;
    QCOMPARE(int(ed.state.PixEd.CurrentColour), now);
    QCOMPARE(Text(ed, "ColLabel"), QString::number(now));

    // The swatch and the sample are drawn exactly where they are picked from.
    const QImage shot = surface->grab().toImage();
    QCOMPARE(shot.pixel(729, 265), RaceColour(0));
    QCOMPARE(shot.pixel(736, 272), RaceColour(0));
    QCOMPARE(shot.pixel(737, 265), RaceColour(1));
    QCOMPARE(shot.pixel(792, 520), RaceColour(255));
    QVERIFY(shot.pixel(793, 520) != RaceColour(255));
    // Both sample points show whatever colour is current, picked or kept.
    QCOMPARE(shot.pixel(730, 240), RaceColour(now));
    QCOMPARE(shot.pixel(760, 255), RaceColour(now));
}

void PixWindowTest::paletteSwitch() {
    Editor ed;
    ed.write("TWELVE.PIX", NumberedFrames(12, 16, 12));
    QVERIFY(LoadThroughDialog(ed, "TWELVE.PIX"));
    Click(ed.find<QWidget>("ThumbNail4"));  // frame 5
    QCOMPARE(ed.state.PixEd.PixCurrentFrame, 5);
    ChoosePen(ed);
    PickSwatch(ed, 200);
    PaintAt(ed, 0, 0);
    Press(ed.find<QWidget>("UpdateArrow"));
    Release(ed.find<QWidget>("UpdateArrow"));
    PaintAt(ed, 1, 1);  // not committed: lost by the switch
    Bar(ed, "ZoomScroll")->setValue(6);
    // Two preview ticks, so the switch has a choice to clear.
    Click(ed.find<QCheckBox>("AnimChoose1"));
    Click(ed.find<QCheckBox>("AnimChoose2"));

    // Switching to the menu palette rebuilds the view: frame 1 at zoom 1, colour 0, and an empty
    // preview list, whose count AnimList[0] holds.
    QTest::mouseClick(ed.find<QRadioButton>("PalSelect1"), Qt::LeftButton);
    QCOMPARE(ed.window->currentPalette(), 2);
    QCOMPARE(ed.state.PixEd.PaletteBase, 769);
    QCOMPARE(ed.state.PixEd.PixCurrentFrame, 1);
    QCOMPARE(Bar(ed, "ZoomScroll")->value(), 1);
    QCOMPARE(Text(ed, "ZoomLabel"), QString("Zoom  x 1"));
    QCOMPARE(Text(ed, "InfoBox1"), QString("1"));
    QCOMPARE(int(ed.state.PixEd.CurrentColour), 0);
    QCOMPARE(Text(ed, "ColLabel"), QString("0"));
    QCOMPARE(int(ed.state.PixEd.AnimList[0]), 0);
    QVERIFY(!ed.find<QCheckBox>("AnimChoose1")->isChecked());
    QCOMPARE(Text(ed, "TotAniFrLabel"), QString("0"));
    QVERIFY(std::equal(ed.state.BmpImage.begin(), ed.state.BmpImage.begin() + kBmpHeaderSize,
                       ed.state.Palettes.BmpHeaders.begin() + kBmpHeaderSize));

    // Everything is shown in menu colours, and the committed pixel survived the rebuild.
    QCOMPARE(Canvas(ed)->grab().toImage().pixel(3, 3), MenuColour(1));
    // ThumbNail2 shows frame 3, filled with index 3.
    QCOMPARE(ed.find<QWidget>("ThumbNail2")->grab().toImage().pixel(2, 2), MenuColour(3));
    const QImage five = ed.state.FramePictures[5];
    QCOMPARE(five.pixel(0, 0), MenuColour(200));
    // Frame 5's picture keeps the committed 200 at (0, 0) but its loaded 5 at (1, 1): the
    // uncommitted dot was lost.
    QCOMPARE(five.pixelIndex(1, 1), 5);
    QCOMPARE(ed.find<QWidget>("PixSurface")->grab().toImage().pixel(729, 265), MenuColour(0));
    // Opening frame 5 again reloads its edit copy from the file data.
    Click(ed.find<QWidget>("ThumbNail4"));
    QCOMPARE(ed.state.PixEd.EditPixels[0], std::uint8_t{200});
    QCOMPARE(ed.state.PixEd.EditPixels[16 + 1], std::uint8_t{5});

    // Back to race: the same pictures in race colours.
    QTest::mouseClick(ed.find<QRadioButton>("PalSelect0"), Qt::LeftButton);
    // The rebuilt picture is the same, now in race colours.
    QCOMPARE(ed.state.FramePictures[5].pixel(0, 0), RaceColour(200));
}

void PixWindowTest::fullScreenShowsUncommittedPixels() {
    Editor ed;
    ed.write("F.PIX", {SolidFrame("F", 64, 48, 3)});
    QVERIFY(LoadThroughDialog(ed, "F.PIX"));
    ChoosePen(ed);
    PickSwatch(ed, 200);
    PaintAt(ed, 10, 10);

    // The full-screen view runs modally, so its checks run inside the whenModal callback; the
    // click ends the view, after which no FullScreenWindow child remains.
    bool checked = false;
    whenModal([&checked](QWidget* w) {
        auto* view = qobject_cast<FullScreenWindow*>(w);
        if (!view) return;
        const QImage shot = view->grab().toImage();
        const QPoint o = view->pictureOrigin();
        // Centred on the window's real middle, not on a fixed point.
        QCOMPARE(o, QPoint((view->width() - 64) / 2, (view->height() - 48) / 2));
        // (10, 10) from the origin is the uncommitted 200; the next pixel has the frame's 3, and
        // outside the picture is black.
        QCOMPARE(shot.pixel(o + QPoint(10, 10)), RaceColour(200));
        QCOMPARE(shot.pixel(o + QPoint(11, 10)), RaceColour(3));
        QCOMPARE(shot.pixel(o - QPoint(1, 1)), qRgb(0, 0, 0));
        checked = true;
        QTest::mouseClick(view, Qt::LeftButton, {}, {3, 3});
    });
    ClickNamed(ed, "cmd_FullScreen");
    QVERIFY(checked);
    QVERIFY(!ed.window->findChild<FullScreenWindow*>());
}

void PixWindowTest::pagingArithmetic() {
    struct Case {
        int button, first, last, n, expected;
    };
    // Button 3 moves a page of nine forward and button 0 a page back; buttons 2 and 1 move one
    // frame; a page never starts before 1 or runs past frame n: 10 + 9 = 19 would show up to 27 of
    // 20 frames, so it stops at 20 - 8 = 12, and 3 - 9 stops at 1.
    const Case cases[] = {
        {3, 1, 9, 20, 10},  {3, 10, 18, 20, 12}, {0, 12, 20, 20, 3},   {0, 3, 11, 20, 1},
        {2, 1, 9, 10, 2},   {1, 2, 10, 10, 1},   {3, 235, 243, 250, 242}, {0, 5, 13, 250, 1},
    };
    for (const Case& c : cases) QCOMPARE(PagedFirstFrame(c.button, c.first, c.last, c.n), c.expected);
}

void PixWindowTest::paging_data() {
    QTest::addColumn<int>("frames");
    QTest::addColumn<QList<int>>("presses");
    QTest::addColumn<QList<int>>("firsts");
    // With 12 frames the last page starts at 12 - 8 = 4, so the third single step and the page
    // forward both stop there.
    QTest::newRow("20 frames") << 20 << QList<int>{3, 3, 0, 0} << QList<int>{10, 12, 3, 1};
    QTest::newRow("10 frames") << 10 << QList<int>{2, 1} << QList<int>{2, 1};
    QTest::newRow("steps") << 12 << QList<int>{2, 2, 2, 1, 3, 0} << QList<int>{2, 3, 4, 3, 4, 1};
}

void PixWindowTest::paging() {
    QFETCH(int, frames);
    QFETCH(QList<int>, presses);
    QFETCH(QList<int>, firsts);
    Editor ed;
    ed.write("PAGES.PIX", NumberedFrames(frames));
    QVERIFY(LoadThroughDialog(ed, "PAGES.PIX"));
    Click(ed.find<QCheckBox>("AnimChoose1"));  // frame 2 chosen for the preview
    for (int i = 0; i < presses.size(); ++i) {
        ed.find<QPushButton>(QString("cmd_FrameAdvance%1").arg(presses[i]))->click();
        const int f = firsts[i];
        QCOMPARE(ThumbFrames(ed), Run(f));
        // Backward buttons are off only on the first page, forward ones only when frame n is in
        // the last slot.
        QCOMPARE(Enabled(ed, "cmd_FrameAdvance0"), f != 1);
        QCOMPARE(Enabled(ed, "cmd_FrameAdvance1"), f != 1);
        QCOMPARE(Enabled(ed, "cmd_FrameAdvance2"), f + 8 != frames);
        QCOMPARE(Enabled(ed, "cmd_FrameAdvance3"), f + 8 != frames);
        for (int s = 0; s < 9; ++s) {
            // The preview tick follows frame 2 to whichever slot shows it and is unticked
            // everywhere else.
            QCOMPARE(ed.find<QCheckBox>(QString("AnimChoose%1").arg(s))->isChecked(), f + s == 2);
            QCOMPARE(Text(ed, QString("IdNameBox%1").arg(s)), QString("F%1").arg(f + s));
        }
    }
    // Paging moves neither the current frame nor the preview choice.
    QCOMPARE(ed.state.PixEd.PixCurrentFrame, 1);
    // AnimFlags is indexed by frame number; frame 2 stays chosen.
    QCOMPARE(int(ed.state.PixEd.AnimFlags[2]), 1);
}

void PixWindowTest::pagingAllFrames() {
    Editor ed;
    ed.write("MANY.PIX", NumberedFrames(250, 4, 4));
    QVERIFY(LoadThroughDialog(ed, "MANY.PIX"));
    QCOMPARE(Text(ed, "FramesLabel"), QString("Total Frames = 250"));
    auto* last = ed.find<QPushButton>("cmd_FrameAdvance3");
    int presses = 0;
    // The cap of 40 presses bounds the loop should the button never turn off.
    while (last->isEnabled() && presses < 40) {
        last->click();
        ++presses;
    }
    QCOMPARE(presses, 27);  // 1, 10, ..., 235 in steps of nine, then the last seven
    QCOMPARE(ThumbFrames(ed), Run(242));
    QVERIFY(!Enabled(ed, "cmd_FrameAdvance2"));
    // One frame back from 242 is 241; a page back from 241 is 232.
    ed.find<QPushButton>("cmd_FrameAdvance1")->click();
    QCOMPARE(ThumbFrames(ed), Run(241));
    ed.find<QPushButton>("cmd_FrameAdvance0")->click();
    QCOMPARE(ThumbFrames(ed), Run(232));
    // The thumbnail of a far frame works like any other.
    Click(ed.find<QWidget>("ThumbNail8"));
    // Slot 8 of the page starting at 232 is frame 240, whose pixels hold index 240.
    QCOMPARE(ed.state.PixEd.PixCurrentFrame, 240);
    QCOMPARE(ed.state.PixEd.EditPixels[0], std::uint8_t(240));
}

void PixWindowTest::mirrors() {
    Editor ed;
    // Distinct values in every pixel make each mirror's reordering visible; the odd 5 x 3 frame
    // has a middle row and column that stay in place.
    ed.write("M.PIX", {{"SMALL", 3, 2, {1, 2, 3, 4, 5, 6}},
                       {"ODD", 5, 3, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}}});
    QVERIFY(LoadThroughDialog(ed, "M.PIX"));
    auto* leftRight = ed.find<ImageButton>("FlipImageBut0");
    auto* upsideDown = ed.find<ImageButton>("FlipImageBut2");

    Press(leftRight);
    // The button looks pressed only while held.
    QVERIFY(leftRight->pressedLook());
    Release(leftRight);
    QVERIFY(!leftRight->pressedLook());
    // Left-right reverses each row: 1 2 3 / 4 5 6 becomes 3 2 1 / 6 5 4.
    QCOMPARE(Frame(ed.state.PixEd, 3, 2), (std::vector<int>{3, 2, 1, 6, 5, 4}));
    QCOMPARE(Indexes(ed.window->displayCopy()), Frame(ed.state.PixEd, 3, 2));
    Click(leftRight);
    QCOMPARE(Frame(ed.state.PixEd, 3, 2), (std::vector<int>{1, 2, 3, 4, 5, 6}));
    Click(upsideDown);
    // Upside-down swaps the rows.
    QCOMPARE(Frame(ed.state.PixEd, 3, 2), (std::vector<int>{4, 5, 6, 1, 2, 3}));
    QCOMPARE(Indexes(ed.window->displayCopy()), Frame(ed.state.PixEd, 3, 2));

    Click(ed.find<QWidget>("ThumbNail1"));
    Click(upsideDown);
    QCOMPARE(Frame(ed.state.PixEd, 5, 3), (std::vector<int>{11, 12, 13, 14, 15, 6, 7, 8, 9, 10, 1, 2, 3, 4, 5}));
    Click(leftRight);
    QCOMPARE(Frame(ed.state.PixEd, 5, 3), (std::vector<int>{15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1}));
    QCOMPARE(Indexes(ed.window->displayCopy()), Frame(ed.state.PixEd, 5, 3));
    // Each mirror applied twice in all brings back 1..15.
    Click(leftRight);
    Click(upsideDown);
    QCOMPARE(Frame(ed.state.PixEd, 5, 3), Run(1, 15));
    QCOMPARE(Text(ed, "InfoBox2"), QString("5"));  // the size never changes
}

void PixWindowTest::eraseAsksFirst() {
    Editor ed;
    ed.write("E.PIX", {SolidFrame("ONE", 8, 6, 12), SolidFrame("TWO", 4, 4, 13)});
    QVERIFY(LoadThroughDialog(ed, "E.PIX"));
    ChoosePen(ed);
    auto* erase = ed.find<ImageButton>("ToolSelect4");

    // The first pass answers No and the second Yes, so the second still starts from the loaded
    // 12s.
    for (QMessageBox::StandardButton answer : {QMessageBox::No, QMessageBox::Yes}) {
        bool asked = false;
        whenModal([&asked, answer, erase](QWidget* w) {
            auto* box = qobject_cast<QMessageBox*>(w);
            if (!box) return;
            QCOMPARE(box->windowTitle(), QString("Erase This Image"));
            QCOMPARE(box->text(), QString("Are you sure you want to\nErase this image."));
            QCOMPARE(box->icon(), QMessageBox::Question);
            QCOMPARE(box->standardButtons(), QMessageBox::Yes | QMessageBox::No);
            // No is the default button, so Enter keeps the picture.
            QCOMPARE(box->defaultButton(), box->button(QMessageBox::No));
            QVERIFY(erase->pressedLook());  // chosen while the question is up
            asked = true;
            box->button(answer)->click();
        });
        Press(erase);
        Release(erase);
        QVERIFY(asked);
        QVERIFY(!erase->pressedLook());
        // Yes fills the 8 x 6 edit copy with 0; No leaves its 12s.
        const int want = answer == QMessageBox::Yes ? 0 : 12;
        QCOMPARE(Frame(ed.state.PixEd, 8, 6), std::vector<int>(48, want));
        QCOMPARE(Indexes(ed.window->displayCopy()), std::vector<int>(48, want));
    }
    // After the question no tool is active: the canvas paints nothing.
    PickSwatch(ed, 99);
    PaintAt(ed, 1, 1);
    // Pixel (1, 1) of the 8-wide frame is index 8 + 1; it keeps the 0 from the erase.
    QCOMPARE(int(ed.state.PixEd.EditPixels[8 + 1]), 0);
    // The file's bytes never changed: going to another frame and back brings the old pixels.
    Click(ed.find<QWidget>("ThumbNail1"));
    Click(ed.find<QWidget>("ThumbNail0"));
    // The erase touched only the edit copy, so reopening frame 1 from the file brings the 12s
    // back.
    QCOMPARE(Frame(ed.state.PixEd, 8, 6), std::vector<int>(48, 12));
}

void PixWindowTest::commitUpdatesFrameAndThumbnails() {
    Editor ed;
    ed.write("C20.PIX", NumberedFrames(20, 8, 8));
    QVERIFY(LoadThroughDialog(ed, "C20.PIX"));
    ChoosePen(ed);
    PickSwatch(ed, 250);
    PaintAt(ed, 2, 3);
    // Frame 1's picture still shows its loaded 1 until the arrow commits.
    QCOMPARE(ed.state.FramePictures[1].pixelIndex(2, 3), 1);  // not yet committed

    auto* arrow = ed.find<ImageButton>("UpdateArrow");
    Press(arrow);
    QVERIFY(arrow->pressedLook());
    Release(arrow);
    QVERIFY(!arrow->pressedLook());
    const std::size_t off = static_cast<std::size_t>(ed.state.Pix.FrameDataOffsets[1]);
    // File data is row-major from the frame's offset: (2, 3) is off + 3 * 8 + 2, and its left
    // neighbour keeps 1.
    QCOMPARE(ed.state.Pix.PixBytes[off + 3 * 8 + 2], std::uint8_t{250});
    QCOMPARE(ed.state.Pix.PixBytes[off + 3 * 8 + 1], std::uint8_t{1});
    QCOMPARE(ed.state.FramePictures[1].pixelIndex(2, 3), 250);
    QCOMPARE(ed.find<QWidget>("ThumbNail0")->grab().toImage().pixel(2, 3), RaceColour(250));
    // The shared BMP buffer holds the frame's image, bottom row first.
    QCOMPARE(ed.state.BmpImage.size(), kBmpHeaderSize + 64);
    // Row 3 of the 8-row frame is BMP row 7 - 3 = 4 counting from the bottom, and the buffer holds
    // the header plus 64 pixels.
    QCOMPARE(ed.state.BmpImage[kBmpHeaderSize + (7 - 3) * 8 + 2], std::uint8_t{250});

    // A commit while the frame is paged out of view changes no thumbnail; paging back shows it.
    Click(ed.find<QWidget>("ThumbNail1"));  // frame 2
    PaintAt(ed, 0, 0);
    // A page forward shows frames 10..18, so frame 2 is out of view when committed.
    ed.find<QPushButton>("cmd_FrameAdvance3")->click();
    QCOMPARE(ThumbFrames(ed), Run(10));
    Press(arrow);
    Release(arrow);
    for (int s = 0; s < 9; ++s)
        QCOMPARE(ed.find<QWidget>(QString("ThumbNail%1").arg(s))->grab().toImage().pixel(0, 0), RaceColour(10 + s));
    ed.find<QPushButton>("cmd_FrameAdvance0")->click();
    // Paged back, slot 1 shows frame 2 with the committed 250 at (0, 0).
    QCOMPARE(ed.find<QWidget>("ThumbNail1")->grab().toImage().pixel(0, 0), RaceColour(250));
}

void PixWindowTest::thumbnailClickDropsEdits() {
    Editor ed;
    ed.write("T.PIX", {SolidFrame("A", 600, 500, 1), SolidFrame("B", 30, 20, 2)});
    QVERIFY(LoadThroughDialog(ed, "T.PIX"));
    Bar(ed, "ZoomScroll")->setValue(3);
    // At zoom 3 the 600-wide frame is 1800 pixels wide, so 500 is a valid scroll value.
    Bar(ed, "EditBoxHScroll")->setValue(500);
    QCOMPARE(Bar(ed, "EditBoxHScroll")->value(), 500);
    ChoosePen(ed);
    PickSwatch(ed, 7);
    PaintAt(ed, 0, 0);
    // Opening another frame drops the uncommitted blot and resets zoom and scrolling for it.
    Click(ed.find<QWidget>("ThumbNail1"));
    QCOMPARE(ed.state.PixEd.PixCurrentFrame, 2);
    QCOMPARE(Bar(ed, "ZoomScroll")->value(), 1);
    QCOMPARE(Bar(ed, "EditBoxHScroll")->maximum(), 0);
    QCOMPARE(Bar(ed, "EditBoxHScroll")->value(), 0);
    QCOMPARE(Text(ed, "InfoBox0"), QString("B"));
    QCOMPARE(Text(ed, "InfoBox2"), QString("30"));
    QCOMPARE(Text(ed, "InfoBox3"), QString("20"));
    // The edit copy is resized to the 30 x 20 frame plus one byte, not kept at the old frame's
    // size.
    QCOMPARE(ed.state.PixEd.EditPixels.size(), std::size_t{601});
    QCOMPARE(ed.window->displayCopy().size(), QSize(30, 20));
    Click(ed.find<QWidget>("ThumbNail0"));
    QCOMPARE(ed.state.PixEd.EditPixels[0], std::uint8_t{1});  // the uncommitted blot is gone
    QCOMPARE(ed.window->displayCopy().pixelIndex(0, 0), 1);
}

void PixWindowTest::previewListAndSteps() {
    Editor ed;
    ed.write("A.PIX", NumberedFrames(12, 20, 10));
    QVERIFY(LoadThroughDialog(ed, "A.PIX"));
    auto tick = [&](int place) { Click(ed.find<QCheckBox>(QString("AnimChoose%1").arg(place))); };

    tick(4);  // frame 5 alone: shown, buttons stay disabled
    QCOMPARE(Text(ed, "TotAniFrLabel"), QString("1"));
    QCOMPARE(Text(ed, "CurFrAniLabel"), QString("5"));
    QVERIFY(!Enabled(ed, "AnimateButs2"));
    tick(1);
    tick(8);
    const auto& list = ed.state.PixEd.AnimList;
    // AnimList[0] holds the count and the chosen frames follow in frame order, not tick order,
    // then 0: ticking slots 4, 1 and 8 gives 3, 2, 5, 9, 0.
    QCOMPARE((std::vector<int>{list[0], list[1], list[2], list[3], list[4]}), (std::vector<int>{3, 2, 5, 9, 0}));
    QCOMPARE(Text(ed, "TotAniFrLabel"), QString("3"));
    // With the list grown, the preview shows frame 2.
    QCOMPARE(Text(ed, "CurFrAniLabel"), QString("2"));
    for (int i = 0; i < 4; ++i) QVERIFY(Enabled(ed, QString("AnimateButs%1").arg(i)));
    QWidget* box = ed.find<QWidget>("AnimBox");
    // (85, 91) lies inside the centred 20 x 10 picture at offset (75, 86), so its colour tells
    // which frame is shown.
    QCOMPARE(box->grab().toImage().pixel(85, 91), RaceColour(2));

    auto* forward = ed.find<QPushButton>("AnimateButs2");
    auto* backward = ed.find<QPushButton>("AnimateButs1");
    QList<int> seen;
    for (int i = 0; i < 4; ++i) {
        forward->click();
        seen << Text(ed, "CurFrAniLabel").toInt();
    }
    // Forward wraps from the last chosen frame back to the first.
    QCOMPARE(seen, (QList<int>{5, 9, 2, 5}));
    QCOMPARE(box->grab().toImage().pixel(85, 91), RaceColour(5));
    forward->click();
    forward->click();  // at 2 again
    seen.clear();
    for (int i = 0; i < 2; ++i) {
        backward->click();
        seen << Text(ed, "CurFrAniLabel").toInt();
    }
    // Backward from 2 wraps round to 9.
    QCOMPARE(seen, (QList<int>{9, 5}));

    // A committed edit shows at the frame's next turn; an uncommitted one never.
    Click(ed.find<QWidget>("ThumbNail8"));  // frame 9
    ChoosePen(ed);
    PickSwatch(ed, 222);
    for (int i = 0; i < 9; ++i) ClickNamed(ed, "PenSize1");
    // A radius-9 blot at (10, 5) covers the frame pixel under the sample point, (85 - 75, 91 - 86)
    // = (10, 5).
    PaintAt(ed, 10, 5);
    forward->click();  // 9
    QCOMPARE(Text(ed, "CurFrAniLabel"), QString("9"));
    // Uncommitted, frame 9's turn still shows its own index.
    QCOMPARE(box->grab().toImage().pixel(85, 91), RaceColour(9));
    Press(ed.find<QWidget>("UpdateArrow"));
    Release(ed.find<QWidget>("UpdateArrow"));
    forward->click();
    forward->click();
    forward->click();  // 2, 5, 9
    // After the commit, frame 9's next turn shows 222.
    QCOMPARE(box->grab().toImage().pixel(85, 91), RaceColour(222));

    tick(1);
    tick(4);
    tick(8);
    // Unticking all three empties the list: both labels read 0, the buttons go off and the box
    // turns black.
    QCOMPARE(Text(ed, "TotAniFrLabel"), QString("0"));
    QCOMPARE(Text(ed, "CurFrAniLabel"), QString("0"));
    QVERIFY(!Enabled(ed, "AnimateButs0"));
    QCOMPARE(box->grab().toImage().pixel(85, 91), qRgb(0, 0, 0));
    forward->click();  // disabled: nothing
    QCOMPARE(Text(ed, "CurFrAniLabel"), QString("0"));
}

void PixWindowTest::previewCentring() {
    struct Case {
        int box, side, offset;
    };
    // PreviewOffset is half the spare space, halves going to the even neighbour, and 0 when the
    // side does not fit: (170 - 64) / 2 = 53, (182 - 48) / 2 = 67, 107 / 2 gives 54, 105 / 2 gives
    // 52, 169 / 2 gives 84.
    const Case cases[] = {{170, 64, 53}, {182, 48, 67}, {170, 63, 54}, {170, 65, 52},
                          {170, 169, 0}, {170, 170, 0}, {182, 320, 0}, {170, 1, 84}};
    for (const Case& c : cases) QCOMPARE(PreviewOffset(c.box, c.side), c.offset);

    Editor ed;
    ed.write("P.PIX", {SolidFrame("BIG", 320, 200, 40), SolidFrame("SMALL", 64, 64, 41), SolidFrame("MID", 64, 48, 42),
                       SolidFrame("LITTLE", 32, 16, 43)});
    QVERIFY(LoadThroughDialog(ed, "P.PIX"));
    auto tick = [&](int place) { Click(ed.find<QCheckBox>(QString("AnimChoose%1").arg(place))); };
    QWidget* box = ed.find<QWidget>("AnimBox");

    // 64 x 48 is the largest: every frame starts at (53, 67).
    tick(2);
    tick(3);
    QImage shot = box->grab().toImage();
    QCOMPARE(shot.pixel(53, 67), RaceColour(42));
    // (116, 114) = (53 + 63, 67 + 47) is the last pixel of the 64 x 48 picture; one step beyond it
    // is black.
    QCOMPARE(shot.pixel(116, 114), RaceColour(42));
    QCOMPARE(shot.pixel(52, 67), qRgb(0, 0, 0));
    QCOMPARE(shot.pixel(117, 114), qRgb(0, 0, 0));
    ed.find<QPushButton>("AnimateButs2")->click();
    shot = box->grab().toImage();
    // The 32 x 16 frame starts at the same origin, not at its own centre, and ends at (84, 82).
    QCOMPARE(shot.pixel(53, 67), RaceColour(43));
    QCOMPARE(shot.pixel(84, 82), RaceColour(43));
    QCOMPARE(shot.pixel(85, 82), qRgb(0, 0, 0));

    // With the 320 x 200 frame chosen, everything starts at (0, 0): the large frame is squeezed to
    // the whole box, the 64 x 64 one keeps its size.
    tick(2);
    tick(3);
    tick(0);
    tick(1);
    shot = box->grab().toImage();
    // The 320 x 200 frame fills the box to (169, 181), so the box is 170 x 182.
    QCOMPARE(shot.pixel(0, 0), RaceColour(40));
    QCOMPARE(shot.pixel(169, 181), RaceColour(40));
    ed.find<QPushButton>("AnimateButs2")->click();
    shot = box->grab().toImage();
    // The 64 x 64 frame starts at (0, 0) and ends at (63, 63).
    QCOMPARE(shot.pixel(63, 63), RaceColour(41));
    QCOMPARE(shot.pixel(64, 63), qRgb(0, 0, 0));
}

void PixWindowTest::previewTimer() {
    Editor ed;
    ed.write("A.PIX", NumberedFrames(12, 20, 10));
    QVERIFY(LoadThroughDialog(ed, "A.PIX"));
    auto* timer = ed.window->findChild<QTimer*>("AnimTimer");
    // The timer starts at 200 ms and takes its interval from AnimSpeedScroll.
    QCOMPARE(timer->interval(), 200);
    Click(ed.find<QCheckBox>("AnimChoose0"));
    Click(ed.find<QCheckBox>("AnimChoose2"));
    auto* speed = Bar(ed, "AnimSpeedScroll");
    speed->setValue(20);
    QCOMPARE(timer->interval(), 20);

    auto* play = ed.find<QPushButton>("AnimateButs3");
    auto* playBack = ed.find<QPushButton>("AnimateButs0");
    play->click();
    QVERIFY(timer->isActive());
    // Frames 1 and 3 are chosen, so playing alternates the label between 3 and 1; QTRY_COMPARE
    // waits for each.
    QTRY_COMPARE(Text(ed, "CurFrAniLabel"), QString("3"));
    QTRY_COMPARE(Text(ed, "CurFrAniLabel"), QString("1"));
    playBack->click();  // the other direction's button stops it too
    QVERIFY(!timer->isActive());
    playBack->click();
    QVERIFY(timer->isActive());

    // The palette switch empties the choice but leaves the timer running; it then draws nothing.
    QTest::mouseClick(ed.find<QRadioButton>("PalSelect1"), Qt::LeftButton);
    QVERIFY(timer->isActive());
    QCOMPARE(Text(ed, "TotAniFrLabel"), QString("0"));
    QVERIFY(!ed.find<QCheckBox>("AnimChoose0")->isChecked());
    // Time for the running timer to tick shows it draws nothing while the list is empty.
    QTest::qWait(100);
    QCOMPARE(Text(ed, "CurFrAniLabel"), QString("0"));
    // A new choice plays at once.
    Click(ed.find<QCheckBox>("AnimChoose4"));
    Click(ed.find<QCheckBox>("AnimChoose5"));
    // Frames 5 and 6 chosen: the running timer reaches 6 without another press.
    QTRY_COMPARE(Text(ed, "CurFrAniLabel"), QString("6"));
    speed->setValue(2000);
    QCOMPARE(timer->interval(), 2000);
}

void PixWindowTest::loadResetsZoomAndStopsPreview() {
    Editor ed;
    ed.write("A.PIX", NumberedFrames(12, 100, 100));
    ed.write("B.PIX", NumberedFrames(4, 10, 10));
    QVERIFY(LoadThroughDialog(ed, "A.PIX"));
    Click(ed.find<QCheckBox>("AnimChoose0"));
    Click(ed.find<QCheckBox>("AnimChoose1"));
    ed.find<QPushButton>("AnimateButs3")->click();
    auto* timer = ed.window->findChild<QTimer*>("AnimTimer");
    QVERIFY(timer->isActive());
    // Zoom 7 and a running timer, to see what pressing Load resets.
    Bar(ed, "ZoomScroll")->setValue(7);

    // Cancel: zoom and timer were reset before the dialog and stay so; the document stays.
    bool cancelled = false;
    whenModal([&cancelled](QWidget* w) {
        if (!qobject_cast<LoadPixWindow*>(w)) return;
        cancelled = true;
        w->findChild<QPushButton*>("cmd_Cancel")->click();
    });
    ClickNamed(ed, "buttons0");
    QVERIFY(cancelled);
    QVERIFY(!timer->isActive());
    QCOMPARE(Bar(ed, "ZoomScroll")->value(), 1);
    QCOMPARE(ed.state.Pix.PixFrameCount, 12);
    // The preview choice survives the cancel, so its buttons stay on.
    QVERIFY(Enabled(ed, "AnimateButs0"));

    QVERIFY(LoadThroughDialog(ed, "B.PIX"));
    QCOMPARE(ed.state.Pix.PixFrameCount, 4);
    // Loading B.PIX clears the preview choice: timer and buttons off, and slot 4 hidden with only
    // four frames.
    QVERIFY(!timer->isActive());
    QVERIFY(!Enabled(ed, "AnimateButs0"));
    QCOMPARE(Text(ed, "FramesLabel"), QString("Total Frames = 4"));
    QVERIFY(!ed.find<QWidget>("ThumbNail4")->isVisible());
}


void PixWindowTest::switchingAwayAndBackStartsEmpty() {
    Editor ed;
    ed.write("A.PIX", NumberedFrames(3));
    QVERIFY(LoadThroughDialog(ed, "A.PIX"));
    ed.find<QRadioButton>("PalSelect1")->click();  // menu palette, to see the race palette come back
    // A directory other than the pixelmap, to see the switch back set it again.
    ed.state.BrowseDir = "/";
    Navigator nav(ed.state);
    // Switching to the FLI editor hides this window and empties the PIX document.
    nav.switchTo(EditorKind::Fli, ed.window.get());
    QVERIFY(!ed.window->isVisible());
    QCOMPARE(ed.state.Pix.PixFrameCount, 0);
    QPointer<QMainWindow> fli = nav.current();
    nav.switchTo(EditorKind::Pix, fli);
    // The guarded pointer turns null once the FLI window is gone; QTRY_VERIFY waits for it while
    // events run.
    QTRY_VERIFY(fli.isNull());
    // The PIX window now comes from the navigator, not ed.window; it starts empty on the race
    // palette.
    QMainWindow* pix = nav.current();
    QCOMPARE(pix->findChild<QLabel*>("FramesLabel")->text(), QString("Total Frames = 0"));
    for (const char* off : {"buttons1", "buttons2", "buttons3", "EditBox", "cmd_FullScreen"})
        QVERIFY2(!pix->findChild<QWidget*>(off)->isEnabled(), off);
    QVERIFY(pix->findChild<QRadioButton*>("PalSelect0")->isChecked());
    QCOMPARE(ed.state.PixEd.PaletteBase, 1);
    QCOMPARE(ed.state.BrowseDir, QString::fromStdString(ed.pixelmap()));
    pix->close();
}

void PixWindowTest::loadsTheDemoFile() {
    Editor ed;
    QCOMPARE(ReasonOf(WriteDemoPixFiles(ed.pixelmap())), std::string());
    // MIXED30.PIX holds 30 frames, the first 600 x 450.
    QVERIFY(LoadThroughDialog(ed, "MIXED30.PIX"));
    QCOMPARE(Text(ed, "FramesLabel"), QString("Total Frames = 30"));
    QCOMPARE(Text(ed, "InfoBox2"), QString("600"));
    QCOMPARE(Text(ed, "InfoBox3"), QString("450"));
    // 600 x 450 on the 522 x 411 canvas.
    QCOMPARE(Bar(ed, "EditBoxHScroll")->maximum(), 78);
    QCOMPARE(Bar(ed, "EditBoxVScroll")->maximum(), 39);
    // Both sides over 85 give the capped 85 x 85 box.
    QCOMPARE(ed.find<QWidget>("ThumbNail0")->size(), QSize(85, 85));
    QVERIFY(Enabled(ed, "cmd_FrameAdvance3"));
    QVERIFY(ed.window->windowTitle().endsWith("        " + QString::fromStdString(ed.pixelmap()) + "/MIXED30.PIX"));
    // Every frame has its picture, the size of the frame.
    for (int k = 1; k <= 30; ++k)
        QCOMPARE(ed.state.FramePictures[static_cast<std::size_t>(k)].size(),
                 QSize(ed.state.Pix.FrameWidths[static_cast<std::size_t>(k)], ed.state.Pix.FrameHeights[static_cast<std::size_t>(k)]));
}

// QTEST_MAIN creates the application object the widgets need and runs every private slot in turn.
QTEST_MAIN(PixWindowTest)
#include "pix_window_test.moc"
