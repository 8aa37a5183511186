#include "base/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>

namespace pw {
namespace {

WriteFailureHook g_failHook = nullptr;

std::string errnoText(const std::string& what, int err) { return what + ": " + std::strerror(err); }

struct Fd {
    int fd = -1;
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
};

}  // namespace

void SetWriteFailureHook(WriteFailureHook hook) { g_failHook = hook; }

ReadResult ReadWholeFile(const std::string& path, std::uint64_t maxBytes) {
    ReadResult r;
    Fd f;
    f.fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (f.fd < 0) {
        r.error = errnoText("cannot open " + path, errno);
        return r;
    }
    struct stat st {};
    if (::fstat(f.fd, &st) != 0) {
        r.error = errnoText("cannot read the size of " + path, errno);
        return r;
    }
    if (S_ISDIR(st.st_mode)) {
        r.error = path + " is a directory";
        return r;
    }
    if (static_cast<std::uint64_t>(st.st_size) > maxBytes) {
        r.error = path + " is too large (" + std::to_string(st.st_size) + " bytes)";
        return r;
    }
    r.bytes.resize(static_cast<std::size_t>(st.st_size));
    std::size_t got = 0;
    while (got < r.bytes.size()) {
        const ssize_t n = ::read(f.fd, r.bytes.data() + got, r.bytes.size() - got);
        if (n < 0) {
            if (errno == EINTR) continue;
            r.error = errnoText("cannot read " + path, errno);
            r.bytes.clear();
            return r;
        }
        if (n == 0) break;  // the file shrank while we read it: keep what is there
        got += static_cast<std::size_t>(n);
    }
    r.bytes.resize(got);
    return r;
}

std::string WriteFileAtomic(const std::string& path, const std::uint8_t* data, std::size_t size) {
    namespace fs = std::filesystem;
    if (g_failHook && g_failHook(path)) return "cannot write " + path + ": simulated failure";
    // Through a symbolic link to the file it names, so the link itself survives the save.
    fs::path target(path);
    {
        std::error_code linkEc;
        if (fs::is_symlink(target, linkEc)) {
            const fs::path resolved = fs::canonical(target, linkEc);
            if (!linkEc) target = resolved;
        }
    }
    fs::path dir = target.parent_path();
    if (dir.empty()) dir = ".";
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) return "cannot write " + path + ": the directory does not exist";
    if (fs::is_directory(target, ec)) return "cannot write " + path + ": it is a directory";

    // Keep the permissions of the file we replace; a read-only target stays refused.
    mode_t mode = 0644;
    struct stat st {};
    if (::stat(target.c_str(), &st) == 0) {
        if (::access(target.c_str(), W_OK) != 0) return errnoText("cannot write " + path, errno);
        mode = st.st_mode & 07777;
    }

    std::random_device rd;
    std::string tmp;
    Fd f;
    for (int attempt = 0; attempt < 16 && f.fd < 0; ++attempt) {
        char suffix[32];
        std::snprintf(suffix, sizeof suffix, ".pw%08x.tmp", rd());
        tmp = (dir / ("." + target.filename().string() + suffix)).string();
        f.fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (f.fd < 0 && errno != EEXIST) return errnoText("cannot write " + path, errno);
    }
    if (f.fd < 0) return "cannot write " + path + ": no temporary file could be made";

    auto fail = [&](int err) {
        ::close(f.fd);
        f.fd = -1;
        ::unlink(tmp.c_str());
        return errnoText("cannot write " + path, err);
    };
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::write(f.fd, data + done, size - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return fail(errno);
        }
        done += static_cast<std::size_t>(n);
    }
    ::fchmod(f.fd, mode);
    if (::fsync(f.fd) != 0) return fail(errno);
    if (::close(f.fd) != 0) {
        f.fd = -1;
        const int err = errno;
        ::unlink(tmp.c_str());
        return errnoText("cannot write " + path, err);
    }
    f.fd = -1;
    if (::rename(tmp.c_str(), target.c_str()) != 0) {
        const int err = errno;
        ::unlink(tmp.c_str());
        return errnoText("cannot write " + path, err);
    }
    return {};
}

std::string CopyFileAtomic(const std::string& from, const std::string& to) {
    // Game files are small (a few MB at most); a whole-file read keeps the copy simple.
    ReadResult r = ReadWholeFile(from, std::uint64_t{1} << 31);
    if (!r.ok()) return r.error;
    return WriteFileAtomic(to, r.bytes);
}

}  // namespace pw
