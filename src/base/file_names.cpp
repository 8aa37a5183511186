/*
 * Path helpers that treat '/' as the only separator: joining, splitting off the directory or file
 * name, and finding or replacing a file name's extension, with BackupName built on WithExtension
 * and ExtensionDot. Case-blind name comparison rests on SameLetter. FindFileNoCase and
 * FindDirectoryNoCase share FindNoCase, which tries the exact name on disk before scanning the
 * directory for names that match without regard to case.
 */
#include "base/file_names.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace fs = std::filesystem;

namespace pw {

std::string PaneJoin(const std::string& dir, const std::string& name) {
    if (!dir.empty() && dir.back() == '/') return dir + name;
    return dir + "/" + name;
}

// Only the last slash counts, so "a/b/c" gives "a/b" and "a/" gives "a".
std::string DirectoryOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string FileNameOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::size_t ExtensionDot(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    // The extension search is confined to the text after the last slash, so a dot in a directory
    // name never counts.
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    const std::size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || dot < nameStart) return std::string::npos;
    // A name of dots before its last dot is a hidden name, not a stem with an extension.
    const std::size_t stem = path.find_first_not_of('.', nameStart);
    // Worked cases: "a.b.c" has its stem at 0, before the dot at 3, so 3; "..x" has its stem at 2,
    // after the dot at 1, so npos; "..." has no stem (npos), so npos.
    return stem < dot ? dot : std::string::npos;
}

std::string WithExtension(const std::string& path, const std::string& ext) {
    const std::size_t dot = ExtensionDot(path);
    // "CARS.PIX" with "bak" keeps "CARS" (up to dot 4) and adds ".bak".
    return (dot == std::string::npos ? path : path.substr(0, dot)) + "." + ext;
}

std::string BackupName(const std::string& path) { return WithExtension(path, "bak"); }

namespace {

bool SameLetter(char x, char y) {
    // The cast to unsigned char keeps bytes above 127 in the range std::tolower accepts.
    return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
}

// The entry of the kind asked (see FindFileNoCase and FindDirectoryNoCase).
std::string FindNoCase(const std::string& dir, const std::string& name, bool directory) {
    if (name.empty()) return {};
    auto wanted = [directory](const fs::path& p) {
        std::error_code ec;
        if (directory) return fs::is_directory(p, ec);
        // symlink_status makes a link to nothing count as existing, while is_directory follows a
        // link to what it leads to.
        return fs::exists(fs::symlink_status(p, ec)) && !fs::is_directory(p, ec);
    };
    const fs::path exact = fs::path(dir) / name;
    if (wanted(exact)) return exact.string();
    std::string best;
    std::error_code ec;
    // An error opening or advancing the iterator ends the scan, keeping whatever was found so far.
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string n = it->path().filename().string();
        // The filesystem check comes last, so it runs only for names that already match and would
        // beat the current best in byte order.
        if (EqualsNoCase(n, name) && (best.empty() || n < best) && wanted(it->path())) best = n;
    }
    return best.empty() ? std::string() : (fs::path(dir) / best).string();
}

}  // namespace

bool EqualsNoCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), SameLetter);
}

bool EndsWithNoCase(const std::string& s, const std::string& tail) {
    // The size check comes first, so stepping back tail.size() from the end stays inside s.
    return s.size() >= tail.size() && std::equal(tail.begin(), tail.end(), s.end() - static_cast<std::ptrdiff_t>(tail.size()), SameLetter);
}

std::string FindFileNoCase(const std::string& dir, const std::string& name) { return FindNoCase(dir, name, false); }

std::string FindDirectoryNoCase(const std::string& dir, const std::string& name) { return FindNoCase(dir, name, true); }

}  // namespace pw
