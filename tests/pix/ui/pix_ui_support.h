#pragma once
// Fixtures for the PIX window tests: an AppState with palettes of known colours, a game tree in a
// temporary directory, PIX files of our own making, and the modal-dialog helper.
#include <QApplication>
#include <QListWidget>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "pix/pix_compose.h"
#include "frames/ui/canvas.h"
#include "support/file_util.h"
#include "pix/ui/load_pix_window.h"
#include "pix/ui/pix_ed_window.h"
#include "shell/palette_file.h"
#include "app/app_state.h"
#include "support/editor_dialogs.h"
#include "support/modal.h"

namespace pw::test {

// A frame whose pixels are all `fill`.
inline PixFrameData SolidFrame(const std::string& name, int w, int h, std::uint8_t fill) {
    return {name, w, h, Bytes(static_cast<std::size_t>(w) * h, fill)};
}

// n frames, frame k of w x h filled with index k.
inline std::vector<PixFrameData> NumberedFrames(int n, int w = 16, int h = 12) {
    std::vector<PixFrameData> frames;
    for (int k = 1; k <= n; ++k)
        frames.push_back(SolidFrame("F" + std::to_string(k), w, h, static_cast<std::uint8_t>(k)));
    return frames;
}

// An AppState whose game tree lives in a temporary directory, and the editor window on it.
struct Editor {
    TempDir dir;
    AppState state;
    std::unique_ptr<PixEdWindow> window;

    explicit Editor(int pixPalette = 1) {
        state.AppDir = QString::fromStdString(dir.path());
        state.Palettes = TestPalettes(dir.path());
        state.Settings.GamePath = dir.path();
        state.Settings.PixPalette = static_cast<std::uint8_t>(pixPalette);
        std::filesystem::create_directories(pixelmap());
        window = std::make_unique<PixEdWindow>(state.pix());
        window->show();
    }
    std::string pixelmap() const { return dir.path() + "/data/pixelmap"; }
    std::string write(const std::string& name, const std::vector<PixFrameData>& frames) const {
        const std::string path = pixelmap() + "/" + name;
        WriteAll(path, ComposePixFile(frames));
        return path;
    }
    template <class T>
    T* find(const QString& name) const {
        return window->findChild<T*>(name);
    }
};

// A left-button press and release at p. QTest cannot press at (0, 0): it takes a null point for
// "the widget's centre".
inline void ClickAt(QWidget* w, QPoint p) {
    const QPointF global = w->mapToGlobal(QPointF(p));
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(p), global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(p), global, Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(w, &release);
}

// Load through the real dialog: the Load button, a click on the file, OK. `thenModal` answers a
// message the load may show (it gets the message box).
inline bool LoadThroughDialog(Editor& ed, const QString& name, std::function<void(QWidget*)> thenModal = {}) {
    return LoadThroughDialog<LoadPixWindow>(ed.window.get(), name, std::move(thenModal));
}

// Mouse presses and clicks on a control, at a point or at its centre.
inline void Press(QWidget* w, QPoint p) { QTest::mousePress(w, Qt::LeftButton, {}, p); }
inline void Release(QWidget* w, QPoint p) { QTest::mouseRelease(w, Qt::LeftButton, {}, p); }
inline void Press(QWidget* w) { Press(w, w->rect().center()); }
inline void Release(QWidget* w) { Release(w, w->rect().center()); }
inline void Click(QWidget* w) {
    Press(w);
    Release(w);
}

// Paints index `colour` at frame pixel (0, 0) of the current frame; commits it when asked.
inline void PaintCorner(Editor& ed, int colour, bool commit) {
    Press(ed.find<QWidget>("ToolSelect0"), {5, 20});
    Press(ed.find<QWidget>("PixSurface"), SwatchCell(colour).center());
    ClickAt(ed.find<QWidget>("EditBox"), {0, 0});
    if (commit) Click(ed.find<QWidget>("UpdateArrow"));
}

}  // namespace pw::test
