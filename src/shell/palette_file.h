#pragma once
#include <string>

#include "imaging/palette.h"

namespace pw {

// pitwr.dat: the two palettes, 3692 bytes.
enum class PaletteFileStatus { Ok, Missing, BadLength };
struct PaletteFileResult {
    PaletteData data;
    PaletteFileStatus status = PaletteFileStatus::Ok;
};
PaletteFileResult ReadPaletteData(const std::string& path);

}  // namespace pw
