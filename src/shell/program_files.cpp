/*
 * Decides where the program's data and configuration files live, and creates the configuration
 * folder. LocateProgramFiles starts from a portable layout in appDir. It switches to the installed
 * layout only when pitwr.dat is missing there, is present in installedDataDir, and a user
 * configuration base can be found. file() then sends pitwr.ini and test.fli to configDir and every
 * other name to dataDir.
 */
#include "shell/program_files.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "shell/paths.h"

namespace fs = std::filesystem;

namespace pw {

static bool isRegularFile(const std::string& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

std::string ProgramFiles::file(const std::string& name) const {
    const bool config = name == "pitwr.ini" || name == "test.fli";
    return PaneJoin(config ? configDir : dataDir, name);
}

ProgramFiles LocateProgramFiles(const std::string& appDir, const std::string& installedDataDir,
                                const char* xdgConfigHome, const char* home) {
    ProgramFiles f{appDir, appDir, true};
    if (isRegularFile(PaneJoin(appDir, "pitwr.dat"))) return f;
    if (installedDataDir.empty() || !isRegularFile(PaneJoin(installedDataDir, "pitwr.dat"))) return f;
    std::string base;
    // A relative XDG_CONFIG_HOME is passed over in favour of HOME/.config.
    if (xdgConfigHome && xdgConfigHome[0] == '/') base = xdgConfigHome;
    else if (home && home[0]) base = PaneJoin(home, ".config");
    else return f;  // nowhere of the user's own to write: behave as a portable copy
    f.dataDir = installedDataDir;
    f.configDir = PaneJoin(base, "pitwright");
    f.portable = false;
    return f;
}

Result<void> EnsureConfigDir(const ProgramFiles& files) {
    if (files.portable) return {};
    std::error_code ec;
    if (fs::is_directory(files.configDir, ec)) return {};
    // Parents as the user's umask allows, the directory itself private.
    fs::create_directories(fs::path(files.configDir).parent_path(), ec);
    // EEXIST is accepted, so a folder made between the check above and mkdir still counts as
    // success.
    if (::mkdir(files.configDir.c_str(), 0700) != 0 && errno != EEXIST)
        return Failure(files.configDir + ": " + std::strerror(errno));
    return {};
}

}  // namespace pw
