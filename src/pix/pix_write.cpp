/*
 * Saves the document's bytes: PixFileLength of them, but never more than PixBytes holds, and none
 * when the length is negative.
 */
#include "pix/pix_write.h"

#include <algorithm>

namespace pw {

SaveOutcome SavePixFile(const PixDocument& doc, const std::string& target, bool makeBackup) {
    const std::size_t size = std::min<std::size_t>(
        static_cast<std::size_t>(std::max<std::int32_t>(doc.PixFileLength, 0)), doc.PixBytes.size());
    return SaveFileBytes(target, doc.PixBytes.data(), size, makeBackup);
}

}  // namespace pw
