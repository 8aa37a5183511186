#pragma once
#include <string>
#include <vector>

namespace pw {

// `pitwright-cli fli delete|insert|move|speed ...`; args are the words after "fli". Returns the exit
// code: 0 done, 1 bad input (one line on stderr, nothing written), 2 bad usage.
int RunFliArrangeCommand(const std::vector<std::string>& args);

}  // namespace pw
