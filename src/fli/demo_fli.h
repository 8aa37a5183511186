#pragma once
#include <string>
#include <utility>
#include <vector>

#include "base/bytes.h"
#include "base/result.h"
#include "imaging/palette.h"

namespace pw {

// The palette our demo animations carry: dark-to-light ramps at the same indices as the demo
// pixelmaps use, so they read well in the game palettes too.
Palette256 DemoFliPalette();

// The demo animations, name and bytes, all made by our own encoders: a one-frame 320 x 200 file
// in the layout the FLI save writes, a 30-frame 64 x 40 loop, and a 24-frame 320 x 200 scene of
// byte-run, delta and empty frames. Deterministic: the same bytes every time.
std::vector<std::pair<std::string, Bytes>> DemoFliFiles();

// Writes DemoFliFiles() into `animDir` (which must exist).
Result<void> WriteDemoFliFiles(const std::string& animDir);

}  // namespace pw
