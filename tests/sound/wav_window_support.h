#pragma once
// A game tree and a user directory in a temporary directory, the sound replacer on them, and
// clicks on its lists as a user makes them.
#include <QListWidget>
#include <QTest>
#include <memory>

#include "app/app_state.h"
#include "base/file_io.h"
#include "shell/demo_sound.h"
#include "shell/ui/file_panes.h"
#include "sound/ui/wav_ed_window.h"
#include "support/temp_dir.h"

namespace pw::test {

inline std::string ToneWav(int freq, int ms, int rate = 22050, int bits = 16, int channels = 1) {
    const pw::Bytes b = pw::MakeToneWav(rate, bits, channels, &freq, 1, ms);
    return std::string(b.begin(), b.end());
}

struct SoundDesk {
    TempDir dir;
    AppState state;
    std::unique_ptr<WavEdWindow> window;

    // `soundDir` is where the game's sounds lie under the game path; its case differs from the
    // "data/sound" the window looks for, as in real game trees.
    explicit SoundDesk(const std::string& soundDir = "DATA/Sound") : soundDir_(soundDir) {}

    std::string game(const std::string& name) const { return dir.file(soundDir_ + "/" + name); }
    std::string user(const std::string& name) const { return dir.file("mine/" + name); }

    void open() {
        state.AppDir = QString::fromStdString(dir.path());
        state.Settings.GamePath = dir.path();
        state.Settings.WavPath = dir.file("mine");
        window = std::make_unique<WavEdWindow>(state.shell());
        window->show();
    }

    static QStringList names(const FileList* list) {
        QStringList out;
        for (int i = 0; i < list->count(); ++i) out << list->item(i)->text();
        return out;
    }

private:
    std::string soundDir_;
};

// Clicks `name` in a file list as the mouse does; false when the list does not show it once.
inline bool ClickEntry(QListWidget* list, const QString& name) {
    const auto items = list->findItems(name, Qt::MatchExactly);
    if (items.size() != 1) return false;
    list->scrollToItem(items[0]);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(items[0]).center());
    return items[0]->isSelected();
}

}  // namespace pw::test
