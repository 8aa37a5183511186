// Sound that really comes out: the sound replacer window plays into a PulseAudio null sink, whose
// monitor a `parec` captures. sound_e2e.sh starts that server and sets PULSE_SERVER for this test.
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QSoundEffect>
#include <QUrl>
#include <QtTest>
#include <signal.h>

#include <cmath>
#include <filesystem>
#include <tuple>

#include <QCheckBox>

#include "sound/sound_test_util.h"
#include "sound/ui/sound_player.h"
#include "sound/wav_window_support.h"
#include "support/modal.h"

using namespace pw;
using pw::test::ClickEntry;
using pw::test::SoundDesk;
using pw::test::ToneWav;

namespace {

constexpr int kRate = 22050;  // of the capture: mono, 16 bits
// How long to wait for something that must happen: generous, since under the sanitizers on a
// machine busy with other tests a sound can take seconds to load; a wait ends as soon as it holds.
constexpr int kWaitMs = 30000;

// Records the null sink's monitor for the whole test; windows of it are measured by time.
class Capture {
public:
    Capture() {
        proc_.setProgram("parec");
        proc_.setArguments({"--device=nullsink.monitor", "--raw", "--format=s16le", "--rate=" + QString::number(kRate),
                            "--channels=1", "--latency-msec=20"});
        QObject::connect(&proc_, &QProcess::readyReadStandardOutput, [this] { data_ += proc_.readAllStandardOutput(); });
        proc_.start();
    }
    ~Capture() {
        proc_.kill();
        proc_.waitForFinished(3000);
    }
    bool started() { return proc_.waitForStarted(kWaitMs); }
    // Waits until the capture has run for a while, so its start-up lag is behind it.
    bool settle() {
        QTest::qWait(300);
        return QTest::qWaitFor([this] { return data_.size() > kRate / 10 * 2; }, kWaitMs);
    }
    // The loudness (RMS of 16-bit samples) of the next `ms` milliseconds.
    double loudness(int ms) {
        const qsizetype from = data_.size() & ~qsizetype(1);
        QTest::qWait(ms);
        const qsizetype to = data_.size() & ~qsizetype(1);
        const auto* s = reinterpret_cast<const qint16*>(data_.constData() + from);
        const qsizetype n = (to - from) / 2;
        double sum = 0;
        for (qsizetype i = 0; i < n; ++i) sum += double(s[i]) * s[i];
        return n ? std::sqrt(sum / double(n)) : -1.0;  // -1: nothing arrived at all
    }

private:
    QProcess proc_;
    QByteArray data_;
};

// The streams that play into the server right now.
int SinkInputs() {
    QProcess p;
    p.start("pactl", {"list", "short", "sink-inputs"});
    if (!p.waitForFinished(kWaitMs)) return -1;
    return int(p.readAllStandardOutput().count('\n'));
}

// The status line's text of a sound's format, which keeps each sound's part on one line.
QString Format(QString text) { return text.replace(' ', QChar(0x00A0)).replace('-', QChar(0x2011)); }

// Our tones have an amplitude of half the range: an RMS near 11500 at full volume.
constexpr double kLoud = 1000;
constexpr double kSilent = 30;

}  // namespace

class SoundPlaybackTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        if (qEnvironmentVariableIsEmpty("PULSE_SERVER")) QFAIL("run through sound_e2e.sh, which starts the sound server");
        QVERIFY(SoundPlayer::available());
    }

    void playLoopAndStopThroughTheWindow() {
        SoundDesk d("data/sound");
        d.dir.write("data/sound/TONE.WAV", ToneWav(440, 400));                // 16-bit mono 22 kHz
        d.dir.write("data/sound/BEEP8.WAV", ToneWav(660, 400, 11025, 8, 2));  // 8-bit stereo 11 kHz
        d.dir.write("mine/LOW.WAV", ToneWav(220, 400, 44100, 16, 2));
        d.dir.write("mine/HUSH.WAV", ToneWav(0, 2000));  // two seconds of silence
        d.open();
        WavEdWindow& w = *d.window;
        Capture cap;
        QVERIFY(cap.started());
        QVERIFY(cap.settle());
        QVERIFY2(cap.loudness(200) < kSilent, "the sink is not quiet before anything plays");
        // The sound starts a moment after Play (the file is read in the background): each check
        // waits for it, then measures at times counted from there. The sounds last 0.4 seconds.
        auto startsLoud = [&cap] { return QTest::qWaitFor([&cap] { return cap.loudness(50) > kLoud; }, kWaitMs); };

        // Once: a stream that is loud while it plays, and quiet after the sound's length.
        QVERIFY(ClickEntry(w.File1, "TONE.WAV"));
        w.PlayFile[0]->click();
        QTRY_COMPARE_WITH_TIMEOUT(w.StatusLine->text(), "Playing TONE.WAV.", kWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(SinkInputs() >= 1, kWaitMs);
        QVERIFY(startsLoud());
        const double playing = cap.loudness(100);
        QVERIFY2(playing > kLoud, qPrintable(QString::number(playing)));
        QTest::qWait(1000);
        const double after = cap.loudness(300);
        QVERIFY2(after < kSilent, qPrintable(QString::number(after)));
        // Once it has ended, the line tells the chosen sound's format again, as before Play.
        QTRY_COMPARE_WITH_TIMEOUT(w.StatusLine->text(), Format("TONE.WAV: 16-bit mono 22,050 Hz, 0.40 s"), kWaitMs);

        // Loop: still going three lengths later; Stop ends it.
        w.Loop_Cmd->click();
        w.PlayFile[0]->click();
        QTRY_COMPARE_WITH_TIMEOUT(w.StatusLine->text(), "Playing TONE.WAV in a loop.", kWaitMs);
        QVERIFY(startsLoud());
        QTest::qWait(1000);
        const double looping = cap.loudness(300);
        QVERIFY2(looping > kLoud, qPrintable(QString::number(looping)));
        w.Stop_Cmd->click();
        QTest::qWait(200);
        const double stopped = cap.loudness(300);
        QVERIFY2(stopped < kSilent, qPrintable(QString::number(stopped)));

        // A play replaces the looping sound: once the user's sound has played, all is quiet.
        w.PlayFile[0]->click();
        QVERIFY(startsLoud());
        w.Loop_Cmd->click();
        QCOMPARE(w.Loop_Cmd->text(), "No Loop");
        QVERIFY(ClickEntry(w.File2, "LOW.WAV"));
        w.PlayFile[1]->click();
        QTRY_COMPARE_WITH_TIMEOUT(w.StatusLine->text(), "Playing LOW.WAV.", kWaitMs);
        QTest::qWait(1200);
        const double replaced = cap.loudness(300);
        QVERIFY2(replaced < kSilent, qPrintable(QString::number(replaced)));

        // 8-bit stereo at 11 kHz plays as well, after sounds of other formats.
        QVERIFY(ClickEntry(w.File1, "BEEP8.WAV"));
        w.PlayFile[0]->click();
        QVERIFY(startsLoud());
        w.Stop_Cmd->click();

        // After a replacement, Play gives the new sound, not one remembered from before.
        QVERIFY(ClickEntry(w.File1, "TONE.WAV"));
        QVERIFY(ClickEntry(w.File2, "HUSH.WAV"));
        MessageSeen question;
        answerMessage(&question, QMessageBox::No);
        w.Replace_Cmd->click();
        QVERIFY(question.seen);
        QVERIFY(ClickEntry(w.File1, "TONE.WAV"));
        w.PlayFile[0]->click();
        QTRY_VERIFY_WITH_TIMEOUT(SinkInputs() >= 1, kWaitMs);
        const double hushed = cap.loudness(300);
        QVERIFY2(hushed < kSilent, qPrintable(QString::number(hushed)));
    }

    // A long sound: Play returns while the file is still read, and the sound follows.
    void aLargeSoundIsReadInTheBackground() {
        SoundDesk d("data/sound");
        d.dir.write("data/sound/LONG.WAV", ToneWav(440, 180000, 44100, 16, 2));  // 3 minutes, 30 MB
        d.open();
        WavEdWindow& w = *d.window;
        Capture cap;
        QVERIFY(cap.started());
        QVERIFY(cap.settle());
        QVERIFY(ClickEntry(w.File1, "LONG.WAV"));
        w.PlayFile[0]->click();
        QCOMPARE(w.StatusLine->text(), "Loading LONG.WAV ...");
        QTRY_COMPARE_WITH_TIMEOUT(w.StatusLine->text(), "Playing LONG.WAV.", 60000);
        QVERIFY(QTest::qWaitFor([&cap] { return cap.loudness(50) > kLoud; }, kWaitMs));
        w.Stop_Cmd->click();
        QCOMPARE(w.StatusLine->text(), Format("LONG.WAV: 16-bit stereo 44,100 Hz, 180.00 s"));
    }

    // A sound that another effect holds loaded is ready before it is asked to play: it plays all
    // the same, and its end is told.
    void aSoundAlreadyLoadedPlaysAndEnds() {
        SoundDesk d("data/sound");
        d.dir.write("data/sound/TONE.WAV", ToneWav(440, 400));
        d.open();
        WavEdWindow& w = *d.window;
        QSoundEffect holder;
        holder.setSource(QUrl::fromLocalFile(QString::fromStdString(d.game("TONE.WAV"))));
        QTRY_COMPARE_WITH_TIMEOUT(holder.status(), QSoundEffect::Ready, kWaitMs);
        QVERIFY(ClickEntry(w.File1, "TONE.WAV"));
        w.PlayFile[0]->click();
        QTRY_COMPARE_WITH_TIMEOUT(w.StatusLine->text(), "Playing TONE.WAV.", kWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(w.StatusLine->text(), Format("TONE.WAV: 16-bit mono 22,050 Hz, 0.40 s"), kWaitMs);
        QVERIFY(w.player()->current().isEmpty());
    }

    // A FLAC plays, and with "Match game format" ticked what plays is the sound the game would get.
    void otherKindsAndConvertedSoundsAreHeard() {
        SoundDesk d("data/sound");
        d.dir.write("data/sound/CRASH.WAV", ToneWav(440, 400, 11025, 8, 1));
        const Bytes flac = testsound::MakeSine(d.dir, {"song.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_24, 48000, 2}, 330,
                                               0.5, 0.6);
        d.dir.write("mine/song.flac", std::string(flac.begin(), flac.end()));
        d.open();
        WavEdWindow& w = *d.window;
        Capture cap;
        QVERIFY(cap.started());
        QVERIFY(cap.settle());
        auto startsLoud = [&cap] { return QTest::qWaitFor([&cap] { return cap.loudness(50) > kLoud; }, kWaitMs); };

        QVERIFY(ClickEntry(w.File2, "song.flac"));
        w.PlayFile[1]->click();
        QTRY_COMPARE_WITH_TIMEOUT(w.StatusLine->text(), "Playing song.flac.", kWaitMs);
        QVERIFY(startsLoud());
        w.Stop_Cmd->click();

        QVERIFY(ClickEntry(w.File1, "CRASH.WAV"));
        w.MatchFormat->click();
        w.PlayFile[1]->click();
        QTRY_COMPARE_WITH_TIMEOUT(w.StatusLine->text(), "Playing song.flac, converted to 8-bit mono 11,025 Hz.", kWaitMs);
        const std::string playing = w.player()->current().toStdString();
        const std::string bytes = TempDir::read(playing);
        const testsound::WavHeader h = testsound::ReadHeader(Bytes(bytes.begin(), bytes.end()));
        QVERIFY(h.plain);
        QCOMPARE(std::tuple(h.bits, h.channels, h.rate), std::tuple(8, 1, 11025));
        QTRY_VERIFY_WITH_TIMEOUT(SinkInputs() >= 1, kWaitMs);
        QVERIFY(startsLoud());
        QTest::qWait(1200);
        const double after = cap.loudness(300);
        QVERIFY2(after < kSilent * 3, qPrintable(QString::number(after)));  // 8-bit dither is no silence, but near
        // The converted sound lies in a private directory of the window's, gone with it.
        d.window.reset();
        QVERIFY(!std::filesystem::exists(playing));
    }

    // Last: the sound server goes away while a sound plays. The line says so, and so does the
    // next Play instead of claiming to play.
    void aSoundServerThatGoesAwayIsTold() {
        const qint64 server = qEnvironmentVariableIntValue("PW_TEST_PULSE_PID");
        QVERIFY2(server > 0, "sound_e2e.sh names its server in PW_TEST_PULSE_PID");
        SoundDesk d("data/sound");
        d.dir.write("data/sound/TONE.WAV", ToneWav(440, 400));
        d.open();
        WavEdWindow& w = *d.window;
        QVERIFY(ClickEntry(w.File1, "TONE.WAV"));
        w.Loop_Cmd->click();
        w.PlayFile[0]->click();
        QTRY_COMPARE_WITH_TIMEOUT(w.StatusLine->text(), "Playing TONE.WAV in a loop.", kWaitMs);
        QCOMPARE(::kill(pid_t(server), SIGTERM), 0);
        QTRY_VERIFY_WITH_TIMEOUT(w.StatusLine->text().startsWith("Sound is unavailable"), kWaitMs);
        QVERIFY(w.player()->current().isEmpty());
        w.PlayFile[0]->click();
        QTRY_VERIFY_WITH_TIMEOUT(w.StatusLine->text().startsWith("Sound is unavailable"), kWaitMs);
        QVERIFY(w.player()->current().isEmpty());
    }
};

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    SoundPlaybackTest t;
    return QTest::qExec(&t, argc, argv);
}

#include "sound_playback_test.moc"
