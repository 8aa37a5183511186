#pragma once
#include <string>
#include <vector>

namespace pw {

// `pitwright-cli wav ...`; args are the words after "wav". Returns the exit code:
// 0 success, 1 bad input (one line on stderr), 2 bad usage.
int RunWavCommand(const std::vector<std::string>& args);

}  // namespace pw
