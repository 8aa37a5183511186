#pragma once
#include <sys/types.h>

#include <cstdint>
#include <string>

#include "base/bytes.h"
#include "base/file_names.h"
#include "base/pixel_buffer.h"
#include "base/result.h"

// The one file layer every read and write of the program goes through.
//
// - Reads and write targets must be regular files (a target may also not exist yet). A FIFO, a
//   device or a socket is refused at once with "not a regular file" and never opened blocking.
// - A save writes a temporary file beside the target, syncs it, makes the backup (if asked), renames
//   the temporary file over the target and syncs the directory. A failed save leaves the target and
//   the previous backup as they were and leaves no temporary file. Where the file system offers
//   them, temporary files have no name until they are complete, so not even a killed program
//   leaves one behind.
// - A backup is a streamed copy of the target with the target's mode; it replaces the backup name
//   itself (a link there is replaced, never written through). A backup that would be the target
//   itself is refused before anything is written.
// - A save through a symbolic link writes the file the link names and keeps the link; a dangling
//   link is replaced by the new file. A replaced file keeps its mode; a new file honours the umask.
// - Saves into one directory hold an advisory lock (flock on the directory, which outlives the
//   rename), so a second save onto the same target waits for the first instead of racing it. An
//   edit in place holds it from its read to its save (SaveLock).
// Error texts name the file once and are ready to show.

namespace pw {

// Reads a whole file. Fails (ErrorCode::Unreadable, with a reason) when it cannot be opened or
// read, is no regular file, or is larger than maxBytes: outside files never decide how much memory
// we take.
using ReadResult = Result<Bytes>;
ReadResult ReadWholeFile(const std::string& path, std::uint64_t maxBytes);
// The same into pixel memory (base/pixel_buffer.h): a big file is read straight into fresh pages,
// with no zero-fill before.
Result<PixelBytes> ReadWholeFilePixels(const std::string& path, std::uint64_t maxBytes);
// Reads the first maxBytes bytes of a file (all of it when it is shorter); what follows is never
// read. Fails as ReadWholeFile does, but never for the file's size.
ReadResult ReadFileHead(const std::string& path, std::uint64_t maxBytes);

struct SaveOptions {
    // When not empty and the target exists, the target's current content is kept under this name
    // before the new content replaces it.
    std::string backupPath;
};

// A save that went through. backupMade: the target's previous content was kept as the backup.
struct Saved {
    bool backupMade = false;
};

// A failed save leaves the target as it was; its kind tells a backup that could not be made
// (ErrorCode::BackupFailed: nothing was written) from a write that failed (WriteFailed, or
// WriteFailedAfterBackup when the backup had been made), since windows word them apart.
using SaveOutcome = Result<Saved>;

// Whether a save onto `target` replaces a file: something is there, or a link there names
// something. Only then is a backup asked about and made; a dangling link holds nothing to keep
// (the save replaces the link itself with the new file).
bool SaveReplacesFile(const std::string& target);

// The save the editors' files go through: `size` bytes of `data` to target, atomically as below.
// With makeBackup and an existing target, BackupName(target) receives the target's content from
// before this save, and when it cannot, nothing is saved. The error says in plain words what failed
// and why, ready to show.
SaveOutcome SaveFileBytes(const std::string& target, const std::uint8_t* data, std::size_t size, bool makeBackup);

// Replaces `path` with `data` as described above.
SaveOutcome WriteFileAtomic(const std::string& path, const std::uint8_t* data, std::size_t size,
                            const SaveOptions& options);
inline SaveOutcome WriteFileAtomic(const std::string& path, const Bytes& data, const SaveOptions& options) {
    return WriteFileAtomic(path, data.data(), data.size(), options);
}
// Without a backup, where how it failed matters less than why.
Result<void> WriteFileAtomic(const std::string& path, const std::uint8_t* data, std::size_t size);
inline Result<void> WriteFileAtomic(const std::string& path, const Bytes& data) {
    return WriteFileAtomic(path, data.data(), data.size());
}

// Copies `from` over `to` in blocks (holes of a sparse file stay holes), saved as above. A new `to`
// gets the mode of `from` less the umask, as cp gives it.
SaveOutcome CopyFileAtomic(const std::string& from, const std::string& to, const SaveOptions& options);
Result<void> CopyFileAtomic(const std::string& from, const std::string& to);

// True when a and b name one file: the same path once links and ".." are resolved, or the same
// existing file reached another way (a hard link). For commands that must not write over an input.
bool NamesSameFile(const std::string& a, const std::string& b);

// Holds the save lock of the directory that a save of `path` locks, from now until it is destroyed.
// A program that edits a file in place takes it before it reads the file: saves of this thread
// into that directory go ahead under it, while every other save there (another program editing the
// same file) waits, so that it reads what this edit wrote instead of the file from before.
class SaveLock {
public:
    explicit SaveLock(const std::string& path);
    ~SaveLock();
    SaveLock(const SaveLock&) = delete;
    SaveLock& operator=(const SaveLock&) = delete;

private:
    int fd_ = -1;
    dev_t dev_ = 0;
    ino_t ino_ = 0;
};

// Makes SIGINT, SIGTERM and SIGHUP remove the temporary files of saves in progress before the
// program ends by the signal's default action. A signal the program ignores stays ignored.
void RemoveTempFilesOnSignals();
// Removes the temporary files of saves in progress; async-signal-safe, for a program's own way out.
void RemovePendingTempFiles();

// Test hook: when set, a write to a path it returns true for (a target or a backup) fails as a full
// disk would, with "simulated failure" in the reason, after its temporary file was begun.
using WriteFailureHook = bool (*)(const std::string& path);
void SetWriteFailureHook(WriteFailureHook hook);

// Test hook: with false, saves use a named temporary file even where the file system offers
// unnamed ones, as they do where it does not.
void SetUnnamedTempFiles(bool allowed);

}  // namespace pw
