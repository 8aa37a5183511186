#pragma once
#include <string>

#include "base/result.h"

namespace pw {

// Where the program's own files live. A portable copy keeps everything beside the program, as
// the game's modders have always used it. An installed copy reads pitwr.dat and readme.txt from
// its shared data directory and keeps pitwr.ini and test.fli in the user's configuration
// directory, since the program's own directory is not the user's to write.
struct ProgramFiles {
    std::string dataDir;    // pitwr.dat, readme.txt
    std::string configDir;  // pitwr.ini, test.fli
    bool portable = true;
    // The full path of one of the program's own files, by its name.
    std::string file(const std::string& name) const;
};

// Portable when pitwr.dat stands in appDir, or when the installed data directory has none either
// (so the missing-file message names the program's own directory). Otherwise installed: the
// configuration directory is $XDG_CONFIG_HOME/pitwright when that is an absolute path, else
// $HOME/.config/pitwright. Null or empty environment values count as unset.
ProgramFiles LocateProgramFiles(const std::string& appDir, const std::string& installedDataDir,
                                const char* xdgConfigHome, const char* home);

// Makes the configuration directory (private to the user) when it does not exist yet.
Result<void> EnsureConfigDir(const ProgramFiles& files);

}  // namespace pw
