#pragma once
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

// Writes the document's PixFileLength bytes to target, atomically: a failed write leaves the old
// file as it was. The caller decides about the backup (the dialog asks); with makeBackup and an
// existing target, the target is first copied to BackupName(target), and when that copy fails
// nothing is written.
SaveResult SavePixFile(const PixDocument& doc, const std::string& target, bool makeBackup);

}  // namespace pw
