#pragma once
#include <string>

namespace pw {

// Writes the demo PIX files of our own into `pixelmapDir` (which must exist). Deterministic: the
// same bytes every time. Returns an empty string on success, else what went wrong.
std::string WriteDemoPixFiles(const std::string& pixelmapDir);

}  // namespace pw
