#pragma once
#include <QString>

#include "base/result.h"
#include "frames/ui/pictures.h"  // ColourTable
#include "imaging/colour_map.h"  // Dither
#include "imaging/raster_tools.h"

class QMimeData;

namespace pw {

// The clipboard type of copied frame pixels as Pitwright keeps them: the indices with the colours
// they were shown in, so that a paste into a frame shown in the same colours keeps every index.
inline constexpr char kIndexClipMime[] = "application/x-pitwright-indices";

// What a copy puts on the clipboard: the pixels as an indexed PNG in the colours shown (for other
// programs) and as indices with those colours (for a paste here).
QMimeData* MakeClipMime(const IndexClip& clip, const ColourTable& colours);

// What a paste into a frame shown in `colours` gets from the clipboard: indices copied here from a
// frame shown in the same colours, as they are; any other picture (indices shown in other colours,
// or a picture from another program) mapped into `colours` as an import with `dither` maps it,
// its transparent pixels taking `transparentIndex`. An error says why there is nothing to paste.
Result<IndexClip> ClipFromMime(const QMimeData& mime, const ColourTable& colours, Dither dither, int transparentIndex);

}  // namespace pw
