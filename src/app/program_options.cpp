/*
 * Scans the command-line arguments in order for a version or help request and prints its answer to
 * standard output. The first such argument decides the result, and the arguments after it are not
 * looked at.
 */
#include "app/program_options.h"

#include <cstdio>
#include <cstring>

namespace pw {

int HandleProgramOptions(int argc, char** argv) {
    // Index 0 is the program name. A file name before the option does not stop the scan, so
    // "pitwright x.pix --help" still prints the help.
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        if (std::strcmp(a, "--version") == 0) {
            // PITWRIGHT_VERSION has to be defined as a string when this is built, or this line
            // does not compile.
            std::printf("pitwright %s\n", PITWRIGHT_VERSION);
            return 0;
        }
        if (std::strcmp(a, "--help") == 0 || std::strcmp(a, "-h") == 0) {
            std::printf(
                "Usage: pitwright [FILE]\n"
                "       pitwright --help | --version\n"
                "Edit Roadwrath's PIX pixelmaps, FLI animations and WAV sounds.\n"
                "\n"
                "Without FILE the program starts with the editor chosen in its settings. A PIX file\n"
                "opens in the PIX editor and an FLI or FLC animation in the FLI editor, loaded as\n"
                "their Load dialogs load a file; a WAV sound opens the sound replacer with it chosen.\n"
                "Its own files: pitwr.dat (the game palettes) and readme.txt beside the program or in\n"
                "the installed data directory; pitwr.ini and test.fli beside the program when pitwr.dat\n"
                "stands there, else in $XDG_CONFIG_HOME/pitwright (or ~/.config/pitwright).\n"
                "\n"
                "  -h, --help     show this help and exit\n"
                "      --version  show the version and exit\n"
                "\n"
                "For batch work without windows, see pitwright-cli --help.\n");
            return 0;
        }
    }
    // The caller reads -1 as "go on and start", since 0 is already the status of a successful
    // exit.
    return -1;
}

}  // namespace pw
