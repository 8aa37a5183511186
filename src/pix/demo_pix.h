#pragma once
#include <string>

#include "base/result.h"

namespace pw {

// Writes the demo PIX files of our own into `pixelmapDir` (which must exist). Deterministic: the
// same bytes every time.
Result<void> WriteDemoPixFiles(const std::string& pixelmapDir);

}  // namespace pw
