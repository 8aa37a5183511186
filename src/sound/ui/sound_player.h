#pragma once
#include <QObject>
#include <QString>

class QSoundEffect;

namespace pw {

// Plays one WAV file at a time in the background, as the sound replacer needs it: play() returns
// at once and replaces whatever plays, a looping sound repeats until stop() or the next play().
class SoundPlayer : public QObject {
    Q_OBJECT
public:
    explicit SoundPlayer(QObject* parent = nullptr);
    ~SoundPlayer() override;

    // True when the system offers a sound output.
    static bool available();

    // Starts `path`, once or looping. Returns an empty string when it started, else one sentence
    // for the user (a file that cannot be played, no sound output). A problem the sound service
    // finds later comes as failed().
    QString play(const QString& path, bool loop);
    void stop();

    // The sound started last and not stopped since, and whether it loops.
    QString current() const { return path_; }
    bool looping() const { return loop_; }

signals:
    void failed(const QString& message);

private:
    QSoundEffect* effect_ = nullptr;  // the sound playing, if any
    QString path_;
    bool loop_ = false;
};

}  // namespace pw
