#include "base/file_io.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <utility>
#include <vector>

namespace pw {
namespace {

namespace fs = std::filesystem;

std::atomic<WriteFailureHook> g_failHook{nullptr};

bool SimulatedFailure(const std::string& path) {
    const WriteFailureHook hook = g_failHook.load();
    return hook && hook(path);
}

std::string errnoText(const std::string& what, int err) { return what + ": " + std::strerror(err); }

struct Fd {
    int fd = -1;
    explicit Fd(int f = -1) : fd(f) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
};

// Opens a file that must be a regular file for reading. O_NONBLOCK keeps the open of a FIFO or a
// device from waiting; the type is checked before a single byte is read. Returns 0 or an errno;
// `what` gets the reason when the file is of the wrong kind.
int OpenRegularForReading(const std::string& path, Fd& f, struct stat& st, std::string& what) {
    f.fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (f.fd < 0) {
        const int err = errno;
        // A socket cannot be opened at all; it is still refused for what it is.
        if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) {
            what = path + " is not a regular file";
            return 0;
        }
        return err;
    }
    if (::fstat(f.fd, &st) != 0) return errno;
    if (S_ISDIR(st.st_mode)) what = path + " is a directory";
    else if (!S_ISREG(st.st_mode)) what = path + " is not a regular file";
    return 0;
}

// --- Temporary files a terminating signal must remove. The handler may only read plain memory,
// so their names wait in fixed buffers; a slot is claimed with an atomic compare-and-swap.
struct PendingTemp {
    std::atomic<int> state{0};  // 0 free, 1 being filled in, 2 names a file to remove
    char path[4096];
};
constexpr int kPendingSlots = 8;
PendingTemp g_pending[kPendingSlots];

int ClaimSlot(const std::string& path) {
    if (path.size() >= sizeof g_pending[0].path) return -1;
    for (int i = 0; i < kPendingSlots; ++i) {
        int expected = 0;
        if (g_pending[i].state.compare_exchange_strong(expected, 1)) {
            std::memcpy(g_pending[i].path, path.c_str(), path.size() + 1);
            g_pending[i].state.store(2);
            return i;
        }
    }
    return -1;  // more saves at once than slots: this one is simply not cleaned up on a signal
}

void ReleaseSlot(int i) {
    if (i >= 0) g_pending[i].state.store(0);
}

void OnTerminatingSignal(int sig) {
    const int savedErrno = errno;
    RemovePendingTempFiles();
    errno = savedErrno;
    // SA_RESETHAND put back the default action, so this ends the program as the signal would have.
    ::raise(sig);
}

std::atomic<bool> g_unnamedTemps{true};

// Blocks the terminating signals while a file is made and noted for removal, so that no signal
// comes between the two.
class TerminatingSignalsBlocked {
public:
    TerminatingSignalsBlocked() {
        sigset_t terminating;
        sigemptyset(&terminating);
        for (int sig : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&terminating, sig);
        ::pthread_sigmask(SIG_BLOCK, &terminating, &old_);
    }
    ~TerminatingSignalsBlocked() { ::pthread_sigmask(SIG_SETMASK, &old_, nullptr); }
    TerminatingSignalsBlocked(const TerminatingSignalsBlocked&) = delete;
    TerminatingSignalsBlocked& operator=(const TerminatingSignalsBlocked&) = delete;

private:
    sigset_t old_;
};

// The temporary file a save writes before it replaces its target. Where the file system offers it,
// the file has no name until it is complete (O_TMPFILE): a save that is killed, even by SIGKILL,
// leaves nothing behind. Elsewhere it is a hidden file beside the target, removed unless it was
// renamed, and on a terminating signal.
class TempFile {
public:
    TempFile() = default;
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    ~TempFile() {
        if (fd >= 0) ::close(fd);
        if (!path_.empty()) ::unlink(path_.c_str());
        ReleaseSlot(slot_);
    }

    // Returns 0 or an errno.
    int create(const fs::path& dir, const std::string& name, mode_t mode) {
        dir_ = dir;
        // Room for the prefix and suffix within the longest name a directory takes.
        base_ = "." + name.substr(0, 200);
        // The name comes from linking the file through /proc; without it, unnamed files are not used.
        static const bool procFds = ::access("/proc/self/fd", X_OK) == 0;
        if (g_unnamedTemps.load() && procFds) {
            fd = ::open(dir.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
            if (fd >= 0) return 0;
            // A file system without unnamed files says so in one of these ways; anything else is
            // a real failure that the named file would meet as well.
            if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return errno;
        }
        for (int attempt = 0; attempt < 16; ++attempt) {
            const std::string candidate = newName();
            TerminatingSignalsBlocked blocked;
            fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
            const int err = errno;
            if (fd >= 0) {
                named(candidate);
                return 0;
            }
            if (err != EEXIST) return err;
        }
        return EEXIST;
    }

    // Gives the file the owner and mode of the one it copies or replaces, and syncs it.
    int finish(const struct stat* like) {
        if (like) {
            if (like->st_uid != ::geteuid() || like->st_gid != ::getegid())
                (void)!::fchown(fd, like->st_uid, like->st_gid);  // best effort: only root may give files away
            if (::fchmod(fd, like->st_mode & 07777) != 0) return errno;
        }
        if (::fsync(fd) != 0) return errno;
        return 0;
    }

    int renameOver(const fs::path& target) {
        // An unnamed file gets a name of its own first: a link cannot replace an existing file,
        // and the rename that follows does so in one step. Only between the two has it a name.
        if (path_.empty())
            if (int err = linkUnnamed()) return err;
        const int rc = ::close(fd);
        fd = -1;
        if (rc != 0) return errno;
        if (::rename(path_.c_str(), target.c_str()) != 0) return errno;
        path_.clear();
        return 0;
    }

    int fd = -1;

private:
    std::string newName() const {
        static thread_local std::random_device rd;
        char suffix[32];
        std::snprintf(suffix, sizeof suffix, ".pw%08x.tmp", rd());
        return (dir_ / (base_ + suffix)).string();
    }

    void named(const std::string& path) {
        path_ = path;
        slot_ = ClaimSlot(path_);
    }

    int linkUnnamed() {
        const std::string self = "/proc/self/fd/" + std::to_string(fd);
        for (int attempt = 0; attempt < 16; ++attempt) {
            const std::string candidate = newName();
            TerminatingSignalsBlocked blocked;
            const int rc = ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, candidate.c_str(), AT_SYMLINK_FOLLOW);
            if (rc == 0) {
                named(candidate);
                return 0;
            }
            if (errno != EEXIST) return errno;
        }
        return EEXIST;
    }

    fs::path dir_;
    std::string base_;
    std::string path_;  // the file's name while it has one
    int slot_ = -1;
};

int WriteAll(int fd, const std::uint8_t* data, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::write(fd, data + done, size - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        done += static_cast<std::size_t>(n);
    }
    return 0;
}

// Streams `in` to `out` in blocks; a block of zeros is skipped, so the holes of a sparse file stay
// holes. Returns 0 or an errno.
int CopyBlocks(int in, int out) {
    constexpr std::size_t kBlock = std::size_t{1} << 20;
    const std::unique_ptr<std::uint8_t[]> buf(new std::uint8_t[kBlock]);
    off_t total = 0;
    bool endsInHole = false;
    for (;;) {
        const ssize_t n = ::read(in, buf.get(), kBlock);
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (n == 0) break;
        const auto len = static_cast<std::size_t>(n);
        if (buf[0] == 0 && std::memcmp(buf.get(), buf.get() + 1, len - 1) == 0) {
            if (::lseek(out, n, SEEK_CUR) < 0) return errno;
            endsInHole = true;
        } else {
            if (int err = WriteAll(out, buf.get(), len)) return err;
            endsInHole = false;
        }
        total += n;
    }
    if (endsInHole && ::ftruncate(out, total) != 0) return errno;
    return 0;
}

fs::path DirectoryOfPath(const fs::path& p) { return DirectoryOf(p.string()); }

void SyncDirectory(const fs::path& dir) {
    Fd d(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // The rename is done either way; a file system that cannot sync a directory has nothing to add.
    if (d.fd >= 0) (void)::fsync(d.fd);
}

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Whether the backup name can take a backup of the target (lstat'ed as `target`), and why not.
Result<void> CheckBackupName(const std::string& backup, const struct stat& target) {
    const std::string cannot = "cannot make the backup " + backup;
    struct stat st {};
    if (::lstat(backup.c_str(), &st) != 0) return errno == ENOENT ? Result<void>() : Failure(errnoText(cannot, errno));
    if (S_ISLNK(st.st_mode)) {
        // The link itself is replaced, unless it leads to the very file being saved.
        struct stat to {};
        if (::stat(backup.c_str(), &to) == 0 && SameFile(to, target))
            return Failure(cannot + ": it is the file being saved");
        return {};
    }
    if (SameFile(st, target)) return Failure(cannot + ": it is the file being saved");
    if (S_ISDIR(st.st_mode)) return Failure(cannot + ": it is a directory");
    if (!S_ISREG(st.st_mode)) return Failure(cannot + ": not a regular file");
    return {};
}

// Copies the target to the backup name through the backup's own temporary file, renamed over the
// name itself.
Result<void> MakeBackup(const fs::path& target, const std::string& backup) {
    const std::string cannot = "cannot make the backup " + backup;
    Fd src;
    struct stat st {};
    std::string wrongKind;
    if (int err = OpenRegularForReading(target.string(), src, st, wrongKind)) return Failure(errnoText(cannot, err));
    if (!wrongKind.empty()) return Failure(cannot + ": " + wrongKind);

    const fs::path name(backup);
    TempFile tmp;
    if (int err = tmp.create(DirectoryOfPath(name), name.filename().string(), 0600))
        return Failure(errnoText(cannot, err));
    int err = CopyBlocks(src.fd, tmp.fd);
    if (!err && SimulatedFailure(backup)) return Failure(errnoText(cannot, ENOSPC) + " (simulated failure)");
    if (!err) err = tmp.finish(&st);
    if (!err) err = tmp.renameOver(name);
    if (err) return Failure(errnoText(cannot, err));
    SyncDirectory(DirectoryOfPath(name));
    return {};
}

// The file a save writes: `path` itself, or the file a symbolic link there names. A dangling link
// resolves to nothing and is replaced by the new file.
fs::path ResolveTarget(const std::string& path) {
    fs::path target(path);
    std::error_code ec;
    if (fs::is_symlink(target, ec)) {
        const fs::path resolved = fs::canonical(target, ec);
        if (!ec) target = resolved;
    }
    return target;
}

void LockExclusive(int fd) {
    while (::flock(fd, LOCK_EX) != 0 && errno == EINTR) {
    }
}

// The directories whose save lock a SaveLock of this thread holds. Per thread: a save from another
// thread of the program must wait for the lock as any other save does.
thread_local std::vector<std::pair<dev_t, ino_t>> t_heldLocks;

bool HeldByThisThread(int dirFd) {
    struct stat st {};
    if (::fstat(dirFd, &st) != 0) return false;
    return std::find(t_heldLocks.begin(), t_heldLocks.end(), std::make_pair(st.st_dev, st.st_ino)) != t_heldLocks.end();
}

// Writes the new content into an open temporary file; returns 0 or an errno.
using Filler = std::function<int(int fd)>;

// newMode: the permissions a new file is made with, before the umask takes its part.
SaveOutcome Save(const std::string& path, const Filler& fill, const SaveOptions& options, mode_t newMode) {
    Saved out;
    auto fail = [&out](ErrorCode step, std::string why) -> SaveOutcome {
        return Failure(out.backupMade ? ErrorCode::WriteFailedAfterBackup : step, std::move(why));
    };
    constexpr auto kWrite = ErrorCode::WriteFailed;
    const std::string cannot = "cannot write " + path;
    const fs::path target = ResolveTarget(path);
    const fs::path dir = DirectoryOfPath(target);

    Fd dirFd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // A directory we may write in but not list saves without its lock and its sync.
    if (dirFd.fd < 0 && errno != EACCES)
        return fail(kWrite, errno == ENOENT || errno == ENOTDIR ? cannot + ": the directory does not exist"
                                                                : errnoText(cannot, errno));
    // The lock sits on the directory: the target's own inode is replaced by the rename, so a lock on
    // it would not hold the next save back. A file system without locks still saves. A SaveLock of
    // this thread may hold it already (a second flock of ours would wait for it forever).
    if (dirFd.fd >= 0 && !HeldByThisThread(dirFd.fd))
        LockExclusive(dirFd.fd);

    struct stat st {};
    bool exists = false;
    if (::lstat(target.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) return fail(kWrite, cannot + ": it is a directory");
        if (!S_ISLNK(st.st_mode)) {
            if (!S_ISREG(st.st_mode)) return fail(kWrite, cannot + ": not a regular file");
            if (::access(target.c_str(), W_OK) != 0) return fail(kWrite, errnoText(cannot, errno));
            exists = true;
        }
    } else if (errno != ENOENT) {
        return fail(kWrite, errnoText(cannot, errno));
    }

    const bool backup = exists && !options.backupPath.empty();
    if (backup) {
        if (const auto fits = CheckBackupName(options.backupPath, st); !fits)
            return fail(ErrorCode::BackupFailed, fits.error());
    }

    // A replaced file's content may be private: its temporary file starts private and takes the
    // file's mode when complete. A new file gets what the umask leaves of newMode.
    TempFile tmp;
    if (int err = tmp.create(dir, target.filename().string(), exists ? 0600 : newMode))
        return fail(kWrite, errnoText(cannot, err));
    int err = fill(tmp.fd);
    if (!err && SimulatedFailure(path)) return fail(kWrite, errnoText(cannot, ENOSPC) + " (simulated failure)");
    if (!err) err = tmp.finish(exists ? &st : nullptr);
    if (err) return fail(kWrite, errnoText(cannot, err));

    // The backup comes only now that the new content is known to fit, so a failed save keeps the
    // previous backup too.
    if (backup) {
        if (const auto made = MakeBackup(target, options.backupPath); !made)
            return fail(ErrorCode::BackupFailed, made.error());
        out.backupMade = true;
    }
    if (int e = tmp.renameOver(target)) return fail(kWrite, errnoText(cannot, e));
    // Without this a power cut can bring back the old file after a save that reported success.
    if (dirFd.fd >= 0) (void)::fsync(dirFd.fd);
    return out;
}

}  // namespace

void SetWriteFailureHook(WriteFailureHook hook) { g_failHook.store(hook); }

void SetUnnamedTempFiles(bool allowed) { g_unnamedTemps.store(allowed); }

SaveLock::SaveLock(const std::string& path) {
    fd_ = ::open(DirectoryOfPath(ResolveTarget(path)).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    struct stat st {};
    // Without the directory there is nothing to read, and the save will say why.
    if (fd_ < 0 || ::fstat(fd_, &st) != 0 || HeldByThisThread(fd_)) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
        return;
    }
    LockExclusive(fd_);
    dev_ = st.st_dev;
    ino_ = st.st_ino;
    t_heldLocks.emplace_back(dev_, ino_);
}

SaveLock::~SaveLock() {
    if (fd_ < 0) return;
    const auto it = std::find(t_heldLocks.begin(), t_heldLocks.end(), std::make_pair(dev_, ino_));
    if (it != t_heldLocks.end()) t_heldLocks.erase(it);
    ::close(fd_);  // releases the lock
}

namespace {

// Reads a regular file: all of it, or (`headOnly`) its first maxBytes bytes.
template <class Buffer>
Result<Buffer> ReadRegularFile(const std::string& path, std::uint64_t maxBytes, bool headOnly) {
    Fd f;
    struct stat st {};
    std::string wrongKind;
    if (int err = OpenRegularForReading(path, f, st, wrongKind))
        return Failure(ErrorCode::Unreadable, errnoText("cannot open " + path, err));
    if (!wrongKind.empty()) return Failure(ErrorCode::Unreadable, wrongKind);
    const auto size = static_cast<std::uint64_t>(st.st_size);
    if (size > maxBytes && !headOnly)
        return Failure(ErrorCode::Unreadable, path + " is too large (" + std::to_string(st.st_size) + " bytes)");
    Buffer bytes(static_cast<std::size_t>(std::min(size, maxBytes)));
    std::size_t got = 0;
    while (got < bytes.size()) {
        const ssize_t n = ::read(f.fd, bytes.data() + got, bytes.size() - got);
        if (n < 0) {
            if (errno == EINTR) continue;
            return Failure(ErrorCode::Unreadable, errnoText("cannot read " + path, errno));
        }
        if (n == 0) break;  // the file shrank while we read it: keep what is there
        got += static_cast<std::size_t>(n);
    }
    bytes.resize(got);
    return bytes;
}

}  // namespace

ReadResult ReadWholeFile(const std::string& path, std::uint64_t maxBytes) {
    return ReadRegularFile<Bytes>(path, maxBytes, false);
}

Result<PixelBytes> ReadWholeFilePixels(const std::string& path, std::uint64_t maxBytes) {
    return ReadRegularFile<PixelBytes>(path, maxBytes, false);
}

ReadResult ReadFileHead(const std::string& path, std::uint64_t maxBytes) {
    return ReadRegularFile<Bytes>(path, maxBytes, true);
}

SaveOutcome SaveFileBytes(const std::string& target, const std::uint8_t* data, std::size_t size, bool makeBackup) {
    SaveOptions options;
    if (makeBackup) options.backupPath = BackupName(target);
    SaveOutcome saved = WriteFileAtomic(target, data, size, options);
    if (saved) return saved;
    return Failure(saved.code(), saved.code() == ErrorCode::BackupFailed
                                     ? "The backup could not be made, so nothing was saved (" + saved.error() + ")."
                                     : "The file could not be saved (" + saved.error() + ").");
}

SaveOutcome WriteFileAtomic(const std::string& path, const std::uint8_t* data, std::size_t size,
                            const SaveOptions& options) {
    return Save(path, [&](int fd) { return WriteAll(fd, data, size); }, options, 0666);
}

namespace {

Result<void> ReasonOnly(const SaveOutcome& saved) {
    if (saved) return {};
    return saved.failure();
}

}  // namespace

Result<void> WriteFileAtomic(const std::string& path, const std::uint8_t* data, std::size_t size) {
    return ReasonOnly(WriteFileAtomic(path, data, size, SaveOptions{}));
}

SaveOutcome CopyFileAtomic(const std::string& from, const std::string& to, const SaveOptions& options) {
    Fd src;
    struct stat st {};
    std::string wrongKind;
    if (int err = OpenRegularForReading(from, src, st, wrongKind)) wrongKind = errnoText("cannot open " + from, err);
    if (!wrongKind.empty()) return Failure(ErrorCode::WriteFailed, wrongKind);
    // A new copy is no more open than its source (as cp makes it): a private file stays private.
    return Save(to, [&](int fd) { return CopyBlocks(src.fd, fd); }, options, st.st_mode & 0666);
}

Result<void> CopyFileAtomic(const std::string& from, const std::string& to) {
    return ReasonOnly(CopyFileAtomic(from, to, SaveOptions{}));
}

bool SaveReplacesFile(const std::string& target) {
    struct stat st {};
    return ::stat(target.c_str(), &st) == 0;
}

bool NamesSameFile(const std::string& a, const std::string& b) {
    struct stat sa {}, sb {};
    if (::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0) return SameFile(sa, sb);
    std::error_code ea, eb;
    const fs::path ca = fs::weakly_canonical(a, ea), cb = fs::weakly_canonical(b, eb);
    return !ea && !eb && ca == cb;
}

void RemovePendingTempFiles() {
    for (PendingTemp& p : g_pending)
        if (p.state.load() == 2) ::unlink(p.path);
}

void RemoveTempFilesOnSignals() {
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction old {};
        if (::sigaction(sig, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
        struct sigaction sa {};
        sa.sa_handler = OnTerminatingSignal;
        sigemptyset(&sa.sa_mask);
        sa.sa_flags = SA_RESETHAND;
        ::sigaction(sig, &sa, nullptr);
    }
}

}  // namespace pw
