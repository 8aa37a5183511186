#pragma once
// pitwright-thumbnailer: the first frame of a PIX or FLI/FLC file as a small PNG, for file managers
// (the freedesktop thumbnailer convention: -s SIZE INPUT OUTPUT).
#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "base/bytes.h"
#include "base/result.h"
#include "imaging/png_io.h"
#include "shell/program_files.h"

namespace pw {

// Larger thumbnails are refused as a usage error: file managers ask for 1024 at most.
constexpr int kMaxThumbnailSize = 4096;

struct ThumbnailSize {
    int width = 0;
    int height = 0;
    bool operator==(const ThumbnailSize&) const = default;
};

// The size a w x h picture is drawn at to fit in size x size pixels: enlarged by the largest whole
// factor that fits, so pixel art stays crisp, or, when it is larger than that, shrunk until its
// longer side fits, its shape kept and at least 1 pixel a side.
ThumbnailSize FitThumbnail(int w, int h, int size);

// w x h indices, rows `stride` bytes apart, scaled to outW x outH by nearest neighbour: each pixel
// takes the source pixel under its centre.
Bytes ScaleNearest(const std::uint8_t* pixels, int w, int h, std::size_t stride, int outW, int outH);

// The first frame of the PIX or FLI/FLC file at path (an animation by the type word at 4, else by
// the name's ending), in the colours a viewer shows it in: a PIX frame in ViewerPalettes' pix
// palette, an animation's frame in the colours its first frame sets, else the menu palette. Reads
// only as much of the file as that frame needs. An error when the frame cannot be read whole.
Result<IndexedImage> ReadFirstFrame(const std::string& path, const ProgramFiles& files);

// The whole program: `args` are the words after its name; `files` says where pitwr.dat and pitwr.ini
// are. Writes the thumbnail through the file layer's atomic save (in OUTPUT's directory) and
// nothing else. Returns the exit status: 0 done, 1 the input gave no thumbnail or OUTPUT could not
// be written (one line on err), 2 bad usage.
int RunThumbnailer(const std::vector<std::string>& args, const ProgramFiles& files, std::ostream& out,
                   std::ostream& err);

}  // namespace pw
