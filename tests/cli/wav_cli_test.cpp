/*
 * Tests the `wav` command of pitwright-cli in process: replacing a game sound with a user's sound
 * (optionally with a backup), restoring from that backup, exporting, and reading and converting
 * sounds. WavCli lays out a data/sound directory with HORN.WAV and a mine directory with two tone
 * WAVs; s() and m() build paths in those two directories. WavConvertCli adds a real 8-bit mono
 * 11025 Hz game sound, plus helpers that write sines in libsndfile's formats and parse WAV headers
 * back. Exit code 2 means bad usage, and 1 means bad input with one stderr line, nothing on
 * stdout, and the game sound left unchanged.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <sstream>
#include <tuple>

#include "cli/wav_commands.h"
#include "base/file_io.h"
#include "shell/demo_sound.h"
#include "sound/sound_test_util.h"
#include "support/cli_run.h"
#include "support/temp_dir.h"

namespace pw {
namespace {

using test::CliRun;
using test::RunCli;

// Runs `pitwright-cli wav ARGS` in process, with its output captured.
CliRun Wav(const std::vector<std::string>& args) { return RunCli(RunWavCommand, args); }

// By default this is 100 ms of one frequency as an 8-bit mono 11025 Hz WAV. It is returned as a
// string so it can be written and compared with TempDir's text helpers.
std::string ToneWav(int freq, int rate = 11025, int bits = 8, int channels = 1, int ms = 100) {
    const Bytes b = MakeToneWav(rate, bits, channels, &freq, 1, ms);
    return std::string(b.begin(), b.end());
}

// The user's sounds are PCM WAVs, which are copied as they are; the game's are only copied.
const std::string kUserOne = ToneWav(440), kUserTwo = ToneWav(660);

class WavCli : public testing::Test {
protected:
    void SetUp() override {
        // The game horn is plain text, so every later comparison is an exact byte check of which
        // file was copied where.
        dir.write("data/sound/HORN.WAV", "game horn");
        dir.write("mine/a.wav", kUserOne);
        dir.write("mine/b.wav", kUserTwo);
    }
    // Clears any write-failure hook a test installed, so it cannot make writes in later tests
    // fail.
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
    // Options may come before the positional words.
    r = Wav({"replace", "--backup", s("HORN.WAV"), m("b.wav")});
    ASSERT_EQ(r.rc, 0) << r.err;
    // A backup already in place is kept, not overwritten by the current (already replaced) sound.
    EXPECT_EQ(r.out, "kept the existing backup " + s("HORN.bak") + "\nreplaced " + s("HORN.WAV") + "\n");
    EXPECT_EQ(TempDir::read(s("HORN.WAV")), kUserTwo);
    EXPECT_EQ(TempDir::read(s("HORN.bak")), "game horn");
    // Without --backup, replace still works and leaves the existing backup alone.
    r = Wav({"replace", s("HORN.WAV"), m("a.wav")});
    ASSERT_EQ(r.rc, 0);
    EXPECT_EQ(TempDir::read(s("HORN.WAV")), kUserOne);

    // Restore writes back to the existing HORN.WAV and keeps the .bak file.
    r = Wav({"restore", s("HORN.bak")});
    ASSERT_EQ(r.rc, 0) << r.err;
    EXPECT_EQ(r.out, "restored " + s("HORN.WAV") + "\n");
    EXPECT_EQ(TempDir::read(s("HORN.WAV")), "game horn");
    EXPECT_TRUE(std::filesystem::exists(s("HORN.bak")));
    // No second file is made under the lower-case .wav extension derived from the backup's name.
    EXPECT_FALSE(std::filesystem::exists(s("HORN.wav")));

    // Export copies the game sound into the directory under its own name.
    r = Wav({"export", s("HORN.WAV"), dir.file("mine")});
    ASSERT_EQ(r.rc, 0) << r.err;
    EXPECT_EQ(TempDir::read(m("HORN.WAV")), "game horn");
}

TEST_F(WavCli, BadInputAndBadUsage) {
    dir.write("data/sound/NOTES.txt", "not a backup");
    // A directory and two FIFOs stand where a game sound, a user sound and a backup are expected.
    dir.sub("data/sound/DIR.WAV");
    ASSERT_EQ(::mkfifo(s("PIPE.WAV").c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo(s("PIPE.bak").c_str(), 0600), 0);
    struct Case {
        std::vector<std::string> args;
        int rc;
        std::string told;  // in the one line of a bad input
    };
    // The first six cases are usage errors: nothing given, an unknown command, a missing user
    // sound, a misspelled --backup, a restore without a file, and an export without a directory.
    // The rest are bad input, each with the text its one error line must contain.
    const Case cases[] = {
        {{}, 2, ""},
        {{"play", s("HORN.WAV")}, 2, ""},
        {{"replace", s("HORN.WAV")}, 2, ""},
        {{"replace", s("HORN.WAV"), m("a.wav"), "--bakup"}, 2, ""},
        {{"restore"}, 2, ""},
        {{"export", s("HORN.WAV")}, 2, ""},
        {{"replace", s("GONE.WAV"), m("a.wav")}, 1, "no game sound " + s("GONE.WAV")},
        {{"replace", s("HORN.WAV"), m("gone.wav")}, 1, "no sound " + m("gone.wav")},
        // A game sound that is no file is said to be what it is.
        {{"replace", s("DIR.WAV"), m("a.wav")}, 1, s("DIR.WAV") + " is a directory"},
        {{"replace", s("PIPE.WAV"), m("a.wav")}, 1, s("PIPE.WAV") + " is not a regular file"},
        {{"replace", s("HORN.WAV"), s("PIPE.WAV")}, 1, s("PIPE.WAV") + " is not a regular file"},
        {{"export", s("PIPE.WAV"), dir.file("mine")}, 1, s("PIPE.WAV") + " is not a regular file"},
        {{"restore", s("PIPE.bak")}, 1, s("PIPE.bak") + " is not a regular file"},
        {{"restore", s("GONE.bak")}, 1, "no backup"},
        {{"restore", s("NOTES.txt")}, 1, "no backup"},
        {{"restore", s("HORN.WAV")}, 1, "no backup"},
        {{"export", s("HORN.WAV"), dir.file("nowhere")}, 1, "no directory"},
        {{"export", s("GONE.WAV"), dir.file("mine")}, 1, "no game sound"},
    };
    for (const Case& c : cases) {
        std::string words;
        for (const auto& a : c.args) words += " " + a;
        SCOPED_TRACE(words);
        const CliRun r = Wav(c.args);
        EXPECT_EQ(r.rc, c.rc);
        EXPECT_EQ(r.out, "");
        // Only bad-input cases carry a message to check; usage cases have an empty told.
        if (c.rc == 1) {
            EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
            EXPECT_NE(r.err.find(c.told), std::string::npos) << r.err;
        }
    }
    // After all the failures, the game sound is unchanged and no export happened.
    EXPECT_EQ(TempDir::read(s("HORN.WAV")), "game horn");
    EXPECT_FALSE(std::filesystem::exists(dir.file("mine/HORN.WAV")));
}

// A name that starts with a dash is a name after "--"; before it, an option.
TEST_F(WavCli, DoubleDashEndsTheOptions) {
    namespace fs = std::filesystem;
    // Names starting with a dash, and a file literally called --backup, can be reached only after
    // "--".
    dir.write("-tone.wav", kUserOne);
    dir.write("-game.wav", "game sound");
    dir.write("-old.bak", "kept sound");
    dir.write("--backup", kUserTwo);  // a file of that name, not the option
    // The working directory is changed so the bare relative names reach the command with their
    // leading dash; it is restored at the end.
    const fs::path before = fs::current_path();
    fs::current_path(dir.path());
    struct Case {
        std::vector<std::string> args;
        int rc;
        const char* wrote;  // a file that holds the named content afterwards
        std::string content;
    };
    // Without "--", -tone.wav is taken as an option, giving 2. After "--", "--backup" is the user
    // sound's name, so no backup is made and -game.bak keeps the first copy. Restoring -old.bak,
    // which has no sound beside it, makes -old.wav.
    const Case cases[] = {
        {{"info", "-tone.wav"}, 2, "", ""},
        {{"info", "--", "-tone.wav"}, 0, "", ""},
        {{"convert", "--rate", "11025", "--channels", "1", "--bits", "8", "--", "-tone.wav", "-out.wav"}, 0, "-out.wav",
         kUserOne},
        {{"replace", "--backup", "--", "-game.wav", "-tone.wav"}, 0, "-game.wav", kUserOne},
        {{"replace", "--", "-game.wav", "--backup"}, 0, "-game.wav", kUserTwo},
        {{"export", "--", "-game.wav", "mine"}, 0, "mine/-game.wav", kUserTwo},
        {{"restore", "--", "-old.bak"}, 0, "-old.wav", "kept sound"},
    };
    for (const Case& c : cases) {
        std::string words;
        for (const auto& a : c.args) words += " " + a;
        SCOPED_TRACE(words);
        const CliRun r = Wav(c.args);
        EXPECT_EQ(r.rc, c.rc) << r.err;
        // An empty wrote means the case checks only the exit code.
        if (*c.wrote) {
            EXPECT_EQ(TempDir::read(dir.file(c.wrote)), c.content);
        }
    }
    // The backup made by the first replace still holds the game's original content after the
    // second replace.
    EXPECT_EQ(TempDir::read(dir.file("-game.bak")), "game sound");
    fs::current_path(before);
}

TEST_F(WavCli, ABackupNameTakenByNoCopyStopsTheReplacement) {
    namespace fs = std::filesystem;
    struct Case {
        const char* kind;
        std::function<void(const std::string& bak)> make;
    };
    const std::string horn = s("HORN.WAV");
    // Each thing at the backup's name fails to hold a copy of the sound. A directory, a dangling
    // link and a FIFO are not copies; a link to the sound would stop holding the original once the
    // sound is overwritten; an empty file holds none of it.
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
        // Removes what this case made, so the next case starts with no backup.
        fs::remove(s("HORN.bak"));
    }
}

TEST_F(WavCli, ASoundWithoutExtensionKeepsItsBackupBesideIt) {
    dir.write("data/sound/ab", "game ab");
    CliRun r = Wav({"replace", s("ab"), m("a.wav"), "--backup"});
    ASSERT_EQ(r.rc, 0) << r.err;
    EXPECT_EQ(r.out, "backed up " + s("ab") + " to " + s("ab.bak") + "\nreplaced " + s("ab") + "\n");
    // No backup may land outside the sound's own directory.
    EXPECT_FALSE(std::filesystem::exists(dir.file("data/soundbak")));
    r = Wav({"restore", s("ab.bak")});
    ASSERT_EQ(r.rc, 0) << r.err;
    EXPECT_EQ(r.out, "restored " + s("ab") + "\n");
    EXPECT_EQ(TempDir::read(s("ab")), "game ab");
}

TEST_F(WavCli, AFailedCopyFailsAndLeavesTheGameSound) {
    // Any write to a path ending in .bak fails, so the backup cannot be made and the replace must
    // stop before touching the game sound.
    SetWriteFailureHook([](const std::string& p) { return p.ends_with(".bak"); });
    const CliRun r = Wav({"replace", s("HORN.WAV"), m("a.wav"), "--backup"});
    EXPECT_EQ(r.rc, 1);
    EXPECT_NE(r.err.find("backup could not be made"), std::string::npos) << r.err;
    EXPECT_EQ(TempDir::read(s("HORN.WAV")), "game horn");
}

// Sounds of other kinds, and the game's own small WAVs.
class WavConvertCli : public WavCli {
protected:
    // CRASH.WAV is a real 500 ms 440 Hz tone, 8-bit mono at 11025 Hz; its bytes stay in `game` for
    // comparison with backups.
    void SetUp() override {
        WavCli::SetUp();
        const int f = 440;
        game = MakeToneWav(11025, 8, 1, &f, 1, 500);
        dir.write("data/sound/CRASH.WAV", std::string(game.begin(), game.end()));
    }
    // Writes a 440 Hz sine of the given amplitude and length, in src's format, to mine/src.name,
    // and returns that path.
    std::string sound(const testsound::Source& src, double amp, double seconds) {
        const Bytes b = testsound::MakeSine(dir, src, 440, amp, seconds);
        return dir.write(std::string("mine/") + src.name, std::string(b.begin(), b.end()));
    }
    testsound::WavHeader header(const std::string& path) {
        const std::string b = TempDir::read(path);
        return testsound::ReadHeader(Bytes(b.begin(), b.end()));
    }
    Bytes game;
};

TEST_F(WavConvertCli, InfoTellsFormatShapeLengthAndPeak) {
    struct Case {
        testsound::Source src;
        double seconds, amp;
        const char* line;
    };
    // The info line gives kind, bits, channels, rate, frames, seconds and peak in dBFS. For
    // example, 48000 Hz x 1.3 s = 62400 frames; an amplitude of 0.5 gives 20·log10(0.5) ≈ -6.0;
    // 0.955 gives -0.4; silence gives -inf. MP3 reports 0 bits, and big-endian WAV is named rifx.
    const Case cases[] = {
        {{"crash.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 2}, 57330.0 / 44100, 0.955,
         "wav 16 2 44100 57330 1.300 -0.4\n"},
        {{"crash.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_24, 48000, 2}, 1.3, 0.5, "flac 24 2 48000 62400 1.300 -6.0\n"},
        {{"crash.mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, 22050, 1}, 0.5, 0.0, "mp3 0 1 22050 11025 0.500 -inf\n"},
        {{"rifx.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16 | SF_ENDIAN_BIG, 22050, 1}, 0.5, 0.5,
         "rifx 16 1 22050 11025 0.500 -6.0\n"},
    };
    for (const Case& c : cases) {
        const CliRun r = Wav({"info", sound(c.src, c.amp, c.seconds)});
        EXPECT_EQ(r.rc, 0) << r.err;
        EXPECT_EQ(r.out, c.line);
    }
    // A constant-bit-rate MP3 that does not state its length: 40 whole frames of 1152 samples.
    const Bytes cbr = testsound::MakeSine(dir, {"cbr.mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, 44100, 2}, 440,
                                          0.0, 1.0, true);
    const CliRun r = Wav({"info", dir.write("mine/cbr.mp3", std::string(cbr.begin() + 417, cbr.end()))});
    EXPECT_EQ(r.rc, 0) << r.err;
    // 40 frames x 1152 = 46080 samples per channel; 46080 / 44100 ≈ 1.045 s.
    EXPECT_EQ(r.out, "mp3 0 2 44100 46080 1.045 -inf\n");
    const CliRun bad = Wav({"info", dir.write("mine/notes.wav", "no sound")});
    EXPECT_EQ(bad.rc, 1);
    EXPECT_EQ(bad.err, "pitwright-cli: " + m("notes.wav") + " cannot be read: it is no sound file that can be read (its kind is not known).\n");
}

TEST_F(WavConvertCli, ConvertWritesTheShapeAsked) {
    const std::string flac = sound({"song.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_24, 48000, 2}, 0.3, 1.0);
    // --like takes the shape of the game sound, 8-bit mono 11025 Hz; one second then gives 11025
    // frames and, at one byte per frame, 11025 data bytes. Format tag 1 is PCM.
    CliRun r = Wav({"convert", flac, m("like.wav"), "--like", s("crash.wav")});
    ASSERT_EQ(r.rc, 0) << r.err;
    EXPECT_EQ(r.out, "wrote " + m("like.wav") + " (8-bit mono 11025 Hz, 11025 frames)\n");
    testsound::WavHeader h = header(m("like.wav"));
    EXPECT_TRUE(h.plain);
    EXPECT_EQ(std::tuple(h.tag, h.bits, h.channels, h.rate, h.dataBytes), std::tuple(1, 8, 1, 11025, 11025u));

    r = Wav({"convert", flac, m("shaped.wav"), "--rate", "22050", "--channels", "2", "--bits", "16"});
    ASSERT_EQ(r.rc, 0) << r.err;
    h = header(m("shaped.wav"));
    // 22050 frames x 2 channels x 2 bytes = 88200 data bytes.
    EXPECT_EQ(std::tuple(h.bits, h.channels, h.rate, h.dataBytes), std::tuple(16, 2, 22050, 22050u * 4));

    // Stereo mixed down to mono keeps the level heard: half scale stays half scale.
    const std::string half = sound({"half.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 22050, 2}, 0.5, 0.2);
    r = Wav({"convert", half, m("mono.wav"), "--rate", "22050", "--channels", "1", "--bits", "16"});
    ASSERT_EQ(r.rc, 0) << r.err;
    EXPECT_EQ(r.out.find("scaled"), std::string::npos) << r.out;
    // 0.2 s at 22050 Hz = 4410 frames, and the peak stays at -6.0 dB.
    EXPECT_EQ(Wav({"info", m("mono.wav")}).out, "wav 16 1 22050 4410 0.200 -6.0\n");
    // A sound that would clip is scaled, and said so; a conversion that changes nothing gives the
    // source's bytes.
    const std::string loud = sound({"loud.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 22050, 2}, 2.0, 0.2);
    r = Wav({"convert", loud, m("quiet.wav"), "--rate", "22050", "--channels", "1", "--bits", "16"});
    ASSERT_EQ(r.rc, 0) << r.err;
    // A float source at amplitude 2.0 would clip in 16 bits; halving it is 20·log10(2) ≈ 6.0 dB.
    EXPECT_NE(r.out.find("scaled down by 6.0 dB so that it does not clip"), std::string::npos) << r.out;
    r = Wav({"convert", s("CRASH.WAV"), m("same.wav"), "--rate", "11025", "--channels", "1", "--bits", "8"});
    ASSERT_EQ(r.rc, 0) << r.err;
    // A conversion to the source's own shape gives its bytes unchanged.
    EXPECT_EQ(TempDir::read(m("same.wav")), TempDir::read(s("CRASH.WAV")));

    struct Case {
        std::vector<std::string> args;
        int rc;
    };
    const std::string cut = dir.write("mine/cut.flac", TempDir::read(flac).substr(0, 3000));
    // Usage errors (2): no shape given, an unsupported bit depth, --channels missing, and --like
    // mixed with --bits. Bad input (1): a truncated FLAC, a FLAC as the --like model, and an
    // output that is the source.
    for (const Case& c : {Case{{"convert", flac, m("x.wav")}, 2},
                          Case{{"convert", flac, m("x.wav"), "--rate", "22050", "--channels", "1", "--bits", "12"}, 2},
                          Case{{"convert", flac, m("x.wav"), "--rate", "22050", "--bits", "8"}, 2},
                          Case{{"convert", flac, m("x.wav"), "--like", s("CRASH.WAV"), "--bits", "8"}, 2},
                          Case{{"convert", cut, m("x.wav"), "--like", s("CRASH.WAV")}, 1},
                          Case{{"convert", flac, m("x.wav"), "--like", flac}, 1},
                          Case{{"convert", flac, flac, "--like", s("CRASH.WAV")}, 1}}) {
        SCOPED_TRACE(c.args.size());
        const CliRun bad = Wav(c.args);
        EXPECT_EQ(bad.rc, c.rc) << bad.err;
        if (c.rc == 1) {
            EXPECT_EQ(std::count(bad.err.begin(), bad.err.end(), '\n'), 1) << bad.err;
        }
    }
    EXPECT_FALSE(std::filesystem::exists(m("x.wav")));
    EXPECT_EQ(TempDir::read(flac).size(), std::filesystem::file_size(flac));
}

TEST_F(WavConvertCli, ReplaceConvertsOnlyWhenAskedAndKeepsTheOriginal) {
    const std::string flac = sound({"mycrash.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_24, 48000, 2}, 0.3, 1.3);
    // Without --convert a FLAC is refused and nothing changes.
    CliRun r = Wav({"replace", s("CRASH.WAV"), flac, "--backup"});
    EXPECT_EQ(r.rc, 1);
    EXPECT_NE(r.err.find("mycrash.flac is a FLAC sound, not a PCM WAV"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("--convert"), std::string::npos) << r.err;
    EXPECT_FALSE(std::filesystem::exists(s("CRASH.bak")));
    // Files of kinds that nothing here reads are named, and no conversion is offered.
    const Bytes aiff = testsound::MakeSine(dir, {"a.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 11025, 1}, 440, 0.3, 0.2);
    // AIFF and PNG content under a .wav name is identified by kind; --convert is not offered for
    // them.
    for (const auto& [bytes, told] : {std::pair{std::string(aiff.begin(), aiff.end()), "is an AIFF sound"},
                                      std::pair{std::string("\x89PNG\r\n\x1A\n..."), "is a PNG picture"}}) {
        r = Wav({"replace", s("CRASH.WAV"), dir.write("mine/named.wav", bytes), "--backup"});
        EXPECT_EQ(r.rc, 1);
        EXPECT_NE(r.err.find(std::string("named.wav ") + told), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find("--convert"), std::string::npos) << r.err;
        EXPECT_EQ(TempDir::read(s("CRASH.WAV")), std::string(game.begin(), game.end()));
    }

    // With --convert, the FLAC is converted to the game sound's shape, and the backup holds the
    // game's original bytes.
    r = Wav({"replace", s("CRASH.WAV"), flac, "--backup", "--convert"});
    ASSERT_EQ(r.rc, 0) << r.err;
    EXPECT_EQ(r.out, "backed up " + s("CRASH.WAV") + " to " + s("CRASH.bak") + "\nreplaced " + s("CRASH.WAV") +
                         " with " + flac + " converted to its format\n");
    const std::string bak = TempDir::read(s("CRASH.bak"));
    EXPECT_EQ(Bytes(bak.begin(), bak.end()), game);
    const testsound::WavHeader h = header(s("CRASH.WAV"));
    EXPECT_TRUE(h.plain);
    EXPECT_EQ(std::tuple(h.bits, h.channels, h.rate), std::tuple(8, 1, 11025));
    // 1.3 s x 11025 bytes per second ≈ 14332.5 bytes, allowed to be off by one.
    EXPECT_NEAR(h.dataBytes, 1.3 * 11025, 1.0);

    // Again with another sound: the backup still holds the game's own.
    const std::string ogg = sound({"other.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 44100, 1}, 0.3, 0.4);
    r = Wav({"replace", s("CRASH.WAV"), ogg, "--backup", "--convert"});
    ASSERT_EQ(r.rc, 0) << r.err;
    EXPECT_EQ(TempDir::read(s("CRASH.bak")), bak);
    // 0.4 s x 11025 ≈ 4410 bytes.
    EXPECT_NEAR(header(s("CRASH.WAV")).dataBytes, 0.4 * 11025, 1.0);

    // A damaged sound changes nothing.
    const std::string before = TempDir::read(s("CRASH.WAV"));
    // The first 2000 bytes of the Ogg file cannot be decoded, and the game sound must keep its
    // current bytes.
    const std::string cut = dir.write("mine/cut.ogg", TempDir::read(ogg).substr(0, 2000));
    r = Wav({"replace", s("CRASH.WAV"), cut, "--convert"});
    EXPECT_EQ(r.rc, 1);
    EXPECT_NE(r.err.find("cut.ogg cannot be converted"), std::string::npos) << r.err;
    EXPECT_EQ(TempDir::read(s("CRASH.WAV")), before);
}

}  // namespace
}  // namespace pw
