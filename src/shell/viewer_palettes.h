#pragma once
#include "base/result.h"
#include "imaging/palette.h"
#include "shell/program_files.h"

namespace pw {

// The game palettes in which the programs that show the game's files outside the editor (the
// thumbnailer, the image plugin) draw them, as the editor would show them first.
struct ViewerPalettes {
    Palette256 pix;   // PIX frames: the race palette, or the menu palette when pitwr.ini's PIX line says so
    Palette256 menu;  // animation frames shown before the file sets colours of its own
};

// Reads pitwr.dat and pitwr.ini where `files` has them; writes nothing. An error (pitwr.dat's
// reason) when pitwr.dat is missing or not whole. Without a pitwr.ini, or with a PIX line that is no
// valid choice, PIX frames are shown in the race palette, as a fresh install shows them.
Result<ViewerPalettes> ReadViewerPalettes(const ProgramFiles& files);

}  // namespace pw
