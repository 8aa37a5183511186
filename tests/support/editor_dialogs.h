#pragma once
// What the PIX and FLI window tests share: palettes of known colours, and driving the editors'
// dialogs (open one from its button, click a file in a Load dialog, load through the dialog).
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QWidget>
#include <functional>
#include <string>

#include "imaging/palette.h"
#include "shell/palette_file.h"
#include "support/file_util.h"
#include "support/modal.h"

namespace pw::test {

// Colours no two indices share, and that differ between the palettes.
inline QRgb RaceColour(int k) { return qRgb(k, 255 - k, 17); }
inline QRgb MenuColour(int k) { return qRgb(255 - k, k, 200); }

// The 256 colours colour(0) to colour(255).
inline Palette256 TestPalette(QRgb (*colour)(int)) {
    Palette256 p{};
    for (int k = 0; k < 256; ++k)
        p[static_cast<std::size_t>(k)] = {static_cast<std::uint8_t>(qRed(colour(k))),
                                          static_cast<std::uint8_t>(qGreen(colour(k))),
                                          static_cast<std::uint8_t>(qBlue(colour(k)))};
    return p;
}

inline PaletteData TestPalettes(const std::string& dir) {
    const std::string path = dir + "/pitwr.dat";
    WriteAll(path, MakePaletteFile(TestPalette(RaceColour), TestPalette(MenuColour)));
    return ReadPaletteData(path).value();
}

// Opens the dialog of type D with the window's button `button` and runs `act` on it.
template <class D>
bool WithDialog(QWidget* window, const char* button, std::function<void(D*)> act) {
    bool opened = false;
    whenModal([&opened, act](QWidget* w) {
        auto* dlg = qobject_cast<D*>(w);
        if (!dlg) return;
        opened = true;
        act(dlg);
    });
    window->findChild<QPushButton*>(button)->click();
    return opened;
}

// Clicks `name` in the open Load dialog's file list.
inline bool ClickFile(QWidget* dialog, const QString& name) {
    auto* list = dialog->findChild<QListWidget*>("File1");
    if (!list) return false;
    const auto items = list->findItems(name, Qt::MatchExactly);
    if (items.size() != 1) return false;
    list->scrollToItem(items[0]);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(items[0]).center());
    return true;
}

// Load through the real dialog D: the Load button ("buttons0"), a click on the file, OK.
// `thenModal` answers a message the load may show (it gets the message box); the dialog, if it
// stays open after it, is cancelled (looked for `closeTries` times).
template <class D>
bool LoadThroughDialog(QWidget* window, const QString& name, std::function<void(QWidget*)> thenModal = {},
                       int closeTries = 500) {
    bool clicked = false;
    whenModal([&clicked, name, thenModal, closeTries](QWidget* w) {
        if (!qobject_cast<D*>(w) || !ClickFile(w, name)) return;
        clicked = true;
        if (thenModal) {
            QPointer<QWidget> dialog(w);
            whenModal([dialog, thenModal, closeTries](QWidget* box) {
                thenModal(box);
                whenModal([dialog](QWidget* again) {
                    if (dialog && again == dialog.data()) dialog->findChild<QPushButton*>("cmd_Cancel")->click();
                }, closeTries);
            });
        }
        w->findChild<QPushButton*>("cmd_Ok")->click();
    });
    window->findChild<QPushButton*>("buttons0")->click();
    return clicked;
}

}  // namespace pw::test
