#include "shell/palette_file.h"

#include <algorithm>
#include <filesystem>

#include "base/file_io.h"

namespace pw {

PaletteFileResult ReadPaletteData(const std::string& path) {
    PaletteFileResult r;
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) {
        r.status = PaletteFileStatus::Missing;
        return r;
    }
    // Anything but exactly 3692 readable bytes is a damaged file; a read cap one byte larger is
    // enough to tell.
    ReadResult file = ReadWholeFile(path, kPaletteDataSize + 1);
    if (!file.ok() || file.value().size() != kPaletteDataSize) {
        r.status = PaletteFileStatus::BadLength;
        return r;
    }
    std::copy_n(file.value().begin(), r.data.BmpHeaders.size(), r.data.BmpHeaders.begin());
    std::copy_n(file.value().begin() + static_cast<std::ptrdiff_t>(r.data.BmpHeaders.size()),
                r.data.RgbPalettes.size(), r.data.RgbPalettes.begin());
    return r;
}

}  // namespace pw
