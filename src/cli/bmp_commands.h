#pragma once
#include <string>
#include <vector>

namespace pw {

// `pitwright-cli pix export|import ...`: args are the words after "pix", starting with the
// sub-command. Exit code 0 done, 1 bad input (reported on stderr), 2 bad usage.
int RunPixBmpCommand(const std::vector<std::string>& args);

// `pitwright-cli fli export|import ...`, the same way.
int RunFliBmpCommand(const std::vector<std::string>& args);

}  // namespace pw
