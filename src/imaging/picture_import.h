#pragma once
#include <optional>

#include "imaging/bmp_read.h"
#include "imaging/colour_map.h"
#include "imaging/picture.h"

namespace pw {

// How a picture becomes a frame's indices.
struct PictureImportOptions {
    // Not set: an 8-bit indexed picture keeps its indices (as the import always did) and any other
    // picture is matched with diffusion. Set: every picture's colours are matched this way.
    std::optional<Dither> dither;
    IndexSet avoid;
    int transparentIndex = 0;
    MapOptions mapOptions() const { return {dither.value_or(Dither::Diffuse), avoid, transparentIndex}; }
};

// The import of any picture ReadPicture reads into a w x h frame (top-down rows `stride` apart),
// matched to `palette` where its indices are not kept. An 8-bit BMP or PNG whose indices are kept
// is copied by CopyIndexedPixels, with its outcomes. A picture of another size is refused from
// its header, before its pixels are decoded; of an animation the first frame is taken (the others
// are read but not kept). Nothing is written to `target` when it fails; what the picture's reader
// had to say beside a copy is its warning.
PixelCopyResult ImportPicture(const Bytes& file, int w, int h, const Palette256& palette,
                              const PictureImportOptions& options, std::uint8_t* target, std::size_t stride);

// The frame indices of a picture as an import gives them (see ImportPicture), for a preview.
struct PictureFrames {
    std::vector<Bytes> frames;  // width x height indices each
    bool keptIndices = false;   // an 8-bit indexed picture's own indices
};
using PictureFramesResult = Result<PictureFrames>;
PictureFramesResult PictureIndices(const Picture& picture, const Palette256& palette, const PictureImportOptions& options);

// What an import dialog shows for a picture file before OK: the indices, in the target palette.
struct PreviewedImport {
    int width = 0;   // the picture's size; the frame's when it fits
    int height = 0;
    Bytes indices;   // width x height, top-down
    bool indexed8 = false;  // an 8-bit indexed picture: its indices can be kept
    bool fitsFrame = false;  // of the frame's size: `indices` are exactly what OK writes
    std::string warning;     // a non-fatal oddity of the picture (see Picture::problem); empty if none
};
// The preview, or why the file is no picture that can be shown.
using ImportPreviewResult = Result<PreviewedImport>;
// For a picture of the frame's size (w x h), the indices the import writes into a frame that holds
// `current` (w x h indices; empty for a frame of zeros), so that OK gives exactly what was shown;
// where a cut-short 8-bit file holds no pixel, the frame's own stays, as the import keeps it. For
// a picture of another size (nothing can be imported), the first frame at its own size as it
// would be mapped, pixels a cut-short file lacks 0.
ImportPreviewResult PreviewPictureImport(const Bytes& file, int w, int h, const Bytes& current, const Palette256& palette,
                                         const PictureImportOptions& options);

}  // namespace pw
