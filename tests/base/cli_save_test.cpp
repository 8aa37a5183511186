// Saves by the real pitwright-cli: what only a whole process shows (a signal mid-save, the system
// calls that make a save durable).
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "base/file_io.h"
#include "pix/pix_compose.h"
#include "support/result_text.h"
#include "support/temp_dir.h"

extern char** environ;

namespace pw {
namespace {

namespace fs = std::filesystem;

pid_t Spawn(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    return ::posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) == 0 ? pid : -1;
}

int WaitFor(pid_t pid) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
}

std::vector<std::string> TemporaryFiles(const std::string& dir) {
    std::vector<std::string> found;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().extension() == ".tmp") found.push_back(e.path().filename().string());
    return found;
}

std::vector<std::string> Names(const std::string& dir) {
    std::vector<std::string> found;
    for (const auto& e : fs::directory_iterator(dir)) found.push_back(e.path().filename().string());
    std::sort(found.begin(), found.end());
    return found;
}

// True while process `pid` has a temporary file of a save in `dir`: a named one, or an unnamed one
// that only its open descriptor shows.
bool SavingInto(pid_t pid, const std::string& dir) {
    if (!TemporaryFiles(dir).empty()) return true;
    const std::string prefix = fs::canonical(dir).string() + "/";
    std::error_code ec;
    for (fs::directory_iterator it("/proc/" + std::to_string(pid) + "/fd", ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code linkEc;
        const std::string to = fs::read_symlink(it->path(), linkEc).string();
        if (!linkEc && to.starts_with(prefix) && to.ends_with(" (deleted)")) return true;
    }
    return false;
}

// Whether `dir` takes unnamed files (O_TMPFILE).
bool OffersUnnamedFiles(const std::string& dir) {
    const int fd = ::open(dir.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

// One frame of 8000 x 8000: a save of it takes long enough to be caught in the middle.
std::string WriteBigPix(const TempDir& d) {
    const std::string path = d.file("BIG.PIX");
    const Bytes big = ComposePixFile({{"BIG", 8000, 8000, Bytes(std::size_t{8000} * 8000, 0x55)}});
    if (!WriteFileAtomic(path, big).ok()) return {};
    return path;
}

// A save killed in the middle, by a signal it can handle or by SIGKILL, leaves the old file or the
// whole new one, its backup at most, and no temporary file. SIGKILL gives the program no chance to
// clean up: only a temporary file without a name leaves nothing then.
class CliSaveKilled : public testing::TestWithParam<int> {};

TEST_P(CliSaveKilled, LeavesNoTemporaryFile) {
    const int sig = GetParam();
    TempDir d;
    if (sig == SIGKILL && !OffersUnnamedFiles(d.path()))
        GTEST_SKIP() << "the file system of " << d.path() << " has no unnamed files (O_TMPFILE)";
    const std::string in = WriteBigPix(d);
    ASSERT_FALSE(in.empty());
    const std::string out = d.file("OUT.PIX");
    int caught = 0;
    for (int attempt = 0; attempt < 20 && caught < 3; ++attempt) {
        ASSERT_EQ(ReasonOf(WriteFileAtomic(out, Bytes{'o', 'l', 'd'})), "");
        const pid_t pid = Spawn({PW_CLI_PATH, "pix", "flip", in, "1", "h", "-o", out});
        ASSERT_GT(pid, 0);
        // Kill it the moment it has a temporary file.
        bool seen = false;
        int status = 0;
        for (int poll = 0; poll < 200000 && !seen; ++poll) {
            if (SavingInto(pid, d.path())) seen = true;
            else if (::waitpid(pid, &status, WNOHANG) == pid) break;
            else std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
        if (seen) {
            ::kill(pid, sig);
            status = WaitFor(pid);
        }
        EXPECT_EQ(TemporaryFiles(d.path()), std::vector<std::string>{});
        const std::vector<std::string> names = Names(d.path());
        EXPECT_TRUE(names == (std::vector<std::string>{"BIG.PIX", "OUT.PIX"}) ||
                    names == (std::vector<std::string>{"BIG.PIX", "OUT.PIX", "OUT.bak"}))
            << testing::PrintToString(names);
        if (seen && WIFSIGNALED(status)) {
            EXPECT_EQ(WTERMSIG(status), sig) << "the program ends by the signal it got";
            // Killed before or after the rename: the old file or the whole new one, never a torn one.
            const auto size = fs::file_size(out);
            EXPECT_TRUE(size == 3 || size == fs::file_size(in)) << size;
            ++caught;
        }
        for (const std::string& t : TemporaryFiles(d.path())) fs::remove(d.file(t));
        fs::remove(d.file("OUT.bak"));
    }
    EXPECT_GT(caught, 0) << "no save was caught in the middle";
}

INSTANTIATE_TEST_SUITE_P(CliSave, CliSaveKilled, testing::Values(SIGTERM, SIGKILL),
                         [](const testing::TestParamInfo<int>& i) { return i.param == SIGKILL ? "SIGKILL" : "SIGTERM"; });

// Where a file system has no unnamed files, the named temporary file is removed on SIGTERM.
TEST(CliSave, ANamedTemporaryFileIsRemovedOnSigterm) {
    TempDir d;
    const std::string out = d.file("OUT.PIX");
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        SetUnnamedTempFiles(false);
        RemoveTempFilesOnSignals();
        const Bytes big(std::size_t{64} << 20, 0x55);
        for (;;) (void)WriteFileAtomic(out, big);
    }
    bool seen = false;
    for (int poll = 0; poll < 100000 && !seen; ++poll) {
        seen = !TemporaryFiles(d.path()).empty();
        if (!seen) std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    ::kill(pid, SIGTERM);
    const int status = WaitFor(pid);
    ASSERT_TRUE(seen) << "the save never showed its temporary file";
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
    EXPECT_EQ(TemporaryFiles(d.path()), std::vector<std::string>{});
}

// Four programs erase four frames of one file in place at once: every erase is kept. They are let
// go together: the test holds the directory's save lock until all four wait for it.
TEST(CliSave, EditsInPlaceAtOnceKeepEveryEdit) {
    TempDir d;
    std::vector<PixFrameData> frames;
    for (const char* name : {"ONE", "TWO", "THREE", "FOUR"}) frames.push_back({name, 300, 200, Bytes(60000, 0x55)});
    const std::string pix = d.file("CARS.PIX");
    ASSERT_EQ(ReasonOf(WriteFileAtomic(pix, ComposePixFile(frames))), "");

    const int dirFd = ::open(d.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(dirFd, 0);
    ASSERT_EQ(::flock(dirFd, LOCK_EX), 0);
    struct stat st {};
    ASSERT_EQ(::fstat(dirFd, &st), 0);
    std::vector<pid_t> pids;
    for (const char* k : {"1", "2", "3", "4"}) pids.push_back(Spawn({PW_CLI_PATH, "pix", "erase", pix, k, "-o", pix}));
    // The lock's waiters, as /proc/locks lists them ("-> FLOCK ... MAJ:MIN:INODE ...").
    auto waiters = [&st] {
        std::ifstream locks("/proc/locks");
        const std::string inode = ":" + std::to_string(st.st_ino) + " ";
        int n = 0;
        for (std::string line; std::getline(locks, line);)
            if (line.find("->") != std::string::npos && line.find(inode) != std::string::npos) ++n;
        return n;
    };
    for (int poll = 0; poll < 1000 && waiters() < 4; ++poll) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(waiters(), 4);
    ::close(dirFd);
    for (pid_t pid : pids) {
        const int status = WaitFor(pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
    for (PixFrameData& f : frames) f.pixels.assign(f.pixels.size(), 0);
    const std::string after = TempDir::read(pix);
    EXPECT_TRUE(Bytes(after.begin(), after.end()) == ComposePixFile(frames)) << "an erase was lost";
}

TEST(CliSave, TheDirectoryIsSyncedAfterTheRename) {
    TempDir d;
    const std::string in = d.file("IN.PIX");
    ASSERT_EQ(ReasonOf(WriteFileAtomic(in, ComposePixFile({{"SUN", 4, 2, Bytes(8, 9)}}))), "");
    const std::string log = d.file("trace.log");
    // A leak checker cannot run under a tracer; in a sanitizer build it is turned off for this run.
    const char* asan = std::getenv("ASAN_OPTIONS");
    const std::string asanOptions = std::string("ASAN_OPTIONS=") + (asan ? asan : "") + ":detect_leaks=0";
    const pid_t pid = Spawn({"/usr/bin/strace", "-f", "-y", "-e", "trace=rename,renameat,renameat2,fsync", "-o", log,
                             "-E", asanOptions, PW_CLI_PATH, "pix", "flip", in, "1", "v", "-o", d.file("OUT.PIX")});
    if (pid < 0 || !fs::exists("/usr/bin/strace")) GTEST_SKIP() << "strace is not installed";
    const int status = WaitFor(pid);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || !fs::exists(log))
        GTEST_SKIP() << "strace cannot trace here (status " << status << ")";

    const std::string dir = fs::canonical(d.path()).string();
    std::ifstream trace(log);
    std::string line;
    bool renamed = false, syncedAfter = false;
    while (std::getline(trace, line)) {
        if (line.find("rename") != std::string::npos && line.find("OUT.PIX\"") != std::string::npos &&
            line.find("= 0") != std::string::npos)
            renamed = true;
        else if (renamed && line.find("fsync(") != std::string::npos && line.find("<" + dir + ">)") != std::string::npos)
            syncedAfter = true;
    }
    EXPECT_TRUE(renamed);
    EXPECT_TRUE(syncedAfter) << "no fsync of " << dir << " after the rename";
}

TEST(CliSave, PalettesBuildRefusesToWriteOverAnInput) {
    TempDir d;
    // A raw 768-byte palette is a valid source.
    const std::string race = d.write("race.pal", std::string(768, '\x10'));
    const std::string menu = d.write("menu.pal", std::string(768, '\x20'));
    fs::create_symlink(menu, d.file("menu-link.pal"));
    for (const std::string& out : {race, menu, d.file("menu-link.pal")}) {
        const int status = WaitFor(Spawn({PW_CLI_PATH, "palettes", "build", "--race", race, "--menu", menu, "-o", out}));
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << out;
        EXPECT_EQ(fs::file_size(race), 768u);
        EXPECT_EQ(fs::file_size(menu), 768u);
    }
    const int status = WaitFor(Spawn({PW_CLI_PATH, "palettes", "build", "--race", race, "--menu", menu, "-o", d.file("pitwr.dat")}));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

}  // namespace
}  // namespace pw
