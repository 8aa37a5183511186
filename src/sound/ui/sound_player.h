#pragma once
#include <QList>
#include <QObject>
#include <QString>

class QSoundEffect;
class QThread;

namespace pw {

// Plays one WAV file at a time in the background, as the sound replacer needs it: play() returns
// at once and replaces whatever plays, a looping sound repeats until stop() or the next play().
// The file is read and checked on a thread of its own, so a large sound never holds the window up;
// what becomes of it is told by the signals.
class SoundPlayer : public QObject {
    Q_OBJECT
public:
    explicit SoundPlayer(QObject* parent = nullptr);
    ~SoundPlayer() override;

    // True when the system lists a sound output.
    static bool available();

    // Starts reading `path` and plays it once read, once or looping. Then comes started(), or
    // failed() with one sentence for the user (a file that cannot be played, no sound output).
    void play(const QString& path, bool loop);
    void stop();

    // The sound asked for last and not stopped or ended since (also while it is read), and whether
    // it loops.
    QString current() const { return path_; }
    bool looping() const { return loop_; }

signals:
    void started(const QString& path, bool loop);  // the sound comes out now
    void ended(const QString& path);               // a sound played once has come to its end
    void failed(const QString& message);

private:
    void checked(const QString& path, const QString& problem);
    void playingChanged();
    void fail(const QString& message);

    QSoundEffect* effect_ = nullptr;  // the sound playing, if any
    QString path_;
    bool loop_ = false;
    bool begun_ = false;    // effect_ has its sound and plays it
    unsigned request_ = 0;  // counts the plays, so a check that comes after a newer play is dropped
    QList<QThread*> readers_;  // the threads that read files to play
};

}  // namespace pw
