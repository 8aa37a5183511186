#pragma once
#include <QString>

class QMimeData;
class QWidget;

namespace pw {

// The one local file a drag carries, or an empty string (no file, several, or not local).
QString DroppedFile(const QMimeData* data);

// Whether the file is a picture an import takes by its content (a BMP or PNG signature) or, when
// it cannot be read, by its name.
bool IsPictureFile(const QString& path);

// Before a dropped file replaces a document with edits not saved: asks whether to go on and lose
// them. True when the load may go on.
bool ConfirmDiscardEdits(QWidget* parent, const QString& title, const QString& loadedName);

}  // namespace pw
