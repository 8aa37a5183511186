// pitwright-cli: batch work on game files without the windows.
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "cli/cli_words.h"
#include "cli/pix_commands.h"
#include "cli/fli_commands.h"
#include "cli/wav_commands.h"
#include "cli/picture_commands.h"
#include "imaging/palette_sources.h"
#include "pix/demo_pix.h"
#include "fli/demo_fli.h"
#include "shell/demo_sound.h"
#include "base/file_io.h"

namespace fs = std::filesystem;

namespace {


// Every usage error in this file prints the whole usage text to stderr and returns 2, the
// bad-usage status.
int usage() {
    std::cerr << pw::UsageLines();
    return 2;
}

// --help, for the whole program or for the command words before it ("pix", "pix export"): the
// usage lines that start with those words.
int help(const std::vector<std::string>& words) {
    // The command words are joined with single spaces, so {"pix", "export"} becomes "pix export"
    // for UsageLines to match.
    std::string command;
    for (const std::string& w : words) command += (command.empty() ? "" : " ") + w;
    const std::string lines = words.empty() ? pw::UsageLines() : pw::UsageLines({command});
    // No usage line starts with those words, so they name no command; the full usage goes to
    // stderr with status 2 rather than printing nothing.
    if (lines.empty()) return usage();
    std::cout << lines;
    if (words.empty())
        std::cout << "\nBatch work on Roadwrath's PIX pixelmaps, FLI animations and WAV sounds.\n"
                     "COMMAND --help shows one command's usage; --version shows the version.\n"
                     "Exit status: 0 done, 1 bad input (one line on stderr), 2 bad usage.\n";
    return 0;
}

int palettesBuild(const std::vector<std::string>& a) {
    // Index 0 because palettes has already dropped the word "build"; only these three options are
    // accepted, and no positional word is allowed.
    const pw::Result<pw::Words> split = pw::SplitWords(a, 0, {"--race", "--menu", "-o"});
    if (!split || !split->positional.empty()) return usage();
    const std::string race = pw::Option(split.value(), "--race"), menu = pw::Option(split.value(), "--menu"),
                      out = pw::Option(split.value(), "-o");
    if (race.empty() || menu.empty() || out.empty()) return usage();
    // The clash is refused before either palette source is read.
    if (pw::NamesSameFile(out, race) || pw::NamesSameFile(out, menu))
        return pw::Fail(out + " is one of the command's inputs; choose another output.");
    const pw::PaletteSourceResult r = pw::ReadPaletteSource(race);
    if (!r.ok()) return pw::Fail(r.error());
    const pw::PaletteSourceResult m = pw::ReadPaletteSource(menu);
    if (!m.ok()) return pw::Fail(m.error());
    // Nothing is written unless both sources were read without error.
    if (const auto written = pw::WriteFileAtomic(out, pw::MakePaletteFile(r.value(), m.value())); !written)
        return pw::Fail(written.error());
    return 0;
}

int makeDemo(const std::vector<std::string>& a) {
    const pw::Result<pw::Words> split = pw::SplitWords(a, 0, {});
    if (!split || split->positional.size() != 1) return usage();
    const fs::path root(split->positional[0]);
    std::error_code ec;
    // The error_code overload reports failures instead of throwing, and a directory that already
    // exists is not an error.
    for (const char* sub : {"data/pixelmap", "data/anim", "data/sound"}) {
        fs::create_directories(root / sub, ec);
        if (ec) return pw::Fail("cannot create " + (root / sub).string() + ": " + ec.message());
    }
    // Each step runs only if the one before succeeded, so the first failure is the one reported
    // and the later kinds of demo file are not written.
    pw::Result<void> written = pw::WriteDemoSounds((root / "data/sound").string());
    if (written) written = pw::WriteDemoPixFiles((root / "data/pixelmap").string());
    if (written) written = pw::WriteDemoFliFiles((root / "data/anim").string());
    if (!written) return pw::Fail(written.error());
    return 0;
}

int palettes(const std::vector<std::string>& a) {
    if (a.empty() || a[0] != "build") return usage();
    return palettesBuild({a.begin() + 1, a.end()});
}

// The commands by their first word; each takes the words after it.
struct Command {
    const char* name;
    int (*run)(const std::vector<std::string>& args);
};
// --version and --help are handled before this table is searched.
const Command kCommands[] = {
    {"palettes", palettes},
    {"make-demo", makeDemo},
    {"pix", pw::RunPixCommand},
    {"fli", pw::RunFliCommand},
    {"wav", pw::RunWavCommand},
    {"picture", pw::RunPictureCommand},
};

}  // namespace

int main(int argc, char** argv) {
    // An interrupted save leaves no temporary file behind.
    pw::RemoveTempFilesOnSignals();
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) return usage();
    const std::string cmd = args[0];
    // Recognised only as the first word.
    if (cmd == "--version") {
        std::cout << "pitwright-cli " << PITWRIGHT_VERSION << "\n";
        return 0;
    }
    // "--" ends the options: a file named "--help" after it is a file.
    for (std::size_t i = 0; i < args.size() && args[i] != "--"; ++i)
        if (args[i] == "--help" || args[i] == "-h") return help({args.begin(), args.begin() + static_cast<std::ptrdiff_t>(i)});
    for (const Command& c : kCommands)
        if (cmd == c.name) return c.run({args.begin() + 1, args.end()});
    // An unknown first word is bad usage.
    return usage();
}
