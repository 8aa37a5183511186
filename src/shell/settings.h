#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "base/result.h"

namespace pw {

// The palette lines of pitwr.ini number the game palettes each their own way: the PIX line says
// 1 race, 2 menu; the FLI line 1 menu, 2 race.
constexpr std::uint8_t kPixSettingRace = 1;
constexpr std::uint8_t kPixSettingMenu = 2;
constexpr std::uint8_t kFliSettingMenu = 1;
constexpr std::uint8_t kFliSettingRace = 2;

struct AppSettings {
    std::string GamePath;
    std::string PixPath;
    std::string WavPath;
    std::string FliPath;
    std::uint8_t PixPalette = kPixSettingRace;
    std::uint8_t FliPalette = kFliSettingMenu;
    std::uint8_t StartEditor = 1;  // 1 PIX, 2 sound, 3 FLI
    bool operator==(const AppSettings&) const = default;
};

struct SettingsReadResult {
    AppSettings settings;
    bool needsSettingsWindow = false;  // missing or invalid: the Default Settings window must open
};

// Reads pitwr.ini. Missing, unreadable, short or invalid files give the rules' defaults and ask for
// the Default Settings window; nothing here fails.
SettingsReadResult ReadSettings(const std::string& iniPath);

// One numeric settings line: a decimal number, with or without blanks around it, rounded half to
// even; nullopt when the text is not a number or the value lies outside [lo, hi].
std::optional<int> ParseSettingNumber(const std::string& text, int lo, int hi);

// True when a path can stand on one line of pitwr.ini: not empty and free of control characters
// (a line feed would split it, and the reader refuses the others).
bool IsStorableSettingsPath(const std::string& path);

// The seven CR LF lines of pitwr.ini.
std::string FormatSettings(const AppSettings& s);

// Writes pitwr.ini, or says why it could not. Settings with a path that cannot be stored are
// refused and nothing is written.
Result<void> WriteSettings(const std::string& iniPath, const AppSettings& s);

}  // namespace pw
