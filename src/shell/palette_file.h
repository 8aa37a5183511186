#pragma once
#include <string>

#include "base/result.h"
#include "imaging/palette.h"

namespace pw {

// Why pitwr.dat cannot serve: it is not there, or it is not exactly 3692 readable bytes. Windows
// word the two kinds their own way; `reason` says it as the command line does.
struct PaletteFileFailure {
    enum class Kind { Missing, BadLength };
    Kind kind = Kind::Missing;
    std::string reason;
};

// pitwr.dat: the two palettes, 3692 bytes.
using PaletteFileResult = Result<PaletteData, PaletteFileFailure>;
PaletteFileResult ReadPaletteData(const std::string& path);

}  // namespace pw
