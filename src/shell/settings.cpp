/*
 * Reads, formats and writes pitwr.ini as seven lines: the game, PIX, WAV and FLI folders, then the
 * PIX palette, FLI palette and start editor numbers. ReadSettings sends all four folders back to
 * the root and sets needsSettingsWindow on any failure. That covers a missing, unreadable or short
 * file, an over-long line, a folder that is not a directory, and a bad number. A bad number is
 * kept as 1. WriteSettings refuses folders with control characters and writes CRLF lines
 * atomically.
 */
#include "shell/settings.h"

#include <algorithm>
#include <cerrno>
#include <cfenv>
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "base/file_io.h"
#include "shell/paths.h"

namespace pw {
namespace {

// A settings file is seven short lines: only its start is read, whatever follows them is ignored.
constexpr std::uint64_t kIniReadCap = 64 * 1024;
// A longer line counts as an error rather than being truncated.
constexpr std::size_t kMaxLine = 4096;

std::string trim(const std::string& s) {
    const auto first = s.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    const auto last = s.find_last_not_of(" \t");
    // With s = "  a b ", first is 2 and last is 4, giving "a b".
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
    // strtod must consume the whole text, so "1-", which would parse as 1, is refused.
    if (end != t.c_str() + t.size() || errno == ERANGE || !std::isfinite(v)) return std::nullopt;
    // The range is checked before rounding: with hi 2, the text 2.4 is refused even though it
    // would round to 2, and 0.6 is refused by lo 1.
    if (v < lo || v > hi) return std::nullopt;
    const int oldMode = std::fegetround();
    std::fesetround(FE_TONEAREST);  // halves go to the even neighbour
    // With hi 3, both 2.5 and 1.5 give 2 under round-to-nearest-even.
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
    ReadResult file = ReadFileHead(iniPath, kIniReadCap);
    if (!file.ok()) {
        // Unreadable: read nothing, as if every line were missing.
        error = true;
    } else {
        const Bytes& b = file.value();
        // Editors that save UTF-8 may put a byte-order mark in front of the first line.
        std::size_t pos = b.size() >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF ? 3 : 0;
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
            // An over-long line is dropped, leaving lines[i] empty, which then fails its folder or
            // number check.
            if (line.size() > kMaxLine) error = true;
            else lines[i] = line;
            // When a line before the seventh ends without a newline, pos passes the end and the
            // next turn reports the following line as missing.
            pos = nl + 1;
        }
    }
    // A relative path is taken from the program's own directory, where pitwr.ini lives, never from
    // wherever the program happened to be started.
    const std::filesystem::path iniDir = std::filesystem::path(iniPath).parent_path();
    auto resolved = [&iniDir](const std::string& p) {
        // Empty and absolute paths are returned as written; "../game" beside /opt/pw/pitwr.ini
        // becomes /opt/game.
        if (p.empty() || std::filesystem::path(p).is_absolute()) return p;
        std::string full = (iniDir / p).lexically_normal().string();
        // lexically_normal keeps the trailing slash of "pix/", which is removed here; the root "/"
        // is left whole.
        if (full.size() > 1 && full.back() == '/') full.pop_back();
        return full;
    };
    s.GamePath = resolved(lines[0]);
    s.PixPath = resolved(lines[1]);
    s.WavPath = resolved(lines[2]);
    s.FliPath = resolved(lines[3]);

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
    // Folders come first, each followed by CRLF; the numbers follow with one leading space, as in
    // " 2\r\n".
    for (const std::string* p : {&s.GamePath, &s.PixPath, &s.WavPath, &s.FliPath}) out += *p + "\r\n";
    for (int v : {int(s.PixPalette), int(s.FliPalette), int(s.StartEditor)})
        out += " " + std::to_string(v) + "\r\n";
    return out;
}

bool IsStorableSettingsPath(const std::string& path) {
    return !path.empty() &&
           std::none_of(path.begin(), path.end(), [](unsigned char c) { return c < 32 || c == 127; });
}

Result<void> WriteSettings(const std::string& iniPath, const AppSettings& s) {
    for (const std::string* p : {&s.GamePath, &s.PixPath, &s.WavPath, &s.FliPath})
        if (!IsStorableSettingsPath(*p)) return Failure("a directory name holds a line break or another control character");
    const std::string text = FormatSettings(s);
    return WriteFileAtomic(iniPath, reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

}  // namespace pw
