#pragma once
#include <string>
#include <vector>

namespace pw {

// `pitwright-cli pix ...`; args are the words after "pix". Returns the exit code:
// 0 success, 1 bad input (one line on stderr), 2 bad usage.
int RunPixCommand(const std::vector<std::string>& args);

}  // namespace pw
