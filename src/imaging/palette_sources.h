#pragma once
#include <string>

#include "imaging/palette.h"

namespace pw {

// Reads 256 colours from a palette source a user owns: an 8-bit BMP (its colour table), a
// JASC-PAL text file, or a raw 768-byte RGB file. A source with fewer colours is padded with
// black. On failure `error` names the file and what is wrong with it.
struct PaletteSourceResult {
    Palette256 colours{};
    std::string error;
    bool ok() const { return error.empty(); }
};
PaletteSourceResult ReadPaletteSource(const std::string& path);

}  // namespace pw
