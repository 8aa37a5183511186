#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "base/bytes.h"

namespace pw {

// Reads a whole file. Fails (with a reason) when it cannot be opened or read, or is larger than
// maxBytes: outside files never decide how much memory we take.
struct ReadResult {
    Bytes bytes;
    std::string error;  // empty on success
    bool ok() const { return error.empty(); }
};
ReadResult ReadWholeFile(const std::string& path, std::uint64_t maxBytes);

// Replaces `path` with `data` atomically: the bytes go to a temporary file in the same directory,
// which is flushed and renamed over the target. On failure the old file is untouched and the
// reason is returned; an empty string means success.
std::string WriteFileAtomic(const std::string& path, const std::uint8_t* data, std::size_t size);
inline std::string WriteFileAtomic(const std::string& path, const Bytes& data) {
    return WriteFileAtomic(path, data.data(), data.size());
}

// Copies `from` over `to` (atomically, as above). Empty string on success.
std::string CopyFileAtomic(const std::string& from, const std::string& to);

// Test hook: when set, WriteFileAtomic fails for paths it returns true for, with a made-up reason.
// Lets tests show that a failed write leaves every file as it was.
using WriteFailureHook = bool (*)(const std::string& path);
void SetWriteFailureHook(WriteFailureHook hook);

}  // namespace pw
