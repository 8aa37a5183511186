#include <gtest/gtest.h>

#include "shell/palette_file.h"
#include "base/file_io.h"
#include "shell/paths.h"
#include "support/temp_dir.h"

using namespace pw;

TEST(Paths, JoinAndBackupNames) {
    EXPECT_EQ(PaneJoin("/", "A.PIX"), "/A.PIX");
    EXPECT_EQ(PaneJoin("/GAME", "A.PIX"), "/GAME/A.PIX");
    EXPECT_EQ(PaneJoin("/GAME/", "A.PIX"), "/GAME/A.PIX");
    EXPECT_EQ(BackupName("/GAME/CARS.PIX"), "/GAME/CARS.bak");
    EXPECT_EQ(BackupName("/GAME/CARS"), "/GAME/Cbak");
    EXPECT_EQ(DirectoryOf("/A.PIX"), "/");
    EXPECT_EQ(DirectoryOf("/g/A.PIX"), "/g");
}

TEST(Paths, GameSubdirMatchesCaseOnlyWhenNeeded) {
    TempDir d;
    d.sub("upper/DATA/PIXELMAP");
    d.sub("exact/data/pixelmap");
    EXPECT_EQ(GameSubdir(d.path() + "/upper", "data/pixelmap"), d.path() + "/upper/DATA/PIXELMAP");
    EXPECT_EQ(GameSubdir(d.path() + "/exact", "data/pixelmap"), d.path() + "/exact/data/pixelmap");
    // Missing parts stay as asked, so the caller sees a path that does not exist.
    EXPECT_EQ(GameSubdir(d.path() + "/none", "data/anim"), d.path() + "/none/data/anim");
}

TEST(PaletteDataFile, OnlyExactly3692BytesAreRead) {
    TempDir d;
    EXPECT_EQ(ReadPaletteData(d.path() + "/pitwr.dat").status, PaletteFileStatus::Missing);
    for (std::size_t size : {3691u, 3693u, 0u})
        EXPECT_EQ(ReadPaletteData(d.write("pitwr.dat", std::string(size, 'x'))).status, PaletteFileStatus::BadLength) << size;
    std::string good(3692, '\0');
    good[0] = 'B';
    good[2156] = 42;
    const PaletteFileResult r = ReadPaletteData(d.write("pitwr.dat", good));
    ASSERT_EQ(r.status, PaletteFileStatus::Ok);
    EXPECT_EQ(r.data.BmpHeaders[0], 'B');
    EXPECT_EQ(r.data.RgbPalettes[0], 42);
}
