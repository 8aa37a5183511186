#pragma once
#include <QPoint>
#include <QString>
#include <functional>
#include <vector>

#include "shell/ui/shell_context.h"

class QMainWindow;
class QMimeData;
class QWidget;

namespace pw {

// The one local file a drag carries, or an empty string (no file, several, or not local).
QString DroppedFile(const QMimeData* data);

// Whether the file is a picture an import takes (PNG, BMP, JPEG or GIF): by its first bytes or,
// when it cannot be read, by its name.
bool IsPictureFile(const QString& path);

// Before a dropped file replaces a document with edits not saved: asks whether to go on and lose
// them. True when the load may go on.
bool ConfirmDiscardEdits(QWidget* parent, const QString& title, const QString& loadedName);

// Before an editor with edits not saved closes (Exit, the close box, GoTo, another editor's file):
// asks whether to leave and lose them. True when the editor may go.
bool ConfirmLeaveEdits(QWidget* parent, const QString& title, const QString& loadedName);

// What an editor does with a file dropped on it.
struct FileDropActions {
    EditorKind self;                                      // documents of this editor load here
    std::function<int(QPoint pos)> pictureTargetAt;       // where a picture may land (window coordinates), or -1
    std::function<void(const QString& path)> load;        // asks first when edits would be lost
    std::function<void(int target, const QString& picture)> import;
};

// Lets `window` take files dropped on it: a document it loads anywhere, a picture only on a
// picture target, another editor's file anywhere (it opens in that editor through ctx.OpenFile).
// The drag shows whether the place under it takes the file. The actions run from the event loop
// once the drop has returned, since the drag's source waits for that.
void AcceptFileDrops(QMainWindow* window, const ShellContext& ctx, FileDropActions actions);

// The index of the first of `places` that is shown and lies under pos (window coordinates), or -1.
int PlaceUnder(const QWidget* window, QPoint pos, const std::vector<const QWidget*>& places);

}  // namespace pw
