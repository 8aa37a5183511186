#pragma once
#include <cstddef>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "base/bytes.h"
#include "base/result.h"
#include "imaging/palette.h"

namespace pw {

// A command's words after its name: the positionals, and the options it takes, each with a value.
struct Words {
    std::vector<std::string> positional;
    std::map<std::string, std::string> options;
};

// Splits args[from...] into positionals and the `known` options (each followed by its value). A word
// "--" ends the options: every word after it is a positional, even one that starts with "-". Fails
// with the usage error for an unknown option, or one without its value.
Result<Words> SplitWords(const std::vector<std::string>& args, std::size_t from, const std::set<std::string>& known);

// Whether the flag (an option without a value) stands among args[from...] before any "--"; every
// such occurrence is taken out of args.
bool TakeFlag(std::vector<std::string>& args, std::size_t from, const std::string& flag);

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

// Bad input: one line on stderr ("pitwright-cli: WHY"); returns the exit status 1.
int Fail(const std::string& why);

// Fail for a file that could not be loaded: the reason, led by the path unless the file layer's
// reason (a file that could not be read) names it already.
int FailToLoad(const std::string& path, const Error& why);

// Bad usage: "WHO: WHY" and the command's usage lines on stderr; returns the exit status 2.
int UsageError(const std::string& who, const std::string& why, const std::string& usage);

// The usage lines of the commands whose words begin with one of `commands` ("pix", "pix export"), in
// the order of the full list, the first after "usage: "; every command's when none is given. Empty
// when none matches.
std::string UsageLines(const std::vector<std::string>& commands = {});

// The --palette option: race or menu, `fallback` when not given; 0 for anything else.
int ParsePalette(const Words& w, int fallback);

// pitwr.dat beside the program, as the build and a portable copy keep it.
std::string DefaultPaletteFile();

// Puts palette n's (kRacePalette or kMenuPalette) BMP header block from the palette file at `path` at the start
// of bmp. 0, else the exit status after saying what is wrong with the file.
int LoadHeaderBlock(const std::string& path, int n, Bytes& bmp);

// The usage error for a frame number that is none, given as FRAME or (`asOption`) as --frame.
std::string NotAFrameNumber(const std::string& word, bool asOption = false);

// "FILE has N frames; there is no frame FRAME." for a frame number outside 1..count.
std::string NoSuchFrame(const std::string& path, int count, const std::string& frameWord);
// 0 when k is a frame of a file with `count` frames, else the exit status after saying so.
int CheckFrame(const std::string& path, int k, int count);

}  // namespace pw
