// The PIX editor's Import Image and Export Image(s) dialogs as the editor opens them: which BMPs
// OK accepts, what the copy does with good, foreign and cut files, and the files an export writes.
#include <QCheckBox>
#include <QComboBox>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QtTest>
#include <filesystem>
#include <map>

#include "base/file_io.h"
#include "imaging/bmp.h"
#include "frames/ui/canvas.h"
#include "frames/ui/export_window.h"
#include "frames/ui/import_window.h"
#include "pix_ui_support.h"
#include "support/bmp_fixture.h"
#include "support/picture_fixture.h"
#include "support/png_fixture.h"

using namespace pw;
using namespace pw::test;

namespace {

// An editor with `frames` loaded and PixPath pointing at an empty directory of its own.
struct Loaded {
    Editor ed;
    std::string bmps;
    std::string pix;
    Bytes pixBytes;
    explicit Loaded(const std::vector<PixFrameData>& frames, int palette = 1) : ed(palette) {
        bmps = ed.dir.sub("bmps");
        ed.state.Settings.PixPath = bmps;
        pix = ed.write("T.PIX", frames);
        pixBytes = ReadAll(pix);
    }
    bool load() { return LoadThroughDialog(ed, "T.PIX"); }
    void bmp(const std::string& name, const Bytes& bytes) const { WriteAll(bmps + "/" + name, bytes); }
    const std::uint8_t* frame(int k) const {
        return ed.state.Pix.PixBytes.data() + ed.state.Pix.FrameDataOffsets[static_cast<std::size_t>(k)];
    }
    std::size_t files() const {
        return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(bmps),
                                                      std::filesystem::directory_iterator()));
    }
};

// Opens the dialog of type D with the editor's button `button` and runs `act` on it.
template <class D>
bool WithDialog(Editor& ed, const char* button, std::function<void(D*)> act) {
    return pw::test::WithDialog<D>(ed.window.get(), button, std::move(act));
}
bool WithImport(Editor& ed, std::function<void(ImportWindow*)> act) { return WithDialog<ImportWindow>(ed, "buttons3", act); }
bool WithExport(Editor& ed, std::function<void(ExportWindow*)> act) { return WithDialog<ExportWindow>(ed, "buttons2", act); }

template <class T>
T* Child(QWidget* w, const char* name) {
    return w->findChild<T*>(name);
}
QString Text(QWidget* w, const char* label) { return Child<QLabel>(w, label)->text(); }
bool OkEnabled(QWidget* w) { return Child<QPushButton>(w, "cmd_OK")->isEnabled(); }
void ClickOk(QWidget* w) { Child<QPushButton>(w, "cmd_OK")->click(); }

// The pixels of frame k as an exported BMP holds them: rows bottom-up, each padded to 4 bytes.
std::vector<std::uint8_t> BmpRows(const Bytes& bmp, int w, int h) {
    std::vector<std::uint8_t> top(static_cast<std::size_t>(w) * h);
    const std::size_t s = BmpRowStride(w);
    for (int r = 0; r < h; ++r)
        std::copy_n(bmp.begin() + 1078 + static_cast<std::ptrdiff_t>((h - 1 - r) * s), w, top.begin() + r * w);
    return top;
}

std::vector<std::string> g_failing;
bool FailFor(const std::string& path) {
    return std::find(g_failing.begin(), g_failing.end(), path) != g_failing.end();
}

const QString kLoadErrorText =
    "There was an error loading this image.\nThis file is either corrupt or it was\nsaved in an unknown format.";
const QString kImportErrorText =
    "There was a problem Inporting this Image.\n\nPossible Causes are:\n--Corrupt File--\n--Incorrect Format--";

}  // namespace

class PixImportExportTest : public QObject {
    Q_OBJECT
private slots:
    void cleanup() {
        SetWriteFailureHook(nullptr);
        g_failing.clear();
    }
    void importCopiesRightSizeBmp_data();
    void importCopiesRightSizeBmp();
    void importOffThePageStillReachesTheCanvas();
    void okOnlyForLoadablePictureOfFrameSize();
    void picturesAreMatchedAsPreviewed_data();
    void picturesAreMatchedAsPreviewed();
    void tabGoesFromThePictureToItsColoursThenOk();
    void previewsShowWholeZooms();
    void cutBmpCopiesWhatItHolds();
    void cutBmpPreviewShowsTheFrameWhereTheFileEnds();
    void damagedGifIsImportedWithAWarning();
    void importedPixelsExportBack();
    void exportCurrentFrame_data();
    void exportCurrentFrame();
    void exportLeavesOutUncommittedEditsAndTakesTypedName();
    void exportAllAndChosen();
    void failedExportListsTheFiles();
};

void PixImportExportTest::importCopiesRightSizeBmp_data() {
    QTest::addColumn<bool>("topDown");
    QTest::newRow("bottom-up") << false;
    QTest::newRow("top-down") << true;
}

void PixImportExportTest::importCopiesRightSizeBmp() {
    QFETCH(bool, topDown);
    Loaded t({SolidFrame("A", 61, 3, 5), SolidFrame("B", 4, 4, 6)});
    QVERIFY(t.load());
    const auto pixels = PatternPixels(61, 3);
    t.bmp("good.bmp", MakeTestBmp({61, 3, 8, topDown}, pixels));
    PaintCorner(t.ed, 99, false);  // an edit not committed gives way to the import

    QString frameW, frameH, bmpW, bmpH;
    QSize view1, view2;
    bool okBefore = true, okAfter = false;
    QVERIFY(WithImport(t.ed, [&](ImportWindow* d) {
        frameW = Text(d, "Label5");
        frameH = Text(d, "Label7");
        view1 = Child<QWidget>(d, "Image1")->size();
        okBefore = OkEnabled(d);
        QVERIFY(ClickFile(d, "good.bmp"));
        bmpW = Text(d, "Label10");
        bmpH = Text(d, "Label11");
        view2 = Child<QWidget>(d, "Image2")->size();
        okAfter = OkEnabled(d);
        ClickOk(d);
    }));
    QCOMPARE(frameW, QString("61"));
    QCOMPARE(frameH, QString("3"));
    QCOMPARE(view1, QSize(2 * 61 + 4, 2 * 3 + 4));  // the largest whole zoom that fits, 2 pixels of border
    QVERIFY(!okBefore);
    QCOMPARE(bmpW, QString("61"));
    QCOMPARE(bmpH, QString("3"));
    QCOMPARE(view2, QSize(2 * 61 + 4, 2 * 3 + 4));
    QVERIFY(okAfter);

    // The pixels are palette indices as they stand, rows the right way up, padding skipped.
    QVERIFY(std::equal(pixels.begin(), pixels.end(), t.frame(1)));
    QVERIFY(std::equal(t.frame(2), t.frame(2) + 16, Bytes(16, 6).begin()));
    // Picture, thumbnail and canvas show the new pixels in the game palette, and the edit buffer
    // holds them.
    const QImage& picture = t.ed.state.FramePictures[1];
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 61; ++c) QCOMPARE(picture.pixel(c, r), RaceColour(pixels[r * 61 + c]));
    QCOMPARE(t.ed.find<ThumbView>("ThumbNail0")->picture(), picture);
    QCOMPARE(t.ed.window->displayCopy(), picture);
    QVERIFY(std::equal(pixels.begin(), pixels.end(), t.ed.state.PixEd.EditPixels.begin()));
}

void PixImportExportTest::importOffThePageStillReachesTheCanvas() {
    // Frame 1 is being edited while the thumbnails show frames 2 to 10.
    Loaded t(NumberedFrames(10, 6, 2));
    QVERIFY(t.load());
    t.ed.find<QPushButton>("cmd_FrameAdvance2")->click();
    QCOMPARE(t.ed.find<QLabel>("IdNumBox0")->text(), QString("2"));
    const QImage thumb0 = t.ed.find<ThumbView>("ThumbNail0")->picture();
    const auto pixels = PatternPixels(6, 2);
    t.bmp("in.bmp", MakeTestBmp({6, 2}, pixels));
    QVERIFY(WithImport(t.ed, [&](ImportWindow* d) {
        QVERIFY(ClickFile(d, "in.bmp"));
        ClickOk(d);
    }));
    QCOMPARE(t.ed.find<ThumbView>("ThumbNail0")->picture(), thumb0);  // no thumbnail shows frame 1
    // The canvas and the edit buffer hold the import, so a commit keeps it instead of writing the
    // old pixels back.
    QCOMPARE(t.ed.window->displayCopy(), t.ed.state.FramePictures[1]);
    Click(t.ed.find<QWidget>("UpdateArrow"));
    QVERIFY(std::equal(pixels.begin(), pixels.end(), t.frame(1)));
}

void PixImportExportTest::okOnlyForLoadablePictureOfFrameSize() {
    Loaded t({SolidFrame("A", 61, 3, 5)});
    QVERIFY(t.load());
    t.bmp("good.bmp", MakeTestBmp({61, 3}, PatternPixels(61, 3)));
    t.bmp("wide.bmp", MakeTestBmp({62, 3}, PatternPixels(62, 3)));
    t.bmp("big.bmp", MakeTestBmp({300, 220}, PatternPixels(300, 220)));
    t.bmp("bad.bmp", Bytes{'n', 'o', 't', ' ', 'a', ' ', 'b', 'm', 'p'});

    struct Step {
        QString w, h;
        QSize view;
        bool ok = false, message = false;
    };
    std::vector<Step> steps;
    std::vector<MessageSeen> seen(2);
    QVERIFY(WithImport(t.ed, [&](ImportWindow* d) {
        auto click = [&](const QString& name, MessageSeen* box) {
            if (box) answerMessage(box, QMessageBox::Ok);
            QVERIFY(ClickFile(d, name));
            steps.push_back({Text(d, "Label10"), Text(d, "Label11"), Child<QWidget>(d, "Image2")->size(), OkEnabled(d),
                             QApplication::activeModalWidget() != d});
        };
        click("wide.bmp", nullptr);
        click("big.bmp", nullptr);
        click("bad.bmp", &seen[0]);
        click("good.bmp", nullptr);
        click("bad.bmp", &seen[1]);
        Child<QPushButton>(d, "cmd_cancel")->click();
    }));
    QCOMPARE(steps.size(), std::size_t{5});
    // A width off by one: its size shown, OK disabled, no message.
    QCOMPARE(steps[0].w, QString("62"));
    QVERIFY(!steps[0].ok);
    QVERIFY(!steps[0].message);
    // Too large for the view: at zoom 1, scrolled in it; the labels give its size.
    QCOMPARE(steps[1].view, QSize(304, 224));
    QCOMPARE(steps[1].w, QString("300"));
    QCOMPARE(steps[1].h, QString("220"));
    // Not a picture: the message, "Err", the empty largest view, OK disabled.
    for (const MessageSeen& m : seen) {
        QVERIFY(m.seen);
        QCOMPARE(m.title, QString("ERROR LOADING IMAGE"));
        QCOMPARE(m.text, kLoadErrorText);
        QCOMPARE(m.icon, QMessageBox::Warning);
    }
    QCOMPARE(steps[2].w, QString("Err"));
    QCOMPARE(steps[2].h, QString("Err"));
    QCOMPARE(steps[2].view, QSize(240, 210));
    QVERIFY(!steps[2].ok);
    QVERIFY(steps[3].ok);   // a good file after a bad one enables OK
    QVERIFY(!steps[4].ok);  // and a bad one after it disables it again
    // Cancel changed nothing.
    QVERIFY(t.ed.state.Pix.PixBytes == t.pixBytes);
}

void PixImportExportTest::picturesAreMatchedAsPreviewed_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("mode");  // the Colours choice made; empty: the one offered first
    QTest::newRow("photo, as offered") << "photo.png" << "";
    QTest::newRow("photo, nearest") << "photo.png" << "Nearest";
    QTest::newRow("photo, diffuse") << "photo.png" << "Diffuse";
    QTest::newRow("photo, ordered") << "photo.png" << "Ordered";
    QTest::newRow("24-bit BMP, as offered") << "rgb.bmp" << "";
    QTest::newRow("8-bit, as offered") << "indexed.bmp" << "";
    QTest::newRow("8-bit, nearest") << "indexed.bmp" << "Nearest";
}

void PixImportExportTest::picturesAreMatchedAsPreviewed() {
    QFETCH(QString, file);
    QFETCH(QString, mode);
    constexpr int W = 40, H = 24;
    Loaded t({SolidFrame("A", W, H, 5)});
    QVERIFY(t.load());
    const auto pattern = PatternPixels(W, H);
    const std::map<QString, Bytes> files = {{"photo.png", MakePhotoPng(W, H)},
                                            {"rgb.bmp", MakeTestBmp({W, H, 24}, pattern)},
                                            {"indexed.bmp", MakeTestBmp({W, H}, pattern)}};
    for (const auto& [name, bytes] : files) t.bmp(name.toStdString(), bytes);
    const bool indexed = file == "indexed.bmp";

    bool hiddenBefore = false, shownAfter = false, ok = false;
    QStringList offered;
    QString chosen;
    QImage preview;
    QVERIFY(WithImport(t.ed, [&](ImportWindow* d) {
        auto* box = Child<QComboBox>(d, "ColoursBox");
        hiddenBefore = box->isHidden() && Child<QLabel>(d, "ColoursLabel")->isHidden();
        QVERIFY(ClickFile(d, file));
        shownAfter = !box->isHidden() && !Child<QLabel>(d, "ColoursLabel")->isHidden();
        for (int i = 0; i < box->count(); ++i) offered << box->itemText(i);
        if (!mode.isEmpty()) {
            const int i = box->findText(mode);
            box->setCurrentIndex(i);
            emit box->activated(i);
        }
        chosen = box->currentText();
        preview = Child<ImportPreview>(d, "Image2")->picture();
        ok = OkEnabled(d);
        ClickOk(d);
    }));
    QVERIFY(hiddenBefore);
    QVERIFY(shownAfter);
    // "Keep indices" only for an 8-bit picture, and there the first choice; else diffusion.
    const QStringList modes = {"Nearest", "Diffuse", "Ordered"};
    QCOMPARE(offered, indexed ? QStringList("Keep indices") + modes : modes);
    QCOMPARE(chosen, !mode.isEmpty() ? mode : indexed ? QString("Keep indices") : QString("Diffuse"));
    QVERIFY(ok);

    // The preview is the core's mapping into the race palette, and OK imported exactly it.
    const Palette256 race = t.ed.state.Palettes.palette(kRacePalette);
    PictureImportOptions options;
    const std::map<QString, Dither> dithers = {{"Nearest", Dither::None}, {"Diffuse", Dither::Diffuse}, {"Ordered", Dither::Ordered}};
    if (chosen != "Keep indices") options.dither = dithers.at(chosen);
    const ImportPreviewResult core = PreviewPictureImport(files.at(file), W, H, Bytes(W * H, 5), race, options);
    QVERIFY(core.ok());
    if (indexed && !options.dither) QVERIFY(std::equal(pattern.begin(), pattern.end(), core->indices.begin()));
    QCOMPARE(preview.size(), QSize(W, H));
    for (int i = 0; i < W * H; ++i)
        QCOMPARE(preview.pixel(i % W, i / W), RaceColour(core->indices[static_cast<std::size_t>(i)]));
    QVERIFY(std::equal(core->indices.begin(), core->indices.end(), t.frame(1)));
    QCOMPARE(t.ed.state.FramePictures[1], preview.convertToFormat(t.ed.state.FramePictures[1].format()));
}

// With the keyboard: Tab from the picture list reaches the Colours choice and the zoom before OK
// and Cancel.
void PixImportExportTest::tabGoesFromThePictureToItsColoursThenOk() {
    constexpr int W = 40, H = 24;
    Loaded t({SolidFrame("A", W, H, 5)});
    QVERIFY(t.load());
    t.bmp("photo.png", MakePhotoPng(W, H));
    QStringList order;
    QVERIFY(WithImport(t.ed, [&](ImportWindow* d) {
        QVERIFY(ClickFile(d, "photo.png"));
        // The widgets Tab stops at, as the dialog itself finds them.
        auto next = [](QWidget* w) {
            do w = w->nextInFocusChain();
            while (!(w->focusPolicy() & Qt::TabFocus) || !w->isEnabled() || !w->isVisibleTo(w->window()));
            return w;
        };
        QWidget* w = Child<QListWidget>(d, "File1");
        for (int i = 0; i < 4; ++i) order << (w = next(w))->objectName();
        ClickOk(d);
    }));
    QCOMPARE(order, QStringList({"ColoursBox", "ZoomBox", "cmd_OK", "cmd_cancel"}));
}

// The previews show every picture pixel as a square of whole screen pixels, never smoothed: both
// at the largest zoom that fits, or at the one chosen in the box or with the wheel; a picture
// larger than the view scrolls. Nothing chosen yet shows an empty box, not a dot.
void PixImportExportTest::previewsShowWholeZooms() {
    constexpr int W = 40, H = 24;
    Loaded t({SolidFrame("A", W, H, 5)});
    QVERIFY(t.load());
    t.bmp("photo.png", MakePhotoPng(W, H));
    t.bmp("wide.bmp", MakeTestBmp({100, 20}, PatternPixels(100, 20)));
    struct Seen {
        int zoom;
        QSize view1, view2;
    };
    std::vector<Seen> seen;
    QSize empty;
    QImage shown, grabbed;
    bool scrolls = false;
    QVERIFY(WithImport(t.ed, [&](ImportWindow* d) {
        auto* zoom = Child<QComboBox>(d, "ZoomBox");
        auto note = [&] {
            seen.push_back({zoom->currentData().toInt(), Child<QWidget>(d, "Image1")->size(), Child<QWidget>(d, "Image2")->size()});
        };
        empty = Child<QWidget>(d, "Image2")->size();
        note();  // the frame alone: 40 x 24 fits at 4
        QVERIFY(ClickFile(d, "photo.png"));
        note();
        QVERIFY(ClickFile(d, "wide.bmp"));  // 100 wide: 2 is the largest at which both fit
        note();
        QWidget* viewport = Child<QScrollArea>(d, "Image2View")->viewport();
        QWheelEvent up(QPointF(10, 10), viewport->mapToGlobal(QPointF(10, 10)), {}, {0, 120}, Qt::NoButton,
                       Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(viewport, &up);
        note();  // 4, chosen with the wheel: the wide one scrolls
        scrolls = Child<QScrollArea>(d, "Image2View")->horizontalScrollBar()->maximum() > 0;
        zoom->setCurrentIndex(zoom->findData(1));
        emit zoom->activated(zoom->currentIndex());
        QVERIFY(ClickFile(d, "photo.png"));
        note();  // the zoom chosen stays for the next picture
        zoom->setCurrentIndex(zoom->findData(2));
        emit zoom->activated(zoom->currentIndex());
        note();
        auto* preview = Child<ImportPreview>(d, "Image2");
        shown = preview->picture();
        grabbed = preview->grab().toImage();
        Child<QPushButton>(d, "cmd_cancel")->click();
    }));
    QCOMPARE(empty, QSize(kImportPreviewWidth, kImportPreviewHeight));
    const auto outer = [](int w, int h, int z) { return QSize(w * z + 4, h * z + 4); };
    const std::vector<std::tuple<int, QSize, QSize>> want = {
        {4, outer(W, H, 4), QSize(kImportPreviewWidth, kImportPreviewHeight)},
        {4, outer(W, H, 4), outer(W, H, 4)},
        {2, outer(W, H, 2), outer(100, 20, 2)},
        {4, outer(W, H, 4), outer(100, 20, 4)},
        {1, outer(W, H, 1), outer(W, H, 1)},
        {2, outer(W, H, 2), outer(W, H, 2)},
    };
    QCOMPARE(seen.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        QCOMPARE(seen[i].zoom, std::get<0>(want[i]));
        QCOMPARE(seen[i].view1, std::get<1>(want[i]));
        QCOMPARE(seen[i].view2, std::get<2>(want[i]));
    }
    QVERIFY(scrolls);
    // At zoom 2 each picture pixel is a 2 x 2 square of its own colour.
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            for (int d = 0; d < 4; ++d)
                QCOMPARE(grabbed.pixel(2 + 2 * x + d % 2, 2 + 2 * y + d / 2), shown.pixel(x, y));
}

void PixImportExportTest::cutBmpCopiesWhatItHolds() {
    Loaded t({SolidFrame("A", 8, 3, 5)});
    QVERIFY(t.load());
    const auto pixels = PatternPixels(8, 3);
    Bytes cut = MakeTestBmp({8, 3}, pixels);
    cut.resize(1078 + 8 + 5);  // the bottom row and 5 pixels of the middle one
    t.bmp("cut.bmp", cut);
    MessageSeen said;
    bool ok = false;
    QVERIFY(WithImport(t.ed, [&](ImportWindow* d) {
        QVERIFY(ClickFile(d, "cut.bmp"));
        ok = OkEnabled(d);
        answerMessage(&said, QMessageBox::Ok);
        ClickOk(d);
    }));
    QVERIFY(ok);
    QVERIFY(said.seen);
    QCOMPARE(said.title, QString("ERROR IMPOPORTING"));
    QVERIFY2(said.text.contains("13 of the 24 pixels"), qPrintable(said.text));
    Bytes expected(24, 5);
    std::copy_n(pixels.begin() + 16, 8, expected.begin() + 16);
    std::copy_n(pixels.begin() + 8, 5, expected.begin() + 8);
    QVERIFY(std::equal(expected.begin(), expected.end(), t.frame(1)));
    QCOMPARE(t.ed.state.FramePictures[1].pixel(0, 2), RaceColour(pixels[16]));
    QVERIFY(std::equal(expected.begin(), expected.end(), t.ed.state.PixEd.EditPixels.begin()));
}

// A GIF damaged after its first frame can be imported (its first frame is what an import takes);
// the dialog says what the reader found when the picture is chosen.
void PixImportExportTest::damagedGifIsImportedWithAWarning() {
    Loaded t({SolidFrame("A", 8, 3, 5)});
    QVERIFY(t.load());
    const std::vector<GifColorType> colours = {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
    GifFrameSpec frame{0, 0, 8, 3, DISPOSE_DO_NOT, 4, NO_TRANSPARENT_COLOR, false, std::vector<std::uint8_t>(24, 1)};
    const Bytes whole = WriteGif(8, 3, colours, {frame, frame});
    t.bmp("cut.gif", Bytes(whole.begin(), whole.end() - 3));  // the file ends inside frame 2
    MessageSeen said;
    bool ok = false;
    QVERIFY(WithImport(t.ed, [&](ImportWindow* d) {
        answerMessage(&said, QMessageBox::Ok);
        QVERIFY(ClickFile(d, "cut.gif"));
        ok = OkEnabled(d);
        ClickOk(d);
    }));
    QVERIFY(said.seen);
    QCOMPARE(said.title, QString("Import Image"));
    QVERIFY2(said.text.contains("damaged after frame 1"), qPrintable(said.text));
    QVERIFY(ok);
    QVERIFY(std::none_of(t.frame(1), t.frame(1) + 24, [](std::uint8_t v) { return v == 5; }));  // frame 1 was imported
}

void PixImportExportTest::cutBmpPreviewShowsTheFrameWhereTheFileEnds() {
    Loaded t({SolidFrame("A", 8, 3, 5)});
    QVERIFY(t.load());
    const auto pixels = PatternPixels(8, 3);
    Bytes cut = MakeTestBmp({8, 3}, pixels);
    cut.resize(1078 + 8 + 5);  // the bottom row and 5 pixels of the middle one, as the import takes them
    t.bmp("cut.bmp", cut);
    Bytes cutRgb = MakeTestBmp({8, 3, 24}, pixels);
    cutRgb.resize(54 + 24 + 10);
    t.bmp("cut24.bmp", cutRgb);
    QImage shown, again;
    bool rgbOk = true;
    QString rgbWidth;
    MessageSeen said;
    QVERIFY(WithImport(t.ed, [&](ImportWindow* d) {
        QVERIFY(ClickFile(d, "cut.bmp"));
        shown = Child<ImportPreview>(d, "Image2")->picture();
        QVERIFY(ClickFile(d, "cut.bmp"));
        again = Child<ImportPreview>(d, "Image2")->picture();
        // A true-colour picture must be whole to be matched: a cut one is a damaged file.
        answerMessage(&said, QMessageBox::Ok);
        QVERIFY(ClickFile(d, "cut24.bmp"));
        rgbOk = OkEnabled(d);
        rgbWidth = Text(d, "Label10");
        Child<QPushButton>(d, "cmd_cancel")->click();
    }));
    QCOMPARE(shown.size(), QSize(8, 3));
    // Rows from the bottom up: the indices the file holds, in the game palette; where it ends,
    // the frame as it is (colour 5).
    int n = 0;
    for (int r = 2; r >= 0; --r)
        for (int c = 0; c < 8; ++c, ++n)
            QCOMPARE(shown.pixel(c, r), n >= 13 ? RaceColour(5) : RaceColour(pixels[static_cast<std::size_t>(r * 8 + c)]));
    QCOMPARE(again, shown);  // the same picture each time it is read
    QVERIFY(said.seen);
    QCOMPARE(said.title, QString("ERROR LOADING IMAGE"));
    QCOMPARE(rgbWidth, QString("Err"));
    QVERIFY(!rgbOk);
    QVERIFY(t.ed.state.Pix.PixBytes == t.pixBytes);
}

void PixImportExportTest::importedPixelsExportBack() {
    Loaded t({SolidFrame("CAR", 61, 4, 5)}, kMenuPalette);
    QVERIFY(t.load());
    const auto pixels = PatternPixels(61, 4, 9);
    t.bmp("in.bmp", MakeTestBmp({61, 4, 8, true, 16}, pixels));
    QVERIFY(WithImport(t.ed, [&](ImportWindow* d) {
        QVERIFY(ClickFile(d, "in.bmp"));
        ClickOk(d);
    }));
    QVERIFY(WithExport(t.ed, [&](ExportWindow* d) { ClickOk(d); }));
    const Bytes out = ReadAll(t.bmps + "/CAR.bmp");
    QCOMPARE(out.size(), std::size_t{1078 + 64 * 4});
    QVERIFY(BmpRows(out, 61, 4) == pixels);
}

void PixImportExportTest::exportCurrentFrame_data() {
    QTest::addColumn<int>("w");
    QTest::addColumn<int>("h");
    QTest::addColumn<int>("palette");
    QTest::newRow("61 wide, race") << 61 << 3 << kRacePalette;
    QTest::newRow("64 wide, menu") << 64 << 2 << kMenuPalette;
    QTest::newRow("1 x 1, race") << 1 << 1 << kRacePalette;
    QTest::newRow("1 x 1, menu") << 1 << 1 << kMenuPalette;
    QTest::newRow("300 x 230, squeezed preview") << 300 << 230 << kRacePalette;
}

void PixImportExportTest::exportCurrentFrame() {
    QFETCH(int, w);
    QFETCH(int, h);
    QFETCH(int, palette);
    const auto pixels = PatternPixels(w, h);
    Loaded t({{"SHIP", w, h, Bytes(pixels.begin(), pixels.end())}}, palette);
    QVERIFY(t.load());
    QString name;
    QRect preview;
    QVERIFY(WithExport(t.ed, [&](ExportWindow* d) {
        name = Child<QLineEdit>(d, "Text1")->text();
        preview = Child<QWidget>(d, "Image1")->geometry();
        ClickOk(d);
    }));
    QCOMPARE(name, QString("SHIP"));
    QCOMPARE(preview, ExportPreviewRect(w, h));
    Bytes expected;
    CopyBmpHeader(expected, t.ed.state.Palettes, palette);
    BuildBmpImage(expected, w, h, pixels.data());
    const Bytes out = ReadAll(t.bmps + "/SHIP.bmp");
    QCOMPARE(out.size(), 1078 + BmpRowStride(w) * h);
    QVERIFY(out == expected);
    QCOMPARE(t.files(), std::size_t{1});
}

void PixImportExportTest::exportLeavesOutUncommittedEditsAndTakesTypedName() {
    Loaded t({SolidFrame("A", 5, 2, 7)});
    QVERIFY(t.load());
    PaintCorner(t.ed, 99, false);
    auto exportAs = [&](const QString& name) {
        return WithExport(t.ed, [&](ExportWindow* d) {
            Child<QLineEdit>(d, "Text1")->setText(name);
            ClickOk(d);
        });
    };
    QVERIFY(exportAs("draft"));
    QCOMPARE(BmpRows(ReadAll(t.bmps + "/draft.bmp"), 5, 2)[0], std::uint8_t{7});
    PaintCorner(t.ed, 99, true);
    QVERIFY(exportAs("done"));
    QCOMPARE(BmpRows(ReadAll(t.bmps + "/done.bmp"), 5, 2)[0], std::uint8_t{99});
    // A typed path cannot leave the directory shown.
    QVERIFY(exportAs("../up"));
    QVERIFY(std::filesystem::exists(t.bmps + "/_._up.bmp"));
    QVERIFY(!std::filesystem::exists(t.ed.dir.file("up.bmp")));
    // Nothing typed, or a leading dot: no hidden file, the rule frame names follow.
    QVERIFY(exportAs(""));
    QVERIFY(std::filesystem::exists(t.bmps + "/_.bmp"));
    QVERIFY(exportAs(".hidden"));
    QVERIFY(std::filesystem::exists(t.bmps + "/_hidden.bmp"));
    QVERIFY(!std::filesystem::exists(t.bmps + "/.bmp"));
}

void PixImportExportTest::exportAllAndChosen() {
    // Two frames named CAR write one file; the later frame remains.
    Loaded t({SolidFrame("CAR", 2, 1, 1), SolidFrame("SUN", 1, 1, 2), SolidFrame("CAR", 3, 1, 3)});
    QVERIFY(t.load());
    bool exclusive = false;
    QVERIFY(WithExport(t.ed, [&](ExportWindow* d) {
        auto* all = Child<QCheckBox>(d, "Export_All0");
        auto* chosen = Child<QCheckBox>(d, "Export_All1");
        Click(all);
        Click(chosen);
        exclusive = chosen->isChecked() && !all->isChecked();
        ClickOk(d);  // nothing chosen for the preview: nothing written, no message
    }));
    QVERIFY(exclusive);
    QCOMPARE(t.files(), std::size_t{0});

    QVERIFY(WithExport(t.ed, [&](ExportWindow* d) {
        Click(Child<QCheckBox>(d, "Export_All0"));
        ClickOk(d);
    }));
    QCOMPARE(t.files(), std::size_t{2});
    const Bytes car = ReadAll(t.bmps + "/CAR.bmp");
    QCOMPARE(getLe16(car.data() + 18), 3u);
    QCOMPARE(car[1078], std::uint8_t{3});
    QVERIFY(!std::filesystem::exists(t.bmps + "/A.bmp"));  // the name box is not used

    // The frames chosen for the preview, and only those.
    std::filesystem::remove_all(t.bmps);
    std::filesystem::create_directories(t.bmps);
    Click(t.ed.find<QCheckBox>("AnimChoose1"));
    QVERIFY(WithExport(t.ed, [&](ExportWindow* d) {
        Click(Child<QCheckBox>(d, "Export_All1"));
        ClickOk(d);
    }));
    QCOMPARE(t.files(), std::size_t{1});
    QVERIFY(std::filesystem::exists(t.bmps + "/SUN.bmp"));
}

void PixImportExportTest::failedExportListsTheFiles() {
    Loaded t({SolidFrame("CAR", 2, 1, 1), SolidFrame("SUN", 1, 1, 2), SolidFrame("MOON", 1, 1, 3)});
    QVERIFY(t.load());
    g_failing = {t.bmps + "/CAR.bmp", t.bmps + "/MOON.bmp"};
    SetWriteFailureHook(&FailFor);
    MessageSeen said;
    QVERIFY(WithExport(t.ed, [&](ExportWindow* d) {
        Click(Child<QCheckBox>(d, "Export_All0"));
        answerMessage(&said, QMessageBox::Ok);
        ClickOk(d);
    }));
    QVERIFY(said.seen);
    QCOMPARE(said.title, QString("ERROR EXPORTING"));
    QCOMPARE(said.icon, QMessageBox::Warning);
    QVERIFY2(said.text.contains(QString::fromStdString(g_failing[0])), qPrintable(said.text));
    QVERIFY(said.text.contains(QString::fromStdString(g_failing[1])));
    QVERIFY(!said.text.contains("SUN"));
    QVERIFY(said.text.contains("simulated failure"));
    QVERIFY2(said.text.endsWith("\n\nThe other file was written."), qPrintable(said.text));
    QVERIFY(std::filesystem::exists(t.bmps + "/SUN.bmp"));
    QVERIFY(!QApplication::activeModalWidget());

    // A directory that cannot be written at all (gone since the dialog showed it): every file is named.
    SetWriteFailureHook(nullptr);
    MessageSeen gone;
    QVERIFY(WithExport(t.ed, [&](ExportWindow* d) {
        std::filesystem::remove_all(t.bmps);
        Click(Child<QCheckBox>(d, "Export_All0"));
        answerMessage(&gone, QMessageBox::Ok);
        ClickOk(d);
    }));
    QVERIFY(gone.seen);
    QVERIFY2(gone.text.startsWith("These 3 files could not be written:"), qPrintable(gone.text));
    for (const char* name : {"CAR", "SUN", "MOON"})
        QVERIFY(gone.text.contains(QString::fromStdString(t.bmps) + "/" + name + ".bmp"));
    QVERIFY2(gone.text.endsWith("\n\nNo file was written."), qPrintable(gone.text));

    // The one file of a current-frame export: no talk of other files.
    std::filesystem::create_directories(t.bmps);
    g_failing = {t.bmps + "/CAR.bmp"};
    SetWriteFailureHook(&FailFor);
    MessageSeen one;
    QVERIFY(WithExport(t.ed, [&](ExportWindow* d) {
        answerMessage(&one, QMessageBox::Ok);
        ClickOk(d);
    }));
    QVERIFY(one.seen);
    QVERIFY2(one.text.startsWith("This file could not be written:\n" + QString::fromStdString(g_failing[0])),
             qPrintable(one.text));
    QVERIFY2(one.text.endsWith("\n\nNo file was written."), qPrintable(one.text));
    QVERIFY(!one.text.contains("other"));
}

QTEST_MAIN(PixImportExportTest)
#include "import_export_test.moc"
