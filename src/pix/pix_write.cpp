#include "pix/pix_write.h"

#include <algorithm>
#include <filesystem>

#include "base/file_io.h"
#include "shell/paths.h"

namespace pw {

SaveResult SavePixFile(const PixDocument& doc, const std::string& target, bool makeBackup) {
    SaveResult result;
    std::error_code ec;
    if (makeBackup && std::filesystem::exists(target, ec)) {
        const std::string backup = BackupName(target);
        const std::string err = CopyFileAtomic(target, backup);
        if (!err.empty()) {
            result.failedStep = SaveResult::Step::Backup;
            result.error = "The backup " + backup + " could not be made, so nothing was saved (" +
                           err + ").";
            return result;
        }
        result.backupMade = true;
    }
    const std::size_t size = std::min<std::size_t>(
        static_cast<std::size_t>(std::max<std::int32_t>(doc.PixFileLength, 0)), doc.PixBytes.size());
    const std::string err = WriteFileAtomic(target, doc.PixBytes.data(), size);
    if (!err.empty()) {
        result.failedStep = SaveResult::Step::Write;
        result.error = "The file " + target + " could not be saved (" + err + ").";
    }
    return result;
}

}  // namespace pw
