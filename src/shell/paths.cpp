#include "shell/paths.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <sstream>

namespace fs = std::filesystem;

namespace pw {

std::string DefaultRootPath() { return "/"; }

std::string PaneJoin(const std::string& dir, const std::string& name) {
    if (!dir.empty() && dir.back() == '/') return dir + name;
    return dir + "/" + name;
}

static bool equalsNoCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

std::string GameSubdir(const std::string& gamePath, const std::string& relative) {
    fs::path cur(gamePath);
    std::stringstream parts(relative);
    std::string part;
    while (std::getline(parts, part, '/')) {
        if (part.empty()) continue;
        fs::path exact = cur / part;
        std::error_code ec;
        if (!fs::exists(exact, ec)) {
            for (fs::directory_iterator it(cur, ec), end; !ec && it != end; it.increment(ec)) {
                if (equalsNoCase(it->path().filename().string(), part)) {
                    exact = it->path();
                    break;
                }
            }
        }
        cur = exact;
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

}  // namespace pw
