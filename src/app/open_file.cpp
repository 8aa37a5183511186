#include "app/open_file.h"

#include <QStringList>
#include <algorithm>
#include <cctype>
#include <cstring>

#include "base/file_io.h"
#include "fli/fli_document.h"
#include "pix/pix_document.h"

namespace pw {
namespace {

bool EndsWith(const std::string& path, const char* ext) {
    const std::size_t n = std::strlen(ext);
    if (path.size() < n) return false;
    return std::equal(path.end() - static_cast<std::ptrdiff_t>(n), path.end(), ext,
                      [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; });
}

bool IsWavContent(const std::string& path) {
    const ReadResult head = ReadFileHead(path, 12);
    return head.ok() && head.value().size() == 12 && std::memcmp(head.value().data(), "RIFF", 4) == 0 &&
           std::memcmp(head.value().data() + 8, "WAVE", 4) == 0;
}

}  // namespace

FileKind KindOfFile(const std::string& path) {
    // The sound's eight bytes of magic first: the FLI type word is two bytes where a sound keeps
    // part of its size.
    if (IsWavContent(path)) return FileKind::Wav;
    if (IsFliContent(path)) return FileKind::Fli;
    if (IsPixContent(path)) return FileKind::Pix;
    // Not told by content: by name. A damaged or unreadable file named for its kind goes to that
    // editor, whose Load dialog says what is wrong with it.
    if (EndsWith(path, ".pix")) return FileKind::Pix;
    if (EndsWith(path, ".fli") || EndsWith(path, ".flc")) return FileKind::Fli;
    if (EndsWith(path, ".wav")) return FileKind::Wav;
    return FileKind::Unknown;
}

std::optional<EditorKind> EditorOfFileContent(const QString& path) {
    switch (KindOfFile(path.toStdString())) {
        case FileKind::Pix: return EditorKind::Pix;
        case FileKind::Fli: return EditorKind::Fli;
        case FileKind::Wav: return EditorKind::Wav;
        case FileKind::Unknown: break;
    }
    return std::nullopt;
}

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
