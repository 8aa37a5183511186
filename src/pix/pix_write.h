#pragma once
#include <string>

#include "base/file_io.h"
#include "pix/pix_document.h"

namespace pw {

// Writes the document's PixFileLength bytes to target through the file layer's save (SaveFileBytes):
// a failed save leaves the old file (and the old backup) as they were. The caller decides about the
// backup (the dialog asks).
SaveOutcome SavePixFile(const PixDocument& doc, const std::string& target, bool makeBackup);

}  // namespace pw
