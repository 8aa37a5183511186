#pragma once
#include <cstddef>
#include <cstdint>

#include "imaging/pixel_edit.h"
#include "pix/pix_document.h"

namespace pw {

// Fills state.EditPixels with frame k: its w*h pixel bytes, then one spare byte (0). Nothing else
// in the state changes. False, and EditPixels untouched, when k is no frame of the document.
bool LoadFrameForEditing(const PixDocument& doc, PixEditorState& state, int k);

// Writes the w*h pixel bytes of state.EditPixels back into frame k of doc.PixBytes (no other byte
// changes) and builds frame k's BMP image in bmpImage, keeping the header block already there.
// False, with nothing changed, when k is no frame or EditPixels is shorter than the frame.
bool CommitFrameEdits(PixDocument& doc, const PixEditorState& state, int k, Bytes& bmpImage);

}  // namespace pw
