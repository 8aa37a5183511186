/*
 * Path helpers for the settings. GameSubdir walks a relative path one component at a time, taking
 * FindDirectoryNoCase's match when there is one and the name as written otherwise.
 */
#include "shell/paths.h"

#include <algorithm>
#include <filesystem>
#include <sstream>

namespace fs = std::filesystem;

namespace pw {

std::string DefaultRootPath() { return "/"; }

std::string GameSubdir(const std::string& gamePath, const std::string& relative) {
    fs::path cur(gamePath);
    std::stringstream parts(relative);
    std::string part;
    while (std::getline(parts, part, '/')) {
        // Empty components from doubled, leading or trailing slashes are skipped.
        if (part.empty()) continue;
        const std::string found = FindDirectoryNoCase(cur.string(), part);
        cur = found.empty() ? cur / part : fs::path(found);
    }
    return cur.string();
}

bool IsExistingDirectory(const std::string& path) {
    if (path.empty()) return false;
    if (std::any_of(path.begin(), path.end(), [](unsigned char c) { return c < 32 || c == 127; }))
        return false;
    std::error_code ec;
    return fs::is_directory(fs::path(path), ec);
}

}  // namespace pw
