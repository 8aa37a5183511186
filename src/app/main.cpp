// Pitwright: the desktop program. Starts from its splash window, which does the rest.
#include <QApplication>
#include <QIcon>
#include <QPointer>
#include <QTimer>

#include "app/app_state.h"
#include "app/navigator.h"
#include "app/program_options.h"
#include "base/file_io.h"
#include "shell/ui/title_window.h"

int main(int argc, char** argv) {
    if (const int rc = pw::HandleProgramOptions(argc, argv); rc >= 0) return rc;
    pw::RemoveTempFilesOnSignals();  // a save cut short by a signal leaves no temporary file
    QApplication app(argc, argv);
    QApplication::setApplicationName("Pitwright");
    pw::AppState state;
    pw::Navigator nav(state);
    // The splash destroys itself when it closes; one the loop left standing goes here.
    QPointer<pw::TitleWindow> title = new pw::TitleWindow(state.startup(), QCoreApplication::applicationDirPath());
    int failed = 0;
    QObject::connect(title, &pw::TitleWindow::startupFailed, [&failed] {
        failed = 1;
        QCoreApplication::exit(1);
    });
    // Shown from inside the event loop: showing a splash window outside it runs pending events and
    // timers at once, and the start-up (and the exit it may ask for) would run before the loop does.
    QTimer::singleShot(0, title, [title] { title->show(); });
    const int rc = app.exec();
    delete title.data();
    return failed ? 1 : rc;
}
