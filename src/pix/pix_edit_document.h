#pragma once
// What the PIX editor edits, as commands: the file's frames (PixDocument), the edit copy of the
// frame on the canvas (PixEditorState), whether the file has changes not saved, and the history.
// The window turns what the user does into commands and shows what their one notification says
// changed; the command line runs the same commands on a document of its own.
#include <functional>
#include <memory>
#include <string>

#include "base/result.h"
#include "imaging/bmp_read.h"
#include "imaging/edit_history.h"
#include "imaging/picture_import.h"
#include "pix/pix_document.h"

namespace pw {

// Which copy of a frame a command changes: the edit copy on the canvas (pen, mirrors, erase in the
// editor) or the file's own pixels (commit and import; the command line's mirrors and erase).
enum class PixCopy { Edit, File };
struct PixFrameRef {
    int frame = 0;
    PixCopy copy = PixCopy::File;
};

class PixEditDocument : public EditDocument<PixEditDocument> {
public:
    using Frame = PixFrameRef;

    PixEditDocument(PixDocument& file, PixEditorState& editor) : file(file), editor(editor) {}

    PixDocument& file;
    PixEditorState& editor;

    // Applies a command and keeps it; an error leaves everything as it was.
    Result<void> run(History::Ptr command);
    // Keeps a command whose change is already made (a pen stroke painted as the pointer moved).
    void keep(History::Ptr command);
    // unsaved(): changes to the file that are not saved, i.e. committed or imported frames, and any
    // undo or redo since (taking a change back past a save changes the file from what was saved too).
    // The edit copy started again from the file (another palette): the commands that changed it
    // mean nothing now.
    void dropEditCopyCommands();

    // For the commands: the pixels of a frame's copy. The edit copy of a frame that is not on the
    // canvas is brought there first, as a click on its thumbnail brings it.
    Result<PixelSpan> pixels(const PixFrameRef& f);
    void changed(const PixFrameRef& f);
    // The edit copy of frame k becomes the file's frame again (it is brought to the canvas when
    // `bring`, else only when it is there already).
    void reloadEditCopy(int k, bool bring);

private:
    bool fileTouched_ = false;  // the command running changed the file's pixels
};

using PixCommand = Command<PixEditDocument>;

// A frame's copy mirrored or erased.
std::unique_ptr<PixCommand> PixFrameEdit(FrameEdit edit, int frame, PixCopy copy);

// Commit: the file's frame k takes the edit copy's pixels.
std::unique_ptr<PixCommand> PixCommit(const PixEditDocument& doc, int k);

// Import of a picture file's bytes into the file's frame k (see ImportPictureIntoPixFrame), which
// the canvas then shows in place of its edits not committed; taking it back gives those back.
// `report`, when given, hears what the first import copied.
std::unique_ptr<PixCommand> PixImport(int k, Bytes picture, const Palette256& palette, PictureImportOptions options,
                                      PixelCopyResult* report = nullptr);

}  // namespace pw
