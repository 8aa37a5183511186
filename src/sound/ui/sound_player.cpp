#include "sound/ui/sound_player.h"

#include <QAudioDevice>
#include <QFileInfo>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QUrl>

#include "sound/wav_probe.h"

namespace pw {

SoundPlayer::SoundPlayer(QObject* parent) : QObject(parent), effect_(new QSoundEffect(this)) {
    connect(effect_, &QSoundEffect::statusChanged, this, [this] {
        if (effect_->status() != QSoundEffect::Error || path_.isEmpty()) return;
        const QString name = QFileInfo(path_).fileName();
        path_.clear();
        loop_ = false;
        emit failed(name + " cannot be played: the sound service refused it.");
    });
}

bool SoundPlayer::available() { return !QMediaDevices::audioOutputs().isEmpty(); }

QString SoundPlayer::play(const QString& path, bool loop) {
    stop();
    const QString name = QFileInfo(path).fileName();
    // Looked at first, so a damaged or foreign file gets a reason instead of silence.
    const WavInfo info = ProbeWavFile(path.toStdString());
    if (!info.ok()) return name + " cannot be played: " + QString::fromStdString(info.error) + ".";
    if (!available()) return "Sound is unavailable: no sound output was found.";
    // Clearing the source first makes the effect read the file again, which may have been
    // replaced since it last played.
    effect_->setSource(QUrl());
    effect_->setLoopCount(loop ? QSoundEffect::Infinite : 1);
    effect_->setSource(QUrl::fromLocalFile(path));
    path_ = path;
    loop_ = loop;
    effect_->play();
    return {};
}

void SoundPlayer::stop() {
    effect_->stop();
    path_.clear();
    loop_ = false;
}

}  // namespace pw
