#pragma once
#include <cstddef>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace pw {

// A command's words after its name: the positionals, and the options it takes, each with a value.
struct Words {
    std::vector<std::string> positional;
    std::map<std::string, std::string> options;
    std::string error;  // a usage error: an unknown option, or one without its value
};

// Splits args[from...] into positionals and the `known` options (each followed by its value).
Words SplitWords(const std::vector<std::string>& args, std::size_t from, const std::set<std::string>& known);

// The value given for an option, or `fallback` when it was not given.
std::string Option(const Words& w, const std::string& name, const std::string& fallback = {});

class SaveLock;

// For a command that reads `input` and writes `output`: when the two are one file, the save lock
// that the write will take, taken now, before the read, and held until the result is dropped after
// the write. Concurrent edits of one file then follow one another instead of each writing over the
// others' with what it read before them. Empty when the output is another file.
std::unique_ptr<SaveLock> LockWhenEditingInPlace(const std::string& input, const std::string& output);

// A number as typed: 1 to 9 decimal digits, nothing else.
bool ParseNumber(const std::string& s, int& k);

}  // namespace pw
