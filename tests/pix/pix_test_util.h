/*
 * Test helpers for file work: a temporary directory that is deleted with its contents when it goes
 * out of scope, and wrappers that read a whole file or write one through WriteFileAtomic, throwing
 * when the write reports an error.
 */
#pragma once
#include <unistd.h>

#include <filesystem>
#include <string>

#include "imaging/palette.h"
#include "shell/file_io.h"

namespace pw::test {

// A fresh directory under the system temp dir, removed with everything in it afterwards.
class TempDir {
public:
    TempDir() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "pw-pix-XXXXXX").string();
        // mkdtemp fills in the XXXXXX in place; if it fails, path_ stays empty.
        path_ = mkdtemp(tmpl.data()) ? tmpl : std::string();
    }
    ~TempDir() {
        std::error_code ec;
        // Owner permissions are added back before removal. Every error goes into ec, so the
        // destructor cannot throw.
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ec);
        std::filesystem::remove_all(path_, ec);
    }
    // Not copyable, so the directory is removed only once.
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

inline Bytes ReadAll(const std::string& path) { return ReadWholeFile(path, 1u << 30).bytes; }

inline void WriteAll(const std::string& path, const Bytes& bytes) {
    // A non-empty string from WriteFileAtomic is treated as the failure.
    if (!WriteFileAtomic(path, bytes).empty()) throw std::runtime_error("cannot write " + path);
}

}  // namespace pw::test
