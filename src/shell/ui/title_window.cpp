/*
 * Runs the program's start-up from a frameless splash window and then removes it. The constructor
 * builds the black window with the title art and a credits line, and wires two timers. showEvent
 * starts the 1 ms timer once. Its tick, in runStartup, loads the palette file, reads the settings
 * (asking for them when needed), opens the first editor, and starts the 2 s timer and an
 * application-wide event filter. closeSplash, reached from that timer or the filter, stops both
 * timers, removes the filter and closes, which deletes the window.
 */
#include "shell/ui/title_window.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QVBoxLayout>

#include "shell/palette_file.h"
#include "shell/ui/services.h"
#include "shell/ui/settings_window.h"
#include "shell/ui/title_art.h"

namespace pw {

TitleWindow::TitleWindow(const StartupContext& ctx, const QString& appDir, QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint), ctx_(ctx), appDir_(appDir) {
    setObjectName("TitleWindow");
    setAttribute(Qt::WA_DeleteOnClose);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::black);
    setPalette(pal);
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(14, 14, 14, 10);
    lay->addWidget(new TitleArt(this));
    auto* credits = new QLabel("Made by the Pitwright crew for the drivers of Roadwrath", this);
    credits->setStyleSheet("color: #8b0000; font-weight: bold;");
    credits->setAlignment(Qt::AlignCenter);
    lay->addWidget(credits);
    setFixedSize(sizeHint());
    CentreOnScreen(this);

    Timer1.setInterval(1);
    Timer2.setInterval(2000);
    connect(&Timer1, &QTimer::timeout, this, &TitleWindow::runStartup);
    connect(&Timer2, &QTimer::timeout, this, &TitleWindow::closeSplash);
}

void TitleWindow::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // started_ keeps any later show of the window from running the start-up a second time.
    if (!started_) {
        started_ = true;
        Timer1.start();
    }
}

void TitleWindow::closeSplash() {
    Timer1.stop();
    Timer2.stop();
    // The application-wide filter is removed before close() deletes this object.
    qApp->removeEventFilter(this);
    close();
}

bool TitleWindow::eventFilter(QObject* watched, QEvent* e) {
    // A dialog or message box opened from the editor during the splash's last two seconds.
    if (e->type() == QEvent::Show && watched != this && Timer2.isActive()) {
        auto* w = qobject_cast<QWidget*>(watched);
        if (w && w->isWindow() && (qobject_cast<QDialog*>(w) || w->windowType() == Qt::Dialog)) closeSplash();
    }
    return QWidget::eventFilter(watched, e);
}

void TitleWindow::runStartup() {
    Timer1.stop();
    // AppDir must be set before any appFile call below, since AppFile resolves every name against
    // it.
    ctx_.shell.AppDir = appDir_;

    const PaletteFileResult pal = ReadPaletteData(ctx_.shell.appFile("pitwr.dat").toStdString());
    if (!pal.ok()) {
        const QString text = pal.code() == ErrorCode::Unreadable
                                 ? "There was an error accessing the pitwr.dat file. It seems to be missing.\n"
                                   "Read the README file for more help."
                                 : "There was an error accessing the pitwr.dat file.\n"
                                   "It is either corupted or missing.\nRead the README file for more help.";
        // No parent: some window managers bounce focus between a splash and a box made for it.
        ShowMessage(nullptr, QMessageBox::Critical, "File Access Error", text);
        emit startupFailed();
        close();
        return;
    }
    ctx_.Palettes = pal.value();
    ctx_.BmpImage.assign(1081, 0);

    const SettingsReadResult settings = ReadSettings(ctx_.shell.appFile("pitwr.ini").toStdString());
    ctx_.shell.Settings = settings.settings;
    if (settings.needsSettingsWindow) {
        SettingsWindow dlg(ctx_.shell, nullptr);  // unparented for the same reason
        dlg.exec();
    }

    const int start = ctx_.shell.Settings.StartEditor;
    // StartEditor 2 gives the WAV editor and 3 the FLI editor; any other value, 1 or out of range,
    // gives the PIX editor.
    const EditorKind kind = start == 2 ? EditorKind::Wav : start == 3 ? EditorKind::Fli : EditorKind::Pix;
    if (ctx_.OpenEditor) ctx_.OpenEditor(kind);
    // Puts the splash back above the editor just opened for the two seconds Timer2 then counts.
    raise();
    Timer2.start();
    qApp->installEventFilter(this);
}

}  // namespace pw
