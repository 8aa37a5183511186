#pragma once
// The colours an animation brings of its own: the palette each frame is shown in, whether those
// colours are a game palette's, and frames written out in them.
#include <cstdint>

#include "base/bytes.h"
#include "base/result.h"
#include "fli/fli_document.h"
#include "imaging/bmp_export.h"
#include "imaging/palette.h"

namespace pw {

// The entry of doc.FliPalettes that frame k (1-based) is shown in: the last one set at or before
// frame k; frames before the first one set take that first one, as a save writes them. -1 when
// the animation sets no colours or k is no frame.
int FliPaletteIndexAt(const FliDocument& doc, int k);

// Its colours, or nullptr.
const Palette256* FliPaletteAt(const FliDocument& doc, int k);

// Whether the animation sets colours of its own that neither game palette gives: for each game
// palette, some palette the file sets differs from it in a colour that a frame shown in that
// palette uses. Colours that no frame uses do not count, nor differences within the step of a
// 6-bit palette value, so a game palette stored with 6 bits a channel is still that palette.
// False when the animation sets no colours.
bool FliHasOwnColours(const FliDocument& doc, const Palette256& race, const Palette256& menu);

// The BMP of an exported frame of doc (as FliExportFrame gives it) in the colours the animation
// shows that frame in: the header block made from FliPaletteAt, then the rows. An error when the
// animation sets no colours or the pixels are none of its frames'.
Result<void> BuildFliOwnColoursBmp(const FliDocument& doc, const BmpExportFrame& frame, Bytes& image);

}  // namespace pw
