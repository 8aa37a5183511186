/*
 * Parses the words of the command-line tool and reports its failures. SplitWords separates
 * positionals from options that take values, and TakeFlag pulls out options that take none. Option
 * and ParseNumber read the results, and Fail and UsageError turn a problem into the exit status 1
 * or 2. Because SplitWords fails on an unknown option and expects a value after each known one, a
 * command with a flag calls TakeFlag on a copy of its args before SplitWords, as fli info does
 * with --json. UsageLines filters the one usage table for each command's help. The palette helpers
 * find the palette data file and copy a palette's BMP header block into a buffer.
 */
#include "cli/cli_words.h"

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <sstream>

#include "base/file_io.h"
#include "cli/progress.h"
#include "imaging/bmp.h"
#include "shell/palette_file.h"

namespace pw {

namespace {

// Every command's usage, in the order --help lists them; a line that does not name the program
// continues the one before.
const char kUsage[] =
    "usage: pitwright-cli palettes build --race SRC --menu SRC -o FILE\n"
    "       pitwright-cli make-demo DIR\n"
    "       pitwright-cli pix info FILE [--json]\n"
    "       pitwright-cli pix bmp FILE FRAME OUT.bmp [--palette race|menu] [--data FILE] [--format bmp|png]\n"
    "       pitwright-cli pix flip FILE FRAME h|v -o OUT\n"
    "       pitwright-cli pix erase FILE FRAME -o OUT\n"
    "       pitwright-cli pix export FILE DIR [--palette race|menu] [--frame N] [--data FILE] [--format bmp|png]\n"
    "       pitwright-cli pix import FILE FRAME PICTURE -o OUT [--dither none|diffuse|ordered] [--palette race|menu]\n"
    "                     [--avoid LIST] [--transparent N] [--data FILE]\n"
    "       pitwright-cli fli info FILE [--json]\n"
    "       pitwright-cli fli frames FILE OUT.raw\n"
    "       pitwright-cli fli bmp FILE FRAME OUT.bmp [--palette menu|race|file] [--data FILE]\n"
    "       pitwright-cli fli export FILE DIR [--palette menu|race] [--data FILE] [--format bmp|png]\n"
    "       pitwright-cli fli import FILE PICTURE -o OUT [--frame N] [--dither none|diffuse|ordered] [--palette menu|race]\n"
    "                     [--avoid LIST] [--transparent N] [--data FILE]\n"
    "       pitwright-cli fli build OUT.fli PICTURE... [--speed MS] [--palette first|menu|race|optimal]\n"
    "                     [--dither none|diffuse|ordered] [--avoid LIST] [--transparent N] [--data FILE]\n"
    "       pitwright-cli fli delete FILE N -o OUT\n"
    "       pitwright-cli fli insert FILE N PICTURE -o OUT [--dither none|diffuse|ordered] [--palette menu|race]\n"
    "                     [--avoid LIST] [--transparent N] [--data FILE]\n"
    "       pitwright-cli fli move FILE FROM TO -o OUT\n"
    "       pitwright-cli fli speed FILE MS -o OUT\n"
    "       pitwright-cli picture map IN OUT.png|OUT.bmp [--palette race|menu] [--dither none|diffuse|ordered]\n"
    "                     [--avoid LIST] [--transparent N] [--data FILE]\n"
    "       pitwright-cli wav info FILE\n"
    "       pitwright-cli wav convert IN OUT.wav (--like GAME_WAV | --rate R --channels C --bits 8|16)\n"
    "       pitwright-cli wav replace GAME_WAV USER_SOUND [--backup] [--convert]\n"
    "       pitwright-cli wav restore BAK\n"
    "       pitwright-cli wav export GAME_WAV DIR\n";

}  // namespace

Result<Words> SplitWords(const std::vector<std::string>& args, std::size_t from, const std::set<std::string>& known) {
    Words w;
    bool options = true;
    for (std::size_t i = from; i < args.size(); ++i) {
        const std::string& a = args[i];
        // The "--" word itself is dropped, and only its first occurrence ends the options; a later
        // "--" is kept as a positional.
        if (options && a == "--") {
            options = false;
        } else if (options && a.size() > 1 && a[0] == '-') {
            // A lone "-" is too short to be an option, so it falls through to the positionals.
            if (!known.count(a)) return Failure("unknown option " + a);
            if (i + 1 >= args.size()) return Failure(a + " needs a value");
            // The next word is taken as the value whatever it looks like, so `-o --json` sets -o
            // to "--json". A repeated option keeps its last value.
            w.options[a] = args[++i];
        } else {
            w.positional.push_back(a);
        }
    }
    return w;
}

bool TakeFlag(std::vector<std::string>& args, std::size_t from, const std::string& flag) {
    if (from >= args.size()) return false;
    const auto first = args.begin() + static_cast<std::ptrdiff_t>(from);
    // Only options: a word after "--" is a name, whatever it looks like.
    const auto optionsEnd = std::find(first, args.end(), std::string("--"));
    // remove shifts the words to keep forward, only inside [first, "--"), and the erase closes the
    // gap. For example, {"info","--json","a.fli","--json"} from 1 becomes {"info","a.fli"} and
    // returns true.
    const auto end = std::remove(first, optionsEnd, flag);
    const bool found = end != optionsEnd;
    args.erase(end, optionsEnd);
    return found;
}

std::string Option(const Words& w, const std::string& name, const std::string& fallback) {
    const auto it = w.options.find(name);
    return it != w.options.end() ? it->second : fallback;
}

std::unique_ptr<SaveLock> LockWhenEditingInPlace(const std::string& input, const std::string& output) {
    if (!NamesSameFile(input, output)) return nullptr;
    return std::make_unique<SaveLock>(output);
}

bool ParseNumber(const std::string& s, int& k) {
    // Nine digits at most keeps k at or below 999,999,999, under the int limit, so the sum cannot
    // overflow. "0" is accepted, so callers reject zero themselves, as CheckFrame and the --speed
    // check do. On failure k may hold a partial value.
    if (s.empty() || s.size() > 9) return false;
    k = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return false;
        k = k * 10 + (c - '0');
    }
    return true;
}

int Fail(const std::string& why) {
    // Ends any progress line first, as Build does before its warnings, so the message starts on a
    // line of its own.
    EndProgressLine();
    std::cerr << "pitwright-cli: " << why << "\n";
    return 1;
}

int FailToLoad(const std::string& path, const Error& why) {
    return Fail(why.code == ErrorCode::Unreadable ? why.message : path + ": " + why.message);
}

std::string UsageLines(const std::vector<std::string>& commands) {
    std::string lines;
    std::istringstream all(kUsage);
    bool lastMatched = false;
    // A line without the program name continues the command line before it and is kept only if
    // that line was kept.
    for (std::string line; std::getline(all, line);) {
        const std::size_t at = line.find("pitwright-cli");
        if (at == std::string::npos) {
            if (lastMatched) lines += line + "\n";
            continue;
        }
        const std::string cmdLine = line.substr(at);
        lastMatched = commands.empty();
        for (const std::string& c : commands) {
            const std::string prefix = "pitwright-cli " + c;
            // The prefix must be followed by a space or the end of the line, so "fli" matches "fli
            // info", but "pix b" does not match "pix bmp".
            lastMatched = lastMatched || (cmdLine.compare(0, prefix.size(), prefix) == 0 &&
                                          (cmdLine.size() == prefix.size() || cmdLine[prefix.size()] == ' '));
        }
        // The first kept line gets "usage: " wherever it stands in the table, and later ones get
        // seven spaces to line up under it.
        if (lastMatched) lines += (lines.empty() ? "usage: " : "       ") + cmdLine + "\n";
    }
    return lines;
}

int UsageError(const std::string& who, const std::string& why, const std::string& usage) {
    // The usage is written as given, so it must end in its own newline, as UsageLines' output
    // does.
    std::cerr << who << ": " << why << "\n" << usage;
    return 2;
}

int ParsePalette(const Words& w, int fallback) {
    const std::string p = Option(w, "--palette");
    // An option given an empty value also gives the fallback, since it cannot be told apart from
    // no option.
    if (p.empty()) return fallback;
    return p == "race" ? kRacePalette : p == "menu" ? kMenuPalette : 0;
}

std::string DefaultPaletteFile() {
    std::error_code ec;
    // On failure, for example where /proc does not exist, the bare name is returned and resolves
    // against the current directory.
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return "pitwr.dat";
    return (exe.parent_path() / "pitwr.dat").string();
}

int LoadHeaderBlock(const std::string& path, int n, Bytes& bmp) {
    const PaletteFileResult pal = ReadPaletteData(path);
    if (!pal) return Fail(pal.error());
    CopyBmpHeader(bmp, pal.value(), n);
    return 0;
}

std::string NotAFrameNumber(const std::string& word, bool asOption) {
    return (asOption ? "--frame takes a frame number, not '" : "FRAME must be a frame number, not '") + word + "'";
}

std::string NoSuchFrame(const std::string& path, int count, const std::string& frameWord) {
    // For example, count 1 gives "a.fli has 1 frame; there is no frame 3.", and count 0 gives "0
    // frames".
    return path + " has " + std::to_string(count) + " frame" + (count == 1 ? "" : "s") + "; there is no frame " +
           frameWord + ".";
}

int CheckFrame(const std::string& path, int k, int count) {
    // For count 5, k from 1 to 5 passes, and 0 or 6 fails with exit status 1.
    if (k >= 1 && k <= count) return 0;
    return Fail(NoSuchFrame(path, count, std::to_string(k)));
}

}  // namespace pw
