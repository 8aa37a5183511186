#pragma once
// Fixtures for the FLI window tests: an AppState with palettes of known colours, a game tree in a
// temporary directory, animations made by our own encoder, and loading through the real dialog.
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <functional>
#include <memory>
#include <string>

#include "fli/fli_document.h"
#include "fli/fli_encode.h"
#include "fli/ui/fli_ed_window.h"
#include "fli/ui/load_fli_window.h"
#include "app/app_state.h"
#include "support/editor_dialogs.h"
#include "support/temp_dir.h"
#include "support/modal.h"

namespace pw::test {

// The value of pixel (x, y) of frame k (1-based) in the test animations: every frame differs
// from the one before, and the frame number can be read back from any picture.
inline std::uint8_t FliTestPixel(int k, int x, int y) {
    return static_cast<std::uint8_t>((x + 3 * y) % 5 == 0 ? 200 + k % 50 : k);
}

// The frames of an n-frame w x h test animation, one after the other.
inline Bytes FliTestFrames(int n, int w, int h) {
    Bytes frames(static_cast<std::size_t>(w) * h * n);
    std::size_t i = 0;
    for (int k = 1; k <= n; ++k)
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) frames[i++] = FliTestPixel(k, x, y);
    return frames;
}

// A game animation: its palette chunk is the test menu palette, so the editor shows it in the
// game palette the settings choose.
inline Bytes FliTestFile(int n, int w, int h) {
    return EncodeFliAnimation(FliTestFrames(n, w, h).data(), w, h, n, TestPalette(MenuColour));
}

// The FLI editor window on an AppState whose game tree lives in a temporary directory.
struct FliEditor {
    TempDir dir;
    AppState state;
    std::unique_ptr<FliEdWindow> window;

    explicit FliEditor(int fliPalette = 1) {
        state.AppDir = QString::fromStdString(dir.sub("app"));
        state.Palettes = TestPalettes(dir.path());
        state.Settings.GamePath = dir.path();
        state.Settings.FliPalette = static_cast<std::uint8_t>(fliPalette);
        std::filesystem::create_directories(anim());
        window = std::make_unique<FliEdWindow>(state.fli());
        window->show();
    }
    std::string anim() const { return dir.path() + "/data/anim"; }
    std::string path(const std::string& name) const { return anim() + "/" + name; }
    std::string write(const std::string& name, const Bytes& bytes) const {
        WriteAll(path(name), bytes);
        return path(name);
    }
    std::string writeAnimation(const std::string& name, int n, int w, int h) const {
        return write(name, FliTestFile(n, w, h));
    }
    template <class T>
    T* find(const QString& name) const {
        return window->findChild<T*>(name);
    }
    QString text(const QString& label) const { return find<QLabel>(label)->text(); }
    bool enabled(const QString& name) const { return find<QWidget>(name)->isEnabled(); }
    void click(const QString& button) const { find<QPushButton>(button)->click(); }
};

// Loads `name` through the Load button, a click on the file and OK. `thenModal` gets the message
// box the load may show; the dialog, if it stays open after it, is cancelled.
inline bool LoadFli(FliEditor& ed, const QString& name, std::function<void(QWidget*)> thenModal = {}) {
    return LoadThroughDialog<LoadFliWindow>(ed.window.get(), name, std::move(thenModal), 20);
}

}  // namespace pw::test
