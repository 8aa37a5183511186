/*
 * Builds the Default Settings dialog: four tabs, each with a drive and directory picker for one
 * stored path, plus radio groups for the start editor and the PIX and FLI default palettes. The
 * constructor copies the settings into the widgets. OK checks that every chosen path can be stored
 * in pitwr.ini, copies the widgets back into ctx_.Settings, writes the file and closes. A path
 * that cannot be stored keeps the dialog open on its tab, with nothing changed.
 */
#include "shell/ui/settings_window.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "shell/ui/file_panes.h"
#include "shell/ui/services.h"

namespace pw {
namespace {

// Puts a drive list and a directory list in a captioned box on the tab, without a file list
// because no patterns are passed, and starts them at the stored path.
FilePanes* pathGroup(const VolumeLister& volumes, QWidget* tab, QVBoxLayout* into, const QString& caption,
                     const std::string& path) {
    auto* box = new QGroupBox(caption, tab);
    auto* lay = new QVBoxLayout(box);
    auto* panes = new FilePanes(volumes, box);
    lay->addWidget(panes->drive);
    lay->addWidget(panes->dir);
    panes->dir->setMinimumHeight(170);
    // A stored path that is gone shows the nearest directory above it, so OK never stores an
    // empty path.
    panes->setStart(QString::fromStdString(path));
    into->addWidget(box);
    return panes;
}

// Builds a box of mutually exclusive radio buttons and stores each at the index given with its
// text, so the caller decides where each button lands in its array.
QGroupBox* optionGroup(QWidget* tab, const QString& caption, QRadioButton** buttons,
                       std::initializer_list<std::pair<int, const char*>> items) {
    auto* box = new QGroupBox(caption, tab);
    auto* lay = new QVBoxLayout(box);
    auto* group = new QButtonGroup(box);
    // whatpal is filled by two calls, PIX at indices 0 and 1 and FLI at 2 and 3, and each call
    // makes its own exclusive group.
    for (auto [index, text] : items) {
        buttons[index] = new QRadioButton(text, box);
        group->addButton(buttons[index]);
        lay->addWidget(buttons[index]);
    }
    return box;
}

}  // namespace

SettingsWindow::SettingsWindow(const ShellContext& ctx, QWidget* parent) : QDialog(parent), ctx_(ctx) {
    MakeFixedDialog(this);
    setWindowTitle("Default Settings");
    auto* top = new QVBoxLayout(this);
    top->addWidget(MakeDialogTitle(this, "Pitwright Default Settings"));

    SSTab1 = new QTabWidget(this);
    top->addWidget(SSTab1);
    const AppSettings& s = ctx.Settings;

    auto* global = new QWidget;
    auto* gl = new QVBoxLayout(global);
    Pane1 = pathGroup(ctx.ListVolumes, global, gl, "Game Path", s.GamePath);
    gl->addWidget(optionGroup(global, "Default Program", ChooseProg,
                              {{0, "PIX Edit"}, {1, "WAV Edit"}, {2, "FLI Edit"}}));
    SSTab1->addTab(global, "Global");

    auto* pix = new QWidget;
    auto* pl = new QVBoxLayout(pix);
    Pane2 = pathGroup(ctx.ListVolumes, pix, pl, "Export/Import Path", s.PixPath);
    pl->addWidget(optionGroup(pix, "Default Palette", whatpal,
                              {{kPixRaceButton, "Race Palette"}, {kPixMenuButton, "Menu Palette"}}));
    SSTab1->addTab(pix, "PIX Edit");

    auto* wav = new QWidget;
    auto* wl = new QVBoxLayout(wav);
    Pane3 = pathGroup(ctx.ListVolumes, wav, wl, "Export/Import Path", s.WavPath);
    wl->addStretch();
    SSTab1->addTab(wav, "WAV Edit");

    auto* fli = new QWidget;
    auto* fl = new QVBoxLayout(fli);
    Pane4 = pathGroup(ctx.ListVolumes, fli, fl, "Export/Import Path", s.FliPath);
    fl->addWidget(optionGroup(fli, "Default Palette", whatpal,
                              {{kFliRaceButton, "Race Palette"}, {kFliMenuButton, "Menu Palette"}}));
    SSTab1->addTab(fli, "FLI Edit");
    SSTab1->setCurrentIndex(0);

    // A StartEditor outside 1 to 3 falls back to 1; the button index is one less, so 2 checks "WAV
    // Edit".
    const int start = s.StartEditor >= 1 && s.StartEditor <= 3 ? s.StartEditor : 1;
    ChooseProg[start - 1]->setChecked(true);
    // Any PIX value other than race checks menu, and any FLI value other than menu checks race, so
    // each group starts with one button checked.
    whatpal[s.PixPalette == kPixSettingRace ? kPixRaceButton : kPixMenuButton]->setChecked(true);
    whatpal[s.FliPalette == kFliSettingMenu ? kFliMenuButton : kFliRaceButton]->setChecked(true);

    Command1 = new QPushButton("OK", this);
    Command1->setDefault(true);
    Command1->setMinimumWidth(110);
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(Command1);
    row->addStretch();
    top->addLayout(row);
    connect(Command1, &QPushButton::clicked, this, &SettingsWindow::onOk);

    // The size is fixed before centring, so the centring uses the final size.
    setFixedSize(560, 560);
    CentreOnScreen(this);
}

void SettingsWindow::onOk() {
    // pitwr.ini holds one path per line: a directory whose name holds a line break (or any other
    // control character) cannot be stored there and would spoil every line after it.
    FilePanes* panes[4] = {Pane1, Pane2, Pane3, Pane4};  // one on each tab, in tab order
    // Checks every pane before writing anything and stops at the first path that cannot be stored.
    for (int i = 0; i < 4; ++i) {
        const QString path = panes[i]->dir->path();
        if (IsStorableSettingsPath(path.toStdString())) continue;
        // The tab index equals the pane index because the tabs were added in pane order.
        SSTab1->setCurrentIndex(i);
        panes[i]->dir->setFocus();
        QString shown = path;
        for (QChar& c : shown)
            if (c.unicode() < 32 || c.unicode() == 127) c = QChar(0x2423);  // a visible mark
        ShowMessage(this, QMessageBox::Warning, "Settings Not Saved",
                    "This directory cannot be kept in the settings:\n" + shown +
                        "\nIts name holds a line break or another control character.\n"
                        "Please choose another directory.");
        return;  // nothing is written and nothing changes; the window stays open
    }

    AppSettings& s = ctx_.Settings;
    // The reverse of the constructor's mapping: the first checked button gives 1, 2 or 3.
    s.StartEditor = ChooseProg[0]->isChecked() ? 1 : ChooseProg[1]->isChecked() ? 2 : 3;
    s.PixPalette = whatpal[kPixRaceButton]->isChecked() ? kPixSettingRace : kPixSettingMenu;
    s.FliPalette = whatpal[kFliMenuButton]->isChecked() ? kFliSettingMenu : kFliSettingRace;
    // These are the directory lists' cleaned absolute paths.
    s.GamePath = Pane1->dir->path().toStdString();
    s.PixPath = Pane2->dir->path().toStdString();
    s.WavPath = Pane3->dir->path().toStdString();
    s.FliPath = Pane4->dir->path().toStdString();
    // A failed write still leaves the new values in the settings, and the dialog closes anyway.
    if (const auto written = WriteSettings(ctx_.appFile("pitwr.ini").toStdString(), s); !written)
        ShowMessage(this, QMessageBox::Warning, "Settings Not Saved",
                    "The settings could not be written to pitwr.ini:\n" + QString::fromStdString(written.error()) +
                        "\nThey apply until the program ends.");
    // accept is the only way out, since reject is overridden to do nothing.
    accept();
}

}  // namespace pw
