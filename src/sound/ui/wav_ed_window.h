#pragma once
#include <QMainWindow>
#include <array>
#include <memory>

#include "shell/ui/editor_menus.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QTemporaryDir;

namespace pw {

class DirList;
class DriveList;
class FileList;
class FilePanes;
class SoundPlayer;

// Opening caption of the sound replacer; blanks and the web address follow it.
inline constexpr const char* kWavEditorTitle = "Pitwright (WAV Editor) v0.6 Beta";

// The sound replacer: the game's sounds on the left, their backups in the middle, the user's
// sounds on the right; copies between them, and playback of any of the three.
class WavEdWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit WavEdWindow(const ShellContext& ctx, QWidget* parent = nullptr);
    ~WavEdWindow() override;

    EditorMenus Menus;

    // The game side (`Drive2`, `Dir2`, `File1`), the backups (`File3`), the user side (`Drive1`,
    // `Dir1`, `File2`).
    FileList* File1;
    DriveList* Drive2;
    DirList* Dir2;
    FileList* File3;
    DriveList* Drive1;
    DirList* Dir1;
    FileList* File2;

    std::array<QPushButton*, 3> PlayFile{};  // 0 game sound, 1 user sound, 2 backup
    QPushButton* Loop_Cmd;
    QPushButton* Stop_Cmd;
    QPushButton* Replace_Cmd;
    QPushButton* ExportSound;
    QPushButton* Command1;  // restore
    // Beside Replace: ticked, Replace writes the user's sound converted to the game sound's format,
    // and "<< Play" of the user's sound plays it so converted.
    QCheckBox* MatchFormat;
    // What the window has to tell besides its questions: missing start directories, what a copy
    // did, what plays, why a sound cannot be played.
    QLabel* StatusLine;

    // A sound handed to the program on its command line: chosen in the game list when it lies in
    // the game's sound directory, else in the user list, which goes to its directory. False (and
    // a line in the status) when it is not in that list.
    bool chooseSound(const QString& path);

    bool gameSoundChosen() const { return GameSoundChosen; }
    bool userSoundChosen() const { return UserSoundChosen; }
    SoundPlayer* player() const { return player_; }

private:
    void buildControls();
    void userDirChanged();
    void gameDirChanged();
    void gameSoundClicked();
    void userSoundClicked();
    void playClicked(int index);
    void loopClicked();
    void stopClicked();
    void replaceClicked();
    void restoreClicked();
    void exportClicked();
    void rereadBackups();
    void tell(const QString& text);
    void showFormats();
    // Once nothing plays: the line tells the chosen sounds' formats again, or nothing.
    void showChoice();
    // What to play for the user's sound: the file itself, or a WAV made from it in a private
    // temporary directory. Empty with `problem` set when it cannot be played.
    QString userSoundToPlay(const QString& path, QString& note, QString& problem);

    ShellContext ctx_;
    FilePanes* userPanes_;
    FilePanes* gamePanes_;
    SoundPlayer* player_;
    std::unique_ptr<QTemporaryDir> previewDir_;  // converted sounds for playback, made when first needed
    int previews_ = 0;
    // The sound asked for last: the file handed to the player, and how the line names it.
    struct {
        QString file, name, note;
    } playing_;
    bool GameSoundChosen = false;
    bool UserSoundChosen = false;
};

}  // namespace pw
