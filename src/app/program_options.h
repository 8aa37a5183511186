#pragma once

namespace pw {

// --help and --version, answered before any window system is touched so they work without a
// display. Returns the exit status when the program should end here, or -1 to go on and start.
int HandleProgramOptions(int argc, char** argv);

}  // namespace pw
