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
// its header, before its pixels are decoded; of an animation the first frame is taken. Nothing is
// written to `target` unless the status is Copied or Partial.
BmpCopyResult ImportPicture(const Bytes& file, int w, int h, const Palette256& palette,
                            const PictureImportOptions& options, std::uint8_t* target, std::size_t stride);

// The frame indices of a picture as an import gives them (see ImportPicture), for a preview.
struct PictureFramesResult {
    std::vector<Bytes> frames;  // width x height indices each
    bool keptIndices = false;   // an 8-bit indexed picture's own indices
    std::string error;
    bool ok() const { return error.empty(); }
};
PictureFramesResult PictureIndices(const Picture& picture, const Palette256& palette, const PictureImportOptions& options);

}  // namespace pw
