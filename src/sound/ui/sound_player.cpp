#include "sound/ui/sound_player.h"

#include <QAudioDevice>
#include <QAudioSink>
#include <QFileInfo>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QThread>
#include <QUrl>
#include <memory>

#include "sound/wav_probe.h"

namespace pw {

namespace {

// Whether the default output takes a stream now. The list of outputs still names a sound server
// that has gone away; opening a stream on it fails at once.
bool OutputAnswers() {
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull()) return false;
    QAudioSink sink(device, device.preferredFormat());
    return sink.start() != nullptr;
}

const char* kNoOutput = "Sound is unavailable: no sound output was found.";
const char* kOutputGone = "Sound is unavailable: the sound output does not answer.";

}  // namespace

SoundPlayer::SoundPlayer(QObject* parent) : QObject(parent) {}

SoundPlayer::~SoundPlayer() {
    stop();
    // A file still being read is read to its end (a thread cannot be left running on its own).
    for (QThread* reader : readers_) {
        reader->wait();
        delete reader;
    }
}

bool SoundPlayer::available() { return !QMediaDevices::audioOutputs().isEmpty(); }

void SoundPlayer::play(const QString& path, bool loop) {
    stop();
    path_ = path;
    loop_ = loop;
    const unsigned request = request_;
    // The check reads the whole file (a sound may be a hundred megabytes): never on this thread.
    auto problem = std::make_shared<QString>();
    QThread* reader = QThread::create([path, problem] {
        const WavProbeResult info = ProbeWavFile(path.toStdString());
        if (!info.ok()) *problem = QString::fromStdString(info.error());
    });
    readers_.push_back(reader);
    connect(reader, &QThread::finished, this, [this, reader, request, path, problem] {
        readers_.removeOne(reader);
        reader->deleteLater();
        if (request == request_) checked(path, *problem);
    });
    reader->start();
}

void SoundPlayer::checked(const QString& path, const QString& problem) {
    const QString name = QFileInfo(path).fileName();
    // Looked at first, so a damaged or foreign file gets a reason instead of silence.
    if (!problem.isEmpty()) return fail(name + " cannot be played: " + problem + ".");
    if (!available()) return fail(kNoOutput);
    if (!OutputAnswers()) return fail(kOutputGone);
    // A new effect for every sound: one effect that goes from one sample format to another
    // garbles its output stream (and can hang in it), and a new one reads the file afresh, which
    // may have been replaced since it last played. It reads the file on a thread of its own.
    auto* effect = new QSoundEffect(this);
    effect_ = effect;
    connect(effect, &QSoundEffect::statusChanged, this, [this, effect] {
        if (effect != effect_) return;
        if (effect->status() == QSoundEffect::Error)
            fail(QFileInfo(path_).fileName() + " cannot be played: the sound service refused it.");
        else
            playingChanged();
    });
    connect(effect, &QSoundEffect::playingChanged, this, [this, effect] {
        if (effect == effect_) playingChanged();
    });
    effect->setLoopCount(loop_ ? QSoundEffect::Infinite : 1);
    effect->setSource(QUrl::fromLocalFile(path));
    // Setting the source may already have told of an error, and the effect is then let go.
    if (effect == effect_) effect->play();
}

// The effect plays from the moment it was asked to, but its sound comes out only once the file is
// read; it stops when the sound has ended, and also when the sound server went away. A sound the
// effect already holds (one still loaded for another effect) is ready before it is asked to play:
// not playing then is no end.
void SoundPlayer::playingChanged() {
    const bool ready = effect_->status() == QSoundEffect::Ready;
    if (!begun_ && ready && effect_->isPlaying()) {
        begun_ = true;
        emit started(path_, loop_);
    } else if (begun_ && ready && !effect_->isPlaying()) {
        if (!OutputAnswers()) return fail(kOutputGone);
        const QString path = path_;
        stop();
        emit ended(path);
    }
}

void SoundPlayer::fail(const QString& message) {
    stop();
    emit failed(message);
}

void SoundPlayer::stop() {
    ++request_;
    if (effect_) {
        QSoundEffect* effect = effect_;
        effect_ = nullptr;  // its last signals are not ours to tell
        effect->stop();
        effect->deleteLater();  // it may be telling us something right now
    }
    path_.clear();
    loop_ = false;
    begun_ = false;
}

}  // namespace pw
