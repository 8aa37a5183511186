#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/bytes.h"
#include "base/result.h"

namespace pw {

// A frame name (or a typed name) made safe as the name of one file in the chosen directory: path
// separators and control characters become '_', and so does a leading dot, so that no name from a
// file lands outside that directory or hides itself. An empty name stays empty. Bytes from 0x80 on
// are left alone (UTF-8).
std::string SafeFileStem(std::string_view name);

// The file an export writes for `name` (a frame name or a name typed in the dialog): the name
// made safe by SafeFileStem, "_" when it is empty (never the hidden file ".bmp"), then
// `extension` (".bmp", ".png").
std::string SafeFileName(std::string_view name, std::string_view extension);

// Frame names of PIX files are 8-bit text; file names here are UTF-8.
std::string Latin1ToUtf8(std::string_view latin1);

// One BMP file an export writes.
struct BmpExportFrame {
    std::string fileName;  // the name in the target directory, ".bmp" included
    int width = 0;
    int height = 0;
    const std::uint8_t* pixels = nullptr;  // width x height palette indices, rows top-down
};

struct BmpExportFailure {
    std::string path;
    std::string reason;
};

// Encodes one frame into `file`, or says why the frame cannot be written.
using ExportEncoder = std::function<Result<void>(const BmpExportFrame& frame, Bytes& file)>;

// Told after each frame of an export: frames done (written or failed) and the number in all.
using ExportProgressFn = std::function<void(std::size_t done, std::size_t total)>;

// The export loop every picture format shares: each frame is encoded into `scratch` and written
// to dir + "/" + fileName through the file layer. A frame that cannot be encoded or written is
// skipped and the export goes on; the failures come back in the order of the frames, none when
// every file was written. No directory at all writes nothing (never at the root).
std::vector<BmpExportFailure> ExportFrames(const std::string& dir, const std::vector<BmpExportFrame>& frames,
                                           Bytes& scratch, const ExportEncoder& encode,
                                           const ExportProgressFn& progress = {});

// Builds every frame in turn in bmpImage (keeping the palette's header block at its start) and
// writes it to dir + "/" + fileName through the file layer. A file that cannot be written is
// skipped and the export goes on; the failures come back in the order of the frames, none when
// every file was written.
std::vector<BmpExportFailure> ExportBmpFrames(const std::string& dir, const std::vector<BmpExportFrame>& frames,
                                              Bytes& bmpImage, const ExportProgressFn& progress = {});

}  // namespace pw
