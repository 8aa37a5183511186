#pragma once
#include <QString>
#include <QVector>
#include <functional>

#include "shell/settings.h"

class QMainWindow;

namespace pw {

// One mounted volume as the drive lists show it.
struct Volume {
    QString root;  // e.g. "/" or "/media/usb"
    QString name;  // shown beside the root
};

// Mounted real file systems, "/" first.
QVector<Volume> SystemVolumes();

// The drive lists' volumes; empty means the system's. Tests put their own here (a volume that
// cannot be listed, say).
using VolumeLister = std::function<QVector<Volume>()>;
QVector<Volume> ListedVolumes(const VolumeLister& lister);

// One of the program's own files (pitwr.dat, pitwr.ini, readme.txt, test.fli): beside the program
// in a portable copy, else in the installed data or the user's configuration directory.
QString AppFile(const QString& appDir, const QString& name);

enum class EditorKind { Pix = 1, Wav = 2, Fli = 3 };

// Asks for another editor in place of `from` (the GoTo menus); the roof of the program answers.
using EditorSwitch = std::function<void(EditorKind kind, QMainWindow* from)>;

// What the windows of the shell use of the application's records: references into the one set
// of records main() makes, so a window reads and writes them directly.
struct ShellContext {
    QString& AppDir;
    AppSettings& Settings;
    VolumeLister& ListVolumes;
    EditorSwitch& SwitchEditor;  // empty: the GoTo menus do nothing

    QString appFile(const QString& name) const { return AppFile(AppDir, name); }
};

}  // namespace pw
