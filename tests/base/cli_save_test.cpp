// Saves by the real pitwright-cli: what only a whole process shows (a signal mid-save, the system
// calls that make a save durable).
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "base/file_io.h"
#include "pix/pix_compose.h"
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

// One frame of 8000 x 8000: a save of it takes long enough to be caught in the middle.
std::string WriteBigPix(const TempDir& d) {
    const std::string path = d.file("BIG.PIX");
    const Bytes big = ComposePixFile({{"BIG", 8000, 8000, Bytes(std::size_t{8000} * 8000, 0x55)}});
    if (!WriteFileAtomic(path, big).empty()) return {};
    return path;
}

TEST(CliSave, SigtermDuringASaveRemovesTheTemporaryFile) {
    TempDir d;
    const std::string in = WriteBigPix(d);
    ASSERT_FALSE(in.empty());
    const std::string out = d.file("OUT.PIX");
    int caught = 0;
    for (int attempt = 0; attempt < 20 && caught < 3; ++attempt) {
        ASSERT_EQ(WriteFileAtomic(out, Bytes{'o', 'l', 'd'}), "");
        const pid_t pid = Spawn({PW_CLI_PATH, "pix", "flip", in, "1", "h", "-o", out});
        ASSERT_GT(pid, 0);
        // Kill it the moment its temporary file shows up.
        bool seen = false;
        int status = 0;
        for (int poll = 0; poll < 200000 && !seen; ++poll) {
            if (!TemporaryFiles(d.path()).empty()) seen = true;
            else if (::waitpid(pid, &status, WNOHANG) == pid) break;
            else std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
        if (seen) {
            ::kill(pid, SIGTERM);
            status = WaitFor(pid);
        }
        EXPECT_EQ(TemporaryFiles(d.path()), std::vector<std::string>{});
        if (seen && WIFSIGNALED(status)) {
            EXPECT_EQ(WTERMSIG(status), SIGTERM) << "the program ends by the signal it got";
            // Killed before or after the rename: the old file or the whole new one, never a torn one.
            const auto size = fs::file_size(out);
            EXPECT_TRUE(size == 3 || size == fs::file_size(in)) << size;
            ++caught;
        }
        for (const std::string& t : TemporaryFiles(d.path())) fs::remove(d.file(t));
    }
    EXPECT_GT(caught, 0) << "no save was caught in the middle";
}

TEST(CliSave, TheDirectoryIsSyncedAfterTheRename) {
    TempDir d;
    const std::string in = d.file("IN.PIX");
    ASSERT_EQ(WriteFileAtomic(in, ComposePixFile({{"SUN", 4, 2, Bytes(8, 9)}})), "");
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
