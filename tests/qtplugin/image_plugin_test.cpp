// The image plugin as any Qt program meets it: installed into a prefix of the test's own and found
// through QT_PLUGIN_PATH, with pitwr.dat where an install puts it.
#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QImageReader>
#include <QMovie>
#include <QTemporaryDir>
#include <QtTest>

#include "fli/fli_document.h"
#include "fli/fli_encode.h"
#include "fli/fli_test_util.h"
#include "imaging/palette.h"
#include "pix/pix_compose.h"
#include "shell/settings.h"
#include "support/file_util.h"
#include "support/ramp_palette.h"

namespace pw::test {
namespace {

// Race reds, menu greens, an animation's own blues.
const Palette256 kRace = ChannelRamp(0), kMenu = ChannelRamp(1), kOwn = ChannelRamp(2);

QList<QRgb> Table(const Palette256& p) {
    QList<QRgb> t;
    for (const Rgb& c : p) t.append(qRgb(c.r, c.g, c.b));
    return t;
}

// The indices of an indexed image, rows top-down.
Bytes Indices(const QImage& image) {
    Bytes b;
    for (int y = 0; y < image.height(); ++y)
        b.insert(b.end(), image.constScanLine(y), image.constScanLine(y) + image.width());
    return b;
}

const std::vector<PixFrameData> kFrames = {
    {"CAR", 4, 2, {1, 2, 3, 4, 5, 6, 7, 8}},
    {"WHEEL", 3, 3, Bytes(9, 99)},
    {"SHADOW", 5, 1, {9, 8, 7, 6, 5}},
};

}  // namespace

class ImagePluginTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    QTemporaryDir config_;

    std::string file(const std::string& name, const Bytes& bytes) {
        const std::string p = QDir(dir_.path()).filePath(QString::fromStdString(name)).toStdString();
        WriteAll(p, bytes);
        return p;
    }
    void setPixPalette(std::uint8_t choice) {
        QDir(config_.path()).mkpath("pitwright");
        const std::string d = dir_.path().toStdString();
        QVERIFY(WriteSettings(config_.path().toStdString() + "/pitwright/pitwr.ini",
                              {d, d, d, d, choice, kFliSettingMenu, 1}).ok());
    }

private slots:
    void initTestCase() {
        const QByteArray data = qgetenv("PW_PLUGIN_DATA_DIR");
        QVERIFY2(!data.isEmpty(), "PW_PLUGIN_DATA_DIR names where the installed plugin finds pitwr.dat");
        QVERIFY(QDir().mkpath(QString::fromLocal8Bit(data)));
        WriteAll(data.toStdString() + "/pitwr.dat", MakePaletteFile(kRace, kMenu));
        qputenv("XDG_CONFIG_HOME", config_.path().toLocal8Bit());
        const QList<QByteArray> formats = QImageReader::supportedImageFormats();
        for (const char* f : {"pix", "fli", "flc"}) QVERIFY2(formats.contains(f), f);
        QVERIFY(QImageReader::supportedMimeTypes().contains("application/x-roadwrath-pixelmap"));
    }

    // Each frame is an image with its name; the colours are the game palette the settings choose.
    // A game file (no header of ours) is known by its name, ours by content too.
    void readsPixFrameByFrame() {
        Bytes ours = ComposePixFile(kFrames);
        Bytes game = ours;
        std::fill_n(game.begin(), 16, 0);  // no text header: nothing to know it by but the name
        const std::string gamePath = file("GAME.PIX", game);
        for (const std::uint8_t choice : {kPixSettingRace, kPixSettingMenu}) {
            setPixPalette(choice);
            QImageReader reader(QString::fromStdString(gamePath));
            QCOMPARE(reader.imageCount(), 3);
            QVERIFY(!reader.supportsAnimation());
            QCOMPARE(reader.size(), QSize(4, 2));
            QCOMPARE(reader.text("Name"), QString("CAR"));
            for (int k = 0; k < 3; ++k) {
                QCOMPARE(reader.currentImageNumber(), k);
                const QImage image = reader.read();
                QVERIFY2(!image.isNull(), qPrintable(reader.errorString()));
                QCOMPARE(image.format(), QImage::Format_Indexed8);
                QCOMPARE(image.size(), QSize(kFrames[k].width, kFrames[k].height));
                QCOMPARE(Indices(image), kFrames[k].pixels);
                QCOMPARE(image.colorTable(), Table(choice == kPixSettingMenu ? kMenu : kRace));
                QCOMPARE(image.text("Name"), QString::fromStdString(kFrames[k].name));
            }
            QVERIFY(!reader.canRead());
            QVERIFY(reader.read().isNull());
            QVERIFY(reader.jumpToImage(1));
            QCOMPARE(reader.read().text("Name"), QString("WHEEL"));
        }

        QBuffer buffer;
        buffer.setData(reinterpret_cast<const char*>(ours.data()), static_cast<qsizetype>(ours.size()));
        QImageReader byContent(&buffer);
        QCOMPARE(byContent.format(), QByteArray("pix"));
        QCOMPARE(Indices(byContent.read()), kFrames[0].pixels);
    }

    // An FLC plays as an animation: its frames in their own colours, its speed, and looping since
    // it ends with the ring frame. An FLI without colours of its own shows the menu palette, speed
    // in 1/70 s, and plays once without a ring frame. QMovie, as viewers use it, agrees.
    void readsAnimations() {
        constexpr int w = 6, h = 4, n = 3;
        Bytes frames(n * w * h);
        for (std::size_t i = 0; i < frames.size(); ++i) frames[i] = static_cast<std::uint8_t>(i * 5 % 251);
        const QString flc = QString::fromStdString(
            file("RACE.FLC", EncodeFliAnimation(frames.data(), w, h, n, kOwn, 90, {{3, kRace}})));
        QImageReader reader(flc);
        QVERIFY(reader.supportsAnimation());
        QCOMPARE(reader.imageCount(), n);
        QCOMPARE(reader.loopCount(), -1);
        QCOMPARE(reader.nextImageDelay(), 90);
        QCOMPARE(reader.size(), QSize(w, h));
        for (int k = 0; k < n; ++k) {
            QCOMPARE(reader.currentImageNumber(), k);
            const QImage image = reader.read();
            QVERIFY2(!image.isNull(), qPrintable(reader.errorString()));
            QCOMPARE(Indices(image), Bytes(frames.begin() + k * w * h, frames.begin() + (k + 1) * w * h));
            QCOMPARE(image.colorTable(), Table(k < 2 ? kOwn : kRace));
        }
        QVERIFY(!reader.canRead());
        QVERIFY(reader.jumpToImage(0));
        QCOMPARE(Indices(reader.read()), Bytes(frames.begin(), frames.begin() + w * h));

        QMovie movie(flc);
        QVERIFY(movie.isValid());
        QCOMPARE(movie.frameCount(), n);
        QVERIFY(movie.jumpToFrame(2));
        QCOMPARE(Indices(movie.currentImage().convertToFormat(QImage::Format_Indexed8, Table(kRace))),
                 Bytes(frames.begin() + 2 * w * h, frames.end()));

        Bytes fli = File(2, w, h, {Frame({FlatByteRun(w, h, 42)}), Frame({Chunk(kFliChunkBlack, {})})});
        fli[4] = 0x11;  // FLI: speed in 1/70 s
        fli[16] = 7;
        QImageReader plain(QString::fromStdString(file("PLAIN.DAT", fli)));  // known by content
        QVERIFY(plain.supportsAnimation());
        QCOMPARE(plain.loopCount(), 0);
        QCOMPARE(plain.nextImageDelay(), 100);
        const QImage first = plain.read();
        QCOMPARE(Indices(first), Bytes(w * h, 42));
        QCOMPARE(first.colorTable(), Table(kMenu));
        QCOMPARE(Indices(plain.read()), Bytes(w * h, 0));
    }

    // Damaged files are refused where they are damaged, never read past: the frames before the
    // damage still come (the sanitizer build checks the rest).
    void refusesDamage() {
        constexpr int w = 5, h = 3;
        const Bytes pix = ComposePixFile(kFrames);
        const Bytes good = File(3, w, h, {Frame({FlatByteRun(w, h, 1)}), Frame({FlatByteRun(w, h, 2)}), Frame({FlatByteRun(w, h, 3)})});
        struct Case {
            const char* name;
            Bytes bytes;
            int readable;  // frames read before the damage
        };
        const std::vector<Case> cases = {
            {"CUT.FLC", Bytes(good.begin(), good.end() - 20), 2},
            {"CLAIMS.FLC", File(65535, 4096, 4096, {Frame({Chunk(kFliChunkBlack, {})})}), 1},
            {"HEADER.FLI", Bytes(good.begin(), good.begin() + 100), 0},
            {"EMPTY.FLI", {}, 0},
            {"NOISE.PIX", Bytes(3000, 0x03), 0},
            {"CUT.PIX", Bytes(pix.begin(), pix.end() - 9), 2},
        };
        for (const Case& c : cases) {
            QImageReader reader(QString::fromStdString(file(c.name, c.bytes)));
            for (int k = 0; k < c.readable; ++k) QVERIFY2(!reader.read().isNull(), c.name);
            QVERIFY2(reader.read().isNull(), c.name);
            QVERIFY2(reader.read().isNull(), c.name);
        }
    }
};

}  // namespace pw::test

QTEST_MAIN(pw::test::ImagePluginTest)
#include "image_plugin_test.moc"
