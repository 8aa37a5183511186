#pragma once
// Runs a pitwright-cli command in process, with what it writes to stdout and stderr captured.
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace pw::test {

struct CliRun {
    int rc;
    std::string out, err;
};

inline CliRun RunCli(int (*command)(const std::vector<std::string>&), const std::vector<std::string>& args) {
    std::ostringstream out, err;
    auto* oldOut = std::cout.rdbuf(out.rdbuf());
    auto* oldErr = std::cerr.rdbuf(err.rdbuf());
    const int rc = command(args);
    std::cout.rdbuf(oldOut);
    std::cerr.rdbuf(oldErr);
    return {rc, out.str(), err.str()};
}

}  // namespace pw::test
