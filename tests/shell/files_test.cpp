#include <gtest/gtest.h>

#include <utility>

#include "shell/palette_file.h"
#include "base/file_io.h"
#include "shell/paths.h"
#include "support/temp_dir.h"

using namespace pw;

TEST(Paths, JoinAndBackupNames) {
    EXPECT_EQ(PaneJoin("/", "A.PIX"), "/A.PIX");
    EXPECT_EQ(PaneJoin("/GAME", "A.PIX"), "/GAME/A.PIX");
    EXPECT_EQ(PaneJoin("/GAME/", "A.PIX"), "/GAME/A.PIX");
    EXPECT_EQ(DirectoryOf("/A.PIX"), "/");
    EXPECT_EQ(DirectoryOf("/g/A.PIX"), "/g");
}

TEST(Paths, ABackupReplacesTheNamesExtensionAndStaysInItsDirectory) {
    const std::pair<const char*, const char*> cases[] = {
        {"/GAME/CARS.PIX", "/GAME/CARS.bak"},
        {"CRASH.WAV", "CRASH.bak"},
        {"x.pix", "x.bak"},
        {"a.fl", "a.bak"},      // any length of extension is replaced whole
        {"a.flic", "a.bak"},
        {"a.b.c", "a.b.bak"},   // only the last one
        {"a.", "a.bak"},
        {"d/ab", "d/ab.bak"},   // no extension: ".bak" is added
        {"d/a", "d/a.bak"},
        {"a", "a.bak"},
        {"/GAME/CARS", "/GAME/CARS.bak"},
        {"d.x/ab", "d.x/ab.bak"},  // a dot of a directory is no extension
        {"../ab", "../ab.bak"},
        {".wav", ".wav.bak"},      // a hidden name's leading dot is no extension either
        {"d/.profile", "d/.profile.bak"},
        {"d/..x", "d/..x.bak"},
        {"d/.cars.pix", "d/.cars.bak"},
    };
    for (const auto& [path, backup] : cases) {
        EXPECT_EQ(BackupName(path), backup) << path;
        EXPECT_EQ(DirectoryOf(BackupName(path)), DirectoryOf(path)) << path;
    }
}

TEST(Paths, GameSubdirMatchesCaseOnlyWhenNeeded) {
    TempDir d;
    d.sub("upper/DATA/PIXELMAP");
    d.sub("exact/data/pixelmap");
    EXPECT_EQ(GameSubdir(d.path() + "/upper", "data/pixelmap"), d.path() + "/upper/DATA/PIXELMAP");
    EXPECT_EQ(GameSubdir(d.path() + "/exact", "data/pixelmap"), d.path() + "/exact/data/pixelmap");
    // Missing parts stay as asked, so the caller sees a path that does not exist.
    EXPECT_EQ(GameSubdir(d.path() + "/none", "data/anim"), d.path() + "/none/data/anim");
    // A directory is found by the sound files' rule: a file of the exact name is passed over, and
    // of several names the first in byte order is taken, whatever order the directory lists them in.
    d.write("file/data", "not a directory");
    d.sub("file/DATA/PIXELMAP");
    EXPECT_EQ(GameSubdir(d.path() + "/file", "data/pixelmap"), d.path() + "/file/DATA/PIXELMAP");
    for (const char* name : {"dAtA", "datA", "Data", "DaTa", "dATA", "daTA"}) d.sub(std::string("tie/") + name);
    EXPECT_EQ(GameSubdir(d.path() + "/tie", "data"), d.path() + "/tie/DaTa");
    EXPECT_EQ(FindFileNoCase(d.path() + "/tie", "data"), "");  // directories are no files
}

TEST(PaletteDataFile, OnlyExactly3692BytesAreRead) {
    TempDir d;
    const PaletteFileResult missing = ReadPaletteData(d.path() + "/pitwr.dat");
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.code(), ErrorCode::Unreadable);
    for (std::size_t size : {3691u, 3693u, 0u}) {
        const PaletteFileResult bad = ReadPaletteData(d.write("pitwr.dat", std::string(size, 'x')));
        ASSERT_FALSE(bad.ok()) << size;
        EXPECT_EQ(bad.code(), ErrorCode::Failed) << size;
    }
    std::string good(3692, '\0');
    good[0] = 'B';
    good[2156] = 42;
    const PaletteFileResult r = ReadPaletteData(d.write("pitwr.dat", good));
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r->BmpHeaders[0], 'B');
    EXPECT_EQ(r->RgbPalettes[0], 42);
}
