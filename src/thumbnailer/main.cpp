// pitwright-thumbnailer: thumbnails of PIX and FLI/FLC files for file managers.
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "base/file_io.h"
#include "base/file_names.h"
#include "shell/program_files.h"
#include "thumbnailer/thumbnail.h"

int main(int argc, char** argv) {
    // An interrupted save leaves no temporary file beside the thumbnail.
    pw::RemoveTempFilesOnSignals();
    // pitwr.dat and pitwr.ini are found as the editor finds them: beside the program in a portable
    // copy, else in the installed data directory and the user's configuration directory.
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    const std::string appDir = ec ? std::string(".") : exe.parent_path().string();
    const pw::ProgramFiles files =
        pw::LocateProgramFiles(appDir, pw::PaneJoin(appDir, PITWRIGHT_RELATIVE_DATADIR), std::getenv("XDG_CONFIG_HOME"),
                               std::getenv("HOME"));
    return pw::RunThumbnailer(std::vector<std::string>(argv + 1, argv + argc), files, std::cout, std::cerr);
}
