#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace pw {

struct AppSettings {
    std::string GamePath;
    std::string PixPath;
    std::string WavPath;
    std::string FliPath;
    std::uint8_t PixPalette = 1;   // 1 race, 2 menu
    std::uint8_t FliPalette = 1;   // 1 menu, 2 race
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

// Writes pitwr.ini; returns an empty string on success or the reason it failed. Settings with a path
// that cannot be stored are refused and nothing is written.
std::string WriteSettings(const std::string& iniPath, const AppSettings& s);

}  // namespace pw
