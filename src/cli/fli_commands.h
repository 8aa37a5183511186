#pragma once
#include <string>
#include <vector>

namespace pw {

// `pitwright-cli fli ...`; args are the words after "fli". Returns the exit code:
// 0 success, 1 bad input (one line on stderr), 2 bad usage.
int RunFliCommand(const std::vector<std::string>& args);

}  // namespace pw
