#include "app/open_file.h"

#include <QStringList>

#include "base/file_names.h"
#include "fli/fli_document.h"
#include "pix/pix_document.h"
#include "sound/sound_kind.h"

namespace pw {

FileKind KindOfFile(const std::string& path) {
    // The sound's eight bytes of magic first: the FLI type word is two bytes where a sound keeps
    // part of its size.
    if (IsWavContent(path)) return FileKind::Wav;
    if (IsFliContent(path)) return FileKind::Fli;
    if (IsPixContent(path)) return FileKind::Pix;
    // Not told by content: by name. A damaged or unreadable file named for its kind goes to that
    // editor, whose Load dialog says what is wrong with it.
    if (EndsWithNoCase(path, ".pix")) return FileKind::Pix;
    if (EndsWithNoCase(path, ".fli") || EndsWithNoCase(path, ".flc")) return FileKind::Fli;
    if (EndsWithNoCase(path, ".wav")) return FileKind::Wav;
    return FileKind::Unknown;
}

std::optional<EditorKind> EditorOf(FileKind kind) {
    switch (kind) {
        case FileKind::Pix: return EditorKind::Pix;
        case FileKind::Fli: return EditorKind::Fli;
        case FileKind::Wav: return EditorKind::Wav;
        case FileKind::Unknown: break;
    }
    return std::nullopt;
}

std::optional<EditorKind> EditorOfFileContent(const QString& path) { return EditorOf(KindOfFile(path.toStdString())); }

QString FileArgument(const QStringList& arguments, QString& error) {
    QStringList files;
    bool options = true;
    for (int i = 1; i < arguments.size(); ++i) {
        const QString& a = arguments[i];
        if (options && a == "--") options = false;
        else if (options && a.startsWith('-') && a.size() > 1) continue;  // answered before, or Qt's
        else files << a;
    }
    if (files.size() > 1) error = "pitwright opens one FILE at a time; " + QString::number(files.size()) + " were given.";
    return files.value(0);
}

}  // namespace pw
