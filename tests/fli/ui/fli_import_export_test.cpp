// The FLI editor's Import Image and Export Image(s) dialogs: the import into the selected frame's
// decoded pixels and what it leaves alone, a one-frame file saved after an import, and the
// numbered files of an export.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QtTest>
#include <filesystem>

#include "fli/ui/fli_export_window.h"
#include "fli/ui/fli_import_window.h"
#include "fli/ui/fli_pictures.h"
#include "fli/ui/save_fli_window.h"
#include "fli_ui_support.h"
#include "imaging/bmp.h"
#include "frames/ui/export_window.h"
#include "shell/paths.h"
#include "shell/ui/file_panes.h"
#include "support/bmp_fixture.h"
#include "support/peak_memory.h"
#include "support/png_fixture.h"

using namespace pw;
using namespace pw::test;

namespace {

// An FLI editor whose PixPath and FliPath are two different directories of BMPs.
struct Setup {
    FliEditor ed;
    std::string pixDir, fliDir;
    explicit Setup(int palette = 1) : ed(palette) {
        pixDir = ed.dir.sub("pixbmps");
        fliDir = ed.dir.sub("flibmps");
        ed.state.Settings.PixPath = pixDir;
        ed.state.Settings.FliPath = fliDir;
    }
    std::size_t files(const std::string& d) const {
        return static_cast<std::size_t>(
            std::distance(std::filesystem::directory_iterator(d), std::filesystem::directory_iterator()));
    }
};

template <class D>
bool WithDialog(FliEditor& ed, const char* button, std::function<void(D*)> act) {
    return pw::test::WithDialog<D>(ed.window.get(), button, std::move(act));
}

QPushButton* Ok(QWidget* d) { return d->findChild<QPushButton*>("cmd_OK"); }

// The BMP an export must write for frame k (1-based) of `frames` in palette n.
Bytes ExpectedBmp(const AppState& st, const Bytes& frames, int k, int w, int h, int n) {
    Bytes b;
    CopyBmpHeader(b, st.Palettes, n);
    BuildBmpImage(b, w, h, frames.data() + static_cast<std::size_t>(k - 1) * w * h);
    return b;
}

}  // namespace

class FliImportExportTest : public QObject {
    Q_OBJECT
private slots:
    void importReplacesOnlyTheSelectedFrame();
    void importThenSaveThenLoad();
    void pngImportIntoAnAnimationThenSaveAndLoad();
    void exportSelectedFrameAndAll();
    void damagedAnimationExportsOnlyFramesRead();
    void hugePictureIsNotDecodedForThePreview();
};

void FliImportExportTest::importReplacesOnlyTheSelectedFrame() {
    Setup t;
    t.ed.writeAnimation("ANIM.FLI", 3, 61, 4);
    QVERIFY(LoadFli(t.ed, "ANIM.FLI"));
    const PixelBytes before = t.ed.state.Fli.FliPixels;
    const Bytes fileBytes = t.ed.state.Fli.FliBytes;
    QTest::mouseClick(t.ed.find<ThumbView>("ThumbNail1"), Qt::LeftButton);
    QCOMPARE(t.ed.state.Fli.FliCurrentFrame, 2);

    const auto pixels = PatternPixels(61, 4);
    WriteAll(t.fliDir + "/good.bmp", MakeTestBmp({61, 4, 8, true}, pixels));
    WriteAll(t.fliDir + "/narrow.bmp", MakeTestBmp({60, 4}, PatternPixels(60, 4)));
    QString startDir, frameW;
    bool narrowOk = true, goodOk = false;
    QVERIFY(WithDialog<FliImportWindow>(t.ed, "buttons3", [&](FliImportWindow* d) {
        startDir = static_cast<DirList*>(d->findChild<QWidget*>("Dir1"))->path();
        frameW = d->findChild<QLabel*>("Label5")->text();
        QVERIFY(ClickFile(d, "narrow.bmp"));
        narrowOk = Ok(d)->isEnabled();
        QVERIFY(ClickFile(d, "good.bmp"));
        goodOk = Ok(d)->isEnabled();
        Ok(d)->click();
    }));
    QCOMPARE(startDir, QString::fromStdString(t.fliDir));
    QCOMPARE(frameW, QString("61"));
    QVERIFY(!narrowOk);
    QVERIFY(goodOk);

    const FliDocument& doc = t.ed.state.Fli;
    QVERIFY(std::equal(pixels.begin(), pixels.end(), doc.frame(2)));
    // The frames before and after keep their decoded pixels, and the file's bytes are untouched.
    QVERIFY(std::equal(doc.frame(1), doc.frame(1) + 244, before.begin()));
    QVERIFY(std::equal(doc.frame(3), doc.frame(3) + 244, before.begin() + 488));
    QVERIFY(doc.FliBytes == fileBytes);
    // The frame's picture, in the editor's palette, is in the selected view and its thumbnail.
    const QImage& picture = t.ed.state.FramePictures[2];
    QCOMPARE(picture.pixel(5, 1), MenuColour(pixels[61 + 5]));
    QCOMPARE(t.ed.find<FrameView>("Picture1")->picture().pixel(5, 1), MenuColour(pixels[61 + 5]));
    QCOMPARE(t.ed.find<ThumbView>("ThumbNail1")->picture().pixel(5, 1), MenuColour(pixels[61 + 5]));
    QCOMPARE(t.ed.find<ThumbView>("ThumbNail2")->picture().pixelIndex(1, 0), FliTestPixel(3, 1, 0));
}

void FliImportExportTest::importThenSaveThenLoad() {
    Setup t;
    t.ed.writeAnimation("ONE.FLI", 1, 64, 3);
    QVERIFY(LoadFli(t.ed, "ONE.FLI"));
    const auto pixels = PatternPixels(64, 3, 21);
    WriteAll(t.fliDir + "/in.bmp", MakeTestBmp({64, 3}, pixels));
    QVERIFY(WithDialog<FliImportWindow>(t.ed, "buttons3", [&](FliImportWindow* d) {
        QVERIFY(ClickFile(d, "in.bmp"));
        Ok(d)->click();
    }));
    const std::string saved = t.ed.path("NEW.FLI");
    QVERIFY(WithDialog<SaveFliWindow>(t.ed, "buttons1", [&](SaveFliWindow* d) {
        d->findChild<QLineEdit*>("Text1")->setText(QString::fromStdString(saved));
        d->findChild<QPushButton*>("cmd_Save")->click();
    }));
    FliDocument back;
    QVERIFY(LoadFliDocument(saved, back).ok());
    QCOMPARE(back.FliFrameCount, 1);
    QVERIFY(std::equal(pixels.begin(), pixels.end(), back.frame(1)));
}

// An indexed PNG is listed and imported into frame 3 of 3 (a true colour one refused like a 24-bit
// BMP); Save writes the whole animation over the loaded file, and loading it gives every frame.
void FliImportExportTest::pngImportIntoAnAnimationThenSaveAndLoad() {
    Setup t;
    const std::string path = t.ed.writeAnimation("ANIM.FLI", 3, 61, 4);
    const std::string old = TempDir::read(path);
    QVERIFY(LoadFli(t.ed, "ANIM.FLI"));
    QTest::mouseClick(t.ed.find<ThumbView>("ThumbNail2"), Qt::LeftButton);
    QCOMPARE(t.ed.state.Fli.FliCurrentFrame, 3);
    const PixelBytes before = t.ed.state.Fli.FliPixels;

    // A true-colour picture is matched to the palette the editor shows (menu) as the preview shows
    // it; an 8-bit one keeps its indices, its first choice.
    const auto pixels = PatternPixels(61, 4, 9);
    const Bytes photo = MakePhotoPng(61, 4);
    WriteAll(t.fliDir + "/rgb.png", photo);
    WriteAll(t.fliDir + "/good.png", MakeIndexedPng(61, 4, pixels));
    QImage preview;
    QString rgbChoice, indexedChoice;
    QVERIFY(WithDialog<FliImportWindow>(t.ed, "buttons3", [&](FliImportWindow* d) {
        QVERIFY(ClickFile(d, "rgb.png"));
        rgbChoice = d->findChild<QComboBox*>("ColoursBox")->currentText();
        preview = d->findChild<ImportPreview*>("Image2")->picture();
        Ok(d)->click();
    }));
    const Bytes current(before.begin() + 2 * 244, before.begin() + 3 * 244);
    const Palette256 menu = t.ed.state.Palettes.palette(kMenuPalette);
    const ImportPreviewResult core = PreviewPictureImport(photo, 61, 4, current, menu, {Dither::Diffuse, {}, 0});
    QVERIFY(core.ok());
    QCOMPARE(rgbChoice, QString("Diffuse"));
    for (int i = 0; i < 244; ++i) QCOMPARE(preview.pixel(i % 61, i / 61), MenuColour(core->indices[static_cast<std::size_t>(i)]));
    PixelBytes edited = before;
    std::copy(core->indices.begin(), core->indices.end(), edited.begin() + 2 * 244);
    QVERIFY(t.ed.state.Fli.FliPixels == edited);
    QVERIFY(WithDialog<FliImportWindow>(t.ed, "buttons3", [&](FliImportWindow* d) {
        QVERIFY(ClickFile(d, "good.png"));
        indexedChoice = d->findChild<QComboBox*>("ColoursBox")->currentText();
        Ok(d)->click();
    }));
    QCOMPARE(indexedChoice, QString("Keep indices"));
    std::copy(pixels.begin(), pixels.end(), edited.begin() + 2 * 244);
    QVERIFY(t.ed.state.Fli.FliPixels == edited);

    QVERIFY(t.ed.enabled("buttons1"));
    QVERIFY(WithDialog<SaveFliWindow>(t.ed, "buttons1", [&](SaveFliWindow* d) {
        d->findChild<QPushButton*>("cmd_Save")->click();
    }));
    QCOMPARE(TempDir::read(BackupName(path)), old);
    const std::string saved = TempDir::read(path);
    QCOMPARE(TempDir::read(t.ed.state.appFile("test.fli").toStdString()), saved);
    QCOMPARE(getLe16(reinterpret_cast<const std::uint8_t*>(saved.data()) + 4), std::uint32_t{kFlcMagic});

    QVERIFY(LoadFli(t.ed, "ANIM.FLI"));
    QCOMPARE(t.ed.text("TotalFramesCaption"), QString("Total Frames = 3"));
    QVERIFY(t.ed.state.Fli.FliPixels == edited);
    QCOMPARE(t.ed.find<ThumbView>("ThumbNail2")->picture().pixel(5, 1), MenuColour(pixels[61 + 5]));
}

void FliImportExportTest::exportSelectedFrameAndAll() {
    Setup t;
    const int w = 61, h = 3, n = 12;
    t.ed.writeAnimation("TWELVE.FLI", n, w, h);
    const Bytes frames = FliTestFrames(n, w, h);
    QVERIFY(LoadFli(t.ed, "TWELVE.FLI"));
    QTest::mouseClick(t.ed.find<ThumbView>("ThumbNail4"), Qt::LeftButton);
    WriteAll(t.pixDir + "/Fli3.bmp", Bytes(5000, 1));  // an earlier export, longer than the new one

    QString name, startDir;
    bool chosenEnabled = true;
    QRect preview;
    QVERIFY(WithDialog<FliExportWindow>(t.ed, "buttons2", [&](FliExportWindow* d) {
        name = d->findChild<QLineEdit*>("Text1")->text();
        startDir = static_cast<DirList*>(d->findChild<QWidget*>("Dir1"))->path();
        chosenEnabled = d->findChild<QCheckBox*>("Export_All1")->isEnabled();
        preview = d->findChild<QWidget*>("Image1")->geometry();
        Ok(d)->click();
    }));
    QCOMPARE(name, QString("FliTmp"));
    QCOMPARE(startDir, QString::fromStdString(t.pixDir));  // the PIX directory, not FliPath
    QVERIFY(!chosenEnabled);
    QCOMPARE(preview, ExportPreviewRect(w, h));
    QVERIFY(ReadAll(t.pixDir + "/FliTmp.bmp") == ExpectedBmp(t.ed.state, frames, 5, w, h, kMenuPalette));

    // Every frame, complete as decoded, in the palette chosen in the editor now.
    t.ed.find<QRadioButton>("PalSelect1")->click();
    QVERIFY(WithDialog<FliExportWindow>(t.ed, "buttons2", [&](FliExportWindow* d) {
        d->findChild<QCheckBox*>("Export_All0")->click();
        Ok(d)->click();
    }));
    for (int k = 1; k <= n; ++k)
        QVERIFY2(ReadAll(t.pixDir + "/Fli" + std::to_string(k) + ".bmp") ==
                     ExpectedBmp(t.ed.state, frames, k, w, h, kRacePalette),
                 qPrintable(QString::number(k)));
    QCOMPARE(t.files(t.pixDir), std::size_t{n + 1});
    QCOMPARE(t.files(t.fliDir), std::size_t{0});
}

// Of an animation damaged in frame 4 of 5 only frames 1 to 3 are written, and a message says
// what was left out; a current frame that could not be read is not written at all.
void FliImportExportTest::damagedAnimationExportsOnlyFramesRead() {
    Setup t;
    const int w = 61, h = 3;
    const Bytes whole = FliTestFile(5, w, h);
    std::size_t cut = 128;
    for (int k = 1; k < 4; ++k) cut += getLe32(whole.data() + cut);
    t.ed.write("CUT.FLI", Bytes(whole.begin(), whole.begin() + std::ptrdiff_t(cut + 30)));
    QVERIFY(LoadFli(t.ed, "CUT.FLI", [](QWidget* w) {
        if (auto* box = qobject_cast<QMessageBox*>(w)) box->button(QMessageBox::Ok)->click();
    }));
    const Bytes frames = FliTestFrames(5, w, h);

    QTest::mouseClick(t.ed.find<ThumbView>("ThumbNail4"), Qt::LeftButton);
    QCOMPARE(t.ed.state.Fli.FliCurrentFrame, 5);
    MessageSeen one, all;
    QVERIFY(WithDialog<FliExportWindow>(t.ed, "buttons2", [&](FliExportWindow* d) {
        answerMessage(&one, QMessageBox::Ok);
        Ok(d)->click();
    }));
    QCOMPARE(t.files(t.pixDir), std::size_t{0});
    QCOMPARE(one.icon, QMessageBox::Warning);
    QVERIFY2(one.text.contains("frame 4 of 5") && one.text.contains("Frame 5 was not exported."), qPrintable(one.text));

    QVERIFY(WithDialog<FliExportWindow>(t.ed, "buttons2", [&](FliExportWindow* d) {
        d->findChild<QCheckBox*>("Export_All0")->click();
        answerMessage(&all, QMessageBox::Ok);
        Ok(d)->click();
    }));
    QCOMPARE(t.files(t.pixDir), std::size_t{3});
    for (int k = 1; k <= 3; ++k)
        QVERIFY(ReadAll(t.pixDir + "/Fli" + std::to_string(k) + ".bmp") ==
                ExpectedBmp(t.ed.state, frames, k, w, h, kMenuPalette));
    QVERIFY2(all.text.contains("Frames 4 to 5 were not exported."), qPrintable(all.text));
}

// A picture whose header claims far more pixels than any frame shows its size but is not decoded
// just for the preview; OK stays off.
void FliImportExportTest::hugePictureIsNotDecodedForThePreview() {
    Setup t;
    t.ed.writeAnimation("ANIM.FLI", 2, 61, 4);
    QVERIFY(LoadFli(t.ed, "ANIM.FLI"));
    WriteAll(t.fliDir + "/huge.png", MakeBlankIndexedPng(8192, 8192));
    WriteAll(t.fliDir + "/other.png", MakeIndexedPng(30, 2, PatternPixels(30, 2)));
    long grewKiB = -1;
    QString width, height;
    bool okOn = true, shown = true, otherShown = false;
    MessageSeen said;
    QVERIFY(WithDialog<FliImportWindow>(t.ed, "buttons3", [&](FliImportWindow* d) {
        answerMessage(&said, QMessageBox::Ok);  // none is expected; an unanswered one would hang
        grewKiB = PeakGrowthKiB([&] { QVERIFY(ClickFile(d, "huge.png")); });
        width = d->findChild<QLabel*>("Label10")->text();
        height = d->findChild<QLabel*>("Label11")->text();
        okOn = Ok(d)->isEnabled();
        shown = !d->findChild<ImportPreview*>("Image2")->picture().isNull();
        // A small picture of another size is still shown.
        QVERIFY(ClickFile(d, "other.png"));
        otherShown = d->findChild<ImportPreview*>("Image2")->picture().width() == 30;
        d->findChild<QPushButton*>("cmd_cancel")->click();
    }));
    QVERIFY2(!said.seen, qPrintable(said.text));
    QCOMPARE(width, QString("8192"));
    QCOMPARE(height, QString("8192"));
    QVERIFY(!okOn);
    QVERIFY(!shown);
    QVERIFY(otherShown);
    if (grewKiB >= 0) QVERIFY2(grewKiB < 32 * 1024, qPrintable(QString::number(grewKiB) + " KiB"));
}

QTEST_MAIN(FliImportExportTest)
#include "fli_import_export_test.moc"
