/*
 * Tests the operations on a game's sound directory against real files in a temporary directory:
 * finding a name without regard to case, deriving backup and restore names, replacing a game sound
 * with a user's sound with or without a backup, restoring a backup and exporting a game sound.
 * Each test gets a fresh fixture with a "game" directory of upper-case sounds and a "user"
 * directory of two PCM WAVs. The replacement tests check the outcome's flags, the error text and
 * the files on disk afterwards. A test that refuses a replacement also checks that every file is
 * left as it was. A write-failure hook lets chosen writes fail on purpose.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>

#include "base/file_io.h"
#include "shell/demo_sound.h"
#include "sound/sound_files.h"
#include "sound/sound_test_util.h"
#include "support/result_text.h"
#include "support/temp_dir.h"

namespace pw {
namespace {

namespace fs = std::filesystem;

// Passes the one frequency by address with a count of 1, and returns the bytes as a string so they
// can be written with dir.write and compared with read().
std::string ToneWav(int freq, int rate = 11025, int bits = 8, int channels = 1) {
    const Bytes b = MakeToneWav(rate, bits, channels, &freq, 1, 100);
    return std::string(b.begin(), b.end());
}

// The user's two sounds: PCM WAVs, which the game plays as they are.
const std::string kUserOne = ToneWav(440), kUserTwo = ToneWav(660, 22050, 16, 2);

// A game sound directory with upper-case names, as game trees have them, and a user directory.
// The game's sounds are only copied here, never looked into.
class SoundFiles : public testing::Test {
protected:
    // The game files hold plain text, not sound, since the replacement only copies them; the user
    // files must be real PCM WAVs because ReplaceGameSound checks what it copies.
    void SetUp() override {
        dir.write("game/HORN.WAV", "game horn");
        dir.write("game/CRASH.WAV", "game crash");
        dir.write("user/loud.wav", kUserOne);
        dir.write("user/louder.wav", kUserTwo);
    }
    // The hook is set through a free function, so it is cleared here, so that none set by a test
    // outlives it.
    void TearDown() override { SetWriteFailureHook(nullptr); }
    std::string game(const std::string& n) const { return dir.file("game/" + n); }
    std::string user(const std::string& n) const { return dir.file("user/" + n); }
    // Sorts the entries so they can be compared with a literal vector whatever order the directory
    // yields; names("") lists the temporary root itself.
    std::vector<std::string> names(const std::string& sub) const {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(dir.file(sub))) out.push_back(e.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    }
    static std::string read(const std::string& p) { return TempDir::read(p); }

    TempDir dir;
};

// FindFileNoCase returns the full path of the entry as it is spelt on disk, or "" when there is
// none; SoundBackupPath prefers an existing backup under any case and otherwise builds stem plus
// ".bak"; SoundRestoreTarget prefers an existing sound of the backup's stem and otherwise builds
// stem plus ".wav".
TEST_F(SoundFiles, NamesAreMatchedWithoutRegardToCase) {
    dir.write("game/Mixed.Wav", "x");
    dir.sub("game/ENGINE.wav");  // a directory never stands for a sound
    const std::string g = dir.file("game");
    EXPECT_EQ(FindFileNoCase(g, "HORN.WAV"), game("HORN.WAV"));
    EXPECT_EQ(FindFileNoCase(g, "horn.wav"), game("HORN.WAV"));
    EXPECT_EQ(FindFileNoCase(g, "MIXED.WAV"), game("Mixed.Wav"));
    EXPECT_EQ(FindFileNoCase(g, "engine.WAV"), "");
    EXPECT_EQ(FindFileNoCase(g, "NONE.WAV"), "");
    // The exact name wins over another case.
    dir.write("game/horn.wav", "lower");
    // Now HORN.WAV and horn.wav both exist, and the lookup returns the one spelt exactly as asked.
    EXPECT_EQ(FindFileNoCase(g, "horn.wav"), game("horn.wav"));

    // With no backup yet, "CRASH.WAV" gives "CRASH.bak": the stem keeps its case and the extension
    // is lower-case.
    EXPECT_EQ(SoundBackupPath(game("CRASH.WAV")), game("CRASH.bak"));  // none yet: the built name
    dir.write("game/crash.BAK", "old backup");
    EXPECT_EQ(SoundBackupPath(game("CRASH.WAV")), game("crash.BAK"));
    // The backup "crash.BAK" has the stem "crash", which finds the existing "CRASH.WAV".
    EXPECT_EQ(SoundRestoreTarget(game("crash.BAK")), game("CRASH.WAV"));
    EXPECT_EQ(SoundRestoreTarget(game("GONE.bak")), game("GONE.wav"));
}

// The second replacement must not overwrite the backup with the first user sound: HORN.bak still
// holds "game horn" afterwards, and the user's file is read, never changed.
TEST_F(SoundFiles, ReplacingTwiceWithBackupKeepsTheGamesOriginal) {
    const ReplaceOutcome first = ReplaceGameSound(game("HORN.WAV"), user("loud.wav"), true);
    ASSERT_TRUE(first.ok()) << first.error();
    EXPECT_TRUE(first->backupMade);
    EXPECT_FALSE(first->backupKept);
    EXPECT_EQ(first->backupPath, game("HORN.bak"));

    const ReplaceOutcome second = ReplaceGameSound(game("HORN.WAV"), user("louder.wav"), true);
    ASSERT_TRUE(second.ok()) << second.error();
    EXPECT_FALSE(second->backupMade);
    EXPECT_TRUE(second->backupKept);
    EXPECT_EQ(read(game("HORN.bak")), "game horn");
    EXPECT_EQ(read(game("HORN.WAV")), kUserTwo);
    EXPECT_EQ(read(user("louder.wav")), kUserTwo);
}

// The existing lower-case backup is reused as it is, so no HORN.bak appears beside it.
TEST_F(SoundFiles, ABackupUnderAnotherCaseIsTheBackup) {
    dir.write("game/horn.bak", "game horn");
    const ReplaceOutcome r = ReplaceGameSound(game("HORN.WAV"), user("loud.wav"), true);
    ASSERT_TRUE(r.ok());
    EXPECT_TRUE(r->backupKept);
    EXPECT_EQ(r->backupPath, game("horn.bak"));
    EXPECT_EQ(names("game"), (std::vector<std::string>{"CRASH.WAV", "HORN.WAV", "horn.bak"}));
}

// A name with no extension gets ".bak" appended. ".wav" counts as such a name too, so its backup
// is ".wav.bak".
TEST_F(SoundFiles, ASoundWithoutExtensionIsBackedUpBesideItAndRestoredIntoIt) {
    for (const std::string name : {"ab", "a", ".wav"}) {
        SCOPED_TRACE(name);
        dir.write("game/" + name, "game " + name);
        const ReplaceOutcome r = ReplaceGameSound(game(name), user("loud.wav"), true);
        ASSERT_TRUE(r.ok()) << r.error();
        EXPECT_TRUE(r->backupMade);
        EXPECT_EQ(r->backupPath, game(name + ".bak"));
        EXPECT_EQ(read(game(name + ".bak")), "game " + name);
        // Checks that the backup was not written into the temporary root beside "game".
        EXPECT_EQ(names(""), (std::vector<std::string>{"game", "user"}));  // nothing beside the directory

        std::string target;
        ASSERT_EQ(ReasonOf(RestoreSoundBackup(game(name + ".bak"), &target)), "");
        EXPECT_EQ(target, game(name));
        EXPECT_EQ(read(game(name)), "game " + name);
        // Removes both files so that the next name starts clean and the final listing holds only
        // the fixture's files.
        fs::remove(game(name));
        fs::remove(game(name + ".bak"));
    }
    // Only the fixture's two game sounds remain after all three names.
    EXPECT_EQ(names("game"), (std::vector<std::string>{"CRASH.WAV", "HORN.WAV"}));
}

// What lies at the backup's name and is no copy of the game sound: the replacement would leave no
// copy anywhere, so it is refused and nothing changes.
struct NotABackup {
    // The case's label; it is also printed as the parameter and used, with underscores, as the
    // test's name.
    const char* kind;
    const char* why;  // in the message
    // Creates the object at the backup path, given the path of the game sound; returns false when
    // it could not be created, which fails the test before the replacement is tried.
    std::function<bool(const std::string& bak, const std::string& game)> make;
};

// A hard link shares the game sound's own file, and a symbolic link names it, so neither is a
// separate copy; the dangling link points at b + ".gone", which is never created.
const NotABackup kNotABackups[] = {
    {"directory", "directory", [](const std::string& b, const std::string&) { return fs::create_directory(b); }},
    {"dangling link", "link to nothing",
     [](const std::string& b, const std::string&) { fs::create_symlink(b + ".gone", b); return true; }},
    {"link to the sound", "game sound itself",
     [](const std::string& b, const std::string& g) { fs::create_symlink(g, b); return true; }},
    {"hard link to the sound", "game sound itself",
     [](const std::string& b, const std::string& g) { fs::create_hard_link(g, b); return true; }},
    {"FIFO", "not a regular file", [](const std::string& b, const std::string&) { return ::mkfifo(b.c_str(), 0600) == 0; }},
    {"link to a device", "not a regular file",
     [](const std::string& b, const std::string&) { fs::create_symlink("/dev/null", b); return true; }},
    {"empty file", "empty", [](const std::string& b, const std::string&) { return std::ofstream(b).good(); }},
};

// Lets gtest print a parameter by its kind in failure messages instead of its raw bytes.
void PrintTo(const NotABackup& c, std::ostream* os) { *os << c.kind; }

class SoundFilesNotABackup : public SoundFiles, public testing::WithParamInterface<NotABackup> {};

// symlink_status does not follow links, so the check after the call proves that the object itself
// kept its type; a link stays a link, for example. The error must name both the backup's path and
// the reason.
TEST_P(SoundFilesNotABackup, StopsTheReplacementAndChangesNothing) {
    const std::string bak = game("HORN.bak");
    ASSERT_TRUE(GetParam().make(bak, game("HORN.WAV")));
    const auto kindBefore = fs::symlink_status(bak).type();
    const ReplaceOutcome r = ReplaceGameSound(game("HORN.WAV"), user("loud.wav"), true);
    ASSERT_FALSE(r.ok());
    EXPECT_NE(r.error().find(bak), std::string::npos) << r.error();
    EXPECT_NE(r.error().find(GetParam().why), std::string::npos) << r.error();
    EXPECT_EQ(read(game("HORN.WAV")), "game horn");
    EXPECT_EQ(fs::symlink_status(bak).type(), kindBefore);
    EXPECT_EQ(names("game"), (std::vector<std::string>{"CRASH.WAV", "HORN.WAV", "HORN.bak"}));
}

// Parameter names may not contain spaces, so "dangling link" becomes "dangling_link".
INSTANTIATE_TEST_SUITE_P(SoundFiles, SoundFilesNotABackup, testing::ValuesIn(kNotABackups),
                         [](const testing::TestParamInfo<NotABackup>& i) {
                             std::string n = i.param.kind;
                             std::replace(n.begin(), n.end(), ' ', '_');
                             return n;
                         });

// A link to a regular, non-empty file elsewhere is accepted as the backup. The replacement writes
// HORN.WAV itself and leaves the linked copy untouched.
TEST_F(SoundFiles, ALinkToAKeptCopyCountsAsTheBackup) {
    dir.write("game/copies/horn original", "game horn");
    fs::create_symlink(game("copies/horn original"), game("HORN.bak"));
    const ReplaceOutcome r = ReplaceGameSound(game("HORN.WAV"), user("loud.wav"), true);
    ASSERT_TRUE(r.ok()) << r.error();
    EXPECT_TRUE(r->backupKept);
    EXPECT_EQ(read(game("HORN.WAV")), kUserOne);
    EXPECT_EQ(read(game("copies/horn original")), "game horn");
}

TEST_F(SoundFiles, ReplacingWithoutBackupMakesNone) {
    const ReplaceOutcome r = ReplaceGameSound(game("HORN.WAV"), user("loud.wav"), false);
    ASSERT_TRUE(r.ok());
    EXPECT_FALSE(r->backupMade || r->backupKept);
    EXPECT_EQ(read(game("HORN.WAV")), kUserOne);
    EXPECT_EQ(names("game"), (std::vector<std::string>{"CRASH.WAV", "HORN.WAV"}));
}

// The hook is given each path written and returns true when that write should fail; here it
// matches every path ending in the case's suffix.
TEST_F(SoundFiles, AFailedCopyLeavesEveryFileAsItWas) {
    struct Case {
        const char* failing;  // the write that fails
        bool backup;
    };
    for (const Case c : {Case{".bak", true}, Case{"HORN.WAV", true}, Case{"HORN.WAV", false}}) {
        SCOPED_TRACE(std::string(c.failing) + (c.backup ? " with backup" : " without"));
        // It is static so that the lambda, which captures nothing, can still read it.
        static std::string failing;
        failing = c.failing;
        SetWriteFailureHook([](const std::string& p) { return p.size() >= failing.size() &&
                                                              p.compare(p.size() - failing.size(), failing.size(), failing) == 0; });
        const ReplaceOutcome r = ReplaceGameSound(game("HORN.WAV"), user("loud.wav"), c.backup);
        // Cleared at once, so the hook applies to the replacement's writes alone.
        SetWriteFailureHook(nullptr);
        EXPECT_FALSE(r.ok());
        EXPECT_FALSE(r.ok());
        // Without its backup, the game's own sound is never overwritten.
        EXPECT_EQ(read(game("HORN.WAV")), "game horn");
        EXPECT_NE(r.error().find("HORN"), std::string::npos) << r.error();
        // fs::remove only returns false when there is no backup, so each case starts without one.
        fs::remove(game("HORN.bak"));
    }
    // A user sound that has gone: nothing is written.
    const ReplaceOutcome gone = ReplaceGameSound(game("HORN.WAV"), user("gone.wav"), false);
    EXPECT_FALSE(gone.ok());
    EXPECT_EQ(read(game("HORN.WAV")), "game horn");
    EXPECT_EQ(names("game"), (std::vector<std::string>{"CRASH.WAV", "HORN.WAV"}));
}

// What may be copied over a game sound as it is: only a whole PCM WAV, whatever its name says.
// Everything else is refused with its kind named, and changes nothing.
TEST_F(SoundFiles, OnlyAWholePcmWavIsCopiedAsItIs) {
    using testsound::MakeSine;
    // Writes a sine with MakeSine through the temporary directory in the format given by the
    // source, and returns its bytes as a string.
    auto sine = [this](const testsound::Source& s) {
        const Bytes b = MakeSine(dir, s, 440, 0.5, 0.2);
        return std::string(b.begin(), b.end());
    };
    // Kept whole so that a cut-short copy can be made from it below.
    const std::string pcm16 = ToneWav(440, 22050, 16, 1);
    // copied: whether the replacement succeeds; convertible: whether a refusal carries
    // ErrorCode::Convertible; told: a substring the message must contain. The messages name x.wav
    // because every case is written to user/x.wav, whatever name the generator was given.
    struct Case {
        const char* label;
        std::string bytes;
        bool copied, convertible;
        const char* told;
    };
    // The M4A literal is given its length of 20 because it holds NUL bytes; without the length the
    // string would end at its first byte.
    const Case cases[] = {
        {"8-bit PCM", ToneWav(300), true, false, ""},
        {"16-bit stereo PCM", ToneWav(300, 44100, 16, 2), true, false, ""},
        {"extensible PCM", sine({"x.wav", SF_FORMAT_WAVEX | SF_FORMAT_PCM_16, 22050, 2}), true, false, ""},
        {"float WAV", sine({"f.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 22050, 1}), false, true,
         "x.wav is a WAV sound, but its samples are floating point, not PCM: it can be used only converted"},
        {"ADPCM WAV", sine({"i.wav", SF_FORMAT_WAV | SF_FORMAT_IMA_ADPCM, 22050, 1}), false, true,
         "its samples are compressed (format 17), not PCM"},
        {"big-endian WAV", sine({"b.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16 | SF_ENDIAN_BIG, 22050, 1}), false, true,
         "x.wav is a big-endian WAV sound (RIFX), not a PCM WAV"},
        {"FLAC", sine({"a.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 22050, 1}), false, true,
         "x.wav is a FLAC sound, not a PCM WAV: it can be used only converted to the game sound's format."},
        {"MP3", sine({"a.mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, 22050, 1}), false, true, "an MP3 sound"},
        {"AIFF", sine({"a.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 22050, 1}), false, false,
         "x.wav is an AIFF sound, not a sound the game can play"},
        {"M4A", std::string("\0\0\0\x20" "ftypM4A \0\0\0\0moov", 20), false, false, "an M4A sound"},
        {"PNG", "\x89PNG\r\n\x1A\n-a-picture", false, false, "x.wav is a PNG picture"},
        {"text", "no sound at all", false, false, "x.wav is no sound file that can be used (its kind is not known)."},
        {"empty", "", false, false, "x.wav is empty."},
        {"PCM cut short", pcm16.substr(0, pcm16.size() - 7), false, false, "x.wav cannot be used: it is damaged or cut short"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string path = dir.write("user/x.wav", c.bytes);
        const ReplaceOutcome r = ReplaceGameSound(game("HORN.WAV"), path, true);
        EXPECT_EQ(r.ok(), c.copied) << r.error();
        // After a success, the backup must exist; it is removed and the game's original is written
        // back, so the next case again replaces the original and makes a fresh backup.
        if (c.copied) {
            EXPECT_EQ(read(game("HORN.WAV")), c.bytes);
            ASSERT_TRUE(fs::remove(game("HORN.bak")));
            dir.write("game/HORN.WAV", "game horn");
            continue;
        }
        EXPECT_EQ(r.code() == ErrorCode::Convertible, c.convertible);
        EXPECT_NE(r.error().find(c.told), std::string::npos) << r.error();
        EXPECT_EQ(read(game("HORN.WAV")), "game horn");
        EXPECT_EQ(names("game"), (std::vector<std::string>{"CRASH.WAV", "HORN.WAV"}));
    }
}

// Restoring copies the backup over the sound found under any case and leaves the backup in place.
TEST_F(SoundFiles, RestoreWritesTheExistingSoundAndKeepsTheBackup) {
    dir.write("game/CRASH.bak", "the original");
    dir.write("game/ROAR.BAK", "a lone backup");
    std::string target;
    EXPECT_EQ(ReasonOf(RestoreSoundBackup(game("CRASH.bak"), &target)), "");
    EXPECT_EQ(target, game("CRASH.WAV"));
    EXPECT_EQ(read(game("CRASH.WAV")), "the original");
    EXPECT_EQ(read(game("CRASH.bak")), "the original");
    // With no sound of its name, the backup's own name with "wav" is used.
    EXPECT_EQ(ReasonOf(RestoreSoundBackup(game("ROAR.BAK"), &target)), "");
    EXPECT_EQ(target, game("ROAR.wav"));
    EXPECT_EQ(names("game"), (std::vector<std::string>{"CRASH.WAV", "CRASH.bak", "HORN.WAV", "ROAR.BAK", "ROAR.wav"}));
    // A backup that does not exist gives a non-empty reason.
    EXPECT_NE(ReasonOf(RestoreSoundBackup(game("GONE.bak"))), "");
}

// The user's "horn.wav" matches "HORN.WAV" without regard to case and is overwritten under its own
// spelling, so no second file appears. A trailing slash on the directory is accepted, and a
// directory that does not exist is an error.
TEST_F(SoundFiles, ExportOverwritesTheUsersFileOfThatName) {
    dir.write("user/horn.wav", "user's old copy");
    std::string target;
    EXPECT_EQ(ReasonOf(ExportGameSound(game("HORN.WAV"), dir.file("user"), &target)), "");
    EXPECT_EQ(target, user("horn.wav"));
    EXPECT_EQ(read(user("horn.wav")), "game horn");
    EXPECT_EQ(ReasonOf(ExportGameSound(game("CRASH.WAV"), dir.file("user/"), &target)), "");
    EXPECT_EQ(target, user("CRASH.WAV"));
    EXPECT_EQ(names("user"), (std::vector<std::string>{"CRASH.WAV", "horn.wav", "loud.wav", "louder.wav"}));
    EXPECT_NE(ReasonOf(ExportGameSound(game("HORN.WAV"), dir.file("nowhere"))), "");
}

}  // namespace
}  // namespace pw
