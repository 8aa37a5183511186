#pragma once
#include <string>

#include "base/result.h"
#include "imaging/palette.h"

namespace pw {

// Reads 256 colours from a palette source a user owns: an 8-bit BMP (its colour table), a
// JASC-PAL text file, or a raw 768-byte RGB file. A source with fewer colours is padded with
// black. A failure names the file and what is wrong with it.
using PaletteSourceResult = Result<Palette256>;
PaletteSourceResult ReadPaletteSource(const std::string& path);

}  // namespace pw
