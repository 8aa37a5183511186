/*
 * Tests the seven-line settings file: four directory paths followed by three numbers, the PIX
 * palette, the FLI palette and the editor shown at start. ParseSettingNumber is checked on its own
 * first. ReadSettings then runs over a table of file contents, which shows when it asks for the
 * settings window and which fields fall back to defaults. WriteSettings is checked for its exact
 * CRLF output, for reading back, and for refusing paths that cannot be stored. Each case works in
 * a fresh TempDir whose game, pix, wav and fli subdirectories exist, so the written paths are
 * valid.
 */
#include <gtest/gtest.h>

#include "shell/settings.h"
#include "support/result_text.h"
#include "support/temp_dir.h"

using namespace pw;

TEST(SettingNumber, ParsesAsTheIniReaderMust) {
    const struct {
        const char* text;
        int hi;
        // An empty want means the text must be rejected.
        std::optional<int> want;
    } cases[] = {
        {" 1", 2, 1},    {"1", 2, 1},       {"2", 2, 2},     {" 3", 3, 3},   {"1.5", 2, 2},
        {"2.5", 3, 2},   {"1.4", 2, 1},     {"  2  ", 2, 2}, {"3", 2, {}},   {"0", 2, {}},
        {"0.5", 2, {}},  {"2.6", 2, {}},    {"", 2, {}},     {"x", 2, {}},   {"1x", 2, {}},
        {"0x1", 2, {}},  {"inf", 2, {}},    {"nan", 3, {}},  {"-1", 2, {}},  {"1e0", 2, 1},
    };
    // The number may carry surrounding spaces or an exponent, and a fraction rounds half to even
    // before the range 1..hi is checked. So "2.5" gives 2, and "2.6" rounds to 3, which is above
    // hi 2 and is refused. Hex, inf, nan, a sign below 1 and trailing letters are all refused.
    for (const auto& c : cases) EXPECT_EQ(ParseSettingNumber(c.text, 1, c.hi), c.want) << '"' << c.text << '"';
}

namespace {

// content builds the file text from the TempDir so that valid paths point at real directories;
// window is the needsSettingsWindow expected.
struct IniCase {
    const char* name;
    std::string (*content)(const TempDir&);
    bool window;
    // expected numbers; paths are either the ones written (valid) or "/" (invalid)
    int pix, fli, start;
    bool pathsKept;
};

// Builds the seven lines: the game path (d.path() plus game, so "/gone" names a directory never
// created), then pix, wav and fli, then the three numbers, each followed by eol.
std::string lines(const TempDir& d, const char* eol, const char* n5, const char* n6, const char* n7,
                  const std::string& game = "/game") {
    std::string s = d.path() + game + eol;
    for (const char* p : {"pix", "wav", "fli"}) s += d.path() + "/" + p + eol;
    for (const char* n : {n5, n6, n7}) s += std::string(n) + eol;
    return s;
}

// In every case that needs the window, all four paths also fall back to "/". The numbers fall back
// one by one: pix_palette_3 drops only the out-of-range PIX number to 1 and keeps 2 and 2, and
// missing_dir keeps all three numbers.
const IniCase kIniCases[] = {
    {"valid", [](const TempDir& d) { return lines(d, "\r\n", " 2", " 1", " 3"); }, false, 2, 1, 3, true},
    {"no_blanks_lf", [](const TempDir& d) { return lines(d, "\n", "2", "1", "3"); }, false, 2, 1, 3, true},
    {"half_to_even", [](const TempDir& d) { return lines(d, "\r\n", "1.5", " 2", "2.5"); }, false, 2, 2, 2, true},
    {"pix_palette_3", [](const TempDir& d) { return lines(d, "\r\n", " 3", " 2", " 2"); }, true, 1, 2, 2, false},
    {"four_lines",
     [](const TempDir& d) {
         std::string s;
         for (const char* p : {"game", "pix", "wav", "fli"}) s += d.path() + "/" + p + "\r\n";
         return s;
     },
     true, 1, 1, 1, false},
    {"missing_dir",
     [](const TempDir& d) { return lines(d, "\r\n", " 2", " 2", " 3", "/gone"); },
     true, 2, 2, 3, false},
    {"binary", [](const TempDir&) { return std::string("\x00\xff\x03\x01\r\n\x7f\x80\x00garbage", 16); }, true, 1, 1, 1, false},
    {"huge_line", [](const TempDir& d) { return std::string(200000, 'a') + "\r\n" + lines(d, "\r\n", " 2", " 2", " 2"); }, true, 1, 1, 1, false},
    {"path_with_nul", [](const TempDir& d) { return lines(d, "\r\n", " 1", " 1", " 1", std::string("/game\0x", 7)); }, true, 1, 1, 1, false},
    // Seven good lines, then more than the 64 KiB that are ever read: the rest is ignored.
    {"long_tail", [](const TempDir& d) { return lines(d, "\r\n", " 2", " 1", " 3") + std::string(100000, '#'); }, false, 2, 1, 3, true},
    {"utf8_bom", [](const TempDir& d) { return "\xEF\xBB\xBF" + lines(d, "\r\n", " 2", " 1", " 3"); }, false, 2, 1, 3, true},
};

// Each IniCase becomes one instance of FollowsTheRules.
class ReadSettingsTest : public ::testing::TestWithParam<IniCase> {};

}  // namespace

TEST_P(ReadSettingsTest, FollowsTheRules) {
    TempDir d;
    // The directories are made before the file is read, so the valid cases name existing paths;
    // missing_dir depends on gone never being made.
    for (const char* p : {"game", "pix", "wav", "fli"}) d.sub(p);
    const IniCase& c = GetParam();
    const std::string ini = d.write("pitwr.ini", c.content(d));
    const SettingsReadResult r = ReadSettings(ini);
    EXPECT_EQ(r.needsSettingsWindow, c.window);
    EXPECT_EQ(r.settings.PixPalette, c.pix);
    EXPECT_EQ(r.settings.FliPalette, c.fli);
    EXPECT_EQ(r.settings.StartEditor, c.start);
    if (c.pathsKept) {
        EXPECT_EQ(r.settings.GamePath, d.path() + "/game");
        EXPECT_EQ(r.settings.FliPath, d.path() + "/fli");
    } else {
        for (const std::string* p : {&r.settings.GamePath, &r.settings.PixPath, &r.settings.WavPath, &r.settings.FliPath})
            EXPECT_EQ(*p, "/");
    }
}

// The generator turns each case's name field into the test name suffix, which gtest allows to hold
// only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Ini, ReadSettingsTest, ::testing::ValuesIn(kIniCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ReadSettings, MissingFileGivesDefaults) {
    TempDir d;
    const SettingsReadResult r = ReadSettings(d.path() + "/pitwr.ini");
    EXPECT_TRUE(r.needsSettingsWindow);
    // The defaults are the root for every path and 1 for every number, with the window requested.
    EXPECT_EQ(r.settings, (AppSettings{"/", "/", "/", "/", 1, 1, 1}));
}

TEST(WriteSettings, SevenCrLfLinesThatReadBack) {
    TempDir d;
    const AppSettings s{d.sub("g"), d.sub("p"), d.sub("w"), d.sub("f"), 2, 1, 3};
    const std::string ini = d.path() + "/pitwr.ini";
    ASSERT_EQ(ReasonOf(WriteSettings(ini, s)), "");
    // Each number is written with one leading space, and every line, the last included, ends in
    // CRLF.
    EXPECT_EQ(TempDir::read(ini), s.GamePath + "\r\n" + s.PixPath + "\r\n" + s.WavPath + "\r\n" + s.FliPath +
                                      "\r\n 2\r\n 1\r\n 3\r\n");
    const SettingsReadResult back = ReadSettings(ini);
    EXPECT_FALSE(back.needsSettingsWindow);
    EXPECT_EQ(back.settings, s);
    // The parent directory is missing, so the write fails with a reason.
    EXPECT_NE(ReasonOf(WriteSettings(d.path() + "/no/such/dir/pitwr.ini", s)), "");
}

TEST(ReadSettings, RelativePathsStartAtTheProgramDirectory) {
    TempDir d;
    for (const char* p : {"game", "pix", "wav", "fli"}) d.sub(p);
    // Each path line is resolved against the ini's directory: "./pix", "fli/../wav" and "fli/"
    // reduce to pix, wav and fli there.
    const std::string ini = d.write("pitwr.ini", "game\r\n./pix\r\nfli/../wav\r\nfli/\r\n 1\r\n 1\r\n 1\r\n");
    // The working directory is elsewhere (the test's own); the ini's directory counts.
    const SettingsReadResult r = ReadSettings(ini);
    EXPECT_FALSE(r.needsSettingsWindow);
    EXPECT_EQ(r.settings.GamePath, d.path() + "/game");
    EXPECT_EQ(r.settings.PixPath, d.path() + "/pix");
    EXPECT_EQ(r.settings.WavPath, d.path() + "/wav");
    EXPECT_EQ(r.settings.FliPath, d.path() + "/fli");
}

TEST(WriteSettings, RefusesPathsThatCannotStandOnOneLine) {
    TempDir d;
    const std::string ini = d.path() + "/pitwr.ini";
    // A line feed, carriage return, tab, DEL or empty path cannot be stored.
    const std::string bads[] = {"/a\nb", "/a\rb", "/a\tb", "/a\x7f", ""};
    for (const std::string& bad : bads) {
        AppSettings s{d.path(), d.path(), d.path(), d.path(), 1, 1, 1};
        s.WavPath = bad;
        EXPECT_FALSE(IsStorableSettingsPath(bad));
        EXPECT_NE(ReasonOf(WriteSettings(ini, s)), "");
        // No file appears for any of them, so the refusal comes before anything is written.
        EXPECT_FALSE(std::filesystem::exists(ini)) << "written for the path of " << bad.size() << " bytes";
    }
    // Spaces and parentheses are fine; only the characters refused above stop a path.
    EXPECT_TRUE(IsStorableSettingsPath("/games/Roadwrath 2 (copy)"));
}
