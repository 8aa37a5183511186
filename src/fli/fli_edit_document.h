#pragma once
// What the FLI editor edits, as commands: the decoded animation (FliDocument), whether it has
// changes not saved, and the history. The window turns what the user does into commands and shows
// what their one notification says changed; the command line runs the same commands.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "base/result.h"
#include "fli/fli_arrange.h"
#include "fli/fli_document.h"
#include "imaging/bmp_read.h"
#include "imaging/edit_history.h"
#include "imaging/picture_import.h"

namespace pw {

class FliEditDocument : public EditDocument<FliEditDocument> {
public:
    using Frame = int;  // a frame number, from 1

    explicit FliEditDocument(FliDocument& fli) : fli(fli) {}

    FliDocument& fli;
    // The frames are about to move in their buffer: whatever reads them where they lie must let go
    // first. The notification that follows says frameCount.
    std::function<void()> beforeFramesMove;

    // Applies a command and keeps it; an error leaves the animation as it was.
    // Every command kept, undone or redone makes the animation unsaved.
    Result<void> run(History::Ptr command);

    // For the commands: the pixels of frame n, which must have pixels of its own.
    Result<PixelSpan> pixels(int n);
    void changed(int n);
    void framesMoving();
    void framesMoved(bool speed);
};

using FliCommand = Command<FliEditDocument>;

// Import of a picture file's bytes into frame n (see ImportPictureIntoFliFrame); `report`, when
// given, hears what the first import copied.
std::unique_ptr<FliCommand> FliImport(int n, Bytes picture, const Palette256& palette, PictureImportOptions options,
                                      PixelCopyResult* report = nullptr);
// Frame n takes `pixels` (frameBytes() of them), as Edit Frame commits them.
std::unique_ptr<FliCommand> FliEditFrame(const FliDocument& doc, int n, const Bytes& pixels);
// The rearrangements of fli_arrange.h, as commands.
std::unique_ptr<FliCommand> FliInsertFrame(int at, Bytes pixels = {});
std::unique_ptr<FliCommand> FliDuplicateFrame(int n);
std::unique_ptr<FliCommand> FliDeleteFrame(int n);
std::unique_ptr<FliCommand> FliMoveFrame(int from, int to);
std::unique_ptr<FliCommand> FliSetSpeed(std::uint32_t ms);

}  // namespace pw
