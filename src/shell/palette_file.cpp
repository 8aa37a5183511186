#include "shell/palette_file.h"

#include <algorithm>
#include <filesystem>

#include "base/file_io.h"

namespace pw {

PaletteFileResult ReadPaletteData(const std::string& path) {
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) return Failure(ErrorCode::Unreadable, "cannot read the palette file " + path);
    // Anything but exactly 3692 readable bytes is a damaged file; a read cap one byte larger is
    // enough to tell.
    ReadResult file = ReadWholeFile(path, kPaletteDataSize + 1);
    if (!file.ok() || file.value().size() != kPaletteDataSize)
        return Failure(path + " is not a palette file: it must be " + std::to_string(kPaletteDataSize) + " bytes");
    PaletteData data;
    std::copy_n(file.value().begin(), data.BmpHeaders.size(), data.BmpHeaders.begin());
    std::copy_n(file.value().begin() + static_cast<std::ptrdiff_t>(data.BmpHeaders.size()), data.RgbPalettes.size(),
                data.RgbPalettes.begin());
    return data;
}

}  // namespace pw
