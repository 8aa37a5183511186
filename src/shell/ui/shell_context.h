#pragma once
#include <QString>
#include <QVector>
#include <functional>
#include <optional>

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
// The editor that opens a file (by its content, else its name), or none.
using EditorOfFile = std::function<std::optional<EditorKind>(const QString& path)>;
// Opens a file in its own editor in place of `from` (a drop of another editor's file), as a file
// handed to the program opens; the roof answers.
using FileOpener = std::function<void(const QString& path, QMainWindow* from)>;

// What the windows of the shell use of the application's records: references into the one set
// of records main() makes, so a window reads and writes them directly.
struct ShellContext {
    QString& AppDir;
    AppSettings& Settings;
    VolumeLister& ListVolumes;
    EditorSwitch& SwitchEditor;  // empty: the GoTo menus do nothing
    EditorOfFile& EditorOf;      // empty: every file is none
    FileOpener& OpenFile;        // empty: another editor's file is not taken

    std::optional<EditorKind> editorOf(const QString& path) const {
        return EditorOf ? EditorOf(path) : std::nullopt;
    }

    QString appFile(const QString& name) const { return AppFile(AppDir, name); }
};

}  // namespace pw
