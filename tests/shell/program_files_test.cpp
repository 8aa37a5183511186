/*
 * Tests LocateProgramFiles, which works out from the program directory, a shared data directory,
 * an XDG configuration value and a home directory where each named file lives, and
 * EnsureConfigDir, which creates the chosen configuration directory. A pitwr.dat beside the
 * program makes every name resolve there, as a portable copy. Otherwise pitwr.dat and other
 * read-only files come from the data directory, while pitwr.ini and test.fli go to the user's
 * configuration directory. The last test checks the new directory's permission bits, and checks
 * that a file standing in its place yields a reason.
 */
#include "shell/program_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "support/result_text.h"
#include "support/temp_dir.h"

namespace pw {
namespace {

// Both places hold pitwr.dat and the copy beside the program wins, so data, settings and scratch
// names all resolve under app.
TEST(ProgramFilesTest, PortableWhenPitwrDatStandsBesideTheProgram) {
    TempDir t;
    const std::string app = t.sub("app");
    t.write("app/pitwr.dat", "x");
    t.write("share/pitwright/pitwr.dat", "x");
    const ProgramFiles f = LocateProgramFiles(app, t.file("share/pitwright"), "/cfg", "/home/u");
    EXPECT_TRUE(f.portable);
    EXPECT_EQ(f.file("pitwr.ini"), app + "/pitwr.ini");
    EXPECT_EQ(f.file("pitwr.dat"), app + "/pitwr.dat");
    EXPECT_EQ(f.file("test.fli"), app + "/test.fli");
}

TEST(ProgramFilesTest, InstalledReadsSharedDataAndKeepsSettingsWithTheUser) {
    TempDir t;
    const std::string app = t.sub("bin");
    const std::string data = t.file("share/pitwright");
    t.write("share/pitwright/pitwr.dat", "x");
    // Each case gives the XDG value and the home directory, with the configuration directory
    // expected from them. Only an absolute XDG value is used. A null, empty or relative one falls
    // back to home plus /.config, and pitwright is appended either way.
    struct Case {
        const char* xdg;
        const char* home;
        std::string config;
    } cases[] = {
        {"/x/cfg", "/home/u", "/x/cfg/pitwright"},
        {nullptr, "/home/u", "/home/u/.config/pitwright"},
        {"", "/home/u", "/home/u/.config/pitwright"},
        {"relative/cfg", "/home/u", "/home/u/.config/pitwright"},  // not absolute: ignored, as XDG says
    };
    for (const Case& c : cases) {
        const ProgramFiles f = LocateProgramFiles(app, data, c.xdg, c.home);
        EXPECT_FALSE(f.portable);
        EXPECT_EQ(f.file("pitwr.dat"), data + "/pitwr.dat");
        // readme.txt follows pitwr.dat into the data directory, while pitwr.ini and test.fli below
        // go to the user's directory.
        EXPECT_EQ(f.file("readme.txt"), data + "/readme.txt");
        EXPECT_EQ(f.file("pitwr.ini"), c.config + "/pitwr.ini");
        EXPECT_EQ(f.file("test.fli"), c.config + "/test.fli");
    }
    // No pitwr.dat anywhere, or nowhere of the user's own: the program's directory, as a portable copy.
    EXPECT_TRUE(LocateProgramFiles(app, t.file("nothing"), "/x", "/home/u").portable);
    // With neither an XDG value nor a home there is no user directory for settings, so the
    // portable layout is chosen even though data holds pitwr.dat.
    EXPECT_TRUE(LocateProgramFiles(app, data, nullptr, nullptr).portable);
}

TEST(ProgramFilesTest, TheConfigurationDirectoryIsMadePrivate) {
    TempDir t;
    t.write("share/pitwright/pitwr.dat", "x");
    const std::string xdg = t.file("cfg/deeper");
    // xdg names a directory two levels down that does not exist yet, so EnsureConfigDir has to
    // create the parents on the way.
    const ProgramFiles f = LocateProgramFiles(t.sub("bin"), t.file("share/pitwright"), xdg.c_str(), "/home/u");
    ASSERT_EQ(ReasonOf(EnsureConfigDir(f)), "");
    struct stat st {};
    ASSERT_EQ(stat(f.configDir.c_str(), &st), 0);
    // Only the permission bits are compared: 0700 leaves the owner full access and gives nothing
    // to group or others.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(ReasonOf(EnsureConfigDir(f)), "");  // already there: nothing to do

    t.write("blocked", "a file where the directory would go");
    const std::string blocked = t.file("blocked");
    // The XDG value names a regular file, so the configuration directory cannot be made beneath it
    // and a non-empty reason must come back.
    const ProgramFiles g = LocateProgramFiles(t.file("bin"), t.file("share/pitwright"), blocked.c_str(), "/");
    EXPECT_NE(ReasonOf(EnsureConfigDir(g)), "");
}

}  // namespace
}  // namespace pw
