#include "pix/pix_write.h"

#include <algorithm>

#include "base/file_io.h"
#include "shell/paths.h"

namespace pw {

SaveResult SaveFileBytes(const std::string& target, const std::uint8_t* data, std::size_t size, bool makeBackup) {
    SaveOptions options;
    if (makeBackup) options.backupPath = BackupName(target);
    const SaveOutcome saved = WriteFileAtomic(target, data, size, options);

    SaveResult result;
    result.backupMade = saved.backupMade;
    if (saved.failedStep == SaveOutcome::Step::Backup) {
        result.failedStep = SaveResult::Step::Backup;
        result.error = "The backup could not be made, so nothing was saved (" + saved.error + ").";
    } else if (!saved.ok()) {
        result.failedStep = SaveResult::Step::Write;
        result.error = "The file could not be saved (" + saved.error + ").";
    }
    return result;
}

SaveResult SavePixFile(const PixDocument& doc, const std::string& target, bool makeBackup) {
    const std::size_t size = std::min<std::size_t>(
        static_cast<std::size_t>(std::max<std::int32_t>(doc.PixFileLength, 0)), doc.PixBytes.size());
    return SaveFileBytes(target, doc.PixBytes.data(), size, makeBackup);
}

}  // namespace pw
