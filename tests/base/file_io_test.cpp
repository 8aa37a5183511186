/*
 * Runs the atomic save and copy routines and the file readers against real files in a temporary
 * directory. The tests check several things: a failed save leaves the old target, its backup and
 * no stray file; links are written through or replaced; fifos, devices and sockets are refused
 * without being touched; modes follow the copied or replaced file or the umask; a backup copy
 * keeps holes; and saves in one directory are serialised by an exclusive flock on that directory.
 * Failures are forced with SetWriteFailureHook, which each test sets back to nullptr before it
 * makes its checks, so the saves after it run normally.
 */
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <thread>

#include "base/file_io.h"
#include "imaging/palette_sources.h"
#include "pix/pix_document.h"
#include "shell/palette_file.h"
#include "shell/settings.h"
#include "support/peak_memory.h"
#include "support/result_text.h"
#include "support/temp_dir.h"

namespace pw {
namespace {

namespace fs = std::filesystem;

// Copies the characters of `s` byte for byte, so B("new") is the three bytes a save writes.
Bytes B(const std::string& s) { return Bytes(s.begin(), s.end()); }

mode_t ModeOf(const std::string& path) {
    struct stat st {};
    // Masks with 07777 to keep the permission, set-id and sticky bits and drop the file type; a
    // failed stat gives 0, which no expected mode equals.
    return ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

// Everything in a directory but the names given: what a save left behind.
std::vector<std::string> Leftovers(const std::string& dir, const std::set<std::string>& expected) {
    std::vector<std::string> extra;
    // Only the top level is listed; any name outside `expected`, a temporary file included, is
    // returned in directory order.
    for (const auto& e : fs::directory_iterator(dir))
        if (!expected.count(e.path().filename().string())) extra.push_back(e.path().filename().string());
    return extra;
}

// The umask is process-wide, so every thread sees the narrowed mask until the destructor puts the
// previous one back.
class ScopedUmask {
public:
    explicit ScopedUmask(mode_t m) : old_(::umask(m)) {}
    ~ScopedUmask() { ::umask(old_); }

private:
    mode_t old_;
};

// Whatever opens the FIFO for reading and blocks is let go after a moment (it then reads an empty
// file), so a reader that waits on a FIFO fails the test instead of hanging it.
class FifoReleaser {
public:
    explicit FifoReleaser(std::string fifo)
        : thread_([this, fifo] {
              // Every 200 ms it opens the FIFO for writing without blocking. If a reader is
              // waiting, the open succeeds, and the close gives that reader end of file at once;
              // with no reader waiting, the open fails and nothing happens.
              while (!stop_) {
                  std::this_thread::sleep_for(std::chrono::milliseconds(200));
                  const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
                  if (fd >= 0) ::close(fd);
              }
          }) {}
    ~FifoReleaser() {
        // The thread sees `stop_` only after its current sleep, so destruction can take up to
        // about 200 ms.
        stop_ = true;
        thread_.join();
    }

private:
    // Declared before `thread_` so it is initialised before the thread, which reads it, is
    // started.
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

struct SpecialFile {
    const char* kind;
    // A false return makes the test skip with errno's message instead of failing.
    std::function<bool(const std::string&)> make;  // false: this machine does not let us make one
};

const SpecialFile kSpecialFiles[] = {
    {"fifo", [](const std::string& p) { return ::mkfifo(p.c_str(), 0644) == 0; }},
    {"device", [](const std::string& p) { return ::mknod(p.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0; }},
    {"socket",
     [](const std::string& p) {
         const int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
         sockaddr_un a{};
         a.sun_family = AF_UNIX;
         // A path of sizeof sun_path bytes or more leaves no room for the terminating null that
         // memcpy copies below, so it counts as unmakeable.
         if (s < 0 || p.size() >= sizeof a.sun_path) return false;
         std::memcpy(a.sun_path, p.c_str(), p.size() + 1);
         const bool ok = ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
         ::close(s);  // the socket file stays
         return ok;
     }},
};

TEST(FileIo, FailedWriteLeavesTheOldFileAndNoTemporaryFile) {
    TempDir d;
    const std::string target = d.write("keep.pix", "old");
    SetWriteFailureHook([](const std::string&) { return true; });
    const std::string err = ReasonOf(WriteFileAtomic(target, B("new")));
    SetWriteFailureHook(nullptr);
    // The hook fails every path, so the first save fails; the save into a missing directory then
    // fails on its own, and the third save, with no hook, must succeed and leave nothing but
    // keep.pix.
    EXPECT_NE(err.find("simulated failure"), std::string::npos) << err;
    EXPECT_EQ(TempDir::read(target), "old");
    EXPECT_NE(ReasonOf(WriteFileAtomic(d.path() + "/missing/x.pix", Bytes{1})).find("does not exist"), std::string::npos);
    ASSERT_EQ(ReasonOf(WriteFileAtomic(target, B("new"))), "");
    EXPECT_EQ(TempDir::read(target), "new");
    EXPECT_EQ(Leftovers(d.path(), {"keep.pix"}), std::vector<std::string>{});
}

TEST(FileIo, WritesThroughASymbolicLinkAndReplacesADanglingOne) {
    TempDir d;
    const std::string real = d.write("real.pix", "old");
    const std::string link = d.file("link.pix");
    fs::create_symlink(real, link);
    ASSERT_EQ(ReasonOf(WriteFileAtomic(link, B("new"))), "");
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(TempDir::read(real), "new");

    // The link points into a directory that does not exist, so the save must replace the link
    // itself with a regular file.
    const std::string dangling = d.file("dangling.pix");
    fs::create_symlink(d.file("nowhere/gone.pix"), dangling);
    ASSERT_EQ(ReasonOf(WriteFileAtomic(dangling, B("fresh"))), "");
    EXPECT_FALSE(fs::is_symlink(dangling));
    EXPECT_EQ(TempDir::read(dangling), "fresh");
}

class SpecialFiles : public testing::TestWithParam<SpecialFile> {};

TEST_P(SpecialFiles, AreRefusedAtOnceAndLeftAsTheyAre) {
    TempDir d;
    const SpecialFile& s = GetParam();
    const std::string path = d.file(std::string(s.kind) + ".pix");
    if (!s.make(path)) GTEST_SKIP() << "cannot make a " << s.kind << " here: " << std::strerror(errno);
    // The file's type is taken before any read or write and compared again at the end, to prove
    // the special file was left as it was.
    const auto kind = fs::status(path).type();
    // Made after the file exists, so a reader that blocks opening the FIFO is let go.
    FifoReleaser releaser(path);

    const ReadResult r = ReadWholeFile(path, 1 << 20);
    EXPECT_NE(r.error().find("not a regular file"), std::string::npos) << r.error();
    PixDocument doc;
    EXPECT_FALSE(LoadPixDocument(path, doc).ok());
    const std::string sourceError = ReadPaletteSource(path).error();
    EXPECT_NE(sourceError.find("not a regular file"), std::string::npos);
    // find equals rfind only when the path appears at most once, since both are npos when it is
    // absent.
    EXPECT_EQ(sourceError.find(path), sourceError.rfind(path)) << "names the file twice: " << sourceError;
    EXPECT_EQ(ReadPaletteData(path).code(), ErrorCode::Failed);        // pitwr.dat at start-up
    EXPECT_TRUE(ReadSettings(path).needsSettingsWindow);                   // pitwr.ini at start-up

    const std::string plain = d.write("plain.pix", "keep");
    EXPECT_NE(ReasonOf(WriteFileAtomic(path, B("new"))).find("not a regular file"), std::string::npos);
    EXPECT_NE(ReasonOf(CopyFileAtomic(plain, path)).find("not a regular file"), std::string::npos);
    EXPECT_NE(ReasonOf(CopyFileAtomic(path, d.file("copy.pix"))).find("not a regular file"), std::string::npos);
    EXPECT_FALSE(fs::exists(d.file("copy.pix")));
    // As the backup name of a save, it is no place for a backup either, and nothing is saved.
    const SaveOutcome o = WriteFileAtomic(plain, B("new"), SaveOptions{path});
    EXPECT_EQ(o.code(), ErrorCode::BackupFailed);
    EXPECT_NE(ReasonOf(o).find("not a regular file"), std::string::npos) << ReasonOf(o);
    EXPECT_EQ(TempDir::read(plain), "keep");
    EXPECT_EQ(fs::status(path).type(), kind);
}

INSTANTIATE_TEST_SUITE_P(FileIo, SpecialFiles, testing::ValuesIn(kSpecialFiles),
                         [](const testing::TestParamInfo<SpecialFile>& i) { return std::string(i.param.kind); });

TEST(FileIo, ABackupThatWouldBeTheTargetIsRefusedAndNothingIsWritten) {
    TempDir d;
    struct Case {
        const char* what;
        std::function<std::string(const std::string& target)> backupFor;
    };
    // Each case gives a backup name that resolves to the target: the same string, a symlink, two
    // chained symlinks, a hard link, or the name through a symlinked directory.
    const Case cases[] = {
        {"the same name", [](const std::string& t) { return t; }},
        {"a link to the target",
         [&](const std::string& t) {
             fs::create_symlink(t, d.file("CARS.bak"));
             return d.file("CARS.bak");
         }},
        {"a link to a link to the target",
         [&](const std::string& t) {
             fs::create_symlink(t, d.file("hop"));
             fs::create_symlink(d.file("hop"), d.file("CARS.bak"));
             return d.file("CARS.bak");
         }},
        {"a hard link to the target",
         [&](const std::string& t) {
             fs::create_hard_link(t, d.file("CARS.bak"));
             return d.file("CARS.bak");
         }},
        {"the target's name through a linked directory",
         [&](const std::string& t) {
             fs::create_directory_symlink(d.path(), d.file("alias"));
             return d.file("alias/") + fs::path(t).filename().string();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Emptied first, because create_symlink and create_hard_link fail on an existing name;
        // removing "alias" removes the link, not the directory.
        for (const auto& e : fs::directory_iterator(d.path())) fs::remove(e.path());
        const std::string target = d.write("CARS.PIX", "old");
        const SaveOutcome o = WriteFileAtomic(target, B("new"), SaveOptions{c.backupFor(target)});
        EXPECT_EQ(o.code(), ErrorCode::BackupFailed);
        EXPECT_NE(ReasonOf(o).find("it is the file being saved"), std::string::npos) << ReasonOf(o);
        EXPECT_EQ(TempDir::read(target), "old");
    }
}

TEST(FileIo, ABackupReplacesALinkAtItsNameAndNeverWritesThroughIt) {
    TempDir d;
    const std::string target = d.write("CARS.PIX", "old");
    const std::string other = d.write("elsewhere/precious.txt", "precious");
    const std::string backup = d.file("CARS.bak");
    // The backup name points at an unrelated file. A save that wrote through the link would
    // overwrite "precious", so the link must be replaced.
    fs::create_symlink(other, backup);
    const SaveOutcome o = WriteFileAtomic(target, B("new"), SaveOptions{backup});
    ASSERT_TRUE(o.ok()) << ReasonOf(o);
    EXPECT_TRUE(o->backupMade);
    EXPECT_EQ(TempDir::read(other), "precious");
    EXPECT_FALSE(fs::is_symlink(backup));
    EXPECT_EQ(TempDir::read(backup), "old");
    EXPECT_EQ(TempDir::read(target), "new");
}

TEST(FileIo, ModesFollowTheCopiedFileTheReplacedFileOrTheUmask) {
    TempDir d;
    const std::string target = d.write("CARS.PIX", "old");
    const std::string backup = d.file("CARS.bak");
    {
        ScopedUmask strict(077);
        // Under umask 077 each mode, for example 0604, is kept by both the backup and the replaced
        // target, although the umask alone would clear the other-read bit.
        for (mode_t mode : {0600, 0640, 0604}) {
            SCOPED_TRACE(mode);
            ASSERT_EQ(::chmod(target.c_str(), mode), 0);
            ASSERT_TRUE(WriteFileAtomic(target, B("new"), SaveOptions{backup}).ok());
            EXPECT_EQ(ModeOf(backup), mode);  // the backup of a private file stays private
            EXPECT_EQ(ModeOf(target), mode);  // a replaced file keeps its mode
        }
        ASSERT_EQ(ReasonOf(WriteFileAtomic(d.file("fresh77.pix"), B("x"))), "");
        // 0600 is what 0666 less a 077 umask gives (0666 & ~077); with umask 022 below, the same
        // rule gives 0644.
        EXPECT_EQ(ModeOf(d.file("fresh77.pix")), 0600u);  // a new file honours the umask
    }
    ScopedUmask usual(022);
    ASSERT_EQ(ReasonOf(WriteFileAtomic(d.file("fresh22.pix"), B("x"))), "");
    EXPECT_EQ(ModeOf(d.file("fresh22.pix")), 0644u);
    // A new copy is no more open than its source.
    ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
    ASSERT_EQ(ReasonOf(CopyFileAtomic(target, d.file("copy.pix"))), "");
    EXPECT_EQ(ModeOf(d.file("copy.pix")), 0640u);
}

TEST(FileIo, AFullDiskLeavesTheTargetAndThePreviousBackup) {
    TempDir d;
    const std::string target = d.write("CARS.PIX", "old");
    const std::string backup = d.write("CARS.bak", "older");
    // Static so the lambda passed to SetWriteFailureHook can read it with no capture.
    static std::string failing;
    for (const std::string& which : {target, backup}) {
        SCOPED_TRACE(which);
        failing = which;
        SetWriteFailureHook([](const std::string& p) { return p == failing; });
        const SaveOutcome o = WriteFileAtomic(target, B("new"), SaveOptions{backup});
        SetWriteFailureHook(nullptr);
        ASSERT_FALSE(o.ok());
        // Failing the target's write reports WriteFailed; failing the backup's write reports
        // BackupFailed. Either way the target keeps "old" and the backup keeps "older".
        EXPECT_EQ(o.code(), which == target ? ErrorCode::WriteFailed : ErrorCode::BackupFailed);
        EXPECT_NE(ReasonOf(o).find("No space left on device"), std::string::npos) << ReasonOf(o);
        EXPECT_EQ(TempDir::read(target), "old");
        EXPECT_EQ(TempDir::read(backup), "older");
        EXPECT_EQ(Leftovers(d.path(), {"CARS.PIX", "CARS.bak"}), std::vector<std::string>{});
    }
}

TEST(FileIo, CopiesStreamAndKeepHoles) {
    TempDir d;
    const std::string big = d.file("BIG.PIX");
    // 512 << 20 is 536,870,912 bytes (512 MiB); only four bytes at each end are written, and the
    // rest is a hole.
    constexpr off_t kSize = off_t{512} << 20;
    {
        const int fd = ::open(big.c_str(), O_WRONLY | O_CREAT, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::pwrite(fd, "head", 4, 0), 4);
        ASSERT_EQ(::pwrite(fd, "tail", 4, kSize - 4), 4);
        ::close(fd);
    }
    SaveOutcome o;
    const long grewKiB = PeakGrowthKiB([&] { o = WriteFileAtomic(big, B("small"), SaveOptions{d.file("BIG.bak")}); });
    ASSERT_TRUE(o.ok() && o->backupMade) << ReasonOf(o);
    // A negative growth skips the memory check, because then there is no measurement.
    if (grewKiB >= 0) {
        // 64 * 1024 KiB is 64 MiB, an eighth of the file, so a copy that read the whole file into
        // memory would fail here.
        EXPECT_LT(grewKiB, 64 * 1024) << "the backup copy took this much memory";
    }

    struct stat st {};
    ASSERT_EQ(::stat(d.file("BIG.bak").c_str(), &st), 0);
    EXPECT_EQ(st.st_size, kSize);
    // st_blocks counts 512-byte units; under 16 MiB allocated for a 512 MiB file means the holes
    // were not written out as zeros.
    EXPECT_LT(st.st_blocks * 512, off_t{16} << 20) << "the backup's holes were filled in";
    char edge[4];
    const int fd = ::open(d.file("BIG.bak").c_str(), O_RDONLY);
    EXPECT_EQ(::pread(fd, edge, 4, 0), 4);
    EXPECT_EQ(std::string(edge, 4), "head");
    EXPECT_EQ(::pread(fd, edge, 4, kSize - 4), 4);
    EXPECT_EQ(std::string(edge, 4), "tail");
    ::close(fd);
    EXPECT_EQ(TempDir::read(big), "small");
}

TEST(FileIo, ASecondSaveWaitsForTheFirst) {
    TempDir d;
    const std::string target = d.write("CARS.PIX", "old");
    // Another save of this directory in progress holds this lock.
    const int dir = ::open(d.path().c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_EQ(::flock(dir, LOCK_EX), 0);
    std::atomic<bool> done{false};
    std::thread save([&] {
        EXPECT_TRUE(WriteFileAtomic(target, B("new"), SaveOptions{d.file("CARS.bak")}).ok());
        done = true;
    });
    // After 300 ms the save must still be blocked: target unchanged, and not even the backup made.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_FALSE(done);
    EXPECT_EQ(TempDir::read(target), "old");
    EXPECT_FALSE(fs::exists(d.file("CARS.bak")));
    ::close(dir);  // the first save ends
    save.join();
    EXPECT_EQ(TempDir::read(target), "new");
    EXPECT_EQ(TempDir::read(d.file("CARS.bak")), "old");
}

TEST(FileIo, SavesAtOnceKeepEveryVersionInTheBackupChain) {
    TempDir d;
    const std::string target = d.write("CARS.PIX", "v0");
    const std::string backup = d.file("CARS.bak");
    // Two writers of sizeable content: unserialised, both back up the same old file and one
    // edit is gone with no trace.
    const Bytes a(8 << 20, 'a'), b(8 << 20, 'b');
    std::thread ta([&] { EXPECT_TRUE(WriteFileAtomic(target, a, SaveOptions{backup}).ok()); });
    std::thread tb([&] { EXPECT_TRUE(WriteFileAtomic(target, b, SaveOptions{backup}).ok()); });
    ta.join();
    tb.join();
    const std::string now = TempDir::read(target), kept = TempDir::read(backup);
    ASSERT_FALSE(now.empty());
    ASSERT_FALSE(kept.empty());
    // Serialised saves leave one writer's bytes in the target and the other's in the backup, so
    // the first bytes differ ('a' against 'b'); a backup equal to "v0" would mean both saves
    // backed up the original.
    EXPECT_NE(now[0], kept[0]) << "one save's content is gone";
    EXPECT_NE(kept, "v0");
}

}  // namespace
}  // namespace pw
