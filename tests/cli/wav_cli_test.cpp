#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <sstream>

#include "cli/wav_commands.h"
#include "base/file_io.h"
#include "support/temp_dir.h"

namespace pw {
namespace {

struct CliRun {
    int rc;
    std::string out, err;
};

// Runs `pitwright-cli wav ARGS` in process, with its output captured.
CliRun Wav(const std::vector<std::string>& args) {
    std::ostringstream out, err;
    auto* oldOut = std::cout.rdbuf(out.rdbuf());
    auto* oldErr = std::cerr.rdbuf(err.rdbuf());
    const int rc = RunWavCommand(args);
    std::cout.rdbuf(oldOut);
    std::cerr.rdbuf(oldErr);
    return {rc, out.str(), err.str()};
}

class WavCli : public testing::Test {
protected:
    void SetUp() override {
        dir.write("data/sound/HORN.WAV", "game horn");
        dir.write("mine/a.wav", "user one");
        dir.write("mine/b.wav", "user two");
    }
    void TearDown() override { SetWriteFailureHook(nullptr); }
    std::string s(const std::string& n) const { return dir.file("data/sound/" + n); }
    std::string m(const std::string& n) const { return dir.file("mine/" + n); }
    TempDir dir;
};

TEST_F(WavCli, ReplaceRestoreAndExportFollowTheWindowsRules) {
    // The game sound named in another case is the one replaced; a second backup keeps the first.
    CliRun r = Wav({"replace", s("horn.wav"), m("a.wav"), "--backup"});
    ASSERT_EQ(r.rc, 0) << r.err;
    EXPECT_EQ(r.out, "backed up " + s("HORN.WAV") + " to " + s("HORN.bak") + "\nreplaced " + s("HORN.WAV") + "\n");
    r = Wav({"replace", "--backup", s("HORN.WAV"), m("b.wav")});
    ASSERT_EQ(r.rc, 0) << r.err;
    EXPECT_EQ(r.out, "kept the existing backup " + s("HORN.bak") + "\nreplaced " + s("HORN.WAV") + "\n");
    EXPECT_EQ(TempDir::read(s("HORN.WAV")), "user two");
    EXPECT_EQ(TempDir::read(s("HORN.bak")), "game horn");
    r = Wav({"replace", s("HORN.WAV"), m("a.wav")});
    ASSERT_EQ(r.rc, 0);
    EXPECT_EQ(TempDir::read(s("HORN.WAV")), "user one");

    r = Wav({"restore", s("HORN.bak")});
    ASSERT_EQ(r.rc, 0) << r.err;
    EXPECT_EQ(r.out, "restored " + s("HORN.WAV") + "\n");
    EXPECT_EQ(TempDir::read(s("HORN.WAV")), "game horn");
    EXPECT_TRUE(std::filesystem::exists(s("HORN.bak")));
    EXPECT_FALSE(std::filesystem::exists(s("HORN.wav")));

    r = Wav({"export", s("HORN.WAV"), dir.file("mine")});
    ASSERT_EQ(r.rc, 0) << r.err;
    EXPECT_EQ(TempDir::read(m("HORN.WAV")), "game horn");
}

TEST_F(WavCli, BadInputAndBadUsage) {
    dir.write("data/sound/NOTES.txt", "not a backup");
    struct Case {
        std::vector<std::string> args;
        int rc;
    };
    const Case cases[] = {
        {{}, 2},
        {{"play", s("HORN.WAV")}, 2},
        {{"replace", s("HORN.WAV")}, 2},
        {{"replace", s("HORN.WAV"), m("a.wav"), "--bakup"}, 2},
        {{"restore"}, 2},
        {{"export", s("HORN.WAV")}, 2},
        {{"replace", s("GONE.WAV"), m("a.wav")}, 1},
        {{"replace", s("HORN.WAV"), m("gone.wav")}, 1},
        {{"restore", s("GONE.bak")}, 1},
        {{"restore", s("NOTES.txt")}, 1},
        {{"restore", s("HORN.WAV")}, 1},
        {{"export", s("HORN.WAV"), dir.file("nowhere")}, 1},
        {{"export", s("GONE.WAV"), dir.file("mine")}, 1},
    };
    for (const Case& c : cases) {
        std::string words;
        for (const auto& a : c.args) words += " " + a;
        SCOPED_TRACE(words);
        const CliRun r = Wav(c.args);
        EXPECT_EQ(r.rc, c.rc);
        EXPECT_EQ(r.out, "");
        if (c.rc == 1) {
            EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        }
    }
    EXPECT_EQ(TempDir::read(s("HORN.WAV")), "game horn");
    EXPECT_FALSE(std::filesystem::exists(dir.file("mine/HORN.WAV")));
}

TEST_F(WavCli, ABackupNameTakenByNoCopyStopsTheReplacement) {
    namespace fs = std::filesystem;
    struct Case {
        const char* kind;
        std::function<void(const std::string& bak)> make;
    };
    const std::string horn = s("HORN.WAV");
    const Case cases[] = {
        {"directory", [](const std::string& b) { fs::create_directory(b); }},
        {"dangling link", [](const std::string& b) { fs::create_symlink(b + ".gone", b); }},
        {"link to the sound", [&horn](const std::string& b) { fs::create_symlink(horn, b); }},
        {"FIFO", [](const std::string& b) { ASSERT_EQ(::mkfifo(b.c_str(), 0600), 0); }},
        {"empty file", [](const std::string& b) { std::ofstream{b}; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        c.make(s("HORN.bak"));
        const CliRun r = Wav({"replace", horn, m("a.wav"), "--backup"});
        EXPECT_EQ(r.rc, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_NE(r.err.find("left as it was"), std::string::npos) << r.err;
        EXPECT_EQ(TempDir::read(horn), "game horn");
        fs::remove(s("HORN.bak"));
    }
}

TEST_F(WavCli, ASoundWithoutExtensionKeepsItsBackupBesideIt) {
    dir.write("data/sound/ab", "game ab");
    CliRun r = Wav({"replace", s("ab"), m("a.wav"), "--backup"});
    ASSERT_EQ(r.rc, 0) << r.err;
    EXPECT_EQ(r.out, "backed up " + s("ab") + " to " + s("ab.bak") + "\nreplaced " + s("ab") + "\n");
    EXPECT_FALSE(std::filesystem::exists(dir.file("data/soundbak")));
    r = Wav({"restore", s("ab.bak")});
    ASSERT_EQ(r.rc, 0) << r.err;
    EXPECT_EQ(r.out, "restored " + s("ab") + "\n");
    EXPECT_EQ(TempDir::read(s("ab")), "game ab");
}

TEST_F(WavCli, AFailedCopyFailsAndLeavesTheGameSound) {
    SetWriteFailureHook([](const std::string& p) { return p.ends_with(".bak"); });
    const CliRun r = Wav({"replace", s("HORN.WAV"), m("a.wav"), "--backup"});
    EXPECT_EQ(r.rc, 1);
    EXPECT_NE(r.err.find("backup could not be made"), std::string::npos) << r.err;
    EXPECT_EQ(TempDir::read(s("HORN.WAV")), "game horn");
}

}  // namespace
}  // namespace pw
