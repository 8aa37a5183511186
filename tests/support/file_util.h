/*
 * Gives tests a shared TempDir alias and whole-file read and write helpers that hand back bytes or
 * throw, not a status.
 */
#pragma once

#include <filesystem>
#include <string>

#include "imaging/palette.h"
#include "base/file_io.h"
#include "support/temp_dir.h"

namespace pw::test {

// The tests' one temporary-directory helper.
using TempDir = ::TempDir;


inline Bytes ReadAll(const std::string& path) { return ReadWholeFile(path, 1u << 30).value(); }

inline void WriteAll(const std::string& path, const Bytes& bytes) {
    // A failed write throws, so the test stops at once.
    if (!WriteFileAtomic(path, bytes).ok()) throw std::runtime_error("cannot write " + path);
}

}  // namespace pw::test
