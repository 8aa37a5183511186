// The drawing tools on the PIX editor's canvas: each finished gesture is one step of the Edit menu
// that changes exactly the pixels the tool's own operation changes and undoes exactly; a shape is
// only shown while it is dragged; the selection moves, cuts, pastes and mirrors; the clipboard
// keeps indices between frames shown in the same colours and maps other pictures as an import
// does; the keys, the wheel zoom and the pointer readout.
#include <QAction>
#include <QBuffer>
#include <QClipboard>
#include <QMimeData>
#include <QScrollBar>
#include <QWheelEvent>
#include <QtTest>
#include <functional>

#include "frames/ui/button_art.h"
#include "frames/ui/canvas.h"
#include "frames/ui/canvas_tools.h"
#include "frames/ui/import_window.h"
#include "frames/ui/index_clipboard.h"
#include "imaging/colour_map.h"
#include "imaging/raster_tools.h"
#include "pix_ui_support.h"

using namespace pw;
using namespace pw::test;

namespace {

constexpr int kW = 24, kH = 20;
constexpr std::uint8_t kInk = 40;

// A checkerboard corner (where 4- and 8-connected fills differ) beside blocks of three colours.
Bytes Frame(int seed) {
    Bytes p(static_cast<std::size_t>(kW) * kH);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            p[static_cast<std::size_t>(y) * kW + x] = static_cast<std::uint8_t>(
                x < 8 && y < 8 ? ((x + y) % 2 ? 11 : 12) : 10 + (x / 6 + y / 5 + seed) % 3);
    return p;
}

Bytes Applied(Bytes pixels, const std::function<void(const PixelSpan&)>& op) {
    op(PixelSpan{pixels.data(), static_cast<std::size_t>(kW), kW, kH});
    return pixels;
}

struct Canvas {
    Editor ed;
    QString file = "T.PIX";
    Canvas() { ed.write("T.PIX", {{"A", kW, kH, Frame(0)}, {"B", kW, kH, Frame(1)}}); }
    bool load() {
        if (!LoadThroughDialog(ed, file)) return false;
        ed.window->activateWindow();
        return QTest::qWaitForWindowActive(ed.window.get());
    }
    PixEdWindow& win() { return *ed.window; }
    CanvasTools& tools() { return ed.window->canvasTools(); }
    FrameCanvas* canvas() { return ed.find<FrameCanvas>("EditBox"); }
    void key(int k, Qt::KeyboardModifiers mods = Qt::NoModifier) { QTest::keyClick(&win(), static_cast<Qt::Key>(k), mods); }
    void colour(int k) { Press(ed.find<QWidget>("PixSurface"), SwatchCell(k).center()); }
    void mouse(QEvent::Type type, QPoint p, Qt::MouseButtons held, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QMouseEvent e(type, QPointF(p), canvas()->mapToGlobal(QPointF(p)), Qt::LeftButton, held, mods);
        QApplication::sendEvent(canvas(), &e);
    }
    // Press at the first point, move through the others, release at the last (zoom 1: canvas
    // points are frame pixels).
    void drag(const std::vector<QPoint>& points, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        mouse(QEvent::MouseButtonPress, points.front(), Qt::LeftButton, mods);
        for (std::size_t i = 1; i < points.size(); ++i) mouse(QEvent::MouseMove, points[i], Qt::LeftButton, mods);
        mouse(QEvent::MouseButtonRelease, points.back(), Qt::NoButton, mods);
    }
    Bytes editCopy() const {
        const Bytes& e = ed.state.PixEd.EditPixels;
        return Bytes(e.begin(), e.begin() + kW * kH);
    }
    Bytes shown() {
        Bytes out;
        const QImage& img = win().displayCopy();
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) out.push_back(static_cast<std::uint8_t>(img.pixelIndex(x, y)));
        return out;
    }
    QString undoText() const { return ed.window->menus().undoAction->text(); }
    void undo() { ed.window->menus().undoAction->trigger(); }
    void redo() { ed.window->menus().redoAction->trigger(); }
};

// A selection lifted from `from` and placed at `to`, the hole taking `hole`.
std::function<void(const PixelSpan&)> Moved(RasterRect from, RasterPoint to, std::uint8_t hole = 0) {
    return [=](const PixelSpan& s) {
        const IndexClip clip = CopyClip(s, from);
        FillRect(s, from, hole);
        PasteClip(s, clip, to);
    };
}

ShapeSpec Shape(ShapeKind kind, RasterPoint a, RasterPoint b, bool filled) {
    ShapeSpec s;
    s.kind = kind;
    s.a = a;
    s.b = b;
    s.filled = filled;
    s.colour = kInk;
    return s;
}

}  // namespace

class CanvasToolsTest : public QObject {
    Q_OBJECT
private slots:
    void eachGestureIsOneStepThatUndoesExactly();
    void shapeShowsOnlyWhileDragged();
    void selectionFloatsUntilPlacedOrDropped();
    void clipboardKeepsIndicesInTheSameColours();
    void pictureFromAnotherProgramIsMappedAsAnImport();
    void toolsHaveTheirKeysAndTips();
    void wheelZoomsAroundThePointer();
    void readoutNamesPixelAndIndex();
    void gridFromZoomEight();
};

void CanvasToolsTest::eachGestureIsOneStepThatUndoesExactly() {
    using Op = std::function<void(const PixelSpan&)>;
    struct Case {
        const char* name;
        std::vector<int> keys;  // tool keys pressed in turn (the second press: the other variant)
        std::function<void(Canvas&)> gesture;
        const char* label;
        Op expected;
    };
    const Case cases[] = {
        {"line", {Qt::Key_L}, [](Canvas& c) { c.drag({{2, 3}, {9, 5}, {20, 9}}); }, "Line",
         [](const PixelSpan& s) { DrawShape(s, Shape(ShapeKind::Line, {2, 3}, {20, 9}, false)); }},
        {"line in steps of 15 degrees", {Qt::Key_L}, [](Canvas& c) { c.drag({{2, 2}, {20, 6}}, Qt::ShiftModifier); },
         "Line",
         [](const PixelSpan& s) {
             DrawShape(s, Shape(ShapeKind::Line, {2, 2}, SnapTo15Degrees({2, 2}, {20, 6}), false));
         }},
        {"rectangle", {Qt::Key_R}, [](Canvas& c) { c.drag({{15, 10}, {3, 2}}); }, "Rectangle",
         [](const PixelSpan& s) { DrawShape(s, Shape(ShapeKind::Rectangle, {15, 10}, {3, 2}, false)); }},
        {"filled rectangle past the edge", {Qt::Key_R, Qt::Key_R}, [](Canvas& c) { c.drag({{18, 14}, {30, 40}}); },
         "Rectangle",
         [](const PixelSpan& s) { DrawShape(s, Shape(ShapeKind::Rectangle, {18, 14}, {30, 40}, true)); }},
        {"ellipse", {Qt::Key_E}, [](Canvas& c) { c.drag({{2, 2}, {21, 17}}); }, "Ellipse",
         [](const PixelSpan& s) { DrawShape(s, Shape(ShapeKind::Ellipse, {2, 2}, {21, 17}, false)); }},
        {"filled circle", {Qt::Key_E, Qt::Key_E}, [](Canvas& c) { c.drag({{4, 4}, {17, 9}}, Qt::ShiftModifier); },
         "Ellipse",
         [](const PixelSpan& s) { DrawShape(s, Shape(ShapeKind::Ellipse, {4, 4}, {17, 17}, true)); }},
        {"fill through sides", {Qt::Key_F}, [](Canvas& c) { c.drag({{0, 0}}); }, "Fill",
         [](const PixelSpan& s) { FillIndex(s, {0, 0}, kInk, FillMode::Touching4); }},
        {"fill through corners", {Qt::Key_F, Qt::Key_F}, [](Canvas& c) { c.drag({{0, 0}}); }, "Fill",
         [](const PixelSpan& s) { FillIndex(s, {0, 0}, kInk, FillMode::Touching8); }},
        {"replace a colour everywhere", {Qt::Key_A}, [](Canvas& c) { c.drag({{12, 12}}); }, "Replace Colour",
         [](const PixelSpan& s) { FillIndex(s, {12, 12}, kInk, FillMode::Everywhere); }},
        {"selection moved by the mouse", {Qt::Key_S},
         [](Canvas& c) {
             c.drag({{2, 2}, {9, 6}});
             c.drag({{4, 4}, {10, 7}, {14, 9}});
             c.key(Qt::Key_Return);
         },
         "Move Selection", Moved({2, 2, 8, 5}, {12, 7})},
        {"selection nudged off the edge", {Qt::Key_S},
         [](Canvas& c) {
             c.drag({{16, 12}, {23, 19}});
             for (int i = 0; i < 3; ++i) c.key(Qt::Key_Right);
             c.key(Qt::Key_Down);
             c.key(Qt::Key_Return);
         },
         "Move Selection", Moved({16, 12, 8, 8}, {19, 13})},
        {"selection deleted", {Qt::Key_S},
         [](Canvas& c) {
             c.drag({{5, 1}, {12, 10}});
             c.key(Qt::Key_Delete);
         },
         "Delete Selection", [](const PixelSpan& s) { FillRect(s, {5, 1, 8, 10}, 0); }},
        {"selection mirrored", {Qt::Key_S},
         [](Canvas& c) {
             c.drag({{0, 3}, {10, 9}});
             c.key(Qt::Key_H);
         },
         "Mirror Selection",
         [](const PixelSpan& s) {
             IndexClip clip = CopyClip(s, {0, 3, 11, 7});
             MirrorClip(clip, true);
             PasteClip(s, clip, {0, 3});
         }},
        {"cut", {Qt::Key_S},
         [](Canvas& c) {
             c.drag({{3, 3}, {6, 6}});
             c.key(Qt::Key_X, Qt::ControlModifier);
         },
         "Cut", [](const PixelSpan& s) { FillRect(s, {3, 3, 4, 4}, 0); }},
        {"copy and paste placed with the arrows", {Qt::Key_S},
         [](Canvas& c) {
             c.drag({{0, 0}, {3, 2}});
             c.key(Qt::Key_C, Qt::ControlModifier);
             c.key(Qt::Key_Escape);
             c.key(Qt::Key_V, Qt::ControlModifier);
             c.key(Qt::Key_Right);
             c.key(Qt::Key_Right);
             c.key(Qt::Key_Down);
             c.key(Qt::Key_Return);
         },
         "Paste",
         [](const PixelSpan& s) {
             const IndexClip clip = CopyClip(s, {0, 0, 4, 3});
             PasteClip(s, clip, {2, 1});
         }},
    };
    for (const Case& k : cases) {
        Canvas c;
        QVERIFY(c.load());
        c.colour(kInk);
        for (int key : k.keys) c.key(key);
        const Bytes before = c.editCopy();
        QCOMPARE(before, Frame(0));
        k.gesture(c);
        const Bytes expected = Applied(before, k.expected);
        QVERIFY2(expected != before, k.name);
        QVERIFY2(c.editCopy() == expected, k.name);
        QVERIFY2(c.shown() == expected, k.name);
        QCOMPARE(c.undoText(), QString("Undo ") + k.label);
        c.undo();
        QVERIFY2(c.editCopy() == before, k.name);
        QVERIFY2(c.shown() == before, k.name);
        QVERIFY2(!c.win().menus().undoAction->isEnabled(), k.name);  // it was one step
        c.redo();
        QVERIFY2(c.editCopy() == expected, k.name);
    }
}

void CanvasToolsTest::shapeShowsOnlyWhileDragged() {
    Canvas c;
    QVERIFY(c.load());
    c.colour(kInk);
    c.key(Qt::Key_E);
    c.mouse(QEvent::MouseButtonPress, {1, 1}, Qt::LeftButton);
    c.mouse(QEvent::MouseMove, {20, 15}, Qt::LeftButton);
    c.mouse(QEvent::MouseMove, {10, 8}, Qt::LeftButton);
    // Shown as it is now, not where it was a move ago; the frame itself is untouched.
    QCOMPARE(c.shown(), Applied(Frame(0), [](const PixelSpan& s) {
                 DrawShape(s, Shape(ShapeKind::Ellipse, {1, 1}, {10, 8}, false));
             }));
    QCOMPARE(c.editCopy(), Frame(0));
    QVERIFY(!c.win().menus().undoAction->isEnabled());
    c.mouse(QEvent::MouseButtonRelease, {10, 8}, Qt::NoButton);
    QCOMPARE(c.undoText(), QString("Undo Ellipse"));
}

void CanvasToolsTest::selectionFloatsUntilPlacedOrDropped() {
    Canvas c;
    QVERIFY(c.load());
    c.key(Qt::Key_S);
    c.drag({{2, 2}, {5, 5}});
    QCOMPARE(c.tools().selection(), (RasterRect{2, 2, 4, 4}));
    QCOMPARE(c.canvas()->selectionOutline(), QRect(2, 2, 4, 4));
    // Moved but not placed: shown moved, the frame untouched; Escape puts it back.
    c.drag({{3, 3}, {13, 3}});
    QVERIFY(c.tools().floating());
    QCOMPARE(c.editCopy(), Frame(0));
    QVERIFY(c.shown() != Frame(0));
    // Dragged past the frame's right edge, it still shows where it floats.
    c.drag({{13, 3}, {34, 3}});
    QCOMPARE(c.canvas()->grab().toImage().pixel(34, 3), c.win().displayCopy().color(Frame(0)[3 * kW + 3]));
    c.key(Qt::Key_Escape);
    QVERIFY(!c.tools().floating());
    QCOMPARE(c.shown(), Frame(0));
    QCOMPARE(c.tools().selection(), (RasterRect{2, 2, 4, 4}));
    c.key(Qt::Key_Escape);
    QVERIFY(c.tools().selection().empty());

    // The colour a moved selection leaves behind is the one right-clicked on the palette.
    c.drag({{2, 2}, {5, 5}});
    QTest::mousePress(c.ed.find<QWidget>("PixSurface"), Qt::RightButton, {}, SwatchCell(99).center());
    QCOMPARE(c.tools().transparentIndex(), 99);
    c.key(Qt::Key_Down, Qt::ShiftModifier);
    // Another tool places what floats.
    c.key(Qt::Key_P);
    QVERIFY(!c.tools().floating());
    QCOMPARE(c.editCopy(), Applied(Frame(0), Moved({2, 2, 4, 4}, {2, 10}, 99)));

    // A selection belongs to its frame: another frame on the canvas has none.
    c.key(Qt::Key_S);
    c.drag({{0, 0}, {4, 4}});
    QTest::mouseClick(c.ed.find<QWidget>("ThumbNail1"), Qt::LeftButton);
    QCOMPARE(c.ed.state.PixEd.PixCurrentFrame, 2);
    QVERIFY(c.tools().selection().empty());
}

void CanvasToolsTest::clipboardKeepsIndicesInTheSameColours() {
    Canvas c;
    QVERIFY(c.load());
    c.key(Qt::Key_S);
    c.drag({{0, 0}, {7, 5}});
    c.key(Qt::Key_C, Qt::ControlModifier);
    const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
    QVERIFY(mime && mime->hasFormat(kIndexClipMime));
    // Other programs get an indexed PNG in the colours shown.
    const QImage png = QImage::fromData(mime->data("image/png"), "PNG");
    QCOMPARE(png.format(), QImage::Format_Indexed8);
    QCOMPARE(png.colorTable(), c.win().displayCopy().colorTable());
    QCOMPARE(png.pixelIndex(1, 0), 11);

    // Into the other frame, unchanged.
    QTest::mouseClick(c.ed.find<QWidget>("ThumbNail1"), Qt::LeftButton);
    c.key(Qt::Key_V, Qt::ControlModifier);
    c.key(Qt::Key_Return);
    Bytes expected = Frame(1);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x) expected[static_cast<std::size_t>(y) * kW + x] = Frame(0)[static_cast<std::size_t>(y) * kW + x];
    QCOMPARE(c.editCopy(), expected);

    // With nothing selected, Ctrl+C copies the whole frame; shown in other colours, a paste
    // keeps what the pixels looked like rather than their numbers.
    c.key(Qt::Key_Escape);
    c.key(Qt::Key_C, Qt::ControlModifier);
    ColourTable other = c.win().displayCopy().colorTable();
    std::rotate(other.begin(), other.begin() + 1, other.end());  // index k shows colour k + 1
    const Result<IndexClip> moved = ClipFromMime(*QGuiApplication::clipboard()->mimeData(), other, Dither::None, 0);
    QVERIFY(moved.ok());
    QCOMPARE(moved->w, kW);
    const ColourTable& shown = c.win().displayCopy().colorTable();
    for (std::size_t i = 0; i < moved->pixels.size(); i += 37)
        QCOMPARE(other[moved->pixels[i]], shown[c.editCopy()[i]]);
}

void CanvasToolsTest::pictureFromAnotherProgramIsMappedAsAnImport() {
    Canvas c;
    QVERIFY(c.load());
    // A true-colour gradient with a transparent corner, as another program would copy it.
    QImage picture(10, 6, QImage::Format_ARGB32);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 10; ++x) picture.setPixel(x, y, qRgba(25 * x, 200 - 30 * y, 90 + 10 * x, x + y < 2 ? 0 : 255));
    QGuiApplication::clipboard()->setImage(picture);
    c.key(Qt::Key_V, Qt::ControlModifier);
    QVERIFY(c.tools().floating());
    c.key(Qt::Key_Return);

    Picture source;
    source.kind = Picture::Kind::Rgba;
    source.width = 10;
    source.height = 6;
    Picture::Frame frame;
    const QImage rgba = picture.convertToFormat(QImage::Format_RGBA8888);
    for (int y = 0; y < 6; ++y) frame.pixels.insert(frame.pixels.end(), rgba.constScanLine(y), rgba.constScanLine(y) + 40);
    source.frames.push_back(frame);
    const Palette256 palette = PaletteOf(c.win().displayCopy().colorTable());
    MapOptions options;
    options.dither = ImportColoursChoice();
    const MapResult mapped = MapPicture(source, palette, options);
    QVERIFY(mapped.ok());
    const Bytes& edit = c.editCopy();
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 10; ++x)
            QCOMPARE(edit[static_cast<std::size_t>(y) * kW + x], mapped->frames[0][static_cast<std::size_t>(y) * 10 + x]);
    QCOMPARE(edit[0], std::uint8_t{0});  // the transparent corner takes the transparent index
    QCOMPARE(c.undoText(), QString("Undo Paste"));

    // Nothing to paste is said, not done.
    QGuiApplication::clipboard()->setText("not a picture");
    MessageSeen said;
    answerMessage(&said, QMessageBox::Ok);
    c.key(Qt::Key_V, Qt::ControlModifier);
    QVERIFY(said.seen);
    QCOMPARE(said.text, QString("The clipboard holds no picture to paste."));
    QVERIFY(!c.tools().floating());
}

void CanvasToolsTest::toolsHaveTheirKeysAndTips() {
    Canvas c;
    QVERIFY(c.load());
    struct Key {
        Qt::Key key;
        int tool;
        const char* button;
        const char* tip;
    };
    const Key keys[] = {
        {Qt::Key_L, CanvasTools::kLine, "DrawTool0", "(L)"},     {Qt::Key_R, CanvasTools::kRectangle, "DrawTool1", "(R)"},
        {Qt::Key_E, CanvasTools::kEllipse, "DrawTool2", "(E)"},  {Qt::Key_F, CanvasTools::kFill, "DrawTool3", "(F)"},
        {Qt::Key_A, CanvasTools::kReplace, "DrawTool4", "(A)"},  {Qt::Key_S, CanvasTools::kSelect, "DrawTool5", "(S)"},
        {Qt::Key_K, CanvasTools::kColourPick, "ToolSelect2", "(K)"}, {Qt::Key_P, CanvasTools::kPen, "ToolSelect0", "(P)"},
    };
    for (const Key& k : keys) {
        c.key(k.key);
        QCOMPARE(c.tools().tool(), k.tool);
        auto* button = c.ed.find<ImageButton>(k.button);
        QVERIFY(button->pressedLook());
        QVERIFY2(button->toolTip().contains(k.tip), k.tip);
    }
    // Choosing a tool again gives its other variant.
    c.key(Qt::Key_R);
    c.key(Qt::Key_R);
    QVERIFY(c.tools().shapeFilled(CanvasTools::kRectangle));
    c.key(Qt::Key_F);
    c.key(Qt::Key_F);
    QCOMPARE(c.tools().fillMode(), FillMode::Touching8);
    QVERIFY(c.ed.find<ImageButton>("DrawTool6")->toolTip().contains("(G)"));
    QVERIFY(c.canvas()->grid());
    c.key(Qt::Key_G);
    QVERIFY(!c.canvas()->grid());
    // Arrows and Return are the selection's only while there is one: elsewhere they do nothing here.
    c.key(Qt::Key_Right);
    c.key(Qt::Key_Return);
    QCOMPARE(c.editCopy(), Frame(0));
    QVERIFY(!c.win().menus().undoAction->isEnabled());
}

void CanvasToolsTest::wheelZoomsAroundThePointer() {
    Canvas c;
    // Larger than the canvas from zoom 3 up, so that it scrolls.
    c.ed.write("BIG.PIX", {SolidFrame("BIG", 200, 150, 5)});
    c.file = "BIG.PIX";
    QVERIFY(c.load());
    auto* zoom = c.ed.find<QScrollBar>("ZoomScroll");
    auto* h = c.ed.find<QScrollBar>("EditBoxHScroll");
    auto* v = c.ed.find<QScrollBar>("EditBoxVScroll");
    auto wheel = [&](QPoint at, int delta, Qt::KeyboardModifiers mods) {
        QWheelEvent e(QPointF(at), c.canvas()->mapToGlobal(QPointF(at)), {}, QPoint(0, delta), Qt::NoButton, mods,
                      Qt::NoScrollPhase, false);
        QApplication::sendEvent(c.canvas(), &e);
    };
    auto pixelAt = [&](QPoint p) { return CanvasPixel(p, h->value(), v->value(), zoom->value()); };
    const QPoint pointer(61, 50);  // frame pixel (20, 16) at zoom 3
    zoom->setValue(3);
    const FramePixel before = pixelAt(pointer);
    for (int notch = 0; notch < 12; ++notch) {
        wheel(pointer, 120, Qt::ControlModifier);
        const FramePixel now = pixelAt(pointer);
        QCOMPARE(now.c, before.c);
        QCOMPARE(now.r, before.r);
    }
    QCOMPARE(zoom->value(), 15);  // no further than the zoom goes
    wheel(pointer, -240, Qt::ControlModifier);
    QCOMPARE(zoom->value(), 13);
    // Without Ctrl the wheel scrolls, as before.
    const int v0 = v->value();
    wheel(pointer, -120, Qt::NoModifier);
    QVERIFY(v->value() > v0);
    QCOMPARE(zoom->value(), 13);
}

void CanvasToolsTest::readoutNamesPixelAndIndex() {
    Canvas c;
    QVERIFY(c.load());
    c.ed.find<QScrollBar>("ZoomScroll")->setValue(4);
    c.mouse(QEvent::MouseMove, {4 * 13 + 2, 4 * 9 + 3}, Qt::NoButton);
    QCOMPARE(c.canvas()->readout(), QString("x 13  y 9  index %1").arg(Frame(0)[9 * kW + 13]));
    c.mouse(QEvent::MouseMove, {4 * kW + 1, 2}, Qt::NoButton);  // past the frame's right edge
    QVERIFY(c.canvas()->readout().isEmpty());
}

void CanvasToolsTest::gridFromZoomEight() {
    Canvas c;
    QVERIFY(c.load());
    auto* zoom = c.ed.find<QScrollBar>("ZoomScroll");
    const QRgb colour = c.win().displayCopy().pixel(12, 12);
    // The line between columns 12 and 13 at zoom z lies on canvas column 13z, inside pixel 13's
    // square; the middle of pixel 12's square is never covered.
    auto at = [&](int z, int x) {
        zoom->setValue(z);
        return c.canvas()->grab().toImage().pixel(x, 12 * z + z / 2);
    };
    QCOMPARE(at(7, 12 * 7 + 3), colour);
    QCOMPARE(at(7, 13 * 7), c.win().displayCopy().pixel(13, 12));
    QVERIFY(at(8, 13 * 8) != c.win().displayCopy().pixel(13, 12));
    QCOMPARE(at(8, 12 * 8 + 4), colour);
    c.key(Qt::Key_G);
    QCOMPARE(at(8, 13 * 8), c.win().displayCopy().pixel(13, 12));
}

QTEST_MAIN(CanvasToolsTest)
#include "canvas_tools_test.moc"
