#include "shell/settings.h"

#include <cerrno>
#include <cfenv>
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "base/file_io.h"
#include "shell/paths.h"

namespace pw {
namespace {

// A settings file is seven short lines; anything much bigger is not ours and is read only this far.
constexpr std::uint64_t kIniReadCap = 64 * 1024;
constexpr std::size_t kMaxLine = 4096;

std::string trim(const std::string& s) {
    const auto first = s.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    const auto last = s.find_last_not_of(" \t");
    return s.substr(first, last - first + 1);
}

}  // namespace

std::optional<int> ParseSettingNumber(const std::string& text, int lo, int hi) {
    const std::string t = trim(text);
    if (t.empty() || t.size() > 64) return std::nullopt;
    for (char c : t)
        if (!((c >= '0' && c <= '9') || c == '.' || c == '+' || c == '-' || c == 'e' || c == 'E'))
            return std::nullopt;  // no hex, no "inf", no "nan"
    char* end = nullptr;
    errno = 0;
    const double v = std::strtod(t.c_str(), &end);
    if (end != t.c_str() + t.size() || errno == ERANGE || !std::isfinite(v)) return std::nullopt;
    if (v < lo || v > hi) return std::nullopt;
    const int oldMode = std::fegetround();
    std::fesetround(FE_TONEAREST);  // halves go to the even neighbour
    const double rounded = std::nearbyint(v);
    std::fesetround(oldMode);
    return static_cast<int>(rounded);
}

SettingsReadResult ReadSettings(const std::string& iniPath) {
    SettingsReadResult r;
    AppSettings& s = r.settings;
    const std::string root = DefaultRootPath();
    std::error_code ec;
    if (!std::filesystem::exists(iniPath, ec)) {
        s.GamePath = s.PixPath = s.WavPath = s.FliPath = root;
        r.needsSettingsWindow = true;
        return r;
    }

    bool error = false;
    std::string lines[7];
    ReadResult file = ReadWholeFile(iniPath, kIniReadCap);
    if (!file.ok()) {
        // Too large or unreadable: read nothing, as if every line were missing.
        error = true;
    } else {
        std::size_t pos = 0;
        const Bytes& b = file.bytes;
        for (int i = 0; i < 7; ++i) {
            if (pos >= b.size()) {
                error = true;  // a missing line
                break;
            }
            std::size_t nl = pos;
            while (nl < b.size() && b[nl] != '\n') ++nl;
            std::string line(b.begin() + static_cast<std::ptrdiff_t>(pos),
                             b.begin() + static_cast<std::ptrdiff_t>(nl));
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (line.size() > kMaxLine) error = true;
            else lines[i] = line;
            pos = nl + 1;
        }
    }
    s.GamePath = lines[0];
    s.PixPath = lines[1];
    s.WavPath = lines[2];
    s.FliPath = lines[3];

    bool invalid = !IsExistingDirectory(s.GamePath) || !IsExistingDirectory(s.PixPath) ||
                   !IsExistingDirectory(s.WavPath) || !IsExistingDirectory(s.FliPath);
    auto number = [&](const std::string& text, int hi) -> std::uint8_t {
        if (auto v = ParseSettingNumber(text, 1, hi)) return static_cast<std::uint8_t>(*v);
        invalid = true;
        return 1;
    };
    s.PixPalette = number(lines[4], 2);
    s.FliPalette = number(lines[5], 2);
    s.StartEditor = number(lines[6], 3);

    if (invalid || error) {
        s.GamePath = s.PixPath = s.WavPath = s.FliPath = root;
        r.needsSettingsWindow = true;
    }
    return r;
}

std::string FormatSettings(const AppSettings& s) {
    std::string out;
    for (const std::string* p : {&s.GamePath, &s.PixPath, &s.WavPath, &s.FliPath}) out += *p + "\r\n";
    for (int v : {int(s.PixPalette), int(s.FliPalette), int(s.StartEditor)})
        out += " " + std::to_string(v) + "\r\n";
    return out;
}

std::string WriteSettings(const std::string& iniPath, const AppSettings& s) {
    const std::string text = FormatSettings(s);
    return WriteFileAtomic(iniPath, reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

}  // namespace pw
