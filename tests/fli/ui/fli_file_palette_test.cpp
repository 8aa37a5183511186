// The FLI editor's third palette, "File Pal": an animation with colours of its own loads shown in
// them, each frame in the colours in effect there; Edit Frame, import and export use the colours
// shown, a save keeps the file's palette, and the keyboard reaches the option.
#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QScrollBar>
#include <QtTest>

#include "fli/fli_encode.h"
#include "fli/fli_test_util.h"
#include "fli/ui/fli_export_window.h"
#include "fli/ui/fli_frame_edit_window.h"
#include "fli/ui/fli_import_window.h"
#include "fli/ui/fli_pictures.h"
#include "fli/ui/save_fli_window.h"
#include "fli_ui_support.h"
#include "frames/ui/canvas.h"
#include "frames/ui/import_window.h"
#include "imaging/bmp.h"
#include "imaging/colour_map.h"
#include "imaging/palette_quantize.h"
#include "imaging/picture.h"
#include "support/png_fixture.h"

using namespace pw;
using namespace pw::test;

namespace {

// The colours of the test animation's own palettes: the first, and the one set from frame 3 on.
// Neither is near a test game palette.
QRgb OwnColour(int k) { return qRgb(k, k / 2, 90); }
QRgb LaterColour(int k) { return qRgb(255 - k, 40, k); }
QRgb ScreenColour(const Rgb& c) { return qRgb(c.r, c.g, c.b); }

// Three frames of the test pattern whose colours change at frame 3.
Bytes ChangingColoursFile(int w, int h) {
    return EncodeFliAnimation(FliTestFrames(3, w, h).data(), w, h, 3, TestPalette(OwnColour), 70,
                              {{1, TestPalette(OwnColour)}, {3, TestPalette(LaterColour)}});
}

// A photo-like animation as `fli build --palette optimal` makes it: one palette made for both
// frames (the photo, then the photo upside down), and each frame matched to it.
struct PhotoAnimation {
    Bytes file;
    std::vector<Bytes> rgba;  // each frame's colours, 4 bytes a pixel
};
PhotoAnimation MakePhotoAnimation(int w, int h) {
    Picture pic = ReadPicture(MakePhotoPng(w, h)).value();
    const Bytes first = FrameRgba(pic, 0);
    Bytes flipped;
    for (int y = h - 1; y >= 0; --y)
        flipped.insert(flipped.end(), first.begin() + std::ptrdiff_t(y) * w * 4, first.begin() + std::ptrdiff_t(y + 1) * w * 4);
    pic.kind = Picture::Kind::Rgba;
    pic.frames = {{first, 0}, {flipped, 0}};
    const MapOptions options;
    const Palette256 colours = OptimalPalette({&pic}, options).value();
    const MappedPicture mapped = MapPicture(pic, colours, options).value();
    Bytes frames = mapped.frames[0];
    frames.insert(frames.end(), mapped.frames[1].begin(), mapped.frames[1].end());
    return {EncodeFliAnimation(frames.data(), w, h, 2, colours), {first, flipped}};
}

QRadioButton* PalSelect(const FliEditor& ed, int option) {
    return ed.find<QRadioButton>(QString("PalSelect%1").arg(option));
}
QRgb PictureColour(const FliEditor& ed, int k, int x, int y) {
    return ed.state.FramePictures[static_cast<std::size_t>(k)].pixel(x, y);
}

// The BMP header block of colours, then the frame's rows.
Bytes BmpIn(const Palette256& colours, const FliDocument& doc, int k) {
    const auto block = MakeBmpHeaderBlock(colours);
    Bytes b(block.begin(), block.end());
    BuildBmpImage(b, doc.FliWidth, doc.FliHeight, doc.frame(k));
    return b;
}

}  // namespace

class FliFilePaletteTest : public QObject {
    Q_OBJECT
private slots:
    void loadChoosesThePalette_data();
    void loadChoosesThePalette();
    void eachFrameInTheColoursInEffectThere();
    void editFrameSwatchAndPenInTheFileColours();
    void importAndSaveKeepTheFileColours();
    void exportWritesEachFrameInItsColours();
    void keyboardReachesFilePal();
};

void FliFilePaletteTest::loadChoosesThePalette_data() {
    QTest::addColumn<int>("setting");
    QTest::newRow("menu by the settings") << 1;
    QTest::newRow("race by the settings") << 2;
}

// Colours of its own: "File Pal", every pixel in the file's colours and close to the pictures it
// was made from. A game animation next: back to the game palette of the settings. An animation
// without a palette: "File Pal" cannot be chosen.
void FliFilePaletteTest::loadChoosesThePalette() {
    QFETCH(int, setting);
    FliEditor ed(setting);
    const int game = setting == 1 ? kFliMenuPal : kFliRacePal;
    auto gameColour = [game](int k) { return game == kFliMenuPal ? MenuColour(k) : RaceColour(k); };
    QRadioButton* filePal = PalSelect(ed, kFliFilePal);
    QCOMPARE(filePal->text(), QString("File Pal"));
    QVERIFY(!filePal->isEnabled());
    QVERIFY(PalSelect(ed, game)->isChecked());

    const int w = 48, h = 32;
    const PhotoAnimation photo = MakePhotoAnimation(w, h);
    ed.write("PHOTO.FLI", photo.file);
    QVERIFY(LoadFli(ed, "PHOTO.FLI"));
    QVERIFY(filePal->isEnabled());
    QVERIFY(filePal->isChecked());
    QCOMPARE(ed.window->paletteOption(), int(kFliFilePal));
    const Palette256& colours = ed.state.Fli.FliPalettes.front().colours;
    long error = 0;
    for (int k = 1; k <= 2; ++k) {
        const QImage& pic = ed.state.FramePictures[std::size_t(k)];
        const Bytes& source = photo.rgba[std::size_t(k - 1)];
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const QRgb shown = pic.pixel(x, y);
                QCOMPARE(shown, ScreenColour(colours[std::size_t(pic.pixelIndex(x, y))]));
                const std::uint8_t* s = &source[std::size_t(y * w + x) * 4];
                error += std::abs(qRed(shown) - s[0]) + std::abs(qGreen(shown) - s[1]) + std::abs(qBlue(shown) - s[2]);
            }
    }
    const double meanError = double(error) / (2.0 * w * h * 3);
    QVERIFY2(meanError < 12, qPrintable(QString::number(meanError)));
    QCOMPARE(ed.find<FrameView>("Picture1")->picture().pixel(20, 9), PictureColour(ed, 1, 20, 9));
    QCOMPARE(ed.find<ThumbView>("ThumbNail1")->picture().pixel(20, 9), PictureColour(ed, 2, 20, 9));

    ed.writeAnimation("GAME.FLI", 2, 8, 6);
    QVERIFY(LoadFli(ed, "GAME.FLI"));
    QVERIFY(PalSelect(ed, game)->isChecked());
    QCOMPARE(PictureColour(ed, 2, 1, 0), gameColour(2));
    // Its own colours may still be chosen: the fixture's game animations carry the menu palette.
    QVERIFY(filePal->isEnabled());
    filePal->click();
    QCOMPARE(PictureColour(ed, 2, 1, 0), MenuColour(2));

    ed.write("BARE.FLI", File(1, 8, 6, {Frame({FlatByteRun(8, 6, 5)})}));
    QVERIFY(LoadFli(ed, "BARE.FLI"));
    QVERIFY(!filePal->isEnabled());
    QVERIFY(PalSelect(ed, game)->isChecked());
    QCOMPARE(PictureColour(ed, 1, 0, 0), gameColour(5));
}

// Frames 1 and 2 in the first colours, frame 3 in those it sets, wherever a frame is shown; and
// the colours go with their frames when the frames move.
void FliFilePaletteTest::eachFrameInTheColoursInEffectThere() {
    FliEditor ed;
    ed.write("FADE.FLI", ChangingColoursFile(16, 10));
    QVERIFY(LoadFli(ed, "FADE.FLI"));
    QCOMPARE(ed.window->paletteOption(), int(kFliFilePal));
    for (int k = 1; k <= 3; ++k) {
        auto colour = k < 3 ? OwnColour : LaterColour;
        QCOMPARE(PictureColour(ed, k, 1, 0), colour(k));
        QCOMPARE(PictureColour(ed, k, 0, 0), colour(200 + k));
    }
    QCOMPARE(ed.find<ThumbView>("ThumbNail2")->picture().pixel(1, 0), LaterColour(3));
    QTest::mouseClick(ed.find<ThumbView>("ThumbNail2"), Qt::LeftButton);
    QCOMPARE(ed.find<FrameView>("Picture1")->picture().pixel(1, 0), LaterColour(3));
    ed.click("AnimateButs2");
    ed.click("AnimateButs2");
    QCOMPARE(ed.text("CurFrAniLabel"), QString("3"));
    QCOMPARE(ed.find<FrameView>("Picture2")->picture().pixel(1, 0), LaterColour(3));

    ed.window->findChild<QAction*>("mnuMoveEarlier")->trigger();
    QCOMPARE(PictureColour(ed, 2, 1, 0), LaterColour(3));
    QCOMPARE(PictureColour(ed, 3, 1, 0), OwnColour(2));
    ed.window->undo();
    QCOMPARE(PictureColour(ed, 2, 1, 0), OwnColour(2));
    QCOMPARE(PictureColour(ed, 3, 1, 0), LaterColour(3));
}

// The swatch shows the colours of the frame being edited; a pick from it and a pen stroke write
// that colour's index.
void FliFilePaletteTest::editFrameSwatchAndPenInTheFileColours() {
    FliEditor ed;
    const int w = 16, h = 10;
    ed.write("FADE.FLI", ChangingColoursFile(w, h));
    QVERIFY(LoadFli(ed, "FADE.FLI"));
    const std::vector<FliPalette> palettes = ed.state.Fli.FliPalettes;
    QTest::mouseClick(ed.find<ThumbView>("ThumbNail2"), Qt::LeftButton);

    bool opened = false;
    QString name;
    QRgb swatch = 0, sample = 0;
    whenModal([&](QWidget* wdg) {
        auto* e = qobject_cast<FliFrameEditWindow*>(wdg);
        if (!e) return;
        opened = true;
        name = e->findChild<QLabel*>("PaletteName")->text();
        QWidget* surface = e->findChild<QWidget*>("FliFrameSurface");
        const QPoint cell = SwatchCell(77).center() - QPoint(0, 126);
        swatch = surface->grab().toImage().pixel(cell);
        QTest::mousePress(surface, Qt::LeftButton, {}, cell);
        sample = surface->grab().toImage().pixel(kColourSampleRect.center() - QPoint(0, 126));
        e->findChild<QScrollBar*>("ZoomScroll")->setValue(4);
        QWidget* canvas = e->findChild<QWidget*>("EditBox");
        QTest::mousePress(canvas, Qt::LeftButton, {}, {3 * 4 + 1, 2 * 4 + 1});
        QTest::mouseRelease(canvas, Qt::LeftButton, {}, {3 * 4 + 1, 2 * 4 + 1});
        e->commit();
        e->findChild<QPushButton*>("CloseButton")->click();
    });
    ed.window->findChild<QAction*>("mnuEditFrame")->trigger();
    QVERIFY(opened);
    QCOMPARE(name, QString("File Pal"));
    QCOMPARE(swatch, LaterColour(77));
    QCOMPARE(sample, LaterColour(77));
    const FliDocument& doc = ed.state.Fli;
    QCOMPARE(int(doc.frame(3)[2 * w + 3]), 77);
    QCOMPARE(PictureColour(ed, 3, 3, 2), LaterColour(77));
    QCOMPARE(ed.find<FrameView>("Picture1")->picture().pixel(3, 2), LaterColour(77));
    QCOMPARE(doc.FliPalettes.size(), palettes.size());
    for (std::size_t i = 0; i < palettes.size(); ++i) {
        QCOMPARE(doc.FliPalettes[i].frame, palettes[i].frame);
        QVERIFY(doc.FliPalettes[i].colours == palettes[i].colours);
    }
}

// A true-colour picture imported into frame 3 is matched to the colours frame 3 is shown in, and
// the saved file sets the same colours in the same frames.
void FliFilePaletteTest::importAndSaveKeepTheFileColours() {
    FliEditor ed;
    const int w = 16, h = 10;
    ed.state.Settings.FliPath = ed.dir.sub("pictures");
    ed.write("FADE.FLI", ChangingColoursFile(w, h));
    QVERIFY(LoadFli(ed, "FADE.FLI"));
    const std::vector<FliPalette> palettes = ed.state.Fli.FliPalettes;
    const Bytes fileBytes = ed.state.Fli.FliBytes;
    QTest::mouseClick(ed.find<ThumbView>("ThumbNail2"), Qt::LeftButton);
    const QRgb flat = LaterColour(77);
    WriteAll(ed.state.Settings.FliPath + "/flat.png", WriteForeignPng(PNG_COLOR_TYPE_RGB, 8, w, h, [&](int, std::vector<std::uint8_t>& row) {
        for (int x = 0; x < w; ++x) {
            row[std::size_t(3 * x)] = std::uint8_t(qRed(flat));
            row[std::size_t(3 * x + 1)] = std::uint8_t(qGreen(flat));
            row[std::size_t(3 * x + 2)] = std::uint8_t(qBlue(flat));
        }
    }));
    QRgb preview = 0;
    QVERIFY(WithDialog<FliImportWindow>(ed.window.get(), "buttons3", [&](FliImportWindow* d) {
        QVERIFY(ClickFile(d, "flat.png"));
        preview = d->findChild<ImportPreview*>("Image2")->picture().pixel(5, 5);
        d->findChild<QPushButton*>("cmd_OK")->click();
    }));
    QCOMPARE(preview, flat);
    const FliDocument& doc = ed.state.Fli;
    QCOMPARE(FramePixels(doc, 3), Bytes(std::size_t(w * h), 77));
    QCOMPARE(PictureColour(ed, 3, 5, 5), flat);
    QVERIFY(doc.FliBytes == fileBytes);

    const std::string saved = ed.path("NEW.FLI");
    QVERIFY(WithDialog<SaveFliWindow>(ed.window.get(), "buttons1", [&](SaveFliWindow* d) {
        d->findChild<QLineEdit*>("Text1")->setText(QString::fromStdString(saved));
        d->findChild<QPushButton*>("cmd_Save")->click();
    }));
    FliDocument back;
    QVERIFY(LoadFliDocument(saved, back).ok());
    QCOMPARE(FramePixels(back, 3), FramePixels(doc, 3));
    QCOMPARE(back.FliPalettes.size(), palettes.size());
    for (std::size_t i = 0; i < palettes.size(); ++i) {
        QCOMPARE(back.FliPalettes[i].frame, palettes[i].frame);
        QVERIFY(back.FliPalettes[i].colours == palettes[i].colours);
    }
}

// Under "File Pal" each exported frame carries the colours it is shown in; under a game palette
// every frame that palette.
void FliFilePaletteTest::exportWritesEachFrameInItsColours() {
    FliEditor ed;
    const std::string out = ed.dir.sub("out");
    ed.state.Settings.PixPath = out;
    ed.write("FADE.FLI", ChangingColoursFile(13, 5));
    QVERIFY(LoadFli(ed, "FADE.FLI"));
    const FliDocument& doc = ed.state.Fli;
    auto exportAll = [&ed] {
        return WithDialog<FliExportWindow>(ed.window.get(), "buttons2", [](FliExportWindow* d) {
            d->findChild<QCheckBox*>("Export_All0")->click();
            d->findChild<QPushButton*>("cmd_OK")->click();
        });
    };
    QVERIFY(exportAll());
    for (int k = 1; k <= 3; ++k)
        QVERIFY2(ReadAll(out + "/Fli" + std::to_string(k) + ".bmp") ==
                     BmpIn(TestPalette(k < 3 ? OwnColour : LaterColour), doc, k),
                 qPrintable(QString::number(k)));

    PalSelect(ed, kFliRacePal)->click();
    QVERIFY(exportAll());
    QVERIFY(ReadAll(out + "/Fli3.bmp") == BmpIn(TestPalette(RaceColour), doc, 3));
}

// Tab reaches the option chosen, and the arrows move the choice along the three.
void FliFilePaletteTest::keyboardReachesFilePal() {
    FliEditor ed;
    ed.write("FADE.FLI", ChangingColoursFile(16, 10));
    QVERIFY(LoadFli(ed, "FADE.FLI"));
    ed.window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(ed.window.get()));
    ed.find<QWidget>("buttons3")->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), PalSelect(ed, kFliFilePal));

    const std::pair<Qt::Key, int> steps[] = {
        {Qt::Key_Left, kFliRacePal}, {Qt::Key_Left, kFliMenuPal}, {Qt::Key_Right, kFliRacePal}, {Qt::Key_Right, kFliFilePal}};
    for (const auto& [key, option] : steps) {
        QTest::keyClick(QApplication::focusWidget(), key);
        QVERIFY(PalSelect(ed, option)->isChecked());
        QCOMPARE(ed.window->paletteOption(), option);
    }
    QCOMPARE(PictureColour(ed, 1, 1, 0), OwnColour(1));
}

QTEST_MAIN(FliFilePaletteTest)
#include "fli_file_palette_test.moc"
