#pragma once
#include <string>

#include "base/result.h"
#include "imaging/palette.h"

namespace pw {

// pitwr.dat: the two palettes, 3692 bytes. It cannot serve when it is not there
// (ErrorCode::Unreadable) or is not exactly 3692 readable bytes (Failed): windows word the two
// kinds their own way, and the message says it as the command line does.
using PaletteFileResult = Result<PaletteData>;
PaletteFileResult ReadPaletteData(const std::string& path);

}  // namespace pw
