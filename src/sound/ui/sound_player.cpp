#include "sound/ui/sound_player.h"

#include <QAudioDevice>
#include <QFileInfo>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QUrl>

#include "sound/wav_probe.h"

namespace pw {

SoundPlayer::SoundPlayer(QObject* parent) : QObject(parent) {}

SoundPlayer::~SoundPlayer() { stop(); }

bool SoundPlayer::available() { return !QMediaDevices::audioOutputs().isEmpty(); }

QString SoundPlayer::play(const QString& path, bool loop) {
    stop();
    const QString name = QFileInfo(path).fileName();
    // Looked at first, so a damaged or foreign file gets a reason instead of silence.
    const WavInfo info = ProbeWavFile(path.toStdString());
    if (!info.ok()) return name + " cannot be played: " + QString::fromStdString(info.error) + ".";
    if (!available()) return "Sound is unavailable: no sound output was found.";
    // A new effect for every sound: one effect that goes from one sample format to another
    // garbles its output stream (and can hang in it), and a new one reads the file afresh, which
    // may have been replaced since it last played.
    effect_ = new QSoundEffect(this);
    connect(effect_, &QSoundEffect::statusChanged, this, [this, effect = effect_] {
        if (effect != effect_ || effect->status() != QSoundEffect::Error) return;
        const QString failedName = QFileInfo(path_).fileName();
        path_.clear();
        loop_ = false;
        emit failed(failedName + " cannot be played: the sound service refused it.");
    });
    effect_->setLoopCount(loop ? QSoundEffect::Infinite : 1);
    effect_->setSource(QUrl::fromLocalFile(path));
    path_ = path;
    loop_ = loop;
    effect_->play();
    return {};
}

void SoundPlayer::stop() {
    if (effect_) {
        effect_->stop();
        delete effect_;
        effect_ = nullptr;
    }
    path_.clear();
    loop_ = false;
}

}  // namespace pw
