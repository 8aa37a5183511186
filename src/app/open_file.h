#pragma once
#include <QString>
#include <optional>
#include <string>

#include "shell/ui/shell_context.h"

class QMainWindow;

namespace pw {

enum class FileKind { Unknown, Pix, Fli, Wav };

// What a file handed to the program is: by content first (the FLI/FLC type word, the RIFF WAVE
// header, a PIX frame record), then by its name's extension (a file that cannot be read still
// goes to the editor whose Load dialog says so).
FileKind KindOfFile(const std::string& path);
// The editor that opens a file of that kind, or none.
std::optional<EditorKind> EditorOf(FileKind kind);
// The editor of KindOfFile, or none.
std::optional<EditorKind> EditorOfFileContent(const QString& path);

// The file named on the command line: from QApplication::arguments() (Qt's own options already
// taken out), the one argument that is no option, "--" ending the options. Empty when none; sets
// `error` when there are several.
QString FileArgument(const QStringList& arguments, QString& error);

}  // namespace pw
