#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "pix/pix_document.h"

namespace pw {

struct SaveResult {
    enum class Step { None, Backup, Write };
    Step failedStep = Step::None;  // the step that failed; nothing after it was done
    std::string error;             // plain words: what failed and why
    bool backupMade = false;
    bool ok() const { return failedStep == Step::None; }
};

// Writes the document's PixFileLength bytes to target through the file layer's save: a failed save
// leaves the old file (and the old backup) as they were. The caller decides about the backup (the
// dialog asks); with makeBackup and an existing target, BackupName(target) receives the target's
// content from before this save, and when it cannot, nothing is saved.
SaveResult SavePixFile(const PixDocument& doc, const std::string& target, bool makeBackup);

// The save both editors' files go through: `size` bytes of `data` to target, with the backup rule
// above, and the failure told in plain words.
SaveResult SaveFileBytes(const std::string& target, const std::uint8_t* data, std::size_t size, bool makeBackup);

}  // namespace pw
